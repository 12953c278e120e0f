// Translated subtitles in the real window at 1080p, with Google answered by
// a loopback stand-in: a line seen within the hour comes from the cache
// (no request, goal under 1 ms), and a burst of cue changes sends only the
// requests whose answers can still be shown.
// The provider's translation is switched on throughout, except where a case says.
// Run under a display (xvfb-run -s "-screen 0 1920x1080x24").
#include "bench_support.h"
#include "icon_image_provider.h"
#include "provider_instance.h"
#include "shell/settings_service.h"
#include "subtitles/cue_publisher_controller.h"
#include "subtitles/video_view_window.h"
#include "support/quick_window_driver.h"
#include "support/test_environment.h"
#include "translation/fake_translation_services.h"
#include "translation/subtitle_translation_provider.h"

#include <QElapsedTimer>
#include <QGuiApplication>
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
    FakeServices::Google google;
    int latencyMs = 0;
    // The stand-in's answers, as late as a distant service's.
    LoopbackHttpServer server{[this](const LoopbackHttpServer::Request& request) {
        LoopbackHttpServer::Response response = google.answer(request);
        response.delayMs = latencyMs;
        return response;
    }};
    std::unique_ptr<SubtitleTranslationProvider> provider;
    std::unique_ptr<CuePublisherController> controller;
    std::unique_ptr<QQmlEngine> engine;
    std::unique_ptr<QQuickWindow> window;
    QuickWindowDriver driver;

    int requests() const { return int(server.requests().size()); }
    QString shown() const {
        const QList<QQuickItem*> items = driver.visibleItems(QStringLiteral("translatedText"));
        return items.isEmpty() ? QString() : items[0]->property("text").toString();
    }
};
Setup* g_setup = nullptr;

QStringList cueTexts(const QString& tag) {
    return {QStringLiteral("Line %1 of the dialogue, as long as subtitles usually are").arg(tag),
            QStringLiteral("and a second line under it %1").arg(tag)};
}
QString translatedCues(const QStringList& texts) {
    return FakeServices::translated(QStringLiteral("en"), texts.join(u'\n'));
}

// A line seen before within the hour, asked for again after another one:
// the provider's call until its translatedText holds the line's translation
// (goal under 1 ms). A provider of its own, so no screen reacts to it.
// Counter requests: what reached the stand-in (0 is right).
void BM_CachedLineServiceTime(benchmark::State& state) {
    Setup& s = *g_setup;
    s.latencyMs = 0;
    TranslatorHosts hosts;
    hosts.googleApi = s.server.url();
    SubtitleTranslationProvider provider(hosts, nullptr);
    provider.initialize();
    provider.toggleEnabled();
    const QStringList lines{QStringLiteral("A line that comes back"),
                            QStringLiteral("and one that comes between")};
    for (const QString& line : lines) {
        provider.translateSubtitle(line);
        waitUntil([&] { return !provider.isTranslating(); });
    }
    const int before = s.requests();
    qint64 n = 0;
    for (auto _ : state) {
        const QString& line = lines[++n % 2];
        QElapsedTimer clock;
        clock.start();
        provider.translateSubtitle(line);
        if (!waitUntil([&] { return provider.translatedText() == FakeServices::translated("en", line); })) {
            state.SkipWithError("the cached translation never came");
            break;
        }
        state.SetIterationTime(clock.nsecsElapsed() / 1e9);
    }
    state.counters["requests"] = s.requests() - before;
}
BENCHMARK(BM_CachedLineServiceTime)->UseManualTime()->Iterations(1000)->Unit(benchmark::kMicrosecond);

// The same in the window: a cue list seen before, published again after
// another one, until the overlay's items hold it (no frame). Arg 1: with
// translation on, until the translated line holds its translation; Arg 0:
// translation off, until the cue text is in (the overlay's own share).
void BM_RepeatedCuesToOverlay(benchmark::State& state) {
    Setup& s = *g_setup;
    s.latencyMs = 0;
    const bool translating = state.range(0) == 1;
    if (s.provider->isEnabled() != translating)
        s.provider->toggleEnabled();
    const QList<QStringList> lines{cueTexts(QStringLiteral("A")), cueTexts(QStringLiteral("B"))};
    const auto shown = [&](const QStringList& texts) {
        if (translating)
            return s.shown() == translatedCues(texts);
        const QList<QQuickItem*> items = s.driver.visibleItems(QStringLiteral("subtitleText"));
        return !items.isEmpty() && items[0]->property("text").toString() == texts[0];
    };
    // The line on screen when translation is switched on is not translated: start from another.
    for (const QStringList& texts :
         {cueTexts(QStringLiteral("warm-up %1").arg(state.range(0))), lines[0], lines[1]}) {
        s.controller->publish(texts);
        if (!waitUntil([&] { return shown(texts); })) {
            state.SkipWithError("the first line never showed");
            return;
        }
    }
    const int before = s.requests();
    qint64 n = 0;
    for (auto _ : state) {
        const QStringList& texts = lines[++n % 2];
        QElapsedTimer clock;
        clock.start();
        s.controller->publish(texts);
        if (!waitUntil([&] { return shown(texts); })) {
            state.SkipWithError("the line never showed");
            break;
        }
        state.SetIterationTime(clock.nsecsElapsed() / 1e9);
    }
    state.counters["requests"] = s.requests() - before;
    if (!s.provider->isEnabled())
        s.provider->toggleEnabled();
}
BENCHMARK(BM_RepeatedCuesToOverlay)
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Iterations(200)
    ->Unit(benchmark::kMicrosecond);

// 50 new cue lists in one second (one every 20 ms) with the service
// answering after Arg ms. Counters: requests that reached the stand-in, and
// settle_ms from the last cue list to its translated line.
void BM_BurstOfCueChanges(benchmark::State& state) {
    Setup& s = *g_setup;
    s.latencyMs = int(state.range(0));
    static int burst = 0;
    int requests = 0;
    double settleMs = 0;
    for (auto _ : state) {
        ++burst;
        const int before = s.requests();
        QStringList last;
        QElapsedTimer clock;
        clock.start();
        for (int i = 0; i < 50; ++i) {
            last = cueTexts(QStringLiteral("%1.%2").arg(burst).arg(i));
            s.controller->publish(last);
            waitUntil([&] { return clock.elapsed() >= 20 * (i + 1); });
        }
        QElapsedTimer settle;
        settle.start();
        if (!waitUntil([&] { return s.shown() == translatedCues(last); })) {
            state.SkipWithError("the last line's translation never showed");
            break;
        }
        settleMs = settle.nsecsElapsed() / 1e6;
        requests = s.requests() - before;
        // The answer still on the wire, if any, before the next burst.
        waitUntil([&] { return !s.provider->isTranslating(); });
        QElapsedTimer drain;
        drain.start();
        waitUntil([&] { return drain.elapsed() >= s.latencyMs + 50; });
    }
    state.counters["requests"] = requests;
    state.counters["settle_ms"] = settleMs;
}
BENCHMARK(BM_BurstOfCueChanges)
    ->Arg(0)
    ->Arg(100)
    ->Arg(300)
    ->Arg(1000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    TestEnvironment env;
    SettingsService::initialize();
    Setup setup;
    g_setup = &setup;
    TranslatorHosts hosts;
    hosts.googleApi = setup.server.url();
    setup.provider = std::make_unique<SubtitleTranslationProvider>(hosts, nullptr);
    setup.provider->initialize();
    setup.provider->toggleEnabled();
    ProviderInstance<SubtitleTranslationProvider>::supply([&] { return setup.provider.get(); });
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

    BenchSupport::dropStandardOutput();
    benchmark::ConsoleReporter reporter;
    BenchSupport::runWithReportOnStderr(argc, argv, reporter);
    setup.window.reset();
    setup.engine.reset();
    ProviderInstance<SubtitleTranslationProvider>::supply({});
    return 0;
}
