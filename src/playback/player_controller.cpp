/*
 * Holds the engine-independent state: every setter goes through assign, which emits the change
 * signal only on a real change and never after disposeValues, while m_disposed separately silences
 * the controls timer and the first-frame report.
 */
#include "player_controller.h"

PlayerController::PlayerController(QObject* parent)
    : QObject(parent) {
    m_controlsTimer.setSingleShot(true);
    m_controlsTimer.setInterval(kControlsHideMs);
    // Single-shot, so each showControlsTemporarily restarts the three-second count; a timeout
    // after dispose leaves the controls as they are.
    connect(&m_controlsTimer, &QTimer::timeout, this, [this] {
        if (!m_disposed)
            setShowControls(false);
    });
}

PlayerController::~PlayerController() = default;

void PlayerController::showControlsTemporarily() {
    if (m_disposed)
        return;
    setShowControls(true);
    m_controlsTimer.start();
}

void PlayerController::reportFirstFrame() {
    // The flag is set before the signals and the callback, so a call made from any of them returns
    // at once; the property changes before firstFrame is emitted.
    if (m_firstFrameReported || m_disposed)
        return;
    m_firstFrameReported = true;
    Q_EMIT firstFrameReportedChanged();
    Q_EMIT firstFrame();
    if (m_onFirstFrame)
        m_onFirstFrame();
}

// True only on the first call, so dispose runs its release steps once.
bool PlayerController::markDisposed() {
    if (m_disposed)
        return false;
    m_disposed = true;
    return true;
}

void PlayerController::cancelControlsTimer() {
    m_controlsTimer.stop();
}

// Values still change between markDisposed and disposeValues, since assign checks only
// m_valuesDisposed.
void PlayerController::setIsPlaying(bool value) {
    if (assign(m_isPlaying, value))
        Q_EMIT isPlayingChanged();
}
void PlayerController::setAvailableTracks(const AvailableTracks& value) {
    if (assign(m_availableTracks, value))
        Q_EMIT availableTracksChanged();
}
void PlayerController::setCurrentTracks(const CurrentTracks& value) {
    if (assign(m_currentTracks, value))
        Q_EMIT currentTracksChanged();
}
void PlayerController::setTimelineInfo(const TimelineInfo& value) {
    if (assign(m_timelineInfo, value))
        Q_EMIT timelineInfoChanged();
}
void PlayerController::setSubtitleCues(const QVariantList& value) {
    if (assign(m_subtitleCues, value))
        Q_EMIT subtitleCuesChanged();
}
void PlayerController::setShowControls(bool value) {
    if (assign(m_showControls, value))
        Q_EMIT showControlsChanged();
}
void PlayerController::setIsInitialized(bool value) {
    if (assign(m_isInitialized, value))
        Q_EMIT isInitializedChanged();
}
void PlayerController::setVolumeValue(double value) {
    if (assign(m_volume, value))
        Q_EMIT volumeChanged();
}
void PlayerController::setIsMuted(bool value) {
    if (assign(m_isMuted, value))
        Q_EMIT isMutedChanged();
}
void PlayerController::setErrorMessage(const std::optional<QString>& value) {
    if (assign(m_errorMessage, value))
        Q_EMIT errorMessageChanged();
}
void PlayerController::setIsReconnecting(bool value) {
    if (assign(m_isReconnecting, value))
        Q_EMIT isReconnectingChanged();
}
