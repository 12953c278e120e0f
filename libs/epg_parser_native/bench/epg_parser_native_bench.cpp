// Throughput of both functions on a generated guide of about 100 MB
// (3,000 channels x 7 days of hourly programmes), plain and gzip.

#include "test_support.h"

#include <benchmark/benchmark.h>
#include <memory>
#include <random>

using namespace epg_test;

namespace {

struct Guide {
    TempDir dir;
    std::string plain;
    std::string compressed;
    int64_t bytes = 0;
    std::vector<std::string> chosenIds;
};

const Guide& guide() {
    // Built once, removed with its files at exit.
    static const std::unique_ptr<Guide> instance = [] {
        auto g = std::make_unique<Guide>();
        // A fixed seed makes every run generate the same guide, so results compare across runs.
        std::mt19937 random(20240315);
        constexpr int kChannels = 3000;
        std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<tv generator-info-name=\"bench\">\n";
        for (int c = 0; c < kChannels; ++c) {
            xml += "  <channel id=\"channel" + std::to_string(c) + ".example\">\n    <display-name>Channel " +
                   std::to_string(c) + " HD</display-name>\n    <display-name>CH" + std::to_string(c) +
                   "</display-name>\n  </channel>\n";
        }
        const int64_t dayStart = 20240315;
        for (int day = 0; day < 7; ++day) {
            for (int hour = 0; hour < 24; ++hour) {
                char start[32];
                char stop[32];
                // For day 1 and hour 7 this gives start "20240316070000 +0100" and stop
                // "20240316075900 +0100"; days 0 to 6 give the 15th to the 21st, all valid dates.
                std::snprintf(start, sizeof start, "%lld%02d0000 +0100",
                              static_cast<long long>(dayStart + day), hour);
                std::snprintf(stop, sizeof stop, "%lld%02d5900 +0100", static_cast<long long>(dayStart + day),
                              hour);
                for (int c = 0; c < kChannels; ++c) {
                    // One programme per channel per hour; about one title in four is a CDATA
                    // section, the rest carry an escaped ampersand, so both text paths are
                    // exercised.
                    xml += "  <programme start=\"" + std::string(start) + "\" stop=\"" + stop +
                           "\" channel=\"channel" + std::to_string(c) +
                           ".example\">\n    <title lang=\"en\">" +
                           (random() % 4 == 0 ? "<![CDATA[News & Weather]]>"
                                              : "Show &amp; Tell " + std::to_string(random() % 1000)) +
                           "</title>\n    <desc lang=\"en\">An episode about " + std::to_string(random()) +
                           " things, with guests.</desc>\n  </programme>\n";
                }
            }
        }
        xml += "</tv>\n";
        // The plain size is kept for both variants, so gzip throughput is reported against the
        // uncompressed bytes.
        g->bytes = static_cast<int64_t>(xml.size());
        g->plain = g->dir.file("guide.xml", xml);
        g->compressed = g->dir.file("guide.xml.gz", gzip(xml));
        // Every third channel, 0, 3, … 2997, yields exactly 1000 ids, so the resize keeps the
        // count at 1000.
        for (int c = 0; c < kChannels; c += 3) {
            g->chosenIds.push_back("channel" + std::to_string(c) + ".example");
        }
        g->chosenIds.resize(1000);
        return g;
    }();
    return *instance;
}

// Only the record count is read back: decoding is the caller's cost, not the library's.
int32_t recordCount(const std::vector<uint8_t>& reply) {
    // The reply is a status byte followed by a little-endian 32-bit count; a short reply or a
    // non-success status gives -1, which fails every count check.
    if (reply.size() < 5 || reply[0] != EPG_NATIVE_REPLY_SUCCESS) {
        return -1;
    }
    // The top byte is widened to unsigned before the 24-bit shift, so a value of 0x80 or more
    // cannot overflow a signed int.
    return static_cast<int32_t>(reply[1] | reply[2] << 8 | reply[3] << 16 |
                                static_cast<uint32_t>(reply[4]) << 24);
}

void channels(benchmark::State& state, bool compressed) {
    const Guide& g = guide();
    for (auto _ : state) {
        Arguments arguments;
        arguments.text(compressed ? g.compressed : g.plain);
        // Every one of the 3000 generated channels must come back.
        if (recordCount(call(EPG_NATIVE_FN_PARSE_CHANNELS_ONLY, arguments)) != 3000) {
            state.SkipWithError("wrong channel count");
        }
    }
    state.SetBytesProcessed(state.iterations() * g.bytes);
}

void programmes(benchmark::State& state, bool compressed) {
    const Guide& g = guide();
    for (auto _ : state) {
        Arguments arguments;
        arguments.text(compressed ? g.compressed : g.plain).texts(g.chosenIds).i32(7);
        // Each of the 1000 chosen channels has 7 days of 24 hourly programmes, so 168,000 records
        // are expected.
        if (recordCount(call(EPG_NATIVE_FN_PARSE_FOR_CHANNELS, arguments)) != 1000 * 7 * 24) {
            state.SkipWithError("wrong programme count");
        }
    }
    state.SetBytesProcessed(state.iterations() * g.bytes);
}

} // namespace

BENCHMARK_CAPTURE(channels, plain, false)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(channels, gzip, true)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(programmes, plain_1000_channels, false)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(programmes, gzip_1000_channels, true)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
