// The player page of the whole application, in its 1280x720 window, playing
// local HLS streams from a loopback server with the real libmpv (vlc:0 rows)
// and libVLC (vlc:1 rows):
//  - BM_PageClickToFirstFrame: a mouse click on a channel row of the
//    channel browser, until the new engine's first frame;
//  - BM_PageDownSwitch: a Page Down key press on the window, until the next
//    channel's first frame (the old engine is disposed on the way);
//  - BM_PageFrameRate: frames per second while playing, bars hidden or shown;
//  - BM_VlcCommandLine: the VLC command-line player (cvlc) opening them,
//    until its decoder's first picture (the yardstick of the vlc:1 rows);
//  - BM_MpvCommandLine: the mpv command-line player opening the same
//    addresses in a window of the same size, from process start.
// Each start replaces a channel that has been playing for a moment, and
// channels alternate. Both sides use the null audio output. The counters
// split a page start: until the new engine is in the page (old one
// disposed, new one created), until its video surface is ready, the rest
// being the engine opening the stream. The report ends with the ratios to
// the command-line player of the same engine.
//
// Run under a display, with QT_QPA_PLATFORM=xcb LIBGL_ALWAYS_SOFTWARE=1:
//   xvfb-run -a -s "-screen 0 1920x1080x24 +extension GLX" bench_player_page
// QUORVEL_BENCH_LOG=<file> keeps a copy of the application log (with its
// microsecond times) there.
#include "app_startup.h"
#include "bench_support.h"
#include "mpv/media_kit_player_controller.h"
#include "mpv/mpv_core.h"
#include "mpv/mpv_library.h"
#include "mpv_command_line.h"
#include "player_page_controller.h"
#include "playlist/blocking_wait.h"
#include "playlist/m3u_source_service.h"
#include "support/media_fixtures.h"
#include "support/media_http_server.h"
#include "support/quick_window_driver.h"
#include "support/test_environment.h"
#include "vlc/vlc_core.h"
#include "vlc_command_line.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QMap>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <clocale>
#include <cstdio>
#include <iostream>

namespace {

using BenchSupport::waitUntil;

constexpr int kGiveUpMs = 30000;
// How long a channel plays before the next start.
constexpr int kSettleMs = 500;
const QStringList kChannels{QStringLiteral("Alpha"), QStringLiteral("Bravo")};

// One start on the page, timed from the user's event.
struct Start {
    QElapsedTimer clock;
    double engineMs = -1;  // the new engine is in the page
    double surfaceMs = -1; // its video surface has a render context
    double firstMs = -1;   // its first frame
};

struct Setup {
    std::unique_ptr<TestEnvironment> env;
    QTemporaryDir media;
    std::unique_ptr<MediaHttpServer> server;
    QStringList urls; // by channel, each channel its own address
    std::unique_ptr<AppStartup> app;
    QQuickWindow* window = nullptr;
    QuickWindowDriver driver;
    MpvCommandLine mpvCli;
    VlcCommandLine vlcCli;
    PlayerController* seen = nullptr; // the page's engine last seen
    Start start;
};

Setup* g_setup = nullptr;

void settle(int ms) {
    QElapsedTimer clock;
    clock.start();
    waitUntil([&] { return clock.elapsed() >= ms; });
}

double elapsedMs(const QElapsedTimer& clock) {
    return double(clock.nsecsElapsed()) / 1e6;
}

QQuickItem* item(const QString& name) {
    return g_setup->driver.item(name);
}

bool isShown(const QString& name) {
    QQuickItem* i = item(name);
    return i && i->isVisible() && i->opacity() > 0;
}

PlayerPageController* page() {
    QQuickItem* p = item(QStringLiteral("playerPage"));
    return p ? p->findChild<PlayerPageController*>(QStringLiteral("playerPageController")) : nullptr;
}

QObject* browser() {
    return g_setup->driver.popup(QStringLiteral("channelBrowser"));
}

// Each new engine of the page gets the null audio output before it opens
// its stream (it opens once its surface is ready, after it is in the page),
// and the moments of its start are noted.
void onPageState() {
    PlayerController* controller = page() ? page()->controller() : nullptr;
    if (controller == g_setup->seen)
        return;
    g_setup->seen = controller;
    if (!controller)
        return;
    Start& start = g_setup->start;
    start.engineMs = elapsedMs(start.clock);
    QObject::connect(controller, &PlayerController::firstFrame, controller,
                     [&start] { start.firstMs = elapsedMs(start.clock); });
    if (auto* mpv = qobject_cast<MediaKitPlayerController*>(controller); mpv && mpv->core()) {
        MpvLibrary::api().mpv_set_property_string(mpv->core()->handle(), "ao", "null");
        QObject::connect(mpv->core().get(), &MpvCore::renderContextChanged, controller,
                         [&start](bool attached) {
                             if (attached && start.surfaceMs < 0)
                                 start.surfaceMs = elapsedMs(start.clock);
                         });
    }
}

void beginStart() {
    g_setup->start = Start();
    g_setup->start.clock.start();
}

bool awaitFirstFrame() {
    return waitUntil([] { return g_setup->start.firstMs >= 0; });
}

// The bars hide when the pointer rests; a move brings them back.
bool showBars() {
    static bool wiggle = false;
    wiggle = !wiggle;
    QQuickItem* view = item(QStringLiteral("videoPlayerWithControls"));
    QTest::mouseMove(
        g_setup->window,
        view->mapToScene(QPointF(view->width() / 2 + (wiggle ? 7 : -7), view->height() / 2)).toPoint());
    return waitUntil([] { return isShown(QStringLiteral("topBar")); });
}

bool openBrowser() {
    if (browser()->property("opened").toBool())
        return true;
    if (!showBars() || !g_setup->driver.click(item(QStringLiteral("browserButton"))))
        return false;
    return waitUntil([] { return browser()->property("opened").toBool(); });
}

QQuickItem* rowNamed(const QString& name) {
    for (QQuickItem* row : g_setup->driver.visibleItems(QStringLiteral("channelRow")))
        if (row->property("name").toString() == name)
            return row;
    return nullptr;
}

// Clicks the channel's row in the browser; the clock starts just before the click.
bool clickChannel(const QString& name) {
    QQuickItem* row = nullptr;
    if (!openBrowser() || !waitUntil([&] { return (row = rowNamed(name)) != nullptr; }))
        return false;
    beginStart();
    return g_setup->driver.click(row);
}

// The page is open and a channel has been playing for a moment.
bool ensurePlaying() {
    if (!page()) {
        QQuickItem* card = g_setup->driver.visibleItems(QStringLiteral("sourceName")).value(0);
        if (!g_setup->driver.click(card) || !waitUntil([] { return page() != nullptr; }))
            return false;
        QObject::connect(page(), &PlayerPageController::stateChanged, page(), &onPageState);
        // The browser opens by itself after the page's first frame.
        if (!waitUntil([] { return browser() && browser()->property("opened").toBool(); }))
            return false;
    }
    if (!page()->controller()) {
        if (!clickChannel(kChannels[0]) || !awaitFirstFrame())
            return false;
        settle(kSettleMs);
    }
    return true;
}

// Nothing of the application plays or fetches while mpv is measured.
bool ensureNoPage() {
    if (PlayerPageController* p = page())
        p->leave();
    return waitUntil([] { return !page() && MpvCore::liveCount() == 0; });
}

void report(benchmark::State& state, double engine, double surface) {
    const double n = double(state.iterations());
    state.counters["engine_in_page_ms"] = engine / n;
    state.counters["surface_ready_ms"] = surface / n;
}

// The page plays on `engine` ("mediaKit" or "vlc"), switched from the engine
// menu's own operation when another one plays.
bool useEngine(const QString& engine) {
    if (!ensurePlaying())
        return false;
    if (page()->playerEngine() == engine)
        return true;
    beginStart();
    page()->changeEngine(engine);
    if (!awaitFirstFrame())
        return false;
    settle(kSettleMs);
    return true;
}

QString engineOf(const benchmark::State& state) {
    return state.range(0) == 1 ? QStringLiteral("vlc") : QStringLiteral("mediaKit");
}

void BM_PageClickToFirstFrame(benchmark::State& state) {
    if (!useEngine(engineOf(state))) {
        state.SkipWithError("the player page did not start");
        return;
    }
    double engine = 0;
    double surface = 0;
    for (auto _ : state) {
        const QString next = kChannels[(page()->currentChannelIndex() + 1) % kChannels.size()];
        if (!clickChannel(next) || !awaitFirstFrame()) {
            state.SkipWithError("no first frame after the click");
            break;
        }
        state.SetIterationTime(g_setup->start.firstMs / 1e3);
        engine += g_setup->start.engineMs;
        surface += g_setup->start.surfaceMs;
        settle(kSettleMs);
    }
    report(state, engine, surface);
}
BENCHMARK(BM_PageClickToFirstFrame)
    ->ArgName("vlc")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);

void BM_PageDownSwitch(benchmark::State& state) {
    if (!useEngine(engineOf(state))) {
        state.SkipWithError("the player page did not start");
        return;
    }
    if (browser()->property("visible").toBool()) {
        QMetaObject::invokeMethod(browser(), "close");
        waitUntil([] { return !browser()->property("visible").toBool(); });
    }
    double engine = 0;
    double surface = 0;
    for (auto _ : state) {
        item(QStringLiteral("videoPlayerWithControls"))->forceActiveFocus();
        beginStart();
        QTest::keyClick(g_setup->window, Qt::Key_PageDown);
        if (!awaitFirstFrame()) {
            state.SkipWithError("no first frame after Page Down");
            break;
        }
        state.SetIterationTime(g_setup->start.firstMs / 1e3);
        engine += g_setup->start.engineMs;
        surface += g_setup->start.surfaceMs;
        settle(kSettleMs);
    }
    report(state, engine, surface);
}
BENCHMARK(BM_PageDownSwitch)
    ->ArgName("vlc")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);

// The page's frame rate while a channel plays, with the bars hidden (arg 0)
// or kept shown (arg 1) by a pointer move every second, as a user's hand
// would: the bars, the seek bar and the timeline updates must not cost frames.
void BM_PageFrameRate(benchmark::State& state) {
    const bool barsShown = state.range(0) == 1;
    if (!useEngine(QStringLiteral("mediaKit"))) {
        state.SkipWithError("the player page did not start");
        return;
    }
    if (browser()->property("visible").toBool()) {
        QMetaObject::invokeMethod(browser(), "close");
        waitUntil([] { return !browser()->property("visible").toBool(); });
    }
    int frames = 0;
    const QMetaObject::Connection counting =
        QObject::connect(g_setup->window, &QQuickWindow::frameSwapped, [&frames] { ++frames; });
    double fps = 0;
    for (auto _ : state) {
        if (barsShown)
            showBars();
        else
            waitUntil([] { return !isShown(QStringLiteral("topBar")); });
        const int before = frames;
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 4000) {
            if (barsShown)
                showBars();
            settle(1000);
        }
        const double seconds = double(clock.nsecsElapsed()) / 1e9;
        fps += double(frames - before) / seconds;
        state.SetIterationTime(seconds);
    }
    QObject::disconnect(counting);
    state.counters["fps"] = fps / double(state.iterations());
}
BENCHMARK(BM_PageFrameRate)->Arg(0)->Arg(1)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// Times a command-line player opening the channels' addresses in turn (once
// untimed first, as the page had its first channel before its runs).
template <typename Player>
void commandLineRuns(benchmark::State& state, const Player& player, const char* noPicture) {
    if (!player.error().isEmpty()) {
        state.SkipWithError(player.error().toStdString().c_str());
        return;
    }
    if (!ensureNoPage()) {
        state.SkipWithError("the player page did not close");
        return;
    }
    const QSize size = g_setup->window->size();
    if (!player.open(g_setup->urls[0], size, kGiveUpMs).ok) {
        state.SkipWithError(noPicture);
        return;
    }
    int turn = 1;
    for (auto _ : state) {
        const auto run = player.open(g_setup->urls[turn++ % g_setup->urls.size()], size, kGiveUpMs);
        if (!run.ok) {
            state.SkipWithError(noPicture);
            break;
        }
        state.SetIterationTime(run.totalMs / 1e3);
        if constexpr (requires { run.insideMs; })
            state.counters["inside_mpv_ms"] += run.insideMs / double(state.max_iterations);
    }
}

void BM_MpvCommandLine(benchmark::State& state) {
    commandLineRuns(state, g_setup->mpvCli, "mpv showed no first frame");
}
BENCHMARK(BM_MpvCommandLine)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

void BM_VlcCommandLine(benchmark::State& state) {
    commandLineRuns(state, g_setup->vlcCli, "cvlc showed no first picture");
}
BENCHMARK(BM_VlcCommandLine)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

// The console report, then each page start against mpv (the goal is 1.3 at
// most) and the frame rate with the bars against without (goal: within 10 %).
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.error_occurred)
                continue;
            m_ms[run.benchmark_name()] = run.GetAdjustedRealTime();
            if (const auto fps = run.counters.find("fps"); fps != run.counters.end())
                m_fps[run.benchmark_name().find("/1/") != std::string::npos] = fps->second;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        if (m_fps[false] > 0 && m_fps[true] > 0)
            GetOutputStream() << "frame rate with the bars shown / hidden = " << m_fps[true] / m_fps[false]
                              << '\n';
        const auto mpv = m_ms.find("BM_MpvCommandLine/iterations:10/manual_time");
        const auto vlc = m_ms.find("BM_VlcCommandLine/iterations:10/manual_time");
        for (const auto& [name, ms] : m_ms) {
            if (name.rfind("BM_Page", 0) != 0 || name.find("vlc:") == std::string::npos)
                continue;
            const bool onVlc = name.find("vlc:1") != std::string::npos;
            const auto yardstick = onVlc ? vlc : mpv;
            if (yardstick != m_ms.end() && yardstick->second > 0)
                GetOutputStream() << name.substr(0, name.find("/iterations"))
                                  << (onVlc ? " / BM_VlcCommandLine = " : " / BM_MpvCommandLine = ")
                                  << ms / yardstick->second << '\n';
        }
    }

private:
    std::map<std::string, double> m_ms;
    std::map<bool, double> m_fps; // by bars shown
};

bool startApp(Setup& setup) {
    if (const QString error = MediaFixtures::makeHls(setup.media.filePath(QStringLiteral("stream")), 180);
        !error.isEmpty()) {
        std::cerr << error.toStdString() << '\n';
        return false;
    }
    setup.server = std::make_unique<MediaHttpServer>(setup.media.path());
    // Live playlists over the one stream, at an address of their own per channel.
    for (const QString& name : kChannels)
        setup.server->addLivePlaylist(name.toLower() + QStringLiteral(".m3u8"),
                                      QStringLiteral("stream/index.m3u8"), 3);
    if (!setup.server->start())
        return false;
    QString playlist = QStringLiteral("#EXTM3U\n");
    for (const QString& name : kChannels) {
        setup.urls.append(setup.server->url(name.toLower() + QStringLiteral(".m3u8")).toString());
        playlist +=
            QStringLiteral("#EXTINF:-1 group-title=\"News\",") + name + u'\n' + setup.urls.last() + u'\n';
    }

    setup.app = std::make_unique<AppStartup>();
    if (!setup.app->start())
        return false;
    setup.window = setup.app->window();
    setup.driver.setWindow(setup.window);
    if (!QTest::qWaitForWindowExposed(setup.window))
        return false;
    blockingWait(M3USourceService::createSource(QStringLiteral("Loopback TV"), M3USourceType::textContent,
                                                playlist, std::nullopt, std::nullopt, std::nullopt));
    QMetaObject::invokeMethod(setup.window->findChild<QObject*>(QStringLiteral("homeController")), "reload");
    return waitUntil([&] { return !setup.driver.visibleItems(QStringLiteral("sourceName")).isEmpty(); });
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
    VlcCore::setExtraArguments({QByteArrayLiteral("--aout=dummy")}); // as mpv's null output
    if (!startApp(setup)) {
        std::cerr << "the application did not start\n";
        return 1;
    }

    RatioReporter reporter;
    BenchSupport::runWithReportOnStderr(argc, argv, reporter);

    ensureNoPage();
    if (const QByteArray keep = qgetenv("QUORVEL_BENCH_LOG"); !keep.isEmpty()) {
        QFile::remove(QString::fromLocal8Bit(keep));
        QFile::copy(setup.env->appDirectory() + QStringLiteral("/logs/quorvel_player.log"),
                    QString::fromLocal8Bit(keep));
    }
    setup.app.reset();
    return 0;
}
