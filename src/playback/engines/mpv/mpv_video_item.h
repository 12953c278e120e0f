#pragma once

#include "playback/player_controller.h"

#include <QPointer>
#include <QQuickFramebufferObject>
#include <QtQml/qqmlregistration.h>
#include <memory>

class MediaKitPlayerController;
class MpvCore;

// Draws the video of a MediaKitPlayerController through mpv's render API.
// One item per controller. The render context lives on the render thread
// and is freed there, before the core, when the controller lets go of it.
class MpvVideoItem : public QQuickFramebufferObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(MpvVideoItem)
    Q_PROPERTY(PlayerController* controller READ controller WRITE setController NOTIFY controllerChanged)

public:
    explicit MpvVideoItem(QQuickItem* parent = nullptr);
    ~MpvVideoItem() override;

    Renderer* createRenderer() const override;

    PlayerController* controller() const;
    void setController(PlayerController* controller);

    // Read by the renderer while the UI thread waits for the scene graph sync.
    std::shared_ptr<MpvCore> core() const { return m_core; }

Q_SIGNALS:
    void controllerChanged();

private:
    void updateCore();

    QPointer<MediaKitPlayerController> m_controller;
    std::shared_ptr<MpvCore> m_core;
    QMetaObject::Connection m_frames;
};
