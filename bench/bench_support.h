#pragma once

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <functional>
#include <iostream>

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
