#pragma once

#include <QByteArray>
#include <QTemporaryFile>
#include <cstdio>

#ifdef _WIN32
#include <io.h>
#define QUORVEL_DUP _dup
#define QUORVEL_DUP2 _dup2
#define QUORVEL_CLOSE _close
#else
#include <unistd.h>
#define QUORVEL_DUP dup
#define QUORVEL_DUP2 dup2
#define QUORVEL_CLOSE close
#endif

// Redirects the process's standard output into a temporary file for the
// lifetime of the object; text() returns what was written so far.
class CapturedStdout {
public:
    CapturedStdout() {
        m_file.open();
        std::fflush(stdout);
        m_saved = QUORVEL_DUP(fileno(stdout));
        QUORVEL_DUP2(m_file.handle(), fileno(stdout));
    }
    ~CapturedStdout() { restore(); }

    QByteArray text() {
        std::fflush(stdout);
        QFile reader(m_file.fileName());
        reader.open(QIODevice::ReadOnly);
        return reader.readAll();
    }

    void restore() {
        if (m_saved < 0)
            return;
        std::fflush(stdout);
        QUORVEL_DUP2(m_saved, fileno(stdout));
        QUORVEL_CLOSE(m_saved);
        m_saved = -1;
    }

private:
    QTemporaryFile m_file;
    int m_saved = -1;
};
