// Opening a large online playlist as a user does: a click on its card on the
// home page until the channel browser lists its channels, the playlist being
// served over loopback HTTP by another process and downloaded afresh each
// time. Reported with it: the longest time the interface thread did not
// answer (max_stall_ms) and how far the process's peak memory rose above
// what it held before the click, against the file's size (peak_growth_x).
// The yardstick is the same file fetched by curl and then parsed and merged
// by quorvel-cli merge-m3u; the report ends with the ratio (goal: 1.5 at most).
//
// QUORVEL_BENCH_ENTRIES sets the playlist's size (default 1,000,000). Run
// under a display, with QT_QPA_PLATFORM=xcb LIBGL_ALWAYS_SOFTWARE=1:
//   xvfb-run -a -s "-screen 0 1920x1080x24 +extension GLX" bench_open_source
// Needs python3 (the server) and curl.
#include "app_startup.h"
#include "bench_support.h"
#include "playlist/blocking_wait.h"
#include "playlist/m3u_source_service.h"
#include "playlist_generator.h"
#include "support/quick_window_driver.h"
#include "support/test_environment.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <clocale>
#include <ctime>
#include <iostream>
#include <map>

namespace {

using BenchSupport::resetPeak;
using BenchSupport::startStaticServer;
using BenchSupport::statusKb;
using BenchSupport::waitUntil;

// Shared between main and the benchmarks through g_setup: playlistBytes is the divisor of
// peak_growth_x, and opened numbers each created source so that every iteration's card has a name
// of its own.
struct Setup {
    std::unique_ptr<TestEnvironment> env;
    QTemporaryDir files;
    QString playlistPath;
    qint64 playlistBytes = 0;
    QProcess server;
    QString url;
    std::unique_ptr<AppStartup> app;
    QQuickWindow* window = nullptr;
    QuickWindowDriver driver;
    int opened = 0;
};

// Points at main's Setup on its stack; the benchmarks run only inside runWithReportOnStderr, while
// that Setup still exists.
Setup* g_setup = nullptr;

// CPU time used by the calling thread alone, in whole milliseconds with the nanoseconds truncated:
// 2 s and 3,999,999 ns give 2003.
qint64 threadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

// Counts how long the interface thread went without running a 2-ms timer;
// a stall in which the thread used little CPU of its own was a wait (for the
// processor, a lock or the display), not work.
class StallMeter {
public:
    // Each timeout measures the gap since the previous one, so an idle thread records about 2 ms
    // per tick and a stall shows as one large gap, e.g. 80 ms when the thread was held for about
    // 78 ms beyond the interval.
    StallMeter() {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(2);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            // restart() reads and restarts in one call, so no time falls between two consecutive
            // gaps.
            const qint64 gap = m_since.restart();
            const qint64 cpu = threadCpuMs();
            // Only the verbose line below uses busy; a gap with a small busy figure was spent
            // waiting rather than working.
            const qint64 busy = cpu - m_cpuAtTick;
            m_cpuAtTick = cpu;
            // m_endedAt is taken from m_clock, which started with the meter, so it says how far
            // into the measured span the longest stall ended.
            if (gap > m_longest) {
                m_longest = gap;
                m_endedAt = m_clock.elapsed();
            }
            if (gap > 50 && qEnvironmentVariableIsSet("QUORVEL_BENCH_VERBOSE"))
                std::cerr << "  stall " << gap << " ms (" << busy << " ms on the thread's own CPU) ended at "
                          << m_clock.elapsed() << " ms\n";
        });
        // Both clocks and the CPU baseline are set before the timer starts, so the first gap and
        // first busy figure count from construction.
        m_since.start();
        m_clock.start();
        m_cpuAtTick = threadCpuMs();
        m_timer.start();
    }
    qint64 longestMs() const { return m_longest; }
    // When the longest stall ended, from the meter's start.
    qint64 longestEndedAtMs() const { return m_endedAt; }

private:
    QTimer m_timer;
    QElapsedTimer m_since;
    QElapsedTimer m_clock;
    qint64 m_longest = 0;
    qint64 m_endedAt = 0;
    qint64 m_cpuAtTick = 0;
};

QObject* browser() {
    return g_setup->driver.popup(QStringLiteral("channelBrowser"));
}

QQuickItem* cardNamed(const QString& name) {
    for (QQuickItem* label : g_setup->driver.visibleItems(QStringLiteral("sourceName")))
        if (label->property("text").toString() == name)
            return label;
    return nullptr;
}

bool leavePage() {
    if (QQuickItem* page = g_setup->driver.item(QStringLiteral("playerPage")))
        if (QObject* controller = page->findChild<QObject*>(QStringLiteral("playerPageController")))
            QMetaObject::invokeMethod(controller, "leave");
    return waitUntil([] { return g_setup->driver.item(QStringLiteral("playerPage")) == nullptr; });
}

// Each iteration creates a fresh online source, reloads the home page until its card shows, lets
// the list settle, then times only the click up to the first visible channel row; the source is
// deleted again afterwards so iterations do not accumulate.
void BM_ClickToChannelList(benchmark::State& state) {
    double stall = 0;
    double stallAt = 0;
    double growth = 0;
    for (auto _ : state) {
        // The running count gives names such as "Large 1", "Large 2", so cardNamed finds only this
        // iteration's card.
        const QString name = QStringLiteral("Large %1").arg(++g_setup->opened);
        const M3USource created = blockingWait(M3USourceService::createSource(
            name, M3USourceType::onlineUrl, g_setup->url, std::nullopt, std::nullopt, std::nullopt));
        QMetaObject::invokeMethod(g_setup->window->findChild<QObject*>(QStringLiteral("homeController")),
                                  "reload");
        QQuickItem* card = nullptr;
        if (!waitUntil([&] { return (card = cardNamed(name)) != nullptr; })) {
            state.SkipWithError("the new source did not show");
            return;
        }
        // The settle wait, like source creation above, lies outside the timed span, which starts
        // at the click.
        QTest::qWait(500); // the list settles
        resetPeak();
        // Baseline for the growth figure: resident size just before the click, in kB, compared
        // with VmHWM once the list shows.
        const qint64 before = statusKb("VmRSS:");
        const qsizetype logBefore = g_setup->env->logText().size();
        const QString clickedAt =
            QDateTime::currentDateTime().toString(QStringLiteral("HH:mm:ss.zzz")); // beside the log's times
        StallMeter meter;
        QElapsedTimer clock;
        clock.start();
        if (!g_setup->driver.click(card) ||
            !waitUntil(
                [] {
                    return browser() && browser()->property("opened").toBool() &&
                           !g_setup->driver.visibleItems(QStringLiteral("channelRow")).isEmpty();
                },
                120000)) {
            state.SkipWithError("the channels were not listed");
            return;
        }
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
        // Summed per iteration and divided by the iteration count at the end, so max_stall_ms is
        // the mean of each iteration's longest stall.
        stall += double(meter.longestMs());
        stallAt += double(meter.longestEndedAtMs());
        if (qEnvironmentVariableIsSet("QUORVEL_BENCH_VERBOSE")) {
            std::cerr << "clicked at " << clickedAt.toStdString() << "; longest stall " << meter.longestMs()
                      << " ms ended at " << meter.longestEndedAtMs() << " ms\n";
            for (const QByteArray& line : g_setup->env->logText().mid(logBefore).split('\n'))
                if (!line.isEmpty())
                    std::cerr << "    " << line.constData() << '\n';
        }
        // Growth over the file's size: 400,000 kB before and 1,200,000 kB peak with a
        // 209,715,200-byte playlist give 800,000 × 1024 / 209,715,200 ≈ 3.9.
        growth += double(statusKb("VmHWM:") - before) * 1024.0 / double(g_setup->playlistBytes);

        if (!leavePage()) {
            state.SkipWithError("the player page did not close");
            return;
        }
        blockingWait(M3USourceService::deleteSource(created));
    }
    state.counters["max_stall_ms"] = stall / double(state.iterations());
    state.counters["stall_ended_at_ms"] = stallAt / double(state.iterations());
    state.counters["peak_growth_x"] = growth / double(state.iterations());
}
BENCHMARK(BM_ClickToChannelList)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// Succeeds only if the program finishes within 10 minutes, exits normally and returns 0; standard
// output is discarded, standard error is left as it is.
bool runQuietly(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start(program, arguments);
    return process.waitForFinished(600000) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

// Yardstick: curl with -s (silent) and -f (fail on an HTTP error) saves the playlist locally, then
// quorvel-cli merges it; both steps are timed together.
void BM_CurlThenCliMerge(benchmark::State& state) {
    const QString copy = g_setup->files.filePath(QStringLiteral("fetched.m3u"));
    const QString cli = QCoreApplication::applicationDirPath() + QStringLiteral("/quorvel-cli");
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        if (!runQuietly(QStringLiteral("curl"),
                        {QStringLiteral("-sf"), QStringLiteral("-o"), copy, g_setup->url}) ||
            !runQuietly(cli, {QStringLiteral("merge-m3u"), copy})) {
            state.SkipWithError("curl or quorvel-cli failed");
            return;
        }
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
        // Removing the copy after timing makes each iteration download the file anew.
        QFile::remove(copy);
    }
}
BENCHMARK(BM_CurlThenCliMerge)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// Keeps each error-free benchmark's adjusted real time under its name up to any '/', then prints
// the app/yardstick ratio after the normal console report; both benchmarks use milliseconds, so
// 3000 / 2000 prints 1.5.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            if (!run.error_occurred)
                m_ms[run.benchmark_name().substr(0, run.benchmark_name().find('/'))] =
                    run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        // operator[] yields 0 for a benchmark that failed or did not run, which the check below
        // uses to skip the ratio line.
        const double app = m_ms["BM_ClickToChannelList"];
        const double yardstick = m_ms["BM_CurlThenCliMerge"];
        if (app > 0 && yardstick > 0)
            GetOutputStream() << "BM_ClickToChannelList / BM_CurlThenCliMerge = " << app / yardstick << '\n';
    }

private:
    std::map<std::string, double> m_ms;
};

bool startServer(Setup& setup) {
    const std::optional<QString> port = startStaticServer(setup.server, setup.files.path());
    if (!port)
        return false;
    // The server serves the temporary directory, where main wrote large.m3u.
    setup.url = QStringLiteral("http://127.0.0.1:%1/large.m3u").arg(*port);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    // The graphics API has to be chosen before the application object and any window exist.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    if (!BenchSupport::dropStandardOutput())
        return 1;

    Setup setup;
    g_setup = &setup;
    setup.env = std::make_unique<TestEnvironment>();
    // QUORVEL_BENCH_ENTRIES is used only when it parses as a positive number; otherwise 1,000,000
    // entries.
    const int entries = qEnvironmentVariableIntValue("QUORVEL_BENCH_ENTRIES") > 0
                            ? qEnvironmentVariableIntValue("QUORVEL_BENCH_ENTRIES")
                            : 1000000;
    {
        // The inner block frees the generated bytes once written, before the application starts.
        const QByteArray playlist = PlaylistGenerator::generate({.entries = entries, .seed = 7});
        setup.playlistPath = setup.files.filePath(QStringLiteral("large.m3u"));
        QFile file(setup.playlistPath);
        if (!file.open(QIODevice::WriteOnly) || file.write(playlist) != playlist.size())
            return 1;
        setup.playlistBytes = playlist.size();
    }
    // MB here is 1024 × 1024 bytes.
    std::cerr << "playlist: " << entries << " entries, " << setup.playlistBytes / (1024 * 1024) << " MB\n";
    if (!startServer(setup)) {
        std::cerr << "python3 -m http.server did not start\n";
        return 1;
    }
    setup.app = std::make_unique<AppStartup>();
    if (!setup.app->start())
        return 1;
    setup.window = setup.app->window();
    setup.driver.setWindow(setup.window);
    if (!QTest::qWaitForWindowExposed(setup.window))
        return 1;

    RatioReporter reporter;
    BenchSupport::runWithReportOnStderr(argc, argv, reporter);

    // The application is torn down first, then the server process is killed and reaped.
    setup.app.reset();
    setup.server.kill();
    setup.server.waitForFinished();
    return 0;
}
