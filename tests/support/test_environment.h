#pragma once

#include <QString>
#include <QTemporaryDir>
#include <memory>

// Points the per-user data directory at a fresh temporary directory and
// resets the process-wide services, so each test case starts from a new
// installation.
class TestEnvironment {
public:
    TestEnvironment();
    ~TestEnvironment();

    // The application directory ("…/QuorvelPlayer") inside the temporary data directory.
    QString appDirectory() const;
    QString dataHome() const { return m_dir.path(); }
    // The application log written so far ("" before the first line).
    QByteArray logText() const;

private:
    QTemporaryDir m_dir;
    QByteArray m_previous;
};
