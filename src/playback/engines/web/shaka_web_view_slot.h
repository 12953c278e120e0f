#pragma once

#include "playback/player_controller.h"

#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqml.h>

class ShakaPlayerController;

// The place in a video surface where a ShakaPlayerController's web view is
// shown. The web view is the controller's: the slot borrows it once the
// controller is initialised and hands it back when it goes away.
class ShakaWebViewSlot : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(PlayerController* controller READ controller WRITE setController NOTIFY controllerChanged)

public:
    explicit ShakaWebViewSlot(QQuickItem* parent = nullptr);
    ~ShakaWebViewSlot() override;

    PlayerController* controller() const;
    void setController(PlayerController* controller);

Q_SIGNALS:
    void controllerChanged();

protected:
    void componentComplete() override;

private:
    void attach();
    void detach();

    QPointer<ShakaPlayerController> m_controller;
    QMetaObject::Connection m_initialized;
};
