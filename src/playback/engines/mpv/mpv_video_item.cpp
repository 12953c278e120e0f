/*
 * A QML item that shows the video of a MediaKitPlayerController. It follows the controller's
 * current core and turns each of that core's frameReady signals into an update(). The renderer it
 * creates reads core() during the scene-graph sync.
 */
#include "mpv_video_item.h"

#include "media_kit_player_controller.h"
#include "mpv_core.h"
#include "mpv_video_renderer.h"

MpvVideoItem::MpvVideoItem(QQuickItem* parent)
    : QQuickFramebufferObject(parent) {}

MpvVideoItem::~MpvVideoItem() = default;

QQuickFramebufferObject::Renderer* MpvVideoItem::createRenderer() const {
    return new MpvVideoRenderer;
}

PlayerController* MpvVideoItem::controller() const {
    return m_controller;
}

void MpvVideoItem::setController(PlayerController* controller) {
    // A controller of another engine casts to null, so the item acts as if it had none.
    auto* mpv = qobject_cast<MediaKitPlayerController*>(controller);
    if (mpv == m_controller)
        return;
    if (m_controller)
        disconnect(m_controller, nullptr, this, nullptr);
    m_controller = mpv;
    if (m_controller) {
        connect(m_controller, &MediaKitPlayerController::coreChanged, this, &MpvVideoItem::updateCore);
        // When the controller is destroyed, the core is looked up again.
        connect(m_controller, &QObject::destroyed, this, &MpvVideoItem::updateCore);
    }
    updateCore();
    Q_EMIT controllerChanged();
}

void MpvVideoItem::updateCore() {
    // The held shared_ptr keeps the core alive for as long as the item refers to it.
    std::shared_ptr<MpvCore> core = m_controller ? m_controller->core() : nullptr;
    if (core == m_core)
        return;
    disconnect(m_frames);
    m_core = std::move(core);
    if (m_core)
        m_frames = connect(m_core.get(), &MpvCore::frameReady, this, &QQuickItem::update);
    // Schedules a sync, so the renderer picks up the new core or drops the old one.
    update();
}
