#pragma once

#include <QObject>
#include <QPointer>
#include <QVariant>

class ShakaPlayerController;

// The one object the player page reaches the host through (published on the
// web channel as "quorvelHost"): every host handler is a call of `call` with
// the handler's name, its arguments and an id of the page's choosing; the
// handler's reply comes back as `replied` with that id once it is ready
// (null for the handlers that reply nothing).
class ShakaHostBridge : public QObject {
    Q_OBJECT

public:
    explicit ShakaHostBridge(ShakaPlayerController* controller);

    Q_INVOKABLE void call(const QString& name, const QVariantList& args, int callId);

Q_SIGNALS:
    void replied(int callId, const QVariant& result);

private:
    QPointer<ShakaPlayerController> m_controller;
};
