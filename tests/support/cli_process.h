#pragma once

#include <QByteArray>
#include <QProcess>
#include <QStringList>

// quorvel-cli run as a user runs it; the build names its path in QUORVEL_CLI_PATH.
struct CliRun {
    int status = -1; // -1 when it crashed or did not finish within a minute
    QByteArray out;
    QByteArray err;
};

inline CliRun runCli(const QStringList& arguments) {
    QProcess process;
    process.start(QStringLiteral(QUORVEL_CLI_PATH), arguments);
    const bool finished = process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit;
    return {finished ? process.exitCode() : -1, process.readAllStandardOutput(),
            process.readAllStandardError()};
}
