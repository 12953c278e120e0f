#pragma once

#include "available_tracks.h"
#include "current_tracks.h"
#include "timeline_info.h"

#include <QCoroTask>
#include <QObject>
#include <QTimer>
#include <QUrl>
#include <QVariantList>
#include <functional>
#include <optional>

// The one contract of the player engines. A controller plays one route: it is
// made by PlayerFactory, initialised once and disposed once. Its state is
// published as properties with change signals; after dispose they no longer
// change. UI thread only.
class PlayerController : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isPlaying READ isPlaying NOTIFY isPlayingChanged)
    Q_PROPERTY(AvailableTracks availableTracks READ availableTracks NOTIFY availableTracksChanged)
    Q_PROPERTY(CurrentTracks currentTracks READ currentTracks NOTIFY currentTracksChanged)
    Q_PROPERTY(TimelineInfo timelineInfo READ timelineInfo NOTIFY timelineInfoChanged)
    Q_PROPERTY(QVariantList subtitleCues READ subtitleCues NOTIFY subtitleCuesChanged)
    Q_PROPERTY(bool showControls READ showControls NOTIFY showControlsChanged)
    Q_PROPERTY(bool isInitialized READ isInitialized NOTIFY isInitializedChanged)
    Q_PROPERTY(double volume READ volume NOTIFY volumeChanged)
    Q_PROPERTY(bool isMuted READ isMuted NOTIFY isMutedChanged)
    Q_PROPERTY(QVariant errorMessage READ errorMessageValue NOTIFY errorMessageChanged)
    Q_PROPERTY(bool isReconnecting READ isReconnecting NOTIFY isReconnectingChanged)
    // True once the engine has reported its first frame, so a view that
    // arrives late still learns of it.
    Q_PROPERTY(bool firstFrameReported READ firstFrameReported NOTIFY firstFrameReportedChanged)

public:
    explicit PlayerController(QObject* parent = nullptr);
    ~PlayerController() override;

    // Prepares the engine and opens the route. Nothing when already
    // initialised or disposed. Failures are logged and rethrown as AppError.
    virtual QCoro::Task<> initialize() = 0;

    // Idempotent. Marks the controller disposed first, so later engine events
    // are ignored, then releases the engine.
    virtual QCoro::Task<> dispose() = 0;

    // The QML component that shows this engine's video; it takes the
    // controller as its required property "controller" and shows a spinner
    // until isInitialized.
    Q_INVOKABLE virtual QUrl buildPlayer() const = 0;

    Q_INVOKABLE virtual void setVolume(double volume) = 0;
    Q_INVOKABLE virtual void toggleMute() = 0;
    Q_INVOKABLE virtual void seekTo(double seconds) = 0;
    Q_INVOKABLE virtual void skipForward() = 0;
    Q_INVOKABLE virtual void skipBackward() = 0;
    Q_INVOKABLE virtual void jumpToLive() = 0;
    // type is "audio", "video" or "text"; -1 with "text" turns subtitles off,
    // -2 with "video" asks for automatic quality. Unknown ids are ignored.
    Q_INVOKABLE virtual void selectTrack(const QString& type, int id) = 0;

    // Shows the controls now and hides them after 3 seconds.
    Q_INVOKABLE void showControlsTemporarily();

    // Called once, when the engine first decides that frames are on screen.
    void setOnFirstFrame(std::function<void()> callback) { m_onFirstFrame = std::move(callback); }

    bool isPlaying() const { return m_isPlaying; }
    const AvailableTracks& availableTracks() const { return m_availableTracks; }
    const CurrentTracks& currentTracks() const { return m_currentTracks; }
    const TimelineInfo& timelineInfo() const { return m_timelineInfo; }
    const QVariantList& subtitleCues() const { return m_subtitleCues; }
    bool showControls() const { return m_showControls; }
    bool isInitialized() const { return m_isInitialized; }
    double volume() const { return m_volume; }
    bool isMuted() const { return m_isMuted; }
    const std::optional<QString>& errorMessage() const { return m_errorMessage; }
    bool isReconnecting() const { return m_isReconnecting; }
    bool firstFrameReported() const { return m_firstFrameReported; }
    bool isDisposed() const { return m_disposed; }

    static constexpr int kControlsHideMs = 3000;

Q_SIGNALS:
    void isPlayingChanged();
    void availableTracksChanged();
    void currentTracksChanged();
    void timelineInfoChanged();
    void subtitleCuesChanged();
    void showControlsChanged();
    void isInitializedChanged();
    void volumeChanged();
    void isMutedChanged();
    void errorMessageChanged();
    void isReconnectingChanged();
    void firstFrameReportedChanged();
    void firstFrame();
    // The engine has given up on the stream after its own retries;
    // `message` is the final errorMessage.
    void playbackFailed(const QString& message);

protected:
    void setIsPlaying(bool value);
    void setAvailableTracks(const AvailableTracks& value);
    void setCurrentTracks(const CurrentTracks& value);
    void setTimelineInfo(const TimelineInfo& value);
    void setSubtitleCues(const QVariantList& value);
    void setShowControls(bool value);
    void setIsInitialized(bool value);
    void setVolumeValue(double value);
    void setIsMuted(bool value);
    void setErrorMessage(const std::optional<QString>& value);
    void setIsReconnecting(bool value);

    // At most once per controller: publishes the first frame and calls the callback.
    void reportFirstFrame();

    // The first step of every dispose; false when it already ran.
    bool markDisposed();
    void cancelControlsTimer();
    // The last step of dispose: the values stop changing.
    void disposeValues() { m_valuesDisposed = true; }

private:
    QVariant errorMessageValue() const { return m_errorMessage ? QVariant(*m_errorMessage) : QVariant(); }

    template <typename T>
    bool assign(T& field, const T& value) {
        if (m_valuesDisposed || field == value)
            return false;
        field = value;
        return true;
    }

    bool m_isPlaying = false;
    AvailableTracks m_availableTracks;
    CurrentTracks m_currentTracks;
    TimelineInfo m_timelineInfo;
    QVariantList m_subtitleCues;
    bool m_showControls = true;
    bool m_isInitialized = false;
    double m_volume = 1.0;
    bool m_isMuted = false;
    std::optional<QString> m_errorMessage;
    bool m_isReconnecting = false;
    bool m_firstFrameReported = false;

    std::function<void()> m_onFirstFrame;
    QTimer m_controlsTimer;
    bool m_disposed = false;
    bool m_valuesDisposed = false;
};
