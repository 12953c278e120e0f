/*
 * Drives one libmpv core as a PlayerController. It creates the core, observes playback properties
 * and warning log lines, and opens the stream once a render context is attached. mpv's wakeup only
 * queues drainEvents on the controller's thread, which reads every pending event and turns
 * property changes into timeline, playing and track state. Opening chains two asynchronous
 * requests, headers then loadfile, tagged with an open generation so stale replies are ignored,
 * and ends through openFinished. Errors, cut streams and stalls go through the reconnect policy,
 * which reopens the stream and seeks back to the last position.
 */
#include "media_kit_player_controller.h"

#include "mpv_core.h"
#include "mpv_library.h"
#include "mpv_node.h"
#include "playback/playback_clamps.h"
#include "playback/timeline_rules.h"
#include "playback/track_labels.h"
#include "shell/app_error.h"
#include "shell/log_redaction.h"
#include "shell/logger_service.h"

#include <QCoroFuture>
#include <QCoroSignal>
#include <QCoroTimer>
#include <QVariantMap>
#include <chrono>
#include <cmath>

namespace {

// Observed properties, by the reply id mpv reports their changes with.
enum Observed : quint64 { kPause = 1, kIdleActive, kTimePos, kDuration, kTrackList, kAid, kVid, kSid };

// Replies to our own requests carry the open generation above the kind.
enum RequestKind : quint64 { kPlain = 0, kSetHeaders = 1, kLoadFile = 2, kSelectTrack = 3 };
// Puts the generation in the high bits and the kind in the low four. For example, generation 3
// with kLoadFile gives (3 << 4) | 2 = 50, and then kindOf(50) is 2 and generationOf(50) is 3.
// Kinds must stay below 16.
constexpr quint64 tag(quint64 generation, RequestKind kind) {
    return (generation << 4) | kind;
}
constexpr RequestKind kindOf(quint64 tag) {
    return RequestKind(tag & 0xF);
}
constexpr quint64 generationOf(quint64 tag) {
    return tag >> 4;
}

const QString kStreamEnded = QStringLiteral("The stream ended unexpectedly");
const QString kDisposed = QStringLiteral("Disposed");

// Formats engine track ids for the log, giving "no" when none is selected.
QString engineId(const std::optional<qint64>& id) {
    return id ? QString::number(*id) : QStringLiteral("no");
}

// Only a non-empty string counts. A missing key, a value of another type or an empty string gives
// nothing.
std::optional<QString> optionalText(const QVariantMap& map, const char* key) {
    const QVariant v = map.value(QLatin1String(key));
    if (v.typeId() != QMetaType::QString || v.toString().isEmpty())
        return std::nullopt;
    return v.toString();
}

// Any valid, non-null value is read as a 64-bit integer and narrowed to int; a missing key gives
// nothing.
std::optional<int> optionalInt(const QVariantMap& map, const char* key) {
    const QVariant v = map.value(QLatin1String(key));
    if (!v.isValid() || v.isNull())
        return std::nullopt;
    return int(v.toLongLong());
}

QString boolText(bool value) {
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

} // namespace

// The reconnect policy gets two callbacks: one reopens the stream for a given attempt number, and
// one mirrors the policy's reconnecting state into the controller.
MediaKitPlayerController::MediaKitPlayerController(QString url, std::optional<HeaderMap> headers,
                                                   QObject* parent)
    : PlayerController(parent)
    , m_url(std::move(url))
    , m_headers(std::move(headers))
    , m_reconnect(this, {[this](int attempt) { _attemptReconnect(attempt); },
                         [this](bool reconnecting) {
                             setIsReconnecting(reconnecting);
                         }}) {
    // The stall timer only gets its interval here; updateTimeline starts it when the first frame
    // is reported.
    m_stallTimer.setInterval(kStallCheckMs);
    connect(&m_stallTimer, &QTimer::timeout, this, &MediaKitPlayerController::checkStall);
}

void MediaKitPlayerController::checkStall() {
    // A stall is only counted while playback should be advancing: not disposed, past the first
    // frame, playing, no open in flight and no reconnect running.
    const bool watching = !isDisposed() && firstFrameReported() && isPlaying() && !m_openPending &&
                          !m_reconnect.isReconnecting();
    // Any movement of the position, or any check made while not watching, restarts the count from
    // the current position.
    if (!watching || m_positionMs != m_stallPositionMs) {
        m_stallPositionMs = m_positionMs;
        m_stalledChecks = 0;
        return;
    }
    // An error is raised only after kStallChecks checks in a row at the same position. The count
    // then resets, so a later stall needs as many checks again.
    if (++m_stalledChecks < kStallChecks)
        return;
    m_stalledChecks = 0;
    LoggerService::w(QStringLiteral("[MediaKit] Playback stalled: no progress for %1 s")
                         .arg(kStallCheckMs * kStallChecks / 1000));
    _handlePlaybackError(QStringLiteral("The stream stopped sending data"));
}

// Marks the controller disposed first so queued drains and awaited opens stop. It then stops and
// drops the core without waiting for it to end.
MediaKitPlayerController::~MediaKitPlayerController() {
    markDisposed();
    releaseCore();
}

QUrl MediaKitPlayerController::buildPlayer() const {
    return QUrl(QStringLiteral("qrc:/Quorvel/Playback/Mpv/MpvVideoSurface.qml"));
}

// ---- URL and headers -------------------------------------------------------

StreamUrl MediaKitPlayerController::mergedRequest() const {
    return StreamUrl::request(m_url, m_headers);
}

// ---- Lifecycle --------------------------------------------------------------

QCoro::Task<> MediaKitPlayerController::initialize() {
    // Calls made while the core is still being created, or after dispose, are ignored.
    if (m_initialized || m_initializing || isDisposed())
        co_return;
    m_initializing = true;
    // The controller may be deleted while MpvCore::create is awaited; self reports that.
    QPointer<MediaKitPlayerController> self(this);
    try {
        LoggerService::i(QStringLiteral("[MediaKit] Initializing..."));
        LoggerService::i(QStringLiteral("[MediaKit] URL: ") + LogRedaction::url(m_url));
        if (m_headers && !m_headers->isEmpty())
            LoggerService::i(QStringLiteral("[MediaKit] Headers: ") + LogRedaction::headers(*m_headers));
        const StreamUrl request = mergedRequest();
        LoggerService::i(QStringLiteral("[MediaKit] Clean URL: ") + LogRedaction::url(request.cleanUrl));
        if (request.headers)
            LoggerService::i(QStringLiteral("[MediaKit] Merged Headers: ") +
                             LogRedaction::headers(*request.headers));
        if (!MpvLibrary::isInitialized())
            throw AppError(QStringLiteral("libmpv is not loaded"));

        std::shared_ptr<MpvCore> core = co_await MpvCore::create();
        // A core created after dispose is never stored, connected or subscribed.
        if (!self || isDisposed())
            co_return; // the core ends as it goes out of scope
        m_core = std::move(core);
        // Opening needs a render context; this catches one that attaches after initialization.
        connect(m_core.get(), &MpvCore::renderContextChanged, this, [this](bool attached) {
            if (attached)
                maybeStartOpen();
        });
        subscribe();
        // From here on an open is wanted, and maybeStartOpen starts it now or when the render
        // context arrives.
        m_openWanted = true;
        Q_EMIT coreChanged();
        maybeStartOpen();

        m_initializing = false;
        m_initialized = true;
        setIsInitialized(true);
        LoggerService::i(QStringLiteral("[MediaKit] Initialized successfully"));
        showControlsTemporarily();
    } catch (const AppError& error) {
        // m_initializing is reset only if the controller still exists, so a later initialize call
        // can try again.
        LoggerService::i(QStringLiteral("[MediaKit] Initialization error: ") + error.message());
        if (self)
            m_initializing = false;
        throw;
    }
}

// The observation ids are the Observed values, so handleProperty can switch on each event's
// reply_userdata.
void MediaKitPlayerController::subscribe() {
    const MpvApi& api = MpvLibrary::api();
    mpv_handle* h = m_core->handle();
    api.mpv_observe_property(h, kPause, "pause", MPV_FORMAT_FLAG);
    api.mpv_observe_property(h, kIdleActive, "idle-active", MPV_FORMAT_FLAG);
    api.mpv_observe_property(h, kTimePos, "time-pos", MPV_FORMAT_DOUBLE);
    api.mpv_observe_property(h, kDuration, "duration", MPV_FORMAT_DOUBLE);
    api.mpv_observe_property(h, kTrackList, "track-list", MPV_FORMAT_NODE);
    api.mpv_observe_property(h, kAid, "aid", MPV_FORMAT_INT64);
    api.mpv_observe_property(h, kVid, "vid", MPV_FORMAT_INT64);
    api.mpv_observe_property(h, kSid, "sid", MPV_FORMAT_INT64);
    // Network errors are only told in the log; they name the cause of a failed or ended stream.
    api.mpv_request_log_messages(h, "warn");
    // mpv may call the wakeup from its own thread; onWakeup only queues a drain on the
    // controller's thread.
    api.mpv_set_wakeup_callback(h, &MediaKitPlayerController::onWakeup, this);
    // Queues one drain now to pick up events that were already waiting before the callback was
    // set.
    onWakeup(this);
}

QCoro::Task<> MediaKitPlayerController::dispose() {
    // Runs once: markDisposed returns false when an earlier call already disposed the controller.
    if (!markDisposed())
        co_return;
    QPointer<MediaKitPlayerController> self(this);
    LoggerService::i(QStringLiteral("[MediaKit] Disposing..."));
    m_stallTimer.stop();
    std::shared_ptr<MpvCore> core = m_core;
    // Wakeups stop before anything else, so no new drain is queued for a core that is going away.
    if (core)
        MpvLibrary::api().mpv_set_wakeup_callback(core->handle(), nullptr, nullptr);
    cancelControlsTimer();
    m_reconnect.stop();
    // A pending open is finished with kDisposed so the coroutine awaiting it returns.
    if (m_openPending)
        finishOpen(m_openGeneration, kDisposed);

    bool waitForEnd = false;
    QFuture<void> ended;
    if (core) {
        releaseCore();
        // The video item lets go of the core now; its renderer frees the
        // render context on the render thread and then ends the core.
        Q_EMIT coreChanged();
        ended = core->ended();
        // Waits for the core to end only when this local copy is its last owner. If the video item
        // or a drain still holds it, the core ends later and is not awaited.
        waitForEnd = core.use_count() == 1;
        core.reset();
    }
    if (waitForEnd)
        co_await ended;
    // The controller may have been deleted during the wait.
    if (!self)
        co_return;
    disposeValues();
    LoggerService::i(QStringLiteral("[MediaKit] Disposed"));
}

// Does nothing without a core. Both requests are tagged 0, which kindOf reads as kPlain, so their
// replies are ignored.
void MediaKitPlayerController::releaseCore() {
    if (!m_core)
        return;
    const MpvApi& api = MpvLibrary::api();
    api.mpv_set_wakeup_callback(m_core->handle(), nullptr, nullptr);
    // Video goes first: mpv's video output waits for the next drawn frame
    // when it shuts down, and the view frees its render context on the
    // render thread while the interface thread waits for it.
    const char* noVideo = "no";
    api.mpv_set_property_async(m_core->handle(), 0, "vid", MPV_FORMAT_STRING, &noVideo);
    const char* stop[] = {"stop", nullptr};
    api.mpv_command_async(m_core->handle(), 0, stop);
    // Drops the renderContextChanged connection so a late attach cannot start an open on a
    // released core.
    disconnect(m_core.get(), nullptr, this, nullptr);
    m_core.reset();
}

// ---- Opening -------------------------------------------------------------

void MediaKitPlayerController::maybeStartOpen() {
    // The initial open runs at most once per controller, since m_openStarted is never cleared;
    // reconnects call openStream directly.
    if (!m_openWanted || m_openStarted || !m_core || !m_core->hasRenderContext() || isDisposed())
        return;
    m_openStarted = true;
    // The returned task is not awaited here; it runs on its own until the open finishes.
    runInitialOpen();
}

QCoro::Task<> MediaKitPlayerController::runInitialOpen() {
    QPointer<MediaKitPlayerController> self(this);
    const std::optional<QString> failure = co_await openStream();
    if (!self || isDisposed())
        co_return;
    // A failed initial open takes the same path as a playback error, so the reconnect policy can
    // retry it.
    if (failure)
        _handlePlaybackError(*failure);
}

// Sets the request headers, then loads the file once mpv has taken them
// (asynchronous requests may be reordered). Finishes when the file has
// loaded (nothing) or failed (the reason).
QCoro::Task<std::optional<QString>> MediaKitPlayerController::openStream() {
    if (!m_core)
        co_return kDisposed;
    const StreamUrl request = mergedRequest();
    // Each header becomes one "Name: value" entry of mpv's http-header-fields. With no headers the
    // list is empty, which replaces any earlier entries.
    QStringList fields;
    if (request.headers)
        for (const auto& [name, value] : *request.headers)
            fields.append(name + QStringLiteral(": ") + value);

    // A new generation makes the replies and finishOpen calls of any earlier open stale.
    const quint64 generation = ++m_openGeneration;
    m_openPending = true;
    MpvNode::StringArray headers(fields);
    MpvLibrary::api().mpv_set_property_async(m_core->handle(), tag(generation, kSetHeaders),
                                             "http-header-fields", MPV_FORMAT_NODE, headers.node());

    QPointer<MediaKitPlayerController> self(this);
    // openFinished emissions carrying another generation are skipped; the loop waits for this
    // open's own.
    while (true) {
        const auto [finished, error] = co_await qCoro(this, &MediaKitPlayerController::openFinished);
        if (!self)
            co_return kDisposed;
        if (finished == generation)
            co_return error.isNull() ? std::nullopt : std::optional<QString>(error);
    }
}

// Only the current, still-pending open can be finished. Any later success or failure report for it
// is dropped.
void MediaKitPlayerController::finishOpen(quint64 generation, const QString& error) {
    if (!m_openPending || generation != m_openGeneration)
        return;
    m_openPending = false;
    Q_EMIT openFinished(generation, error);
}

// ---- Events ----------------------------------------------------------------

void MediaKitPlayerController::onWakeup(void* context) {
    // exchange keeps at most one drain queued however often mpv wakes. drainEvents clears the flag
    // before reading, so a wakeup during a drain queues another.
    auto* self = static_cast<MediaKitPlayerController*>(context);
    if (!self->m_drainQueued.exchange(true))
        QMetaObject::invokeMethod(self, &MediaKitPlayerController::drainEvents, Qt::QueuedConnection);
}

void MediaKitPlayerController::drainEvents() {
    m_drainQueued.store(false);
    // Kept alive for the whole drain: a handler may dispose the controller.
    const std::shared_ptr<MpvCore> core = m_core;
    if (!core || isDisposed())
        return;
    const MpvApi& api = MpvLibrary::api();
    // mpv hands out queued events before log lines, so the end of a file is
    // handled after the drain, when the lines that explain it have been read.
    std::optional<EndOfFile> endOfFile;
    // Stops as soon as a handler has released or replaced the core or disposed the controller.
    while (m_core == core && !isDisposed()) {
        // With a timeout of 0 this returns at once, giving MPV_EVENT_NONE when the queue is empty.
        const mpv_event* event = api.mpv_wait_event(core->handle(), 0);
        if (event->event_id == MPV_EVENT_NONE)
            break;
        handleEvent(*event, endOfFile);
    }
    if (endOfFile && m_core == core && !isDisposed())
        handleEndOfFile(*endOfFile);
}

void MediaKitPlayerController::handleEvent(const mpv_event& event, std::optional<EndOfFile>& endOfFile) {
    const MpvApi& api = MpvLibrary::api();
    switch (event.event_id) {
    case MPV_EVENT_PROPERTY_CHANGE: {
        const auto* property = static_cast<const mpv_event_property*>(event.data);
        handleProperty(event.reply_userdata, property->data, property->format);
        break;
    }
    case MPV_EVENT_LOG_MESSAGE: {
        const auto* message = static_cast<const mpv_event_log_message*>(event.data);
        handleLog(QString::fromUtf8(message->prefix), QString::fromUtf8(message->level),
                  QString::fromUtf8(message->text).trimmed());
        break;
    }
    // A new file starting means any end seen earlier in this drain belongs to the previous file.
    // That end is handled now, before the per-file state is reset.
    case MPV_EVENT_START_FILE:
        if (endOfFile) {
            handleEndOfFile(*endOfFile);
            endOfFile.reset();
        }
        m_fileLoaded = false;
        m_firstNetworkMessage.reset();
        m_networkErrorSeen = false;
        break;
    case MPV_EVENT_FILE_LOADED:
        m_fileLoaded = true;
        // A loaded file ends the pending open successfully; an empty QString means no error.
        finishOpen(m_openGeneration, QString());
        break;
    case MPV_EVENT_END_FILE: {
        const auto* end = static_cast<const mpv_event_end_file*>(event.data);
        // The end is only remembered here; drainEvents handles it after the log lines of the same
        // drain have been read.
        endOfFile = EndOfFile{end->reason, end->error};
        break;
    }
    case MPV_EVENT_SET_PROPERTY_REPLY:
        // A header reply is the second step of openStream. A reply for an older generation, or one
        // arriving after the open has finished, is dropped.
        if (kindOf(event.reply_userdata) == kSetHeaders) {
            const quint64 generation = generationOf(event.reply_userdata);
            if (generation != m_openGeneration || !m_openPending)
                break;
            if (event.error < 0) {
                finishOpen(generation, QStringLiteral("mpv rejected the request headers: ") +
                                           QString::fromUtf8(api.mpv_error_string(event.error)));
                break;
            }
            // The clean URL is recomputed from m_url. loadfile with "replace" swaps out the
            // current file, and its reply is tagged with this generation.
            const QByteArray url = mergedRequest().cleanUrl.toUtf8();
            const char* load[] = {"loadfile", url.constData(), "replace", nullptr};
            api.mpv_command_async(m_core->handle(), tag(generation, kLoadFile), load);
        } else if (kindOf(event.reply_userdata) == kSelectTrack && event.error < 0) {
            // A track selection reply only matters when it fails, and then it is logged and
            // nothing else.
            LoggerService::i(QStringLiteral("[MediaKit] Error selecting track: ") +
                             QString::fromUtf8(api.mpv_error_string(event.error)));
        }
        break;
    case MPV_EVENT_COMMAND_REPLY:
        // A failed loadfile ends the open. A successful one leaves the open pending until
        // FILE_LOADED or END_FILE arrives.
        if (kindOf(event.reply_userdata) == kLoadFile && event.error < 0)
            finishOpen(generationOf(event.reply_userdata),
                       QStringLiteral("mpv could not open the stream: ") +
                           QString::fromUtf8(api.mpv_error_string(event.error)));
        break;
    default:
        break;
    }
}

// Keeps the first stream or ffmpeg line seen since the file started and notes whether any was at
// error level. Both are reset on START_FILE.
void MediaKitPlayerController::handleLog(const QString& prefix, const QString& level, const QString& text) {
    // The stream and network layers (not demuxers or decoders, whose errors
    // are usually glitches that playback survives).
    if (prefix != QLatin1String("ffmpeg") && prefix != QLatin1String("stream"))
        return;
    if (!m_firstNetworkMessage)
        m_firstNetworkMessage = text;
    if (level == QLatin1String("error"))
        m_networkErrorSeen = true;
}

// A stream that ends with an error, or ends after its network connection
// failed (mpv reports a cut connection as an ordinary end), is a playback error.
void MediaKitPlayerController::handleEndOfFile(const EndOfFile& end) {
    // Read and cleared first, so the next file starts as not loaded whichever branch returns.
    const bool loaded = m_fileLoaded;
    m_fileLoaded = false;
    // Only EOF and ERROR ends are considered.
    if (end.reason != MPV_END_FILE_REASON_EOF && end.reason != MPV_END_FILE_REASON_ERROR)
        return; // replaced, stopped or quit by us
    const bool failed = end.reason == MPV_END_FILE_REASON_ERROR;
    // The message is the first network log line if there is one; otherwise mpv's error text for an
    // error end, or kStreamEnded for a plain end.
    const QString message = m_firstNetworkMessage.value_or(
        failed ? QString::fromUtf8(MpvLibrary::api().mpv_error_string(end.error)) : kStreamEnded);
    // An end before the file loaded belongs to the pending open. It fails that open instead of
    // raising a playback error, and the open's caller decides what follows.
    if (m_openPending && !loaded) {
        finishOpen(m_openGeneration, message);
        return;
    }
    // A plain EOF with no error-level network line is taken as the stream's normal end and
    // ignored.
    if (failed || m_networkErrorSeen)
        _handlePlaybackError(message);
}

void MediaKitPlayerController::handleProperty(quint64 id, const void* data, int format) {
    // An unavailable property (MPV_FORMAT_NONE) or missing data counts as none.
    const bool none = format == MPV_FORMAT_NONE || !data;
    switch (id) {
    case kPause:
        // An unavailable pause reads as not paused, while an unavailable idle-active below reads
        // as idle, so playback then shows as stopped.
        m_paused = !none && *static_cast<const int*>(data) != 0;
        updatePlaying();
        break;
    case kIdleActive:
        m_idle = none || *static_cast<const int*>(data) != 0;
        updatePlaying();
        break;
    case kTimePos:
        if (none)
            break;
        m_position = *static_cast<const double*>(data);
        // Floors to whole milliseconds, so 12.3456 s becomes 12345 ms.
        m_positionMs = qint64(std::floor(*m_position * 1000.0));
        // Also kept as the point a reconnect resumes from.
        m_lastPosition = m_position;
        updateTimeline();
        break;
    case kDuration:
        // An unknown duration becomes 0 ms.
        m_durationMs = none ? 0 : qint64(std::floor(*static_cast<const double*>(data) * 1000.0));
        updateTimeline();
        break;
    case kTrackList: {
        // The list is rebuilt from scratch on every change and then republished through
        // rebuildTracks.
        m_tracks.clear();
        if (!none) {
            const QVariantList list = MpvNode::toVariant(*static_cast<const mpv_node*>(data)).toList();
            for (const QVariant& item : list) {
                const QVariantMap map = item.toMap();
                EngineTrack track;
                track.id = map.value(QStringLiteral("id")).toLongLong();
                track.type = map.value(QStringLiteral("type")).toString();
                track.title = optionalText(map, "title");
                track.language = optionalText(map, "lang");
                track.width = optionalInt(map, "demux-w");
                track.height = optionalInt(map, "demux-h");
                track.selected = map.value(QStringLiteral("selected")).toBool();
                m_tracks.append(track);
            }
        }
        rebuildTracks();
        break;
    }
    case kAid:
    case kVid:
    case kSid: {
        // An unavailable aid, vid or sid clears that selection; otherwise it holds mpv's own track
        // id.
        const std::optional<qint64> value =
            none ? std::nullopt : std::optional<qint64>(*static_cast<const int64_t*>(data));
        (id == kAid ? m_selectedAudio : id == kVid ? m_selectedVideo : m_selectedSubtitle) = value;
        rebuildCurrentTracks();
        break;
    }
    default:
        break;
    }
}

// ---- Derived state ------------------------------------------------------------

void MediaKitPlayerController::updatePlaying() {
    const bool playing = !m_paused && !m_idle;
    setIsPlaying(playing);
    // The resume point follows the position only while actually playing.
    if (playing && m_position)
        m_lastPosition = m_position;
}

void MediaKitPlayerController::updateTimeline() {
    const TimelineInfo info = TimelineRules::timelineFor(m_positionMs, m_durationMs);
    // The first timeline with a current time above zero counts as the first frame and starts the
    // stall checks; a position of 0 s does not.
    if (!firstFrameReported() && info.currentTime > 0) {
        LoggerService::i(QStringLiteral("[MediaKit] First frame detected at position: ") +
                         QString::number(info.currentTime) + u's');
        reportFirstFrame();
        m_stallTimer.start();
    }
    setTimelineInfo(info);
}

QList<MediaKitPlayerController::EngineTrack>
MediaKitPlayerController::enginesOfType(const QString& type) const {
    // Keeps mpv's list order, which fixes each track's position within its type.
    QList<EngineTrack> out;
    for (const EngineTrack& t : m_tracks)
        if (t.type == type)
            out.append(t);
    return out;
}

QString MediaKitPlayerController::EngineTrack::describe() const {
    QString out = QStringLiteral("Track(id: ") + QString::number(id) + QStringLiteral(", type: ") + type;
    if (title)
        out += QStringLiteral(", title: ") + *title;
    if (language)
        out += QStringLiteral(", language: ") + *language;
    return out + u')';
}

void MediaKitPlayerController::rebuildTracks() {
    const QList<EngineTrack> audio = enginesOfType(QStringLiteral("audio"));
    const QList<EngineTrack> video = enginesOfType(QStringLiteral("video"));
    const QList<EngineTrack> subtitles = enginesOfType(QStringLiteral("sub"));

    // Tracks shown to QML are numbered by their position among tracks of the same type, not by
    // mpv's id. For example, mpv audio ids 2 and 5 become 0 and 1, and selectTrack maps positions
    // back.
    AvailableTracks tracks;
    for (qsizetype i = 0; i < audio.size(); ++i) {
        Track t;
        t.id = int(i);
        t.language = audio[i].language;
        t.label = TrackLabels::audio(audio[i].title, audio[i].language, int(i));
        t.active = audio[i].selected;
        tracks.audio.append(t);
    }
    for (qsizetype i = 0; i < video.size(); ++i) {
        Track t;
        t.id = int(i);
        t.label = TrackLabels::video(video[i].title, video[i].height);
        t.height = video[i].height;
        t.width = video[i].width;
        t.active = video[i].selected;
        tracks.video.append(t);
    }
    for (qsizetype i = 0; i < subtitles.size(); ++i) {
        Track t;
        t.id = int(i);
        t.language = subtitles[i].language;
        t.label = TrackLabels::subtitle(subtitles[i].title, subtitles[i].language, int(i));
        t.active = subtitles[i].selected;
        tracks.text.append(t);
    }
    // The engine's aid/vid/sid are the truth: a track list can arrive with
    // every "selected" flag down while a track plays.
    const auto inUse = [this](const QString& type, const std::optional<qint64>& selected,
                              QList<Track>& list) -> std::optional<int> {
        // Gives the position of the engine's selected track within its type, or failing that the
        // first track flagged selected, and marks exactly that track active. With neither, every
        // track is inactive and the id is empty.
        std::optional<int> position;
        if (selected) {
            const QList<EngineTrack> engines = enginesOfType(type);
            for (qsizetype i = 0; i < engines.size() && !position; ++i)
                if (engines[i].id == *selected)
                    position = int(i);
        }
        for (const Track& t : list)
            if (!position && t.active)
                position = t.id;
        for (Track& t : list)
            t.active = position == t.id;
        return position;
    };
    // Fields not set here, such as actualVideoHeight, carry over from the current value.
    CurrentTracks current = currentTracks();
    current.audioId = inUse(QStringLiteral("audio"), m_selectedAudio, tracks.audio);
    current.videoId = inUse(QStringLiteral("video"), m_selectedVideo, tracks.video);
    current.textId = inUse(QStringLiteral("sub"), m_selectedSubtitle, tracks.text);
    setAvailableTracks(tracks);
    setCurrentTracks(current);
    LoggerService::i(QStringLiteral("[MediaKit] Tracks updated: %1 audio, %2 video, %3 subtitle")
                         .arg(tracks.audio.size())
                         .arg(tracks.video.size())
                         .arg(tracks.text.size()));
}

void MediaKitPlayerController::rebuildCurrentTracks() {
    LoggerService::i(QStringLiteral("[MediaKit] Current track changed: video=") + engineId(m_selectedVideo) +
                     QStringLiteral(", audio=") + engineId(m_selectedAudio) + QStringLiteral(", subtitle=") +
                     engineId(m_selectedSubtitle));
    // Uses the same position mapping as rebuildTracks but without the selected-flag fallback. It
    // returns -1 when nothing is selected or the id is not in the list.
    const auto positionOf = [this](const QString& type, const std::optional<qint64>& selected) -> int {
        if (!selected)
            return -1;
        const QList<EngineTrack> list = enginesOfType(type);
        for (qsizetype i = 0; i < list.size(); ++i)
            if (list[i].id == *selected)
                return int(i);
        return -1;
    };
    const int audio = positionOf(QStringLiteral("audio"), m_selectedAudio);
    const int video = positionOf(QStringLiteral("video"), m_selectedVideo);
    const int subtitle = positionOf(QStringLiteral("sub"), m_selectedSubtitle);
    // Maps -1 to no selection for CurrentTracks.
    const auto orNone = [](int position) {
        return position < 0 ? std::nullopt : std::optional<int>(position);
    };

    CurrentTracks current = currentTracks();
    current.audioId = orNone(audio);
    current.videoId = orNone(video);
    current.textId = orNone(subtitle);
    setCurrentTracks(current);

    // Re-marks the active flags on the stored lists so they match the new selection without
    // waiting for a new track list.
    AvailableTracks tracks = availableTracks();
    for (Track& t : tracks.audio)
        t.active = t.id == audio;
    for (Track& t : tracks.video)
        t.active = t.id == video;
    for (Track& t : tracks.text)
        t.active = t.id == subtitle;
    setAvailableTracks(tracks);
    LoggerService::i(QStringLiteral("[MediaKit] Current tracks updated: audioIndex=%1, videoIndex=%2, "
                                    "subtitleIndex=%3")
                         .arg(audio)
                         .arg(video)
                         .arg(subtitle));
}

// ---- Errors and reconnecting -------------------------------------------------

void MediaKitPlayerController::_handlePlaybackError(const QString& message) {
    if (isDisposed())
        return;
    // With ignore, the method returns before anything is logged or shown. With giveUp, the failure
    // is reported; in any other case a reconnect is started.
    const ReconnectPolicy::Decision decision = m_reconnect.onPlaybackError();
    if (decision == ReconnectPolicy::Decision::ignore)
        return;
    LoggerService::e(QStringLiteral("[MediaKit] Playback error: ") + message);
    setErrorMessage(message);
    if (decision == ReconnectPolicy::Decision::giveUp) {
        LoggerService::e(QStringLiteral("[MediaKit] Max retries reached. Giving up."));
        setErrorMessage(ReconnectPolicy::failedMessage(message));
        Q_EMIT playbackFailed(errorMessage().value_or(QString()));
        return;
    }
    // retryCount() + 1 is the attempt about to start, so the first one logs as 1 of kMaxRetries.
    LoggerService::i(QStringLiteral("[MediaKit] Attempting reconnection (%1/%2)...")
                         .arg(m_reconnect.retryCount() + 1)
                         .arg(ReconnectPolicy::kMaxRetries));
    m_reconnect.start();
}

QCoro::Task<> MediaKitPlayerController::_attemptReconnect(int attempt) {
    if (isDisposed())
        co_return;
    QPointer<MediaKitPlayerController> self(this);
    LoggerService::i(QStringLiteral("[MediaKit] Reconnecting... (Attempt %1/%2)")
                         .arg(attempt)
                         .arg(ReconnectPolicy::kMaxRetries));
    // The reopened file's time-pos updates overwrite m_lastPosition, so it is read before
    // reopening.
    const std::optional<double> resumeAt = m_lastPosition; // the reopened file reports its own positions
    LoggerService::i(QStringLiteral("[MediaKit] Reopening stream with original URL"));
    const std::optional<QString> failure = co_await openStream();
    if (!self || isDisposed())
        co_return;

    if (!failure) {
        // With no position, or one within a microsecond of zero, playback just unpauses from the
        // start. Otherwise it waits kResumeDelay, seeks, then unpauses.
        if (!resumeAt || *resumeAt < 1e-6) {
            setFlag("pause", false);
        } else {
            LoggerService::i(QStringLiteral("[MediaKit] Seeking to last position: ") +
                             QString::number(qint64(*resumeAt)) + u's');
            co_await QCoro::sleepFor(ReconnectPolicy::kResumeDelay);
            if (!self || isDisposed())
                co_return;
            seekSeconds(*resumeAt);
            setFlag("pause", false);
        }
        setErrorMessage(std::nullopt);
        m_reconnect.reconnected();
        LoggerService::i(QStringLiteral("[MediaKit] Reconnection successful"));
        co_return;
    }

    LoggerService::e(QStringLiteral("[MediaKit] Reconnection failed: ") + *failure);
    // Failure is final and signalled only when reconnectFailed returns true.
    if (m_reconnect.reconnectFailed()) {
        setErrorMessage(ReconnectPolicy::failedMessage());
        Q_EMIT playbackFailed(errorMessage().value_or(QString()));
    }
}

// ---- Controls --------------------------------------------------------------

void MediaKitPlayerController::command(const QList<QByteArray>& args, quint64 requestTag) {
    if (!m_core || isDisposed())
        return;
    // argv points into the buffers of args and ends with the null entry mpv's command array needs.
    std::vector<const char*> argv;
    argv.reserve(std::size_t(args.size()) + 1);
    for (const QByteArray& a : args)
        argv.push_back(a.constData());
    argv.push_back(nullptr);
    MpvLibrary::api().mpv_command_async(m_core->handle(), requestTag, argv.data());
}

void MediaKitPlayerController::setFlag(const char* name, bool value) {
    if (!m_core || isDisposed())
        return;
    int flag = value ? 1 : 0;
    MpvLibrary::api().mpv_set_property_async(m_core->handle(), kPlain, name, MPV_FORMAT_FLAG, &flag);
}

void MediaKitPlayerController::setDouble(const char* name, double value) {
    if (!m_core || isDisposed())
        return;
    MpvLibrary::api().mpv_set_property_async(m_core->handle(), kPlain, name, MPV_FORMAT_DOUBLE, &value);
}

void MediaKitPlayerController::seekSeconds(double seconds) {
    // Sent with three decimals: 12.3456 s goes out as "12.346".
    command({QByteArrayLiteral("seek"), QByteArray::number(seconds, 'f', 3), QByteArrayLiteral("absolute")});
}

void MediaKitPlayerController::setVolume(double volume) {
    // The clamped level is stored even while muted, so unmuting in toggleMute applies it.
    const double v = PlaybackClamps::volume(volume);
    // While muted the engine stays silent; the new level applies on unmute.
    if (!isMuted())
        setDouble("volume", PlaybackClamps::engineVolume(v, false));
    setVolumeValue(v);
    LoggerService::i(QStringLiteral("[MediaKit] Volume set to: ") + QString::number(v));
}

void MediaKitPlayerController::toggleMute() {
    const bool muted = !isMuted();
    setIsMuted(muted);
    // engineVolume gets the stored level and the new mute state, so the engine is silenced or
    // restored in one property write.
    setDouble("volume", PlaybackClamps::engineVolume(volume(), muted));
    LoggerService::i(QStringLiteral("[MediaKit] Mute toggled: ") + boolText(muted));
}

void MediaKitPlayerController::seekTo(double seconds) {
    seekSeconds(PlaybackClamps::wholeMilliseconds(seconds));
}

void MediaKitPlayerController::skipForward() {
    // Position and duration are passed in seconds from the millisecond fields.
    seekSeconds(
        PlaybackClamps::skipForwardTarget(double(m_positionMs) / 1000.0, double(m_durationMs) / 1000.0));
}

void MediaKitPlayerController::skipBackward() {
    seekSeconds(PlaybackClamps::skipBackwardTarget(double(m_positionMs) / 1000.0));
}

void MediaKitPlayerController::jumpToLive() {
    // When liveEdge gives nothing, no seek is sent.
    if (const std::optional<double> edge = PlaybackClamps::liveEdge(double(m_durationMs) / 1000.0))
        seekSeconds(*edge);
}

// id is a position in the QML track list, mapped back to mpv's id through enginesOfType. Ids out
// of range, and unknown types, are ignored after logging. Replies carry generation 0 with
// kSelectTrack, so only failures are logged.
void MediaKitPlayerController::selectTrack(const QString& type, int id) {
    LoggerService::i(QStringLiteral("[MediaKit] Selecting ") + type + QStringLiteral(" track: ") +
                     QString::number(id));
    if (!m_core || isDisposed())
        return;
    const MpvApi& api = MpvLibrary::api();
    const auto select = [&](const char* property, const EngineTrack& track) {
        int64_t engineTrack = track.id;
        api.mpv_set_property_async(m_core->handle(), tag(0, kSelectTrack), property, MPV_FORMAT_INT64,
                                   &engineTrack);
    };
    if (type == QLatin1String("audio") || type == QLatin1String("video")) {
        const bool audio = type == QLatin1String("audio");
        const QList<EngineTrack> list =
            enginesOfType(audio ? QStringLiteral("audio") : QStringLiteral("video"));
        if (id < 0 || id >= list.size())
            return;
        select(audio ? "aid" : "vid", list[id]);
        LoggerService::i((audio ? QStringLiteral("[MediaKit] Audio track changed to: ")
                                : QStringLiteral("[MediaKit] Video track changed to: ")) +
                         list[id].describe());
    } else if (type == QLatin1String("text")) {
        // kSubtitlesOff sets sid to "no" instead of choosing a track.
        if (id == CurrentTracks::kSubtitlesOff) {
            const char* no = "no";
            api.mpv_set_property_async(m_core->handle(), tag(0, kSelectTrack), "sid", MPV_FORMAT_STRING, &no);
            LoggerService::i(QStringLiteral("[MediaKit] Subtitles disabled"));
            return;
        }
        const QList<EngineTrack> list = enginesOfType(QStringLiteral("sub"));
        if (id < 0 || id >= list.size())
            return;
        select("sid", list[id]);
        LoggerService::i(QStringLiteral("[MediaKit] Subtitle track changed to: ") + list[id].describe());
    }
}
