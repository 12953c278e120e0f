#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <functional>
#include <iostream>
#include <optional>

// What the benchmark programs share.
namespace BenchSupport {

// Runs the event loop in 1-ms steps until `done` holds; false after
// `giveUpMs`. Finer than QTest::qWaitFor, whose 10-ms sleeps would show in
// the timings.
inline bool waitUntil(const std::function<bool()>& done, int giveUpMs = 30000) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > giveUpMs)
            return false;
        QEventLoop loop;
        QTimer::singleShot(1, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

// A field of /proc/self/status in kB ("VmRSS:", "VmHWM:"). Linux only:
// elsewhere it reads 0.
inline qint64 statusKb(const char* field) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').value(0).toLongLong();
    return 0;
}

// Resets the peak resident size (VmHWM) to the current one.
inline void resetPeak() {
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}

// Serves `directory` with python3's http.server on a free loopback port in
// another process, as a real server would; the port once it listens.
inline std::optional<QString> startStaticServer(QProcess& server, const QString& directory) {
    server.setWorkingDirectory(directory);
    server.setProcessChannelMode(QProcess::MergedChannels);
    server.start(QStringLiteral("python3"),
                 {QStringLiteral("-u"), QStringLiteral("-m"), QStringLiteral("http.server"),
                  QStringLiteral("--bind"), QStringLiteral("127.0.0.1"), QStringLiteral("0")});
    static const QRegularExpression port(QStringLiteral("port (\\d+)"));
    QByteArray said;
    const bool up = waitUntil(
        [&] {
            said += server.readAll();
            return port.match(QString::fromLatin1(said)).hasMatch();
        },
        10000);
    if (!up)
        return std::nullopt;
    return port.match(QString::fromLatin1(said)).captured(1);
}

// The code under test logs to standard output when no logger runs: that
// goes, and the report is written to standard error instead.
inline bool dropStandardOutput() {
    std::fflush(stdout);
#ifdef _WIN32
    return std::freopen("NUL", "w", stdout) != nullptr;
#else
    return std::freopen("/dev/null", "w", stdout) != nullptr;
#endif
}

inline void runWithReportOnStderr(int& argc, char** argv, benchmark::ConsoleReporter& reporter) {
    benchmark::Initialize(&argc, argv);
    reporter.SetOutputStream(&std::cerr);
    reporter.SetErrorStream(&std::cerr);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
}

} // namespace BenchSupport
