#pragma once

#include "playback/player_controller.h"
#include "playback/reconnect_policy.h"
#include "playback/stream_url.h"
#include "shell/ordered_map.h"

#include <QPointer>
#include <QTimer>
#include <atomic>
#include <memory>
#include <optional>

class MpvCore;
struct mpv_event;

// MediaKitPlayerController is the mpv engine (the engine value "mediaKit", log tag "[MediaKit]").
// The default engine: libmpv, drawn by MpvVideoItem through mpv's render API.
// mpv's events are drained on the UI thread (its wakeup callback only posts),
// and nothing here waits for mpv on the UI thread: commands and property
// writes are asynchronous and state comes from observed properties.
class MediaKitPlayerController : public PlayerController {
    Q_OBJECT

public:
    MediaKitPlayerController(QString url, std::optional<HeaderMap> headers, QObject* parent = nullptr);
    ~MediaKitPlayerController() override;

    // Creates the core off the UI thread and subscribes to it. The stream is
    // opened as soon as the video item has made its render context, since
    // mpv can only set up its video output then.
    QCoro::Task<> initialize() override;
    QCoro::Task<> dispose() override;
    QUrl buildPlayer() const override;

    void setVolume(double volume) override;
    void toggleMute() override;
    void seekTo(double seconds) override;
    void skipForward() override;
    void skipBackward() override;
    void jumpToLive() override;
    void selectTrack(const QString& type, int id) override;

    // The core that MpvVideoItem draws; null before initialize and after dispose.
    std::shared_ptr<MpvCore> core() const { return m_core; }

Q_SIGNALS:
    void coreChanged();
    // The open with this number ended: file loaded (null error) or failed.
    void openFinished(quint64 generation, const QString& error);

private:
    struct EngineTrack {
        qint64 id = 0; // mpv's track id
        QString type;  // "audio", "video", "sub"
        std::optional<QString> title;
        std::optional<QString> language;
        std::optional<int> width;
        std::optional<int> height;
        bool selected = false;

        QString describe() const;
    };
    struct EndOfFile {
        int reason = 0;
        int error = 0;
    };

    static void onWakeup(void* context);
    void drainEvents();
    void handleEvent(const mpv_event& event, std::optional<EndOfFile>& endOfFile);
    void handleProperty(quint64 id, const void* data, int format);
    void handleEndOfFile(const EndOfFile& end);
    void handleLog(const QString& prefix, const QString& level, const QString& text);

    void subscribe();
    void releaseCore();
    void maybeStartOpen();
    QCoro::Task<> runInitialOpen();
    QCoro::Task<std::optional<QString>> openStream();
    void finishOpen(quint64 generation, const QString& error);
    StreamUrl mergedRequest() const;

    void updatePlaying();
    void updateTimeline();
    void rebuildTracks();
    void rebuildCurrentTracks();
    QList<EngineTrack> enginesOfType(const QString& type) const;

    void _handlePlaybackError(const QString& message);
    // The reopening part of an attempt, once its wait is over.
    QCoro::Task<> _attemptReconnect(int attempt);

    void command(const QList<QByteArray>& args, quint64 tag = 0);
    void setFlag(const char* name, bool value);
    void setDouble(const char* name, double value);
    void seekSeconds(double seconds);

    QString m_url;
    std::optional<HeaderMap> m_headers;
    std::shared_ptr<MpvCore> m_core;
    std::atomic_bool m_drainQueued{false};

    bool m_initializing = false;
    bool m_initialized = false;

    // Opening.
    bool m_openWanted = false;
    bool m_openStarted = false;
    bool m_openPending = false;
    bool m_fileLoaded = false;
    quint64 m_openGeneration = 0;
    std::optional<QString> m_firstNetworkMessage; // since the current file started
    bool m_networkErrorSeen = false;

    // Engine state seen through observed properties.
    bool m_paused = false;
    bool m_idle = true;
    std::optional<double> m_position;
    qint64 m_positionMs = 0;
    qint64 m_durationMs = 0;
    QList<EngineTrack> m_tracks;
    std::optional<qint64> m_selectedAudio;
    std::optional<qint64> m_selectedVideo;
    std::optional<qint64> m_selectedSubtitle;

    // Reconnecting.
    ReconnectPolicy m_reconnect;
    std::optional<double> m_lastPosition; // seconds

    // A live stream whose server went away can leave mpv waiting for data
    // for ever without an error: a position that stands still this long
    // while playing counts as a failure.
    static constexpr int kStallCheckMs = 5000;
    static constexpr int kStallChecks = 3;
    void checkStall();
    QTimer m_stallTimer;
    qint64 m_stallPositionMs = -1;
    int m_stalledChecks = 0;
};
