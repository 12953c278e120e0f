/*
 * Draws a VlcPlayerController's newest frame as a scene-graph texture. setController accepts any
 * PlayerController but keeps only a VLC one. The controller's coreChanged signal and its
 * destruction both lead to updateCore, which swaps the held core and moves the single frameReady
 * connection. Each frame stores the display size and schedules a repaint, and updatePaintNode then
 * uploads the latest frame and places it with fitted.
 */
#include "vlc_video_item.h"

#include "vlc_core.h"
#include "vlc_player_controller.h"

#include <QQuickWindow>
#include <QSGSimpleTextureNode>

VlcVideoItem::VlcVideoItem(QQuickItem* parent)
    : QQuickItem(parent) {
    setFlag(ItemHasContents, true);
}

VlcVideoItem::~VlcVideoItem() = default;

PlayerController* VlcVideoItem::controller() const {
    return m_controller;
}

void VlcVideoItem::setController(PlayerController* controller) {
    // Any controller that is not the VLC engine becomes null, which clears the view.
    auto* vlc = qobject_cast<VlcPlayerController*>(controller);
    if (vlc == m_controller)
        return;
    if (m_controller)
        disconnect(m_controller, nullptr, this, nullptr);
    m_controller = vlc;
    if (m_controller) {
        connect(m_controller, &VlcPlayerController::coreChanged, this, &VlcVideoItem::updateCore);
        // After the controller's destruction its QPointer is null, so updateCore drops the core.
        connect(m_controller, &QObject::destroyed, this, &VlcVideoItem::updateCore);
    }
    updateCore();
    Q_EMIT controllerChanged();
}

void VlcVideoItem::updateCore() {
    std::shared_ptr<VlcCore> core = m_controller ? m_controller->core() : nullptr;
    // Returning early keeps the existing frame connection when the core is unchanged.
    if (core == m_core)
        return;
    disconnect(m_frames);
    m_core = std::move(core);
    if (m_core)
        m_frames = connect(m_core.get(), &VlcCore::frameReady, this, &VlcVideoItem::onFrame);
    update();
}

void VlcVideoItem::onFrame() {
    if (m_core)
        m_displaySize = m_core->displaySize();
    update();
}

// For example, a 1920x1080 picture in the area (0,0,800,600) scales to 800x450 and is centred at
// y=(600-450)/2=75, giving (0,75,800,450). An empty size on either side gives an empty rectangle.
QRectF VlcVideoItem::fitted(const QSizeF& picture, const QRectF& area) {
    if (picture.isEmpty() || area.isEmpty())
        return {};
    const QSizeF size = picture.scaled(area.size(), Qt::KeepAspectRatio);
    return QRectF(area.x() + (area.width() - size.width()) / 2,
                  area.y() + (area.height() - size.height()) / 2, size.width(), size.height());
}

QSGNode* VlcVideoItem::updatePaintNode(QSGNode* old, UpdatePaintNodeData*) {
    auto* node = static_cast<QSGSimpleTextureNode*>(old);
    // Runs while the UI thread waits, so the core cannot go away meanwhile.
    const QImage frame = m_core ? m_core->latestFrame() : QImage();
    // With no frame, the old node is deleted and nothing is drawn.
    if (frame.isNull()) {
        delete node;
        return nullptr;
    }
    if (!node) {
        node = new QSGSimpleTextureNode;
        node->setOwnsTexture(true);
        node->setFiltering(QSGTexture::Linear);
    }
    node->setTexture(window()->createTextureFromImage(frame));
    // The display size from the core is preferred; until one arrives, the frame's own size is
    // used.
    const QSize display = m_displaySize.isEmpty() ? frame.size() : m_displaySize;
    node->setRect(fitted(QSizeF(display), boundingRect()));
    return node;
}
