#include "shaka_host_bridge.h"

#include "shaka_player_controller.h"

#include <QFuture>

ShakaHostBridge::ShakaHostBridge(ShakaPlayerController* controller)
    : QObject(controller)
    , m_controller(controller) {}

QFuture<QVariant> ShakaHostBridge::call(const QString& name, const QVariantList& args) {
    if (!m_controller)
        return QtFuture::makeReadyFuture(QVariant());
    return m_controller->handleHostCall(name, args);
}
