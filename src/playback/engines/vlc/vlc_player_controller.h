#pragma once

#include "playback/player_controller.h"
#include "playback/reconnect_policy.h"
#include "shell/ordered_map.h"

#include <QDateTime>
#include <QPointer>
#include <QTimer>
#include <chrono>
#include <memory>
#include <optional>

class VlcCore;

// VlcPlayerController is the VLC engine (the engine value "vlc", log tag "[VLC]").
// libVLC decodes into memory and VlcVideoItem shows the frames. Of the request
// headers only the user agent and the referrer reach VLC. The track lists are
// polled, the first frame has a time-based fallback, and any stop of playback
// after the stream has played starts the reconnect series.
class VlcPlayerController : public PlayerController {
    Q_OBJECT

public:
    VlcPlayerController(QString url, std::optional<HeaderMap> headers, QObject* parent = nullptr);
    ~VlcPlayerController() override;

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

    // What VlcVideoItem draws; null before initialize and after dispose.
    std::shared_ptr<VlcCore> core() const { return m_core; }
    int playerId() const { return m_playerId; }

    // The media options the headers give: the user agent and the referrer,
    // nothing else. Headers after a "|" in the URL win over the given ones.
    static QByteArrayList _mediaOptions(const QString& url, const std::optional<HeaderMap>& headers);

    static constexpr int kFastTrackPolls = 10;
    static constexpr int kFastTrackPollMs = 500;
    static constexpr int kSlowTrackPollMs = 2000;
    static constexpr qint64 kFirstFrameFallbackSeconds = 2;
    static constexpr int kTrackRefreshAfterSelectMs = 100;
    // How long a reconnect attempt waits for the reopened stream to play.
    static constexpr std::chrono::milliseconds kReopenTimeout{20000};

Q_SIGNALS:
    void coreChanged();

private:
    // Opens the route on the player; starts it at once when asked.
    bool openMedia(bool play);
    void releaseCore();

    void onPlayingChanged(bool playing);
    void onEngineError();
    void onPosition(qint64 milliseconds);
    void onFrameShown();
    void onTrackTimer();
    void _updateTracks();
    void _handlePlaybackFailure();
    QCoro::Task<> _attemptReconnect(int attempt);
    // The end of an attempt: none when the reopened stream plays.
    void finishReconnect(const std::optional<QString>& failure);
    void applyVolume();

    QString m_url;
    std::optional<HeaderMap> m_headers;
    int m_playerId = -1;
    std::shared_ptr<VlcCore> m_core;
    bool m_initializing = false;
    bool m_initialized = false;

    QTimer m_trackTimer;
    int m_trackPolls = 0;

    qint64 m_positionMs = 0;
    qint64 m_lengthMs = 0;
    bool m_hasPlayed = false;
    std::optional<QDateTime> m_playbackStart;
    int m_lastAudioCount = 0;
    int m_lastVideoCount = 0;
    int m_lastSubtitleCount = 0;

    ReconnectPolicy m_reconnect;
    bool m_reopening = false; // an attempt waits for the reopened stream to play
    QTimer m_reopenTimer;
    std::optional<qint64> m_lastPositionMs;
};
