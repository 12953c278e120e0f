/*
 * Sets the process environment the web engine reads before Qt WebEngine starts: Chromium flags are
 * appended to QTWEBENGINE_CHROMIUM_FLAGS, and the sandbox is switched off only for root.
 */
#include "web_view_platform.h"

#include <QByteArray>
#include <QtWebEngineQuick/qtwebenginequickglobal.h>

#if defined(Q_OS_UNIX)
#include <unistd.h>
#endif

namespace {

void addChromiumFlag(const QByteArray& flag) {
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    // A flag already present is skipped, so repeated calls never duplicate it; the test is a plain
    // substring match.
    if (flags.contains(flag))
        return;
    if (!flags.isEmpty())
        flags += ' ';
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags + flag);
}

} // namespace

bool WebViewPlatform::runsAsRoot() {
#if defined(Q_OS_UNIX)
    return ::geteuid() == 0;
#else
    return false;
#endif
}

void WebViewPlatform::prepareProcess() {
    addChromiumFlag(QByteArrayLiteral("--autoplay-policy=no-user-gesture-required"));
    // Chromium refuses to start its sandbox as root; an explicit setting wins.
    if (runsAsRoot() && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QtWebEngineQuick::initialize();
}
