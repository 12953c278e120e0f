// Decode, parse and merge of generated playlists (see quorvel-gen-m3u); the
// whole-process figures come from quorvel-cli merge-m3u on generated files.
#include "playlist/background_merger.h"
#include "playlist/m3u_parser.h"
#include "playlist/m3u_playlist_reader.h"
#include "playlist/playlist_text_decoder.h"
#include "playlist_generator.h"

#include <QBuffer>
#include <QHash>
#include <benchmark/benchmark.h>

namespace {

const QByteArray& playlist(int entries, bool gbk) {
    static QHash<QPair<int, bool>, QByteArray> cache;
    auto it = cache.find({entries, gbk});
    if (it == cache.end())
        it = cache.insert({entries, gbk},
                          PlaylistGenerator::generate({.entries = entries, .seed = 7, .gbk = gbk}));
    return *it;
}

void setBytes(benchmark::State& state, qsizetype bytes) {
    state.SetBytesProcessed(state.iterations() * bytes);
}

// Whole files to one text, as the source service reads them.
void BM_DecodeUtf8(benchmark::State& state) {
    const QByteArray& bytes = playlist(int(state.range(0)), false);
    for (auto _ : state)
        benchmark::DoNotOptimize(PlaylistTextDecoder::decode(bytes));
    setBytes(state, bytes.size());
}

void BM_DecodeGbk(benchmark::State& state) {
    const QByteArray& bytes = playlist(int(state.range(0)), true);
    for (auto _ : state)
        benchmark::DoNotOptimize(PlaylistTextDecoder::decode(bytes));
    setBytes(state, bytes.size());
}

// Detection and decoding of a file in chunks with the text thrown away, as
// `iconv -f GBK -t UTF-8 FILE > /dev/null` does.
void decodeStreaming(benchmark::State& state, bool gbk) {
    QByteArray bytes = playlist(int(state.range(0)), gbk);
    QBuffer device(&bytes);
    device.open(QIODevice::ReadOnly);
    for (auto _ : state) {
        const auto detection = PlaylistTextDecoder::detect(device);
        qsizetype units = 0;
        PlaylistTextDecoder::decodeAs(device, detection.encoding,
                                      [&](QStringView text) { units += text.size(); });
        benchmark::DoNotOptimize(units);
    }
    setBytes(state, bytes.size());
}

void BM_DecodeUtf8Streaming(benchmark::State& state) {
    decodeStreaming(state, false);
}

void BM_DecodeGbkStreaming(benchmark::State& state) {
    decodeStreaming(state, true);
}

void BM_Parse(benchmark::State& state) {
    const QByteArray& bytes = playlist(int(state.range(0)), false);
    const QString text = PlaylistTextDecoder::decodeAs(bytes, PlaylistTextDecoder::Encoding::Utf8);
    for (auto _ : state)
        benchmark::DoNotOptimize(M3UParser::parseWithMetadata(text));
    setBytes(state, bytes.size());
}

void BM_Merge(benchmark::State& state) {
    const QByteArray& bytes = playlist(int(state.range(0)), false);
    const QList<M3UChannel> entries =
        M3UParser::parseWithMetadata(
            PlaylistTextDecoder::decodeAs(bytes, PlaylistTextDecoder::Encoding::Utf8))
            .channels;
    for (auto _ : state)
        benchmark::DoNotOptimize(M3UParser::mergeChannelsToRoutes(entries));
    state.SetItemsProcessed(state.iterations() * entries.size());
}

// The app's opening path for a cached online copy: UTF-8 bytes in 1 MB pieces
// through the reader into the merger, which runs on a thread of its own.
void BM_ReadAndMergeUtf8(benchmark::State& state) {
    const QByteArray& bytes = playlist(int(state.range(0)), false);
    constexpr qsizetype kPiece = 1 << 20;
    for (auto _ : state) {
        BackgroundMerger merger;
        M3UPlaylistReader reader([&](M3UChannel&& entry) { merger.add(std::move(entry)); });
        for (qsizetype at = 0; at < bytes.size(); at += kPiece)
            reader.appendUtf8(QByteArrayView(bytes).sliced(at, std::min(kPiece, bytes.size() - at)));
        reader.finish();
        benchmark::DoNotOptimize(merger.takeChannels());
    }
    setBytes(state, bytes.size());
}

} // namespace

BENCHMARK(BM_DecodeUtf8)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeGbk)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeUtf8Streaming)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeGbkStreaming)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Parse)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Merge)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadAndMergeUtf8)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
