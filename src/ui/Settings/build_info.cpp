/*
 * Answers the about page from values fixed when the build was configured. The application version
 * set at run time takes precedence over the configured one. The libraries list is a fixed table of
 * maps that the screen shows as given.
 */
#include "build_info.h"

#include "build_versions.h"

#include <QCoreApplication>

namespace {

// Builds one entry of the libraries list: three UTF-8 strings under the keys the screen reads.
QVariantMap library(const char* name, const char* version, const char* license) {
    return {{QStringLiteral("name"), QString::fromUtf8(name)},
            {QStringLiteral("version"), QString::fromUtf8(version)},
            {QStringLiteral("license"), QString::fromUtf8(license)}};
}

} // namespace

QString BuildInfo::version() const {
    const QString fromApp = QCoreApplication::applicationVersion();
    // An empty application version, as when none was set at run time, falls back to the configured
    // one.
    return fromApp.isEmpty() ? QStringLiteral(QUORVEL_BUILD_APP_VERSION) : fromApp;
}

QString BuildInfo::buildNumber() const {
    return QStringLiteral(QUORVEL_BUILD_NUMBER);
}

QVariantList BuildInfo::libraries() const {
    // The order of this list is the order shown on screen.
    return {
        library("Qt", QUORVEL_BUILD_QT_VERSION, "LGPL-3.0"),
        library("libmpv", QUORVEL_BUILD_MPV_VERSION, "GPL-2.0-or-later"),
        library("libVLC", QUORVEL_BUILD_VLC_VERSION, "LGPL-2.1-or-later"),
        library("Shaka Player", QUORVEL_BUILD_SHAKA_VERSION, "Apache-2.0"),
        library("Expat", QUORVEL_BUILD_EXPAT_VERSION, "MIT"),
        library("zlib", QUORVEL_BUILD_ZLIB_VERSION, "Zlib"),
        library("OpenSSL", QUORVEL_BUILD_OPENSSL_VERSION, "Apache-2.0"),
        library("SQLite", QUORVEL_BUILD_SQLITE_VERSION, "Public Domain"),
        library("QCoro", QUORVEL_BUILD_QCORO_VERSION, "MIT"),
        library("Lucide Icons", QUORVEL_BUILD_LUCIDE_VERSION, "ISC"),
        library("Noto Sans CJK", QUORVEL_BUILD_NOTO_CJK_VERSION, "OFL-1.1"),
        library("Noto Color Emoji", QUORVEL_BUILD_NOTO_EMOJI_VERSION, "OFL-1.1"),
    };
}
