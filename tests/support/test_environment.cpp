/*
 * The constructor saves the current XDG_DATA_HOME, points it at the temporary directory and only
 * then resets the logger and settings services, so they pick up the new location. The destructor
 * resets the services again before restoring the saved value. Test output therefore never reaches
 * the real data directory.
 */
#include "test_environment.h"

#include "shell/logger_service.h"
#include "shell/settings_service.h"

#include <QFile>

TestEnvironment::TestEnvironment()
    : m_previous(qgetenv("XDG_DATA_HOME")) {
    qputenv("XDG_DATA_HOME", m_dir.path().toLocal8Bit());
    LoggerService::resetForTesting();
    SettingsService::resetForTesting();
}

TestEnvironment::~TestEnvironment() {
    LoggerService::resetForTesting();
    SettingsService::resetForTesting();
    qputenv("XDG_DATA_HOME", m_previous);
}

QString TestEnvironment::appDirectory() const {
    return m_dir.path() + QStringLiteral("/QuorvelPlayer");
}

// The log file sits under the application directory. A missing or unreadable file gives an empty
// result.
QByteArray TestEnvironment::logText() const {
    QFile file(appDirectory() + QStringLiteral("/logs/quorvel_player.log"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
