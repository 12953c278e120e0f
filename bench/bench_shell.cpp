// Costs on every log call and every settings read of a header map.
#include "shell/json_maps.h"
#include "shell/logger_service.h"

#include <benchmark/benchmark.h>

static void BM_FormatLogLine(benchmark::State& state) {
    const QString message = QStringLiteral("[HttpClient] GET http://example.invalid/playlist.m3u -> 200");
    // The counter starts at a large microsecond value and rises by one each iteration, so every
    // call formats a different timestamp instead of a repeated one.
    qint64 micros = 1'700'000'000'000'000;
    for (auto _ : state)
        benchmark::DoNotOptimize(
            LoggerService::formatLine(LoggerService::Level::Info, ++micros, message, std::nullopt));
}
BENCHMARK(BM_FormatLogLine);

static void BM_ReadHeaderMap(benchmark::State& state) {
    QString json = QStringLiteral("{");
    for (int i = 0; i < state.range(0); ++i)
        json += QStringLiteral("%1\"X-Header-%2\":\"value %2\"").arg(i ? "," : "").arg(i);
    json += u'}';
    for (auto _ : state)
        benchmark::DoNotOptimize(JsonMaps::readStringMap(json));
}
BENCHMARK(BM_ReadHeaderMap)->Arg(4)->Arg(64);

BENCHMARK_MAIN();
