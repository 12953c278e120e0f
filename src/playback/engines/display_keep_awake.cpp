/*
 * Counts the active DisplayKeepAwake instances across the process and asks the platform to keep
 * the display on while that count is above zero. setActive moves the count, and only its 0 to 1
 * and 1 to 0 edges call hold and letGo. On the bus path, hold sends an asynchronous Inhibit
 * request. The reply's cookie is then kept, or released at once if the hold is no longer wanted,
 * so a letGo that lands before the reply does not leave the inhibit behind.
 */
#include "display_keep_awake.h"

#include "shell/logger_service.h"

#include <QCoreApplication>
#include <optional>

#if defined(Q_OS_WIN)
#include <windows.h>
#elif defined(QUORVEL_HAVE_DBUS)
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#endif

namespace {

// Number of instances with m_active set. It is shared by all of them and only touched on the UI
// thread.
int g_holders = 0;

#if defined(Q_OS_WIN)

void hold() {
    SetThreadExecutionState(ES_CONTINUOUS | ES_DISPLAY_REQUIRED | ES_SYSTEM_REQUIRED);
}

void letGo() {
    SetThreadExecutionState(ES_CONTINUOUS);
}

#elif defined(QUORVEL_HAVE_DBUS)

const QString kService = QStringLiteral("org.freedesktop.ScreenSaver");
const QString kPath = QStringLiteral("/org/freedesktop/ScreenSaver");
const QString kInterface = QStringLiteral("org.freedesktop.ScreenSaver");

// The bus answers later: a release may come before the cookie does.
struct BusState {
    // wanted follows the latest hold or letGo; pending is set while an Inhibit reply is awaited;
    // cookie is set only while an inhibit is held.
    bool wanted = false;
    bool pending = false;
    std::optional<uint> cookie;
    bool failureLogged = false;
};
BusState g_bus;

void unInhibit(uint cookie) {
    QDBusMessage call =
        QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("UnInhibit"));
    call << cookie;
    QDBusConnection::sessionBus().asyncCall(call);
}

void hold() {
    g_bus.wanted = true;
    // An inhibit that is held or in flight already covers this call; the reply handler reads the
    // updated wanted flag.
    if (g_bus.cookie || g_bus.pending)
        return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    // Without a session bus nothing is sent and nothing is logged, but wanted stays set.
    if (!bus.isConnected())
        return;
    QDBusMessage call =
        QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Inhibit"));
    call << QString(DisplayKeepAwake::kApplication) << QString(DisplayKeepAwake::kReason);
    g_bus.pending = true;
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), QCoreApplication::instance());
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [](QDBusPendingCallWatcher* done) {
        done->deleteLater();
        g_bus.pending = false;
        const QDBusPendingReply<uint> reply = *done;
        if (reply.isError()) {
            // Only the first failure is logged, so repeated holds on a desktop without the service
            // leave one warning.
            if (!g_bus.failureLogged)
                LoggerService::w(QStringLiteral("[Display] Cannot keep the display awake: ") +
                                 reply.error().message());
            g_bus.failureLogged = true;
            return;
        }
        // If letGo ran while the request was in flight, the new cookie is released straight away
        // instead of kept.
        if (g_bus.wanted)
            g_bus.cookie = reply.value();
        else
            unInhibit(reply.value());
    });
}

void letGo() {
    g_bus.wanted = false;
    // With no cookie yet (a request still pending), the reply handler does the release when it
    // arrives.
    if (g_bus.cookie) {
        unInhibit(*g_bus.cookie);
        g_bus.cookie.reset();
    }
}

#else

void hold() {}
void letGo() {}

#endif

} // namespace

DisplayKeepAwake::~DisplayKeepAwake() {
    setActive(false);
}

void DisplayKeepAwake::setActive(bool active) {
    if (active == m_active)
        return;
    m_active = active;
    // Only the first holder takes the inhibit and only the last one drops it. For example, with
    // two players active, one stopping moves the count from 2 to 1 and sends nothing.
    if (active && ++g_holders == 1)
        hold();
    else if (!active && --g_holders == 0)
        letGo();
    Q_EMIT activeChanged();
}
