#pragma once

#include "playback/player_controller.h"

#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>
#include <memory>

class VlcPlayerController;
class VlcCore;

// Shows the newest frame of a VlcPlayerController as a texture, fitted inside
// the item with its aspect ratio kept; the rest stays transparent for the
// surface's black background.
class VlcVideoItem : public QQuickItem {
    Q_OBJECT
    QML_NAMED_ELEMENT(VlcVideoItem)
    Q_PROPERTY(PlayerController* controller READ controller WRITE setController NOTIFY controllerChanged)

public:
    explicit VlcVideoItem(QQuickItem* parent = nullptr);
    ~VlcVideoItem() override;

    PlayerController* controller() const;
    void setController(PlayerController* controller);

    // The rectangle a picture of `picture` size takes inside `area`.
    static QRectF fitted(const QSizeF& picture, const QRectF& area);

Q_SIGNALS:
    void controllerChanged();

protected:
    QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData* data) override;

private:
    void updateCore();
    void onFrame();

    QPointer<VlcPlayerController> m_controller;
    std::shared_ptr<VlcCore> m_core;
    QMetaObject::Connection m_frames;
    QSize m_displaySize; // read on the UI thread, used while it waits for the sync
};
