// Opening a source whose playlist header names a large guide, as a user does:
// a click on its card until every channel row shows the programme on air.
// A 3,000-channel playlist and a seven-day guide of the same 3,000 channels
// (about 240 MB, from quorvel-xmltv-gen) are served over loopback HTTP by
// another process; every channel carries its guide id, so all of them match.
//
// Reported with it, over the same stretch and until the playlist's
// background guide fetch has ended too: the longest time the interface
// thread did not answer, and how far the process's peak memory rose above
// what it held before the click. The yardstick is quorvel-cli epg-channels +
// match + epg-programmes on the same files in the same run; the size of the
// parsed programmes is the byte size of what epg-programmes writes for the
// matched channels. The report ends with each goal and whether it was met:
// at most 1.5 times the yardstick, no stall over 50 ms, peak growth at most
// twice the programmes' size.
//
// QUORVEL_BENCH_CHANNELS sets the channel count (default 3000),
// QUORVEL_BENCH_VERBOSE prints per-iteration figures. Run under a display,
// with QT_QPA_PLATFORM=xcb LIBGL_ALWAYS_SOFTWARE=1:
//   xvfb-run -a -s "-screen 0 1920x1080x24 +extension GLX" bench_guide_open
// Needs python3 (the server).
#include "app_startup.h"
#include "bench_support.h"
#include "guide/epg_provider.h"
#include "guide/guide_clock.h"
#include "playlist/blocking_wait.h"
#include "playlist/m3u_source_service.h"
#include "provider_instance.h"
#include "shell/settings_service.h"
#include "support/quick_window_driver.h"
#include "support/test_environment.h"

#include <QAbstractItemModel>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QSet>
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

struct Setup {
    std::unique_ptr<TestEnvironment> env;
    QTemporaryDir files;
    int channels = 3000;
    qint64 guideBytes = 0;
    QProcess server;
    QString base; // http://127.0.0.1:PORT/
    std::unique_ptr<AppStartup> app;
    QQuickWindow* window = nullptr;
    QuickWindowDriver driver;
    int opened = 0;
    int textPathsRunning = 0;
    // Filled by the runs, read by the report.
    qint64 programmeBytes = 0;
    double longestStallMs = 0;      // from the click on
    double longestGuideStallMs = 0; // from the start of the guide's load on
    double peakGrowthBytes = 0;
    int rowsWithProgramme = 0;
};

Setup* g_setup = nullptr;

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
    StallMeter() {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(2);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            const qint64 gap = m_since.restart();
            const qint64 cpu = threadCpuMs();
            const qint64 busy = cpu - m_cpuAtTick; // how much of the gap the thread itself worked
            m_cpuAtTick = cpu;
            if (gap > m_longest) {
                m_longest = gap;
                m_endedAt = m_clock.elapsed();
            }
            if (m_inPhase)
                m_phaseLongest = std::max(m_phaseLongest, gap);
            if (gap > 50 && qEnvironmentVariableIsSet("QUORVEL_BENCH_VERBOSE"))
                std::cerr << "  stall " << gap << " ms (" << busy << " ms on the thread's own CPU) ended at "
                          << m_clock.elapsed() << " ms\n";
        });
        m_since.start();
        m_clock.start();
        m_cpuAtTick = threadCpuMs();
        m_timer.start();
    }
    qint64 longestMs() const { return m_longest; }
    qint64 longestEndedAtMs() const { return m_endedAt; }
    // From now on stalls are also counted apart (the guide's own stretch).
    void startPhase() {
        if (!m_inPhase) {
            m_inPhase = true;
            m_phaseStartedAt = m_clock.elapsed();
        }
    }
    bool inPhase() const { return m_inPhase; }
    qint64 phaseLongestMs() const { return m_phaseLongest; }
    qint64 phaseStartedAtMs() const { return m_phaseStartedAt; }

private:
    QTimer m_timer;
    QElapsedTimer m_since;
    QElapsedTimer m_clock;
    qint64 m_longest = 0;
    qint64 m_endedAt = 0;
    qint64 m_cpuAtTick = 0;
    bool m_inPhase = false;
    qint64 m_phaseLongest = 0;
    qint64 m_phaseStartedAt = 0;
};

EPGProvider* guide() {
    return ProviderInstance<EPGProvider>::supplied();
}

QObject* browser() {
    return g_setup->driver.popup(QStringLiteral("channelBrowser"));
}

QAbstractItemModel* channelModel() {
    QQuickItem* list = g_setup->driver.item(QStringLiteral("channelList"));
    return list ? list->property("model").value<QAbstractItemModel*>() : nullptr;
}

// The rows on screen all show a programme (what the user sees).
bool visibleRowsShowProgrammes() {
    const QList<QQuickItem*> rows = g_setup->driver.visibleItems(QStringLiteral("channelRow"));
    if (rows.isEmpty())
        return false;
    for (QQuickItem* row : rows)
        if (row->property("programmeTitle").toString().isEmpty())
            return false;
    return true;
}

// Every row of the list, on screen or not, as its delegate would read it.
int rowsWithProgramme() {
    QAbstractItemModel* model = channelModel();
    if (!model)
        return 0;
    const int role = model->roleNames().key("programmeTitle", -1);
    int count = 0;
    for (int i = 0; i < model->rowCount(); ++i)
        count += model->data(model->index(i, 0), role).toString().isEmpty() ? 0 : 1;
    return count;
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

void BM_OpenToProgrammesOnAir(benchmark::State& state) {
    double stall = 0;
    double guideStall = 0;
    double growth = 0;
    for (auto _ : state) {
        // Each open is a first one: no same-day guide text, no loaded guide.
        SettingsService::setString(QStringLiteral("epg_metadata"), QString());
        guide()->setLoadedForTesting({});
        const QString name = QStringLiteral("Guide %1").arg(++g_setup->opened);
        const M3USource created = blockingWait(M3USourceService::createSource(
            name, M3USourceType::onlineUrl, g_setup->base + QStringLiteral("channels.m3u"), std::nullopt,
            std::nullopt, std::nullopt));
        QMetaObject::invokeMethod(g_setup->window->findChild<QObject*>(QStringLiteral("homeController")),
                                  "reload");
        QQuickItem* card = nullptr;
        if (!waitUntil([&] { return (card = cardNamed(name)) != nullptr; })) {
            state.SkipWithError("the new source did not show");
            return;
        }
        QTest::qWait(500); // the list settles
        resetPeak();
        const qint64 before = statusKb("VmRSS:");
        StallMeter meter;
        QElapsedTimer clock;
        clock.start();
        const qsizetype logBefore = g_setup->env->logText().size();
        const auto shown = [&meter] {
            if (guide()->isLoading())
                meter.startPhase(); // the page is up and the guide's load began
            return meter.inPhase() && guide()->isLoaded() && !guide()->isLoading() && browser() &&
                   browser()->property("opened").toBool() && visibleRowsShowProgrammes();
        };
        if (!g_setup->driver.click(card) || !waitUntil(shown, 600000)) {
            state.SkipWithError("the rows did not show their programmes");
            return;
        }
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
        const qint64 shownAt = clock.elapsed();
        // The playlist's background guide fetch belongs to the same open.
        if (!waitUntil([] { return g_setup->textPathsRunning == 0; }, 600000)) {
            state.SkipWithError("the background guide fetch did not end");
            return;
        }
        const qint64 growthKb = statusKb("VmHWM:") - before;
        stall = std::max(stall, double(meter.longestMs()));
        guideStall = std::max(guideStall, double(meter.phaseLongestMs()));
        growth = std::max(growth, double(growthKb) * 1024.0);
        g_setup->rowsWithProgramme = rowsWithProgramme();
        if (qEnvironmentVariableIsSet("QUORVEL_BENCH_VERBOSE"))
            std::cerr << "rows shown at " << shownAt << " ms, background fetch ended at " << clock.elapsed()
                      << " ms; longest stall " << meter.longestMs() << " ms ending at "
                      << meter.longestEndedAtMs() << " ms; peak growth " << growthKb / 1024 << " MB; "
                      << g_setup->rowsWithProgramme << " rows with a programme; guide load began at "
                      << meter.phaseStartedAtMs() << " ms, longest stall after it " << meter.phaseLongestMs()
                      << " ms\n";
        if (qEnvironmentVariableIsSet("QUORVEL_BENCH_VERBOSE")) // the guide's steps, as logged
            for (const QByteArray& line : g_setup->env->logText().mid(logBefore).split('\n'))
                if (line.contains("EPG") || line.contains("Loaded") || line.contains("Loading"))
                    std::cerr << "    " << line.constData() << '\n';

        if (!leavePage()) {
            state.SkipWithError("the player page did not close");
            return;
        }
        blockingWait(M3USourceService::deleteSource(created));
    }
    g_setup->longestStallMs = stall;
    g_setup->longestGuideStallMs = guideStall;
    g_setup->peakGrowthBytes = growth;
    state.counters["max_stall_ms"] = stall;
    state.counters["guide_stall_ms"] = guideStall;
    state.counters["peak_growth_MB"] = growth / 1e6;
    state.counters["rows_with_programme"] = g_setup->rowsWithProgramme;
}

// Standard output of `program` into `output` (or dropped).
bool run(const QString& program, const QStringList& arguments, const QString& output = {}) {
    QProcess process;
    process.setStandardOutputFile(output.isEmpty() ? QProcess::nullDevice() : output);
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(program, arguments);
    return process.waitForFinished(600000) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

void BM_CliChannelsMatchProgrammes(benchmark::State& state) {
    const QString cli = QCoreApplication::applicationDirPath() + QStringLiteral("/quorvel-cli");
    const auto file = [](const char* name) {
        return g_setup->files.filePath(QString::fromLatin1(name));
    };
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        if (!run(cli, {QStringLiteral("epg-channels"), file("guide.xml")}, file("guide_channels.json")) ||
            !run(cli, {QStringLiteral("match"), file("playlist.json"), file("guide_channels.json")},
                 file("match.json"))) {
            state.SkipWithError("quorvel-cli epg-channels or match failed");
            return;
        }
        // The distinct guide ids, as the player takes them from the mapping.
        QFile matched(file("match.json"));
        if (!matched.open(QIODevice::ReadOnly)) {
            state.SkipWithError("no match output");
            return;
        }
        const QJsonObject mapping =
            QJsonDocument::fromJson(matched.readAll()).object().value(QStringLiteral("mapping")).toObject();
        QStringList ids{QStringLiteral("epg-programmes"), file("guide.xml")};
        QSet<QString> seen;
        for (auto it = mapping.begin(); it != mapping.end(); ++it)
            if (!seen.contains(it.value().toString())) {
                seen.insert(it.value().toString());
                ids.append(it.value().toString());
            }
        if (!run(cli, ids, file("programmes.json"))) {
            state.SkipWithError("quorvel-cli epg-programmes failed");
            return;
        }
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
        g_setup->programmeBytes = QFileInfo(file("programmes.json")).size();
        state.counters["matched_ids"] = double(seen.size());
    }
    state.counters["programmes_MB"] = double(g_setup->programmeBytes) / 1e6;
}

BENCHMARK(BM_CliChannelsMatchProgrammes)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenToProgrammesOnAir)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

class GoalReporter : public benchmark::ConsoleReporter {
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
        std::ostream& out = GetOutputStream();
        const double app = m_ms["BM_OpenToProgrammesOnAir"];
        const double cli = m_ms["BM_CliChannelsMatchProgrammes"];
        if (app <= 0 || cli <= 0) {
            out << "goals: not measured (a run failed)\n";
            return;
        }
        const auto verdict = [](bool met) {
            return met ? "met" : "MISSED";
        };
        const double ratio = app / cli;
        const double programmes = double(g_setup->programmeBytes);
        const double growthX = programmes > 0 ? g_setup->peakGrowthBytes / programmes : 0;
        out << "open to programmes on air / CLI pipeline = " << ratio
            << " (goal <= 1.5): " << verdict(ratio <= 1.5) << '\n'
            << "longest interface stall = " << g_setup->longestStallMs
            << " ms (goal <= 50): " << verdict(g_setup->longestStallMs <= 50) << '\n'
            << "  of which while the guide loads = " << g_setup->longestGuideStallMs
            << " ms (goal <= 50): " << verdict(g_setup->longestGuideStallMs <= 50) << '\n'
            << "peak memory growth = " << g_setup->peakGrowthBytes / 1e6 << " MB = " << growthX
            << " x the programmes' " << programmes / 1e6 << " MB (goal <= 2): " << verdict(growthX <= 2.0)
            << '\n'
            << "rows with a programme: " << g_setup->rowsWithProgramme << '/' << g_setup->channels << '\n';
    }

private:
    std::map<std::string, double> m_ms;
};

bool startServer(Setup& setup) {
    const std::optional<QString> port = startStaticServer(setup.server, setup.files.path());
    if (!port)
        return false;
    setup.base = QStringLiteral("http://127.0.0.1:%1/").arg(*port);
    return true;
}

// The playlist (every channel with its guide id, the guide in the header)
// and the same channels as the JSON that quorvel-cli match reads.
bool writePlaylist(const Setup& setup) {
    QByteArray m3u = "#EXTM3U url-tvg=\"" + setup.base.toUtf8() + "guide.xml\"\n";
    QByteArray json = "[";
    for (int c = 0; c < setup.channels; ++c) {
        const QByteArray id = "ch" + QByteArray::number(c) + ".bench.tv";
        const QByteArray name = "Bench " + QByteArray::number(c);
        m3u += "#EXTINF:-1 tvg-id=\"" + id + "\" group-title=\"Group " + QByteArray::number(c % 20) + "\"," +
               name + "\n" + setup.base.toUtf8() + "live/" + QByteArray::number(c) + ".m3u8\n";
        json += QByteArray(c ? "," : "") + "\n{\"id\":\"" + id + "\",\"name\":\"" + name + "\"}";
    }
    json += "\n]\n";
    QFile playlist(setup.files.filePath(QStringLiteral("channels.m3u")));
    QFile records(setup.files.filePath(QStringLiteral("playlist.json")));
    return playlist.open(QIODevice::WriteOnly) && playlist.write(m3u) == m3u.size() &&
           records.open(QIODevice::WriteOnly) && records.write(json) == json.size();
}

} // namespace

int main(int argc, char** argv) {
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    if (!BenchSupport::dropStandardOutput())
        return 1;

    Setup setup;
    g_setup = &setup;
    setup.env = std::make_unique<TestEnvironment>();
    if (qEnvironmentVariableIntValue("QUORVEL_BENCH_CHANNELS") > 0)
        setup.channels = qEnvironmentVariableIntValue("QUORVEL_BENCH_CHANNELS");
    const QString guidePath = setup.files.filePath(QStringLiteral("guide.xml"));
    if (QProcess::execute(
            QCoreApplication::applicationDirPath() + QStringLiteral("/quorvel-xmltv-gen"),
            {QString::number(setup.channels), QStringLiteral("7"), QStringLiteral("42"), guidePath}) != 0) {
        std::cerr << "quorvel-xmltv-gen failed\n";
        return 1;
    }
    setup.guideBytes = QFileInfo(guidePath).size();
    if (!startServer(setup) || !writePlaylist(setup)) {
        std::cerr << "python3 -m http.server did not start, or the playlist could not be written\n";
        return 1;
    }
    std::cerr << "guide: " << setup.channels << " channels, 7 days, " << setup.guideBytes / 1000000
              << " MB; playlist: " << setup.channels << " channels\n";

    // Midday of the guide's fourth day: every channel has a programme on air.
    const QDateTime now = QDateTime::fromSecsSinceEpoch(1714521600 + 3 * 86400 + 12 * 3600 + 17 * 60);
    GuideClock::setForTesting([now] { return now; });

    setup.app = std::make_unique<AppStartup>();
    if (!setup.app->start())
        return 1;
    // The application's own background fetch, counted so that each open
    // ends with it.
    M3USourceService::setEpgLoadStarter(
        [appStarter = M3USourceService::epgLoadStarter()](QString url, std::optional<HeaderMap> headers,
                                                          std::optional<QString> userAgent) -> QCoro::Task<> {
            ++g_setup->textPathsRunning;
            try {
                QCoro::Task<> loading = appStarter(std::move(url), std::move(headers), std::move(userAgent));
                co_await loading;
            } catch (...) {
                --g_setup->textPathsRunning;
                throw;
            }
            --g_setup->textPathsRunning;
        });
    setup.window = setup.app->window();
    setup.driver.setWindow(setup.window);
    if (!QTest::qWaitForWindowExposed(setup.window))
        return 1;

    GoalReporter reporter;
    BenchSupport::runWithReportOnStderr(argc, argv, reporter);

    setup.app.reset();
    GuideClock::setForTesting({});
    setup.server.kill();
    setup.server.waitForFinished();
    return 0;
}
