// Click to first frame: a local HLS stream served over loopback HTTP, opened
// through PlayerFactory and drawn by the controller's own video component in
// an open window, against the mpv command-line player opening the same
// address (process start, window, first position above 0); the VLC engine
// runs the same route. All use a null audio output, so machines with and
// without sound compare alike.
//
// Run under a display, e.g.
//   xvfb-run -a -s "-screen 0 1920x1080x24 +extension GLX" bench_first_frame
#include "bench_support.h"
#include "mpv/media_kit_player_controller.h"
#include "mpv/mpv_core.h"
#include "mpv/mpv_library.h"
#include "mpv_command_line.h"
#include "playback/player_factory.h"
#include "playback_engines.h"
#include "playlist/blocking_wait.h"
#include "shell/app_error.h"
#include "shell/settings_service.h"
#include "support/media_fixtures.h"
#include "support/media_http_server.h"
#include "video_stage.h"
#include "vlc/vlc_core.h"
#include "vlc/vlc_library.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>
#include <benchmark/benchmark.h>
#include <clocale>
#include <cstdio>
#include <functional>
#include <iostream>

Q_IMPORT_QML_PLUGIN(Quorvel_PlaybackPlugin)

namespace {

using BenchSupport::waitUntil;

constexpr int kGiveUpMs = 30000;

struct Setup {
    QTemporaryDir media;
    std::unique_ptr<MediaHttpServer> server;
    std::unique_ptr<VideoStage> stage;
    MpvCommandLine mpvCli;
};

Setup* g_setup = nullptr;

M3UChannel route() {
    M3UChannel c;
    c.id = c.name = QStringLiteral("Bench");
    c.url = g_setup->server->url(QStringLiteral("index.m3u8")).toString();
    c.streamType = QStringLiteral("hls");
    return c;
}

// Opens the route through the factory with the stored engine `engineName`
// until the controller reports its first frame, ten times.
void clickToFirstFrame(benchmark::State& state, const QString& engineName,
                       const std::function<void(PlayerController*)>& silence,
                       const std::function<int()>& liveEngines) {
    SettingsService::setString(QStringLiteral("player_engine"), engineName);
    const M3USource source(QStringLiteral("Bench"), M3USourceType::textContent, QStringLiteral("#EXTM3U"));
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        std::unique_ptr<PlayerController> controller = PlayerFactory::createPlayer(route(), source);
        blockingWait(controller->initialize());
        if (silence)
            silence(controller.get());
        std::unique_ptr<QObject> surface = g_setup->stage->show(controller.get());
        if (!waitUntil([&] { return controller->firstFrameReported(); })) {
            state.SkipWithError("no first frame");
            break;
        }
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);

        blockingWait(controller->dispose());
        surface.reset();
        waitUntil([&] { return liveEngines() == 0; });
    }
}

void BM_ClickToFirstFrame(benchmark::State& state) {
    clickToFirstFrame(
        state, QStringLiteral("mediaKit"),
        [](PlayerController* controller) {
            const auto core = static_cast<MediaKitPlayerController*>(controller)->core();
            MpvLibrary::api().mpv_set_property_string(core->handle(), "ao", "null");
        },
        [] { return MpvCore::liveCount(); });
}
BENCHMARK(BM_ClickToFirstFrame)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

// The same with the VLC engine (its null audio output is set when libVLC starts).
void BM_VlcClickToFirstFrame(benchmark::State& state) {
    if (!VlcLibrary::isInitialized()) {
        state.SkipWithError("libVLC is not available");
        return;
    }
    clickToFirstFrame(state, QStringLiteral("vlc"), {}, [] { return VlcCore::liveCount(); });
}
BENCHMARK(BM_VlcClickToFirstFrame)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

void BM_MpvCommandLine(benchmark::State& state) {
    if (!g_setup->mpvCli.error().isEmpty()) {
        state.SkipWithError(g_setup->mpvCli.error().toStdString().c_str());
        return;
    }
    double inside = 0; // from mpv's own start, in milliseconds
    for (auto _ : state) {
        const MpvCommandLine::Run run = g_setup->mpvCli.open(route().url, QSize(480, 270), kGiveUpMs);
        if (!run.ok) {
            state.SkipWithError("mpv showed no first frame");
            break;
        }
        state.SetIterationTime(run.totalMs / 1e3);
        inside += run.insideMs;
    }
    state.counters["inside_mpv_ms"] = benchmark::Counter(inside, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_MpvCommandLine)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    if (!BenchSupport::dropStandardOutput())
        return 1;

    Setup setup;
    g_setup = &setup;
    if (const QString error = MediaFixtures::makeHls(setup.media.path(), 6); !error.isEmpty()) {
        std::cerr << error.toStdString() << '\n';
        return 1;
    }
    setup.server = std::make_unique<MediaHttpServer>(setup.media.path());
    if (!setup.server->start())
        return 1;

    // Throw-away settings: the factory reads the stored engine and global headers.
    qputenv("XDG_DATA_HOME", setup.media.filePath(QStringLiteral("data")).toLocal8Bit());
    SettingsService::initialize();
    MpvLibrary::initialize();
    PlayerFactory::registerEngine(PlayerFactory::Engine::mediaKit, PlaybackEngines::mediaKit());
    try {
        VlcLibrary::initialize();
        VlcCore::setExtraArguments({QByteArrayLiteral("--aout=dummy")});
        PlayerFactory::registerEngine(PlayerFactory::Engine::vlc, PlaybackEngines::vlc());
    } catch (const AppError&) {
        // Its row reports that it was skipped.
    }
    setup.stage = std::make_unique<VideoStage>(QSize(480, 270));

    benchmark::ConsoleReporter reporter;
    BenchSupport::runWithReportOnStderr(argc, argv, reporter);
    return 0;
}
