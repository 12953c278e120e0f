// Channel matching as the guide provider runs it: one guide against one
// playlist, mapping plus statistics.
#include "bench_support.h"
#include "channel_names.h"
#include "guide/epg_channel_index.h"
#include "guide/epg_channel_matcher.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <iostream>
#include <random>
#include <unistd.h>

static void BM_MatchMappingAndStats(benchmark::State& state) {
    // A fixed seed with the same call order builds the same guide and playlist on every run, so
    // timings compare across runs.
    bench::ChannelNames names(42);
    const QList<EPGChannel> guide = names.guide(int(state.range(0)));
    // range(0) sizes the guide and range(1) the playlist; 0.6 of the playlist entries are variants
    // of guide channels and the rest are unrelated names.
    EPGMatchRequest request{names.playlist(guide, int(state.range(1)), 0.6), guide, {}};
    int matched = 0;
    for (auto _ : state) {
        const EPGMatchResult result = EPGChannelMatcher::_matchChannelsInWorker(request);
        matched = result.stats.matchedChannels;
    }
    // Only the last iteration's count is reported, and the request is the same in every iteration.
    state.counters["matched"] = matched;
}
BENCHMARK(BM_MatchMappingAndStats)->Args({1000, 1000})->Args({10000, 10000})->Unit(benchmark::kMillisecond);

// Names built from eight common words: every two-character piece is common,
// almost nothing matches, so the containment step does its most work.
static void BM_MatchSharedVocabulary(benchmark::State& state) {
    std::mt19937 rng(7);
    static const char* const words[] = {"sport", "news", "movie", "channel", "world", "kids", "plus", "one"};
    const auto name = [&](int parts) {
        QString s;
        for (int i = 0; i < parts; ++i)
            s += QLatin1String(words[rng() % 8]) + u' ';
        return s;
    };
    EPGMatchRequest request;
    // Guide ids run g0, g1, and so on; each name is three vocabulary words followed by the index,
    // for example "news kids one 17".
    for (int i = 0; i < 10000; ++i)
        request.epgChannels.append({QStringLiteral("g%1").arg(i), name(3) + QString::number(i)});
    for (int i = 0; i < 10000; ++i) {
        M3UChannel c;
        // Playlist names take two to four words and a number below 20000, so names can repeat;
        // each id is set equal to its name.
        c.name = name(2 + int(rng() % 3)) + QString::number(rng() % 20000);
        c.id = c.name;
        request.m3uChannels.append(c);
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(EPGChannelMatcher::_matchChannelsInWorker(request));
}
BENCHMARK(BM_MatchSharedVocabulary)->Unit(benchmark::kMillisecond);

static void BM_PrepareGuide(benchmark::State& state) {
    bench::ChannelNames names(42);
    const QList<EPGChannel> guide = names.guide(int(state.range(0)));
    // The alias map is read once outside the loop, so only building the index is timed.
    const StringListMap aliases = EPGChannelMatcher()._channelMap();
    for (auto _ : state)
        EPGChannelIndex index(guide, aliases);
}
BENCHMARK(BM_PrepareGuide)->Arg(10000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    // The report is written to standard error; the program returns 1 when standard output cannot
    // be redirected.
    if (!BenchSupport::dropStandardOutput())
        return 1;
    benchmark::ConsoleReporter reporter;
    BenchSupport::runWithReportOnStderr(argc, argv, reporter);
    return 0;
}
