/*
 * Forwards each page call to the controller and emits replied with the page's id when the reply
 * future finishes, or immediately with null once the controller is gone.
 */
#include "shaka_host_bridge.h"

#include "shaka_player_controller.h"

#include <QFuture>

ShakaHostBridge::ShakaHostBridge(ShakaPlayerController* controller)
    : QObject(controller)
    , m_controller(controller) {}

void ShakaHostBridge::call(const QString& name, const QVariantList& args, int callId) {
    if (!m_controller) {
        Q_EMIT replied(callId, QVariant());
        return;
    }
    QFuture<QVariant> reply = m_controller->handleHostCall(name, args);
    reply.then(this, [this, callId](const QVariant& result) { Q_EMIT replied(callId, result); });
}
