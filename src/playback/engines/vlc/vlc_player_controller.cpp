/*
 * Drives one libVLC media player for a stream URL and mirrors its state into the shared
 * PlayerController properties. initialize creates a VlcCore asynchronously, wires the core's
 * signals to the event handlers, opens the media with the user-agent and referrer options, and
 * starts polling tracks; dispose and the destructor tear the core down. A stop after the stream
 * has played goes through _handlePlaybackFailure to the ReconnectPolicy, whose attempt callback
 * runs _attemptReconnect. That method stops the core, reopens the media, seeks back and waits,
 * through m_reopening and m_reopenTimer, for onPlayingChanged or the timeout to call
 * finishReconnect. The coroutines hold a QPointer to the controller and recheck it and isDisposed
 * after every await.
 */
#include "vlc_player_controller.h"

#include "playback/playback_clamps.h"
#include "playback/stream_url.h"
#include "playback/timeline_rules.h"
#include "playback/track_labels.h"
#include "shell/app_error.h"
#include "shell/log_redaction.h"
#include "shell/logger_service.h"
#include "vlc_core.h"
#include "vlc_library.h"

#include <QCoroFuture>
#include <QCoroTimer>
#include <cmath>

namespace {

// This text is shown on an unexpected stop and is also the base of ReconnectPolicy::failedMessage
// once the retries run out.
const QString kStoppedUnexpectedly = QStringLiteral("Playback stopped unexpectedly");
const QString kCannotOpen = QStringLiteral("The stream could not be opened");

// Ids only need to be unique within the process; UI thread only.
int takePlayerId() {
    // The counter starts at 1, so the member's initial -1 still means that no core was ever
    // created.
    static int next = 1;
    return next++;
}

QString boolText(bool value) {
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// Appends libVLC's last error text when there is one, for example "VLC could not open the stream:
// " followed by the message; otherwise the caller's text is returned unchanged.
QString vlcError(const QString& what) {
    const char* message = VlcLibrary::api().libvlc_errmsg();
    return message ? what + QStringLiteral(": ") + QString::fromUtf8(message) : what;
}

struct EngineTrack {
    int id = 0;
    QString name;
};

// VLC lists "Disable" as a track with the id -1; it is not one the stream offers.
QList<EngineTrack> takeTracks(libvlc_track_description_t* list) {
    QList<EngineTrack> out;
    for (libvlc_track_description_t* t = list; t; t = t->p_next)
        if (t->i_id >= 0)
            out.append({t->i_id, t->psz_name ? QString::fromUtf8(t->psz_name) : QString()});
    if (list)
        VlcLibrary::api().libvlc_track_description_list_release(list);
    return out;
}

// An empty name becomes "no value", so the TrackLabels helpers can fall back to their own wording.
std::optional<QString> nonEmpty(const QString& text) {
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

// libVLC's get_track calls return -1 when no track is active; that case becomes "no value" in
// CurrentTracks.
std::optional<int> orNone(int id) {
    return id < 0 ? std::nullopt : std::optional<int>(id);
}

// Tries the names in the given order and returns the first one the map holds a value for. A
// missing map or no match gives nullopt.
std::optional<QString> firstOf(const std::optional<HeaderMap>& headers,
                               std::initializer_list<const char*> names) {
    if (!headers)
        return std::nullopt;
    for (const char* name : names)
        if (const auto value = headers->value(QString::fromLatin1(name)))
            return value;
    return std::nullopt;
}

} // namespace

// The policy receives two callbacks: one starts _attemptReconnect for an attempt number, and the
// other mirrors the reconnecting state into the isReconnecting property. The reopen timer is
// single-shot, so each attempt gets exactly one deadline.
VlcPlayerController::VlcPlayerController(QString url, std::optional<HeaderMap> headers, QObject* parent)
    : PlayerController(parent)
    , m_url(std::move(url))
    , m_headers(std::move(headers))
    , m_reconnect(this, {[this](int attempt) { _attemptReconnect(attempt); },
                         [this](bool reconnecting) {
                             setIsReconnecting(reconnecting);
                         }}) {
    connect(&m_trackTimer, &QTimer::timeout, this, &VlcPlayerController::onTrackTimer);
    m_reopenTimer.setSingleShot(true);
    m_reopenTimer.setInterval(kReopenTimeout);
    connect(&m_reopenTimer, &QTimer::timeout, this, [this] {
        // Only an attempt that is still waiting is failed. With kReopenTimeout at 20000 ms, the
        // message reads "within 20 s".
        if (m_reopening)
            finishReconnect(
                QStringLiteral("The stream did not start within %1 s").arg(kReopenTimeout.count() / 1000));
    });
}

// Marking the controller disposed first makes any handler reached during the release return early.
// releaseCore does not wait for the core, because a destructor cannot await.
VlcPlayerController::~VlcPlayerController() {
    markDisposed();
    releaseCore();
}

QUrl VlcPlayerController::buildPlayer() const {
    return QUrl(QStringLiteral("qrc:/Quorvel/Playback/Vlc/VlcVideoSurface.qml"));
}

// URL headers are looked up by exact case first; the given headers are tried in lower case, then
// capitalised. For example, given headers {"user-agent": "A"} and no URL headers, the result is
// [":http-user-agent=A"]. The user-agent option always comes before the referrer option.
QByteArrayList VlcPlayerController::_mediaOptions(const QString& url,
                                                  const std::optional<HeaderMap>& headers) {
    const StreamUrl parsed = StreamUrl::_parseUrl(url);
    QByteArrayList options;
    std::optional<QString> agent = firstOf(parsed.headers, {"User-Agent"});
    if (!agent)
        agent = firstOf(headers, {"user-agent", "User-Agent"});
    if (agent)
        options.append(":http-user-agent=" + agent->toUtf8());
    std::optional<QString> referrer = firstOf(parsed.headers, {"Referer"});
    if (!referrer)
        referrer = firstOf(headers, {"referer", "Referer"});
    if (referrer)
        options.append(":http-referrer=" + referrer->toUtf8());
    return options;
}

// ---- Lifecycle --------------------------------------------------------------

QCoro::Task<> VlcPlayerController::initialize() {
    // A repeated or concurrent call, or a call after dispose, returns without doing anything.
    if (m_initialized || m_initializing || isDisposed())
        co_return;
    m_initializing = true;
    // After each co_await, this pointer tells whether the controller was destroyed while
    // suspended; if it is null, no member may be touched.
    QPointer<VlcPlayerController> self(this);
    try {
        LoggerService::i(QStringLiteral("[VLC] Initializing..."));
        LoggerService::i(QStringLiteral("[VLC] URL: ") + LogRedaction::url(m_url));
        if (m_headers && !m_headers->isEmpty())
            LoggerService::i(QStringLiteral("[VLC] Headers: ") + LogRedaction::headers(*m_headers));
        // The logging assumes _mediaOptions yields only these two prefixes; 17 and 15 are the
        // lengths of ":http-user-agent=" and ":http-referrer=".
        for (const QByteArray& option : _mediaOptions(m_url, m_headers)) {
            if (option.startsWith(":http-user-agent="))
                LoggerService::i(QStringLiteral("[VLC] Setting user-agent: ") +
                                 QString::fromUtf8(option.mid(17)));
            else
                LoggerService::i(QStringLiteral("[VLC] Setting referer: ") +
                                 QString::fromUtf8(option.mid(15)));
        }
        // Fails before an id is taken or a core exists.
        if (!VlcLibrary::isInitialized())
            throw AppError(QStringLiteral("libVLC is not loaded"));

        m_playerId = takePlayerId();
        std::shared_ptr<VlcCore> core = co_await VlcCore::create(m_playerId);
        // Disposal or destruction happened during the await. The new core was never stored, so it
        // is released here, and m_initializing is reset only while the object still exists.
        if (!self || isDisposed()) {
            core->release();
            if (self)
                m_initializing = false;
            co_return;
        }
        // Storing the core before connecting means that the handlers' m_core checks pass from the
        // first signal on.
        m_core = std::move(core);
        connect(m_core.get(), &VlcCore::playingChanged, this, &VlcPlayerController::onPlayingChanged);
        connect(m_core.get(), &VlcCore::errorEncountered, this, &VlcPlayerController::onEngineError);
        connect(m_core.get(), &VlcCore::positionChanged, this, &VlcPlayerController::onPosition);
        connect(m_core.get(), &VlcCore::frameReady, this, &VlcPlayerController::onFrameShown);
        // The length is only stored here; onPosition reads it for the timeline.
        connect(m_core.get(), &VlcCore::lengthChanged, this, [this](qint64 ms) { m_lengthMs = ms; });
        // Media and track changes refresh the lists at once, on top of the timer polling.
        connect(m_core.get(), &VlcCore::mediaChanged, this, &VlcPlayerController::_updateTracks);
        connect(m_core.get(), &VlcCore::tracksChanged, this, &VlcPlayerController::_updateTracks);
        // VlcVideoItem reacts to this signal by taking the new core and its frame signal.
        Q_EMIT coreChanged();

        if (!openMedia(true))
            throw AppError(vlcError(QStringLiteral("VLC could not open the stream")));
        m_trackPolls = 0;
        // Polling starts fast, every 500 ms for 10 polls (about 5 s), and then onTrackTimer slows
        // it to every 2000 ms.
        m_trackTimer.start(kFastTrackPollMs);

        m_initializing = false;
        m_initialized = true;
        setIsInitialized(true);
        LoggerService::i(QStringLiteral("[VLC] Initialized successfully"));
        showControlsTemporarily();
    } catch (const AppError& error) {
        LoggerService::e(QStringLiteral("[VLC] Initialization error: ") + error.message());
        if (self)
            m_initializing = false;
        throw;
    }
}

// Returns false when there is no player or the media cannot be created. With play set, the result
// also depends on libvlc_media_player_play returning 0 for success.
bool VlcPlayerController::openMedia(bool play) {
    if (!m_core || !m_core->player())
        return false;
    const VlcApi& api = VlcLibrary::api();
    // cleanUrl is passed so the header part parsed out of the URL does not reach VLC as part of
    // the location.
    const QByteArray location = StreamUrl::_parseUrl(m_url).cleanUrl.toUtf8();
    libvlc_media_t* media = api.libvlc_media_new_location(m_core->instance(), location.constData());
    if (!media)
        return false;
    // The options belong to the media, so every reopened media carries them again.
    for (const QByteArray& option : _mediaOptions(m_url, m_headers))
        api.libvlc_media_add_option(media, option.constData());
    api.libvlc_media_player_set_media(m_core->player(), media);
    // The player keeps its own reference to the media, so this only drops the one created above.
    api.libvlc_media_release(media);
    return !play || api.libvlc_media_player_play(m_core->player()) == 0;
}

// markDisposed returns false when the controller is already disposed, so a second call does
// nothing. Timers, pending attempts and the policy are stopped before the core goes, so none of
// them fires against a released core.
QCoro::Task<> VlcPlayerController::dispose() {
    if (!markDisposed())
        co_return;
    QPointer<VlcPlayerController> self(this);
    LoggerService::i(QStringLiteral("[VLC] Disposing..."));
    cancelControlsTimer();
    m_trackTimer.stop();
    m_reopenTimer.stop();
    m_reopening = false;
    m_reconnect.stop();
    // This local reference keeps the core alive after releaseCore clears the member.
    std::shared_ptr<VlcCore> core = m_core;
    if (core) {
        // The view lets go of the core; VLC stops and is freed on a worker,
        // since stopping can block for as long as a network read takes.
        releaseCore();
        Q_EMIT coreChanged();
        QFuture<void> released = core->release();
        core.reset();
        co_await released;
    }
    // The controller may have been destroyed while the core was released; disposeValues runs only
    // if it still exists.
    if (!self)
        co_return;
    disposeValues();
    LoggerService::i(QStringLiteral("[VLC] Disposed"));
}

// Disconnecting first means no handler runs for a core that is being released. Callers that need
// the view to drop the core emit coreChanged themselves.
void VlcPlayerController::releaseCore() {
    if (!m_core)
        return;
    disconnect(m_core.get(), nullptr, this, nullptr);
    m_core->release();
    m_core.reset();
}

// ---- Events ----------------------------------------------------------------

void VlcPlayerController::onPlayingChanged(bool playing) {
    // Driven by the core's playing state; it ends a pending reconnect attempt and decides whether
    // a stop counts as a failure.
    if (isDisposed())
        return;
    // The previous state is read before it is overwritten. VLC's repeated "not playing" reports
    // then see wasPlaying as false and do not fail a second time.
    const bool wasPlaying = isPlaying();
    setIsPlaying(playing);
    // While an attempt waits, playing=true ends it successfully and playing=false fails it.
    if (m_reopening)
        finishReconnect(playing ? std::nullopt
                                : std::optional<QString>(QStringLiteral("The stream could not be played")));
    if (playing) {
        // VLC forgets the level when its audio output is remade for a new stream.
        applyVolume();
        // The start time is set once per spell of playing and cleared on every stop; the
        // first-frame fallback in onPosition measures from it.
        if (!m_playbackStart) {
            m_playbackStart = QDateTime::currentDateTime();
            LoggerService::d(QStringLiteral("[VLC] Playback started, recording start time"));
        }
        return;
    }
    m_playbackStart.reset();
    // The controls offer no pause, so every stop of a stream that has played
    // is a failure; VLC's further reports of the same stop are not.
    if (wasPlaying && m_hasPlayed && !m_reconnect.isReconnecting()) {
        LoggerService::w(QStringLiteral("[VLC] Unexpected playback stop detected"));
        setErrorMessage(kStoppedUnexpectedly);
        _handlePlaybackFailure();
    }
}

// A stream that never played starts no reconnect series; without this its
// failure would go unreported and the loading cover would stay for ever.
void VlcPlayerController::onEngineError() {
    // Each clause hands the error to another path or blocks a repeat: played streams use the stop
    // path, attempts end in finishReconnect, and an existing message means a failure was already
    // reported.
    if (isDisposed() || m_hasPlayed || m_reopening || m_reconnect.isReconnecting() || errorMessage())
        return;
    LoggerService::e(QStringLiteral("[VLC] ") + kCannotOpen);
    setErrorMessage(kCannotOpen);
    Q_EMIT playbackFailed(kCannotOpen);
}

// Only positive positions are kept as the reconnect seek target, so a report of 0 while the stream
// reopens does not erase it. A positive position also sets m_hasPlayed, which makes later stops
// count as failures.
void VlcPlayerController::onPosition(qint64 milliseconds) {
    if (isDisposed() || !m_core)
        return;
    m_positionMs = milliseconds;
    if (milliseconds > 0) {
        m_lastPositionMs = milliseconds;
        m_hasPlayed = true;
    }
    const double seconds = double(milliseconds) / 1000.0;
    // Needs at least one video track, counted by _updateTracks. A position above 0 reports at
    // once. Otherwise, more than 2 s of playing is required: started at 10:00:00 and reported at
    // 10:00:03 gives waited=3, which reports, while exactly 2 s does not. Audio-only streams never
    // report here.
    if (!firstFrameReported()) {
        if (seconds > 0 && m_lastVideoCount >= 1) {
            LoggerService::i(
                QStringLiteral("[VLC] First frame detected at position: %1s with %2 video tracks")
                    .arg(seconds)
                    .arg(m_lastVideoCount));
            reportFirstFrame();
        } else if (isPlaying() && m_playbackStart && m_lastVideoCount >= 1) {
            const qint64 waited = m_playbackStart->secsTo(QDateTime::currentDateTime());
            if (waited > kFirstFrameFallbackSeconds) {
                LoggerService::i(
                    QStringLiteral("[VLC] First frame detected (fallback) after %1s with video tracks")
                        .arg(waited));
                reportFirstFrame();
            }
        }
    }
    // The timeline is refreshed on every report, including before the first frame.
    setTimelineInfo(TimelineRules::timelineFor(milliseconds, m_lengthMs));
}

// The pictures pass through our own callbacks, so the first one shown is
// known exactly; the position rule above stays for streams whose clock
// starts before a picture arrives.
void VlcPlayerController::onFrameShown() {
    // The first frame is reported once, whichever of this handler or onPosition gets there first.
    if (isDisposed() || firstFrameReported())
        return;
    LoggerService::i(QStringLiteral("[VLC] First frame shown"));
    reportFirstFrame();
}

// Each tick refreshes the tracks. When the count reaches 10 the interval becomes 2000 ms; later
// ticks pass 10, so the switch happens only once per initialize.
void VlcPlayerController::onTrackTimer() {
    if (isDisposed()) {
        m_trackTimer.stop();
        return;
    }
    _updateTracks();
    if (++m_trackPolls == kFastTrackPolls)
        m_trackTimer.setInterval(kSlowTrackPollMs);
}

// Reads the three lists and the active ids on every call and publishes them even when nothing
// changed. The logs and the stored counts change only when a list's size changes, and the video
// count feeds the first-frame checks.
void VlcPlayerController::_updateTracks() {
    if (isDisposed() || !m_core || !m_core->player())
        return;
    libvlc_media_player_t* player = m_core->player();
    const VlcApi& api = VlcLibrary::api();
    const QList<EngineTrack> audio = takeTracks(api.libvlc_audio_get_track_description(player));
    const QList<EngineTrack> video = takeTracks(api.libvlc_video_get_track_description(player));
    const QList<EngineTrack> subtitles = takeTracks(api.libvlc_video_get_spu_description(player));
    const int currentAudio = api.libvlc_audio_get_track(player);
    const int currentVideo = api.libvlc_video_get_track(player);
    const int currentSubtitle = api.libvlc_video_get_spu(player);

    // Only sizes are compared, so swapping a track for another at the same count is published but
    // not logged.
    const bool changed = audio.size() != m_lastAudioCount || video.size() != m_lastVideoCount ||
                         subtitles.size() != m_lastSubtitleCount;
    if (changed) {
        LoggerService::i(
            QStringLiteral("[VLC] Audio tracks: %1, current: %2").arg(audio.size()).arg(currentAudio));
        LoggerService::i(
            QStringLiteral("[VLC] Video tracks: %1, current: %2").arg(video.size()).arg(currentVideo));
        LoggerService::i(QStringLiteral("[VLC] Subtitle tracks: %1, current: %2")
                             .arg(subtitles.size())
                             .arg(currentSubtitle));
        m_lastAudioCount = int(audio.size());
        m_lastVideoCount = int(video.size());
        m_lastSubtitleCount = int(subtitles.size());
    }

    AvailableTracks tracks;
    for (const EngineTrack& e : audio) {
        Track t;
        t.id = e.id;
        t.language = nonEmpty(e.name);
        // VLC gives a single name, so it serves as both the language and the label source.
        t.label = TrackLabels::audio(nonEmpty(e.name), nonEmpty(e.name), e.id);
        t.active = e.id == currentAudio;
        tracks.audio.append(t);
    }
    // VLC does not tell the height, so the track menu shows no video section for this engine.
    for (const EngineTrack& e : video) {
        Track t;
        t.id = e.id;
        // No height is passed. When TrackLabels gives no label, id 3, for example, becomes "Track
        // 3".
        t.label = TrackLabels::video(nonEmpty(e.name), std::nullopt)
                      .value_or(QStringLiteral("Track ") + QString::number(e.id));
        t.active = e.id == currentVideo;
        tracks.video.append(t);
    }
    for (const EngineTrack& e : subtitles) {
        Track t;
        t.id = e.id;
        t.language = nonEmpty(e.name);
        t.label = TrackLabels::subtitle(nonEmpty(e.name), nonEmpty(e.name), e.id);
        t.active = e.id == currentSubtitle;
        tracks.text.append(t);
    }
    setAvailableTracks(tracks);

    // Starting from the current value keeps any fields this method does not set.
    CurrentTracks current = currentTracks();
    current.audioId = orNone(currentAudio);
    current.videoId = orNone(currentVideo);
    current.textId = orNone(currentSubtitle);
    setCurrentTracks(current);
    if (changed)
        LoggerService::i(QStringLiteral("[VLC] Tracks updated: %1 audio, %2 video, %3 subtitle")
                             .arg(tracks.audio.size())
                             .arg(tracks.video.size())
                             .arg(tracks.text.size()));
}

// ---- Failures and reconnecting ---------------------------------------------------

void VlcPlayerController::_handlePlaybackFailure() {
    if (isDisposed())
        return;
    // The policy decides: ignore the error, give up (report the failure once with the
    // retry-exhausted message), or start a reconnect series.
    const ReconnectPolicy::Decision decision = m_reconnect.onPlaybackError();
    if (decision == ReconnectPolicy::Decision::ignore)
        return;
    LoggerService::e(QStringLiteral("[VLC] Playback failure: ") + kStoppedUnexpectedly);
    if (decision == ReconnectPolicy::Decision::giveUp) {
        setErrorMessage(ReconnectPolicy::failedMessage(kStoppedUnexpectedly));
        LoggerService::e(QStringLiteral("[VLC] Max retries reached, giving up"));
        Q_EMIT playbackFailed(errorMessage().value_or(QString()));
        return;
    }
    m_reconnect.start();
}

QCoro::Task<> VlcPlayerController::_attemptReconnect(int attempt) {
    if (isDisposed())
        co_return;
    QPointer<VlcPlayerController> self(this);
    LoggerService::i(QStringLiteral("[VLC] Reconnecting... (Attempt %1/%2)")
                         .arg(attempt)
                         .arg(ReconnectPolicy::kMaxRetries));
    // The local reference keeps the core alive across the stop even if dispose clears m_core
    // meanwhile.
    std::shared_ptr<VlcCore> core = m_core;
    if (!core) {
        finishReconnect(QStringLiteral("no player"));
        co_return;
    }
    // Stopping waits for VLC's input thread, which may sit in a network read.
    QFuture<void> stopped = core->stop();
    co_await stopped;
    if (!self || isDisposed())
        co_return;
    // The media is opened without playing so the seek below can be applied before playback starts.
    if (!openMedia(false)) {
        finishReconnect(vlcError(QStringLiteral("VLC could not open the stream")));
        co_return;
    }
    co_await QCoro::sleepFor(ReconnectPolicy::kResumeDelay);
    // After the resume delay, the core may have been released by dispose, so m_core is checked
    // again.
    if (!self || isDisposed() || !m_core)
        co_return;
    if (m_lastPositionMs && *m_lastPositionMs > 0) {
        // Integer division in the log: 95400 ms is shown as "95s", while the seek uses the full
        // milliseconds.
        LoggerService::i(QStringLiteral("[VLC] Seeking to last position: %1s").arg(*m_lastPositionMs / 1000));
        VlcLibrary::api().libvlc_media_player_set_time(m_core->player(), *m_lastPositionMs);
    }
    if (VlcLibrary::api().libvlc_media_player_play(m_core->player()) != 0) {
        finishReconnect(vlcError(QStringLiteral("VLC could not start the stream")));
        co_return;
    }
    // VLC opens asynchronously: the attempt has worked once the stream plays,
    // and failed when VLC gives up on it first (onPlayingChanged) or it takes too long.
    m_reopening = true;
    m_reopenTimer.start();
}

// The flag and the timer are cleared even after disposal, so neither outlives the attempt. On
// success the error is cleared and the policy is told. On failure the policy decides, and only
// when reconnectFailed returns true is the final message set and playbackFailed emitted.
void VlcPlayerController::finishReconnect(const std::optional<QString>& failure) {
    m_reopening = false;
    m_reopenTimer.stop();
    if (isDisposed())
        return;
    if (!failure) {
        setErrorMessage(std::nullopt);
        m_reconnect.reconnected();
        LoggerService::i(QStringLiteral("[VLC] Reconnection successful"));
        return;
    }
    LoggerService::e(QStringLiteral("[VLC] Reconnection failed: ") + *failure);
    if (m_reconnect.reconnectFailed()) {
        setErrorMessage(ReconnectPolicy::failedMessage());
        Q_EMIT playbackFailed(errorMessage().value_or(QString()));
    }
}

// ---- Controls --------------------------------------------------------------

void VlcPlayerController::applyVolume() {
    // engineVolume combines the volume with the mute state, and the result is rounded to the
    // integer libVLC expects, for example 49.6 to 50. This runs again on every start of playing.
    if (!m_core || !m_core->player() || isDisposed())
        return;
    const double level = PlaybackClamps::engineVolume(volume(), isMuted());
    VlcLibrary::api().libvlc_audio_set_volume(m_core->player(), int(std::lround(level)));
}

// Without a core the call is ignored and the value is not stored. toggleMute, by contrast, stores
// its state regardless, and that state is applied once playback starts.
void VlcPlayerController::setVolume(double volume) {
    if (!m_core || !m_core->player())
        return;
    const double v = PlaybackClamps::volume(volume);
    setVolumeValue(v);
    applyVolume();
    LoggerService::i(QStringLiteral("[VLC] Volume set to: ") + QString::number(v));
}

void VlcPlayerController::toggleMute() {
    const bool muted = !isMuted();
    setIsMuted(muted);
    applyVolume();
    LoggerService::i(QStringLiteral("[VLC] Mute toggled: ") + boolText(muted));
}

void VlcPlayerController::seekTo(double seconds) {
    if (!m_core || !m_core->player())
        return;
    // The clamped value in seconds is multiplied by 1000 and rounded, so 12.345 becomes 12345 ms.
    VlcLibrary::api().libvlc_media_player_set_time(
        m_core->player(), libvlc_time_t(std::llround(PlaybackClamps::wholeMilliseconds(seconds) * 1000.0)));
}

void VlcPlayerController::skipForward() {
    if (!m_core || !m_core->player())
        return;
    const VlcApi& api = VlcLibrary::api();
    // libVLC returns -1 for the time or length when there is no media, and qMax turns that into 0
    // before the target is computed.
    const double position = double(api.libvlc_media_player_get_time(m_core->player())) / 1000.0;
    const double length = double(api.libvlc_media_player_get_length(m_core->player())) / 1000.0;
    seekTo(PlaybackClamps::skipForwardTarget(qMax(position, 0.0), qMax(length, 0.0)));
}

void VlcPlayerController::skipBackward() {
    if (!m_core || !m_core->player())
        return;
    const double position = double(VlcLibrary::api().libvlc_media_player_get_time(m_core->player())) / 1000.0;
    seekTo(PlaybackClamps::skipBackwardTarget(qMax(position, 0.0)));
}

void VlcPlayerController::jumpToLive() {
    if (!m_core || !m_core->player())
        return;
    const double length = double(VlcLibrary::api().libvlc_media_player_get_length(m_core->player())) / 1000.0;
    // When liveEdge gives no value for the length, nothing is seeked.
    if (const std::optional<double> edge = PlaybackClamps::liveEdge(qMax(length, 0.0)))
        seekTo(*edge);
}

// An unknown type returns without a refresh. Otherwise the lists are reread after 100 ms, whether
// or not VLC accepted the id, so the displayed selection follows VLC.
void VlcPlayerController::selectTrack(const QString& type, int id) {
    if (!m_core || !m_core->player() || isDisposed())
        return;
    LoggerService::d(QStringLiteral("[VLC] Selecting ") + type + QStringLiteral(" track: ") +
                     QString::number(id));
    libvlc_media_player_t* player = m_core->player();
    const VlcApi& api = VlcLibrary::api();
    int result = 0;
    if (type == QLatin1String("audio")) {
        result = api.libvlc_audio_set_track(player, id);
        LoggerService::d(QStringLiteral("[VLC] Audio track changed to: ") + QString::number(id));
    } else if (type == QLatin1String("video")) {
        result = api.libvlc_video_set_track(player, id);
        LoggerService::d(QStringLiteral("[VLC] Video track changed to: ") + QString::number(id));
    } else if (type == QLatin1String("text")) {
        result = api.libvlc_video_set_spu(player, id);
        LoggerService::d(QStringLiteral("[VLC] Subtitle track changed to: ") + QString::number(id));
    } else {
        return;
    }
    // An id VLC does not know changes nothing; the selection shown stays what VLC reports.
    if (result != 0)
        LoggerService::e(QStringLiteral("[VLC] Error selecting track: ") +
                         vlcError(QStringLiteral("VLC refused the %1 track %2").arg(type).arg(id)));
    QTimer::singleShot(kTrackRefreshAfterSelectMs, this, [this] { _updateTracks(); });
}
