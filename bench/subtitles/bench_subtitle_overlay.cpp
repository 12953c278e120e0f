// Subtitles over 1080p video: how long a new cue list takes to reach the
// screen, what the overlay's update costs, and that frames of video with the
// same cues cost the overlay nothing.
// Run under a display (xvfb-run -s "-screen 0 1920x1080x24").
#include "bench_support.h"
#include "icon_image_provider.h"
#include "provider_instance.h"
#include "shell/settings_service.h"
#include "subtitle_text.h"
#include "subtitles/cue_publisher_controller.h"
#include "subtitles/subtitle_style_provider.h"
#include "subtitles/video_view_window.h"
#include "support/quick_window_driver.h"
#include "support/test_environment.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>
#include <benchmark/benchmark.h>
#include <iostream>

using BenchSupport::waitUntil;

namespace {

struct Setup {
    std::unique_ptr<SubtitleStyleProvider> provider;
    std::unique_ptr<CuePublisherController> controller;
    std::unique_ptr<QQmlEngine> engine;
    std::unique_ptr<QQuickWindow> window;
    QuickWindowDriver driver;
};
Setup* g_setup = nullptr;

QStringList cueTexts(qint64 n) {
    return {QStringLiteral("Line %1 of the dialogue, as long as subtitles usually are").arg(n),
            QStringLiteral("and a second line under it %1").arg(n)};
}

int paints() {
    int total = 0;
    for (QQuickItem* item : g_setup->driver.visibleItems(QStringLiteral("subtitleText")))
        total += item->property("paintCount").toInt();
    return total;
}

// A new cue list → the frame that shows it, in the real window.
void BM_PublishToFrame(benchmark::State& state) {
    qint64 n = 0;
    for (auto _ : state) {
        bool shown = false;
        QElapsedTimer clock;
        const QStringList texts = cueTexts(++n);
        QMetaObject::Connection c = QObject::connect(g_setup->window.get(), &QQuickWindow::frameSwapped, [&] {
            const QList<QQuickItem*> items = g_setup->driver.visibleItems(QStringLiteral("subtitleText"));
            shown = items.size() == 2 && items[0]->property("text").toString() == texts[0];
        });
        clock.start();
        g_setup->controller->publish(texts);
        if (!waitUntil([&] { return shown; })) {
            state.SkipWithError("the cues never reached the screen");
            break;
        }
        state.SetIterationTime(clock.nsecsElapsed() / 1e9);
        QObject::disconnect(c);
    }
}
BENCHMARK(BM_PublishToFrame)->UseManualTime()->Iterations(60)->Unit(benchmark::kMillisecond);

// The overlay's own work for a new line at 1080p: layout and drawing of the
// outline, shadow and fill, as the scene graph asks for it. Arg: 0 all,
// 1 without the shadow, 2 without the outline, 3 the fill alone.
void BM_OverlayUpdateCost(benchmark::State& state) {
    const bool shadow = state.range(0) == 0 || state.range(0) == 2;
    const bool outline = state.range(0) <= 1;
    SubtitleText text;
    text.setWidth(1880);
    text.setPixelSize(48);
    text.setLetterSpacing(3);
    text.setStrokeWidth(outline ? 5 : 0);
    text.setShadowOffset(shadow ? 2 : 0);
    text.setShadowBlur(shadow ? 5 : 0);
    text.setWrapWidth(1856);
    static_cast<QQmlParserStatus&>(text).componentComplete();
    qint64 n = 0;
    for (auto _ : state) {
        text.setText(cueTexts(++n).join(u'\n'));
        text.setSize(QSizeF(text.implicitWidth(), text.implicitHeight()));
        QImage target(text.size().toSize(), QImage::Format_ARGB32_Premultiplied);
        target.fill(Qt::transparent);
        QPainter painter(&target);
        text.paint(&painter);
    }
}
BENCHMARK(BM_OverlayUpdateCost)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

// Frames of video under unchanged cues: overlay paints per frame (0 is right).
void BM_UnchangedFrames(benchmark::State& state) {
    g_setup->controller->publish(cueTexts(0));
    waitUntil([] { return paints() > 0; });
    for (auto _ : state) {
        const int before = paints();
        int frames = 0;
        QMetaObject::Connection c =
            QObject::connect(g_setup->window.get(), &QQuickWindow::frameSwapped, [&] { ++frames; });
        waitUntil([&] { return frames >= state.range(0); }, 60000);
        QObject::disconnect(c);
        state.counters["overlay_paints"] = paints() - before;
        state.counters["frames"] = frames;
    }
}
BENCHMARK(BM_UnchangedFrames)->Arg(10)->Arg(100)->Arg(1000)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    TestEnvironment env;
    SettingsService::initialize();
    Setup setup;
    g_setup = &setup;
    setup.provider = std::make_unique<SubtitleStyleProvider>();
    ProviderInstance<SubtitleStyleProvider>::supply([&] { return setup.provider.get(); });
    if (const QString failure = openVideoViewWindow(setup.engine, setup.window, setup.driver, {1920, 1080});
        !failure.isEmpty()) {
        std::cerr << failure.toStdString() << '\n';
        return 1;
    }
    QQuickItem* view = setup.driver.item(QStringLiteral("view"));
    view->setProperty("streamType", QStringLiteral("mpd"));
    view->setProperty("controlsVisible", false);
    setup.controller = std::make_unique<CuePublisherController>();
    view->setProperty("controller", QVariant::fromValue<PlayerController*>(setup.controller.get()));

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    setup.window.reset();
    setup.engine.reset();
    ProviderInstance<SubtitleStyleProvider>::supply({});
    return 0;
}
