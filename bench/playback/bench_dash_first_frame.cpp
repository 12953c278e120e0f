// Click to first frame for a local DASH stream in the clear: the web-view
// engine (stream proxy, web view, Shaka Player) opened through PlayerFactory
// and shown in an open window, against the mpv command-line player opening
// the same manifest. The media comes from the MP4 library's fixture script
// (ffmpeg and shaka-packager).
//
// Run under a display, e.g.
//   xvfb-run -a -s "-screen 0 1920x1080x24 +extension GLX" bench_dash_first_frame
#include "bench_support.h"
#include "mpv_command_line.h"
#include "playback/player_factory.h"
#include "playback_engines.h"
#include "playlist/blocking_wait.h"
#include "shell/settings_service.h"
#include "support/media_http_server.h"
#include "video_stage.h"
#include "web/web_view_platform.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>
#include <benchmark/benchmark.h>
#include <iostream>

// Links in the statically built playback QML module so that its types are available without
// loading a plugin at run time.
Q_IMPORT_QML_PLUGIN(Quorvel_PlaybackPlugin)

namespace {

using BenchSupport::waitUntil;

// Upper bound in milliseconds for mpv to show a first frame, passed to MpvCommandLine::open.
constexpr int kGiveUpMs = 30000;

// Holds what main prepares for the benchmarks; the temporary directory receives both the generated
// media and the settings data, and it lives on main's stack for the whole run.
struct Setup {
    QTemporaryDir media;
    std::unique_ptr<MediaHttpServer> server;
    std::unique_ptr<VideoStage> stage;
    MpvCommandLine mpvCli;
};

// Set to main's Setup before any benchmark runs; the benchmark functions read it through this
// pointer.
Setup* g_setup = nullptr;

QString manifest() {
    // Both benchmarks open this same manifest address on the loopback media server.
    return g_setup->server->url(QStringLiteral("web/manifest.mpd")).toString();
}

void BM_WebViewClickToFirstFrame(benchmark::State& state) {
    M3UChannel channel;
    channel.id = channel.name = QStringLiteral("Bench");
    channel.url = manifest();
    channel.streamType = QStringLiteral("mpd");
    // A text-content source that holds only the #EXTM3U header, passed to createPlayer alongside
    // the channel.
    const M3USource source(QStringLiteral("Bench"), M3USourceType::textContent, QStringLiteral("#EXTM3U"));
    for (auto _ : state) {
        QElapsedTimer clock;
        // The clock starts before the controller exists, so creating it, initializing it, showing
        // it and waiting for the frame all count.
        clock.start();
        std::unique_ptr<PlayerController> controller = PlayerFactory::createPlayer(channel, source);
        blockingWait(controller->initialize());
        std::unique_ptr<QObject> surface = g_setup->stage->show(controller.get());
        // waitUntil turns the event loop in 1-ms steps so the frame can arrive; after 30 s the
        // benchmark stops with an error.
        if (!waitUntil([&] { return controller->firstFrameReported(); })) {
            state.SkipWithError("no first frame");
            break;
        }
        // Manual time records only the span up to the first frame, so the disposal below is not
        // counted.
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
        blockingWait(controller->dispose());
        // The surface is released before the controller it was shown with.
        surface.reset();
        controller.reset();
    }
}
BENCHMARK(BM_WebViewClickToFirstFrame)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

void BM_MpvCommandLine(benchmark::State& state) {
    if (!g_setup->mpvCli.error().isEmpty()) {
        state.SkipWithError(g_setup->mpvCli.error().toStdString().c_str());
        return;
    }
    for (auto _ : state) {
        // Each run opens the manifest in a 480×270 window, and its own reported total becomes the
        // iteration time.
        const MpvCommandLine::Run run = g_setup->mpvCli.open(manifest(), QSize(480, 270), kGiveUpMs);
        if (!run.ok) {
            state.SkipWithError("mpv showed no first frame");
            break;
        }
        state.SetIterationTime(run.totalMs / 1e3);
    }
}
BENCHMARK(BM_MpvCommandLine)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // These two calls come before the QGuiApplication is constructed.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    WebViewPlatform::prepareProcess();
    QGuiApplication app(argc, argv);
    if (!BenchSupport::dropStandardOutput())
        return 1;

    Setup setup;
    g_setup = &setup;
    QProcess fixture;
    // Generates the DASH media into the temporary directory; if the script runs longer than 300 s
    // or exits nonzero, its error output is printed and main returns 1.
    fixture.start(QStringLiteral("bash"), {QStringLiteral(QUORVEL_MEDIA_FIXTURE), QStringLiteral("generate"),
                                           setup.media.path(), QStringLiteral(QUORVEL_SOURCE_DIR)});
    if (!fixture.waitForFinished(300000) || fixture.exitCode() != 0) {
        std::cerr << fixture.readAllStandardError().toStdString() << '\n';
        return 1;
    }
    setup.server = std::make_unique<MediaHttpServer>(setup.media.path());
    if (!setup.server->start())
        return 1;

    // Points the settings to a throw-away data directory inside the media directory before
    // SettingsService::initialize reads it.
    qputenv("XDG_DATA_HOME", setup.media.filePath(QStringLiteral("data")).toLocal8Bit());
    SettingsService::initialize();
    // Only the web-view engine is registered with the factory in this program.
    PlayerFactory::registerEngine(PlayerFactory::Engine::webView, PlaybackEngines::webView());
    // The stage uses the same 480×270 size that is given to mpv, so both sides draw the same area.
    setup.stage = std::make_unique<VideoStage>(QSize(480, 270));

    benchmark::ConsoleReporter reporter;
    BenchSupport::runWithReportOnStderr(argc, argv, reporter);
    return 0;
}
