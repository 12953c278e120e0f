// libFuzzer target: playlist bytes through detection, decoding, parsing and
// merging, whole and in chunks. Run: m3u_parser_fuzz -dict=m3u_parser.dict CORPUS_DIR
#include "playlist/m3u_parser.h"
#include "playlist/m3u_playlist_reader.h"
#include "playlist/playlist_text_decoder.h"
#include "shell/app_error.h"

#include <QBuffer>
#include <cstdint>
#include <cstdlib>

namespace {

// Calls std::abort so the fuzzer records the input as a crash; unlike assert, this stays active
// when NDEBUG is set.
void check(bool condition) {
    if (!condition)
        std::abort();
}

// Builds one string per entry from toString plus the license key, with "-" when there is no key,
// so two lists compare equal only entry by entry and in order.
QStringList describe(const QList<M3UChannel>& entries) {
    QStringList out;
    for (const M3UChannel& e : entries)
        out << e.toString() + e.licenseKey.value_or(QStringLiteral("-"));
    return out;
}

// Parses `text` whole and in pieces of `piece` units; both must agree, and so
// must the merge with the entries.
void parse(const QString& text, qsizetype piece) {
    // The whole-text parse is the reference; a failure must carry a non-empty message.
    M3UParseResult whole;
    bool failed = false;
    try {
        whole = M3UParser::parseWithMetadata(text);
    } catch (const AppError& error) {
        check(!error.message().isEmpty());
        failed = true;
    }

    QList<M3UChannel> pieces;
    // The reader hands over each entry as it completes, and the lambda collects them.
    M3UPlaylistReader reader([&](M3UChannel&& e) { pieces.append(std::move(e)); });
    try {
        // Slices at piece-sized steps and std::min trims the last one; for example, 10 units with
        // piece 4 gives slices [0,4), [4,8) and [8,10).
        for (qsizetype at = 0; at < text.size(); at += piece)
            reader.append(QStringView(text).sliced(at, std::min(piece, text.size() - at)));
        reader.finish();
        // Chunked parsing succeeded, so the whole parse must not have failed; the catch below
        // checks the reverse.
        check(!failed);
    } catch (const AppError&) {
        check(failed);
        return;
    }
    check(describe(pieces) == describe(whole.channels));
    check(reader.epgUrl() == whole.epgUrl);

    // The checks after the merge show that each channel's routes are numbered 1..n, share its name
    // and group, and add up to the parsed entry count.
    const QList<ChannelWithRoutes> channels = M3UParser::mergeChannelsToRoutes(whole.channels);
    qsizetype routes = 0;
    for (const ChannelWithRoutes& channel : channels) {
        check(!channel.routes.isEmpty());
        for (qsizetype i = 0; i < channel.routes.size(); ++i) {
            check(channel.routes[i].index == i + 1);
            check(channel.routes[i].channel.name == channel.name &&
                  channel.routes[i].channel.group == channel.group);
        }
        routes += channel.routes.size();
    }
    check(routes == whole.channels.size());
    // Runs grouping on the merged channels; its result is not checked.
    M3UParser::groupByCategoryWithRoutes(channels);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    // Chunk sizes range from 1 to 13, taken from the first byte; for example, a first byte of 27
    // gives 1 + 27 % 13 = 2, and empty input gives 1.
    const qsizetype chunk = size ? 1 + data[0] % 13 : 1;

    const PlaylistTextDecoder::Detection detection = PlaylistTextDecoder::detect(bytes);
    const QString text = PlaylistTextDecoder::decodeAs(bytes, detection.encoding);

    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    // Streamed detection and decoding in chunk-sized reads must match the whole-buffer results.
    check(PlaylistTextDecoder::detect(buffer, chunk).encoding == detection.encoding);
    QString chunked;
    PlaylistTextDecoder::decodeAs(
        buffer, detection.encoding, [&](QStringView t) { chunked += t; }, chunk);
    check(chunked == text);

    parse(text, chunk);
    // The same bytes as UTF-16 reach every code unit, lone surrogates included.
    parse(QString(reinterpret_cast<const QChar*>(bytes.constData()), bytes.size() / 2), chunk);
    // libFuzzer expects 0 from each run.
    return 0;
}
