/*
 * Builds every path from one root under the platform's generic per-user data location and creates
 * the directory on every call, so callers can write into it at once. Failures surface as AppError
 * rather than as an empty path.
 */
#include "path_service.h"

#include "app_error.h"

#include <QDir>
#include <QStandardPaths>

namespace {

// mkpath also creates missing parents and succeeds when the directory already exists, so only a
// real failure throws.
QString ensureDirectory(const QString& path) {
    if (!QDir().mkpath(path))
        throw AppError(QStringLiteral("Cannot create directory: ") + path);
    return path;
}

QString appRoot() {
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (base.isEmpty())
        throw AppError(QStringLiteral("No per-user data directory is available"));
    return base + QStringLiteral("/QuorvelPlayer");
}

QString subDirectory(const QString& relative) {
    return ensureDirectory(appRoot() + u'/' + relative);
}

} // namespace

QString PathService::getAppSupportDirectory() {
    return ensureDirectory(appRoot());
}
QString PathService::getSettingsDirectory() {
    return subDirectory(QStringLiteral("settings"));
}
QString PathService::getDatabasesDirectory() {
    return subDirectory(QStringLiteral("databases"));
}
// Creates the databases directory but not the database file itself.
QString PathService::getDatabasePath() {
    return getDatabasesDirectory() + QStringLiteral("/quorvel_player.db");
}
QString PathService::getCacheDirectory() {
    return subDirectory(QStringLiteral("cache"));
}
// One call creates both cache and cache/m3u when neither exists.
QString PathService::getM3UCacheDirectory() {
    return subDirectory(QStringLiteral("cache/m3u"));
}
QString PathService::getEPGCacheDirectory() {
    return subDirectory(QStringLiteral("cache/epg"));
}
QString PathService::getFontsDirectory() {
    return subDirectory(QStringLiteral("fonts"));
}
QString PathService::getLogsDirectory() {
    return subDirectory(QStringLiteral("logs"));
}
