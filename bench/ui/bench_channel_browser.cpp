// Opening the channel browser over 100,000 channels in 50 groups, until the
// drawer is visible and its first frame has been drawn. The first opening of
// a source also hands the session over (grouping, both columns filled),
// which is timed too and also shown alone as session_set_ms; later openings
// restore a group and deep scroll offsets. The slide-in animation that
// follows is only reported (until_slid_in_ms), not timed.
//
// Scrolling: the frame time while the channel column scrolls through all
// channels, with every row showing a programme and without a guide, side by
// side (BM_Scroll/0 without, BM_Scroll/1 with).
//
// Run under a display, with QT_QPA_PLATFORM=xcb LIBGL_ALWAYS_SOFTWARE=1:
//   xvfb-run -a -s "-screen 0 1920x1080x24 +extension GLX" bench_channel_browser
#include "bench_support.h"
#include "guide/epg_provider.h"
#include "icon_image_provider.h"
#include "player_session.h"
#include "provider_instance.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>
#include <benchmark/benchmark.h>
#include <iostream>

Q_IMPORT_QML_PLUGIN(Quorvel_ProvidersPlugin)
Q_IMPORT_QML_PLUGIN(Quorvel_ControlsPlugin)
Q_IMPORT_QML_PLUGIN(Quorvel_PlayerPlugin)

namespace {

using BenchSupport::waitUntil;

constexpr int kChannels = 100000;
constexpr int kGroups = 50;

struct Setup {
    std::unique_ptr<QQmlEngine> engine;
    std::unique_ptr<QQuickWindow> window;
    QObject* browser = nullptr;
    QList<ChannelWithRoutes> channels;
    EPGProvider guide;
    EPGDataWithSource guideData;
};

Setup* g_setup = nullptr;

QList<ChannelWithRoutes> makeChannels() {
    // One string per group title, shared by its channels, as the parser makes them.
    QStringList groups;
    for (int g = 0; g < kGroups; ++g)
        groups.append(QStringLiteral("Group %1").arg(g));
    QList<ChannelWithRoutes> out;
    out.reserve(kChannels);
    for (int i = 0; i < kChannels; ++i) {
        ChannelWithRoutes channel;
        channel.name = channel.id = QStringLiteral("Channel %1").arg(i);
        channel.group = groups[i % kGroups];
        for (int r = 1; r <= (i % 3 == 0 ? 2 : 1); ++r) {
            M3UChannel entry;
            entry.id = entry.name = channel.name;
            entry.group = channel.group;
            entry.url = QStringLiteral("http://127.0.0.1:9/%1/%2.m3u8").arg(i).arg(r);
            entry.streamType = QStringLiteral("hls");
            channel.routes.append({r, entry});
        }
        out.append(channel);
    }
    return out;
}

// Shows the browser and waits for the first frame drawn with it; returns seconds.
double openOnce(const QVariantMap& state, int current) {
    QObject* browser = g_setup->browser;
    bool drawn = false;
    QElapsedTimer clock;
    const auto connection = QObject::connect(g_setup->window.get(), &QQuickWindow::frameSwapped, [&] {
        if (browser->property("visible").toBool())
            drawn = true;
    });
    clock.start();
    QMetaObject::invokeMethod(browser, "show", Q_ARG(QVariant, state), Q_ARG(QVariant, current),
                              Q_ARG(QVariant, 1));
    waitUntil([&] { return drawn; });
    const double seconds = double(clock.nsecsElapsed()) / 1e9;
    QObject::disconnect(connection);
    return seconds;
}

void closeBrowser() {
    QMetaObject::invokeMethod(g_setup->browser, "close");
    waitUntil([] { return !g_setup->browser->property("visible").toBool(); });
}

void BM_FirstOpening(benchmark::State& state) {
    double slideIn = 0;
    double sessionSet = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto session = std::make_unique<PlayerSession>(
            M3USource(QStringLiteral("Bench"), M3USourceType::textContent, QString()), g_setup->channels,
            std::nullopt);
        state.ResumeTiming();
        QElapsedTimer clock;
        clock.start();
        g_setup->browser->setProperty("session", QVariant::fromValue(session.get()));
        sessionSet += double(clock.nsecsElapsed()) / 1e6;
        const double seconds = double(clock.nsecsElapsed()) / 1e9 + openOnce({}, 12345);
        state.SetIterationTime(seconds);
        waitUntil([] { return g_setup->browser->property("opened").toBool(); });
        slideIn += double(clock.nsecsElapsed()) / 1e6;
        closeBrowser();
        g_setup->browser->setProperty("session", QVariant::fromValue<PlayerSession*>(nullptr));
    }
    state.counters["until_slid_in_ms"] = benchmark::Counter(slideIn, benchmark::Counter::kAvgIterations);
    state.counters["session_set_ms"] = benchmark::Counter(sessionSet, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_FirstOpening)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

void BM_Reopening(benchmark::State& state) {
    PlayerSession session(M3USource(QStringLiteral("Bench"), M3USourceType::textContent, QString()),
                          g_setup->channels, std::nullopt);
    g_setup->browser->setProperty("session", QVariant::fromValue(&session));
    int i = 0;
    for (auto _ : state) {
        // Alternate between a deep spot in all channels and one inside a group.
        const QVariantMap where =
            (i++ % 2) ? QVariantMap{{"group", "__ALL_CHANNELS__"}, {"channelOffset", 3000000.0}}
                      : QVariantMap{{"group", "Group 37"},
                                    {"groupOffset", 800.0},
                                    {"channelOffset", 50000.0},
                                    {"selectedChannel", 37}};
        state.SetIterationTime(openOnce(where, 99999));
        closeBrowser();
    }
    g_setup->browser->setProperty("session", QVariant::fromValue<PlayerSession*>(nullptr));
}
BENCHMARK(BM_Reopening)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

// A guide with one programme on air for every channel.
EPGDataWithSource makeGuide(const QList<ChannelWithRoutes>& channels) {
    EPGDataWithSource guide;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    for (const ChannelWithRoutes& channel : channels) {
        const QString id = QStringLiteral("g.") + channel.id;
        guide.channelMapping.insert(channel.id, id);
        const EPGProgram p = EPGProgram::fromEpochMilliseconds(
            id, QStringLiteral("Programme of ") + channel.name, now - 600'000, now + 3'600'000);
        guide.epgData.programmes.append(p);
        guide.programmesByChannel.insert(id, {p});
    }
    return guide;
}

void BM_Scroll(benchmark::State& state) {
    const bool withGuide = state.range(0) == 1;
    g_setup->guide.setLoadedForTesting(withGuide ? QList<EPGDataWithSource>{g_setup->guideData}
                                                 : QList<EPGDataWithSource>{});
    PlayerSession session(M3USource(QStringLiteral("Bench"), M3USourceType::textContent, QString()),
                          g_setup->channels, std::nullopt);
    g_setup->browser->setProperty("session", QVariant::fromValue(&session));
    openOnce({}, -1);
    QObject* list = g_setup->browser->findChild<QObject*>(QStringLiteral("channelList"));
    constexpr int kFrames = 120;
    for (auto _ : state) {
        // One step of several rows per frame, so rows are made every frame.
        int frames = 0;
        double y = list->property("contentY").toDouble();
        QElapsedTimer clock;
        // frameSwapped may come from the render thread: scroll on ours.
        const auto step = QObject::connect(
            g_setup->window.get(), &QQuickWindow::frameSwapped, g_setup->window.get(),
            [&] {
                ++frames;
                y += 400;
                list->setProperty("contentY", y);
            },
            Qt::QueuedConnection);
        clock.start();
        list->setProperty("contentY", y + 1);
        waitUntil([&] { return frames >= kFrames; });
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9 / kFrames);
        QObject::disconnect(step);
    }
    closeBrowser();
    g_setup->browser->setProperty("session", QVariant::fromValue<PlayerSession*>(nullptr));
    g_setup->guide.setLoadedForTesting({});
}
BENCHMARK(BM_Scroll)->Arg(0)->Arg(1)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_Grouping(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(ChannelCatalog(g_setup->channels).groups().size());
}
BENCHMARK(BM_Grouping)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", home.path().toLocal8Bit());

    Setup setup;
    g_setup = &setup;
    setup.channels = makeChannels();
    setup.guideData = makeGuide(setup.channels);
    ProviderInstance<EPGProvider>::supply([&setup] { return &setup.guide; });
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    setup.engine = std::make_unique<QQmlEngine>();
    QuorvelControls::registerEngine(*setup.engine);
    QQmlComponent component(setup.engine.get());
    component.setData(R"(
import QtQuick
import QtQuick.Controls
import Quorvel.Player
ApplicationWindow {
    width: 1280
    height: 720
    visible: true
    ChannelBrowser { objectName: "browser" }
}
)",
                      QUrl(QStringLiteral("qrc:/bench_channel_browser/Host.qml")));
    setup.window.reset(qobject_cast<QQuickWindow*>(component.create()));
    if (!setup.window) {
        std::cerr << component.errorString().toStdString() << '\n';
        return 1;
    }
    setup.browser = setup.window->findChild<QObject*>(QStringLiteral("browser"));
    waitUntil([&] { return setup.window->isExposed(); });

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    setup.window.reset();
    setup.engine.reset();
    ProviderInstance<EPGProvider>::supply({});
    return 0;
}
