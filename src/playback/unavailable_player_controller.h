#pragma once

#include "player_controller.h"

// Stands in for an engine that this build does not have: initialize fails
// with the given message, so the page shows it as a playback error.
class UnavailablePlayerController : public PlayerController {
    Q_OBJECT

public:
    UnavailablePlayerController(QString logTag, QString message, QObject* parent = nullptr);

    QCoro::Task<> initialize() override;
    QCoro::Task<> dispose() override;
    QUrl buildPlayer() const override { return {}; }

    void setVolume(double) override {}
    void toggleMute() override {}
    void seekTo(double) override {}
    void skipForward() override {}
    void skipBackward() override {}
    void jumpToLive() override {}
    void selectTrack(const QString&, int) override {}

private:
    QString m_logTag;
    QString m_message;
};
