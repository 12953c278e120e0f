#pragma once

#include <QFuture>
#include <QObject>
#include <QPointer>
#include <QVariant>

class ShakaPlayerController;

// The one object the player page reaches the host through (published on the
// web channel as "quorvelHost"): every host handler is a call of `call` with
// the handler's name and arguments, answered when the handler has replied.
class ShakaHostBridge : public QObject {
    Q_OBJECT

public:
    explicit ShakaHostBridge(ShakaPlayerController* controller);

    Q_INVOKABLE QFuture<QVariant> call(const QString& name, const QVariantList& args);

private:
    QPointer<ShakaPlayerController> m_controller;
};
