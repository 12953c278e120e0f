// Searching the channel browser over 1,000,000 channels: one keystroke (the
// search text grows by a letter) until the channel column shows its results
// and a frame is drawn. The iteration time is the interface thread's busy
// time in that span (the search itself runs on a worker); the wall time and
// the longest single stretch of interface-thread work are reported beside it.
// The first search also builds the folded index in the background
// (index_build_ms). Starring a channel and opening "Favourites" is timed over
// 100,000 channels, until the frame that shows the group.
//
// Run under a display, with QT_QPA_PLATFORM=xcb LIBGL_ALWAYS_SOFTWARE=1:
//   xvfb-run -a -s "-screen 0 1920x1080x24 +extension GLX" bench_channel_search
#include "bench_support.h"
#include "channel_browser_model.h"
#include "icon_image_provider.h"
#include "player_session.h"

#include <QAbstractEventDispatcher>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>
#include <benchmark/benchmark.h>
#include <iostream>

Q_IMPORT_QML_PLUGIN(Quorvel_ProvidersPlugin)
Q_IMPORT_QML_PLUGIN(Quorvel_ControlsPlugin)
Q_IMPORT_QML_PLUGIN(Quorvel_PlayerPlugin)

namespace {

using BenchSupport::waitUntil;

struct Setup {
    std::unique_ptr<QQmlEngine> engine;
    std::unique_ptr<QQuickWindow> window;
    QObject* browser = nullptr;
    ChannelBrowserModel* model = nullptr;
};

Setup* g_setup = nullptr;

QList<ChannelWithRoutes> makeChannels(int count) {
    static const QStringList words = {"News",    "Sport",  "Movies",  "Kids",    "Music",  "Documentary",
                                      "Weather", "Travel", "Cooking", "Science", "Comedy", "Drama"};
    QStringList groups;
    for (int g = 0; g < 200; ++g)
        groups.append(QStringLiteral("Group %1").arg(g));
    QList<ChannelWithRoutes> out;
    out.reserve(count);
    for (int i = 0; i < count; ++i) {
        ChannelWithRoutes channel;
        channel.name = QStringLiteral("%1 %2 %3 HD")
                           .arg(words[i % words.size()])
                           .arg(i)
                           .arg(words[(i / 7) % words.size()]);
        channel.id = QStringLiteral("ch%1").arg(i);
        channel.group = groups[i % groups.size()];
        M3UChannel entry;
        entry.id = channel.id;
        entry.name = channel.name;
        entry.group = channel.group;
        entry.url = QStringLiteral("http://127.0.0.1:9/%1.m3u8").arg(i);
        channel.routes.append({1, entry});
        out.append(channel);
    }
    return out;
}

// Interface-thread busy time: from each wake-up of the event loop to its next sleep.
class BusyClock {
public:
    BusyClock() {
        auto* dispatcher = QAbstractEventDispatcher::instance();
        m_awake = QObject::connect(dispatcher, &QAbstractEventDispatcher::awake, [this] {
            if (!m_running)
                m_stretch.start(), m_running = true;
        });
        m_asleep = QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, [this] {
            if (m_running) {
                const qint64 ns = m_stretch.nsecsElapsed();
                m_busyNs += ns;
                m_longestNs = std::max(m_longestNs, ns);
                m_running = false;
            }
        });
    }
    ~BusyClock() {
        QObject::disconnect(m_awake);
        QObject::disconnect(m_asleep);
    }
    void reset() {
        m_busyNs = m_longestNs = 0;
        m_running = true;
        m_stretch.start();
    }
    double busyMs() const { return (m_busyNs + (m_running ? m_stretch.nsecsElapsed() : 0)) / 1e6; }
    double longestMs() const { return m_longestNs / 1e6; }

private:
    QMetaObject::Connection m_awake, m_asleep;
    QElapsedTimer m_stretch;
    bool m_running = false;
    qint64 m_busyNs = 0, m_longestNs = 0;
};

// The waiting loop of waitUntil wakes every millisecond; its own stretches are tiny.
void waitForFrame() {
    bool drawn = false;
    const auto connection =
        QObject::connect(g_setup->window.get(), &QQuickWindow::frameSwapped, [&] { drawn = true; });
    g_setup->window->update();
    waitUntil([&] { return drawn; });
    QObject::disconnect(connection);
}

void openWith(PlayerSession& session) {
    g_setup->browser->setProperty("session", QVariant::fromValue(&session));
    QMetaObject::invokeMethod(g_setup->browser, "show", Q_ARG(QVariant, QVariantMap()), Q_ARG(QVariant, -1),
                              Q_ARG(QVariant, 1));
    waitUntil([] { return g_setup->browser->property("opened").toBool(); });
}

void closeBrowser() {
    QMetaObject::invokeMethod(g_setup->browser, "close");
    waitUntil([] { return !g_setup->browser->property("visible").toBool(); });
    g_setup->browser->setProperty("session", QVariant::fromValue<PlayerSession*>(nullptr));
}

// Types "movies 12" a letter at a time, then erases it; each keystroke is one iteration.
void BM_SearchKeystroke(benchmark::State& state) {
    const QList<ChannelWithRoutes> channels = makeChannels(1000000);
    PlayerSession session(M3USource(QStringLiteral("Bench"), M3USourceType::textContent, QString()), channels,
                          std::nullopt);
    openWith(session);
    QElapsedTimer build;
    build.start();
    g_setup->model->setSearchText(QStringLiteral("m"));
    waitUntil([] { return !g_setup->model->searching(); }, 120000);
    const double indexBuildMs = double(build.nsecsElapsed()) / 1e6;

    const QString typed = QStringLiteral("movies 12");
    QStringList steps;
    for (int i = 1; i <= typed.size(); ++i)
        steps.append(typed.left(i));
    for (int i = typed.size() - 1; i >= 0; --i)
        steps.append(typed.left(i));
    BusyClock busy;
    double wallMs = 0, longestMs = 0;
    qsizetype step = 0;
    for (auto _ : state) {
        const QString text = steps[step++ % steps.size()];
        QElapsedTimer wall;
        wall.start();
        busy.reset();
        g_setup->model->setSearchText(text);
        waitUntil([] { return !g_setup->model->searching(); });
        waitForFrame();
        state.SetIterationTime(busy.busyMs() / 1e3);
        wallMs += double(wall.nsecsElapsed()) / 1e6;
        longestMs = std::max(longestMs, busy.longestMs());
    }
    state.counters["wall_ms"] = benchmark::Counter(wallMs, benchmark::Counter::kAvgIterations);
    state.counters["longest_stretch_ms"] = longestMs;
    state.counters["index_build_ms"] = indexBuildMs;
    g_setup->model->setSearchText({});
    closeBrowser();
}
BENCHMARK(BM_SearchKeystroke)->UseManualTime()->Iterations(36)->Unit(benchmark::kMillisecond);

// Star a channel deep in the list, then open "Favourites", until it is drawn.
void BM_StarAndOpenFavourites(benchmark::State& state) {
    const QList<ChannelWithRoutes> channels = makeChannels(100000);
    PlayerSession session(M3USource(QStringLiteral("Bench"), M3USourceType::textContent, QString()), channels,
                          std::nullopt);
    openWith(session);
    int channel = 50000;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        g_setup->model->setFavourite(channel++, true);
        g_setup->model->selectGroup(QStringLiteral("__FAVOURITES__"));
        waitForFrame();
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
        state.PauseTiming();
        g_setup->model->selectGroup(QStringLiteral("__ALL_CHANNELS__"));
        waitForFrame();
        state.ResumeTiming();
    }
    closeBrowser();
}
BENCHMARK(BM_StarAndOpenFavourites)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", home.path().toLocal8Bit());

    Setup setup;
    g_setup = &setup;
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
                      QUrl(QStringLiteral("qrc:/bench_channel_search/Host.qml")));
    setup.window.reset(qobject_cast<QQuickWindow*>(component.create()));
    if (!setup.window) {
        std::cerr << component.errorString().toStdString() << '\n';
        return 1;
    }
    setup.browser = setup.window->findChild<QObject*>(QStringLiteral("browser"));
    setup.model = setup.window->findChild<ChannelBrowserModel*>();
    waitUntil([&] { return setup.window->isExposed(); });

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    setup.window.reset();
    setup.engine.reset();
    return 0;
}
