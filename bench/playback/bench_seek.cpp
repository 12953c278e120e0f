// A seek in a local MP4 until the picture at the new position is on screen:
//  - BM_EngineSeek: the mpv engine through PlayerController::seekTo, drawn by
//    its own video component in an open window; timed until the reported
//    position is at the target and the window has shown a new frame;
//  - BM_MpvCommandLineSeek: the mpv command-line player seeking the same file
//    from a script, timed until mpv restarts playback at the target.
// Seeks alternate between two far-apart positions, both as mpv's default
// (keyframe) absolute seek. Both sides use the null
// audio output. The report's last line gives the ratio.
//
//   xvfb-run -a -s "-screen 0 1920x1080x24 +extension GLX" bench_seek
#include "bench_support.h"
#include "mpv/media_kit_player_controller.h"
#include "mpv/mpv_core.h"
#include "mpv/mpv_library.h"
#include "playback/player_factory.h"
#include "playback/timeline_info.h"
#include "playback_engines.h"
#include "playlist/blocking_wait.h"
#include "shell/settings_service.h"
#include "support/media_fixtures.h"
#include "video_stage.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <clocale>
#include <iostream>

// Imports the statically linked QML plugin, so the types it registers exist when VideoStage::show
// creates the controller's video component.
Q_IMPORT_QML_PLUGIN(Quorvel_PlaybackPlugin)

namespace {

using BenchSupport::waitUntil;

// Iterations of both benchmarks and the %1 in kSeekScript; the script quits mpv once its done
// counter passes this value, so mpv times exactly twelve seeks.
constexpr int kSeeks = 12;
// Must match the targets table in kSeekScript: both sides start at 10 (kTargets[0] for n = 0,
// targets[(1 - 1) % 2 + 1] in Lua) and then alternate.
constexpr double kTargets[] = {10.0, 40.0};

// Seeks once playback runs, prints each seek's time until mpv restarts playback.
constexpr char kSeekScript[] = R"lua(
local targets = {10, 40}
local done, started = 0, nil
local function next_seek()
  done = done + 1
  if done > %1 then mp.command('quit') return end
  started = mp.get_time()
  mp.commandv('seek', tostring(targets[(done - 1) % 2 + 1]), 'absolute')
end
mp.register_event('playback-restart', function()
  if started then
    io.stdout:write(string.format('SEEK %.2f\n', (mp.get_time() - started) * 1000)); io.stdout:flush()
    started = nil
    mp.add_timeout(0.3, next_seek)
  end
end)
local first = true
mp.observe_property('time-pos', 'number', function(_, v)
  if first and v and v > 0.5 then first = false; mp.add_timeout(0.3, next_seek) end
end)
)lua";

struct Setup {
    QTemporaryDir media;
    QString file;
    std::unique_ptr<VideoStage> stage;
};

Setup* g_setup = nullptr;

// Takes a copy and returns the upper middle value for even counts, so twelve times give the one at
// index 6, the seventh smallest; an empty list gives 0.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// Written by the benchmarks and read by main for the ratio; a benchmark that skips before its loop
// leaves its median at 0.
double g_engineMedian = 0;
double g_cliMedian = 0;

void BM_EngineSeek(benchmark::State& state) {
    const M3USource source(QStringLiteral("Bench"), M3USourceType::textContent, QStringLiteral("#EXTM3U"));
    M3UChannel route;
    route.id = route.name = QStringLiteral("Bench");
    route.url = g_setup->file;
    std::unique_ptr<PlayerController> controller = PlayerFactory::createPlayer(route, source);
    blockingWait(controller->initialize());
    const auto core = static_cast<MediaKitPlayerController*>(controller.get())->core();
    // Set after initialize, once the core exists, so the engine uses the same null audio output as
    // the command-line side.
    MpvLibrary::api().mpv_set_property_string(core->handle(), "ao", "null");
    std::unique_ptr<QObject> surface = g_setup->stage->show(controller.get());
    if (!waitUntil([&] { return controller->firstFrameReported(); })) {
        state.SkipWithError("no first frame");
        return;
    }
    int frames = 0;
    // Counts every swapped frame of the window; with the controller as context, the connection
    // ends when the controller is destroyed.
    QObject::connect(g_setup->stage->window.get(), &QQuickWindow::frameSwapped, controller.get(),
                     [&] { ++frames; });
    std::vector<double> times;
    int n = 0;
    for (auto _ : state) {
        const double target = kTargets[n++ % 2];
        QElapsedTimer clock;
        clock.start();
        controller->seekTo(target);
        // Arrival means the reported position is within 0.5 of the target, e.g. 39.6 to 40.4 for
        // the target 40.
        const bool arrived =
            waitUntil([&] { return std::abs(controller->timelineInfo().currentTime - target) < 0.5; });
        // before is taken after arrival, so only a frame swapped once the position is at the
        // target counts as the new picture.
        const int before = frames;
        if (!arrived || !waitUntil([&] { return frames > before; })) {
            state.SkipWithError("the seek did not arrive");
            break;
        }
        const double ms = double(clock.nsecsElapsed()) / 1e6;
        times.push_back(ms);
        state.SetIterationTime(ms / 1e3);
        // Returns 300 ms after the measured point, e.g. at 385 ms on the clock for a seek of 85
        // ms, as the script waits 0.3 s before its next seek.
        waitUntil([&] { return clock.elapsed() > ms + 300; }); // let it play, as the script does
    }
    g_engineMedian = median(times);
    state.counters["median_ms"] = g_engineMedian;
    blockingWait(controller->dispose());
    surface.reset();
    // Waiting until no mpv core is alive keeps a closing engine from running during the
    // command-line benchmark.
    waitUntil([] { return MpvCore::liveCount() == 0; });
}
BENCHMARK(BM_EngineSeek)->UseManualTime()->Iterations(kSeeks)->Unit(benchmark::kMillisecond);

void BM_MpvCommandLineSeek(benchmark::State& state) {
    const QString mpv = QStandardPaths::findExecutable(QStringLiteral("mpv"));
    const QString scriptPath = g_setup->media.filePath(QStringLiteral("seek.lua"));
    QFile script(scriptPath);
    if (mpv.isEmpty() || !script.open(QIODevice::WriteOnly) ||
        script.write(QString::fromLatin1(kSeekScript).arg(kSeeks).toUtf8()) < 0) {
        state.SkipWithError("the mpv command-line player is not installed");
        return;
    }
    script.close();
    QProcess process;
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(mpv, {QStringLiteral("--no-config"), QStringLiteral("--no-terminal"),
                        QStringLiteral("--ao=null"), QStringLiteral("--geometry=480x270"),
                        QStringLiteral("--keep-open=yes"), QStringLiteral("--script=") + scriptPath,
                        g_setup->file});
    QList<double> seen;
    QByteArray pending;
    std::vector<double> times;
    for (auto _ : state) {
        // Blocks until a parsed time is waiting; a read may hold several lines or a partial one,
        // which stays in pending until its newline arrives.
        while (seen.isEmpty()) {
            if (!process.waitForReadyRead(30000)) {
                state.SkipWithError("mpv reported no seek");
                return;
            }
            pending += process.readAllStandardOutput();
            qsizetype end;
            while ((end = pending.indexOf('\n')) >= 0) {
                const QByteArray line = pending.left(end);
                pending.remove(0, end + 1);
                if (line.startsWith("SEEK "))
                    seen.append(line.mid(5).toDouble());
            }
        }
        const double ms = seen.takeFirst();
        times.push_back(ms);
        state.SetIterationTime(ms / 1e3);
    }
    // After the last timed seek the script's next call finds done above kSeeks and quits mpv; this
    // waits up to 10 s for that.
    process.waitForFinished(10000);
    g_cliMedian = median(times);
    state.counters["median_ms"] = g_cliMedian;
}
BENCHMARK(BM_MpvCommandLineSeek)->UseManualTime()->Iterations(kSeeks)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication app(argc, argv);
    // libmpv needs LC_NUMERIC to be C, and QGuiApplication's construction sets the locale from the
    // environment, so it is reset afterwards.
    std::setlocale(LC_NUMERIC, "C");
    if (!BenchSupport::dropStandardOutput())
        return 1;

    Setup setup;
    g_setup = &setup;
    setup.file = setup.media.filePath(QStringLiteral("film.mp4"));
    if (const QString error = MediaFixtures::makeMp4(setup.file, 60); !error.isEmpty()) {
        std::cerr << error.toStdString() << '\n';
        return 1;
    }
    qputenv("XDG_DATA_HOME", setup.media.filePath(QStringLiteral("data")).toLocal8Bit());
    SettingsService::initialize();
    MpvLibrary::initialize();
    PlayerFactory::registerEngine(PlayerFactory::Engine::mediaKit, PlaybackEngines::mediaKit());
    setup.stage = std::make_unique<VideoStage>(QSize(480, 270));

    benchmark::ConsoleReporter reporter;
    BenchSupport::runWithReportOnStderr(argc, argv, reporter);
    // Printed only when the command-line median is positive; above 1 means the engine is slower,
    // e.g. 90 ms against 60 ms gives 1.5x.
    if (g_cliMedian > 0)
        std::cerr << "seek to next frame, engine / mpv command line (medians): "
                  << g_engineMedian / g_cliMedian << "x\n";
    return 0;
}
