#pragma once

#include "shell/app_error.h"

#include <QCoreApplication>
#include <cstdio>
#include <memory>

#ifdef _WIN32
#include <io.h>
#define QUORVEL_DUP _dup
#define QUORVEL_DUP2 _dup2
#define QUORVEL_FDOPEN _fdopen
#else
#include <unistd.h>
#define QUORVEL_DUP dup
#define QUORVEL_DUP2 dup2
#define QUORVEL_FDOPEN fdopen
#endif

// What a command that calls the services needs around it: the application
// object (for event loops and for finding the native libraries beside the
// executable), and standard output kept for the JSON result while the
// services' log lines (which take the console when no logger runs) go to
// standard error instead.
class CommandSession {
public:
    CommandSession() {
        if (!QCoreApplication::instance())
            m_app = std::make_unique<QCoreApplication>(m_argc, m_argv);
        std::fflush(stdout);
        m_result = QUORVEL_FDOPEN(QUORVEL_DUP(fileno(stdout)), "w");
        if (!m_result)
            throw AppError(QStringLiteral("cannot open the output"));
        QUORVEL_DUP2(fileno(stderr), fileno(stdout));
    }

    ~CommandSession() {
        std::fflush(stdout);
        std::fflush(m_result);
        QUORVEL_DUP2(fileno(m_result), fileno(stdout));
        std::fclose(m_result);
    }

    CommandSession(const CommandSession&) = delete;
    CommandSession& operator=(const CommandSession&) = delete;

    // Where the result goes.
    std::FILE* result() const { return m_result; }

private:
    int m_argc = 1;
    char m_name[12] = "quorvel-cli";
    char* m_argv[2] = {m_name, nullptr};
    std::unique_ptr<QCoreApplication> m_app;
    std::FILE* m_result = nullptr;
};
