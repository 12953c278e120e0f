/*
 * Detects a playlist's encoding and decodes it, from a byte view or a seekable device. A
 * ChunkReader hands over the input in chunks from its start each time it is called, so every
 * candidate encoding rereads the whole input. tryDecode runs a ChunkDecoder over those chunks into
 * a scratch buffer and passes each decoded piece to a sink, while TextStats gathers length,
 * control count and the playlist marker from the pieces. detectIn tries a byte-order mark, strict
 * UTF-8, GBK and then the lenient fallback. detectAndDecode and detectAndRead feed the caller
 * during a first UTF-8 pass, and call restart and decode again only when that pass is rejected.
 */
#include "playlist_text_decoder.h"

#include "gbk_decoder.h"
#include "shell/app_error.h"
#include "utf8_decoder.h"

#include <algorithm>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <memory>
#include <optional>

namespace {

using Encoding = PlaylistTextDecoder::Encoding;
using Level = LoggerService::Level;

// Hands the input to `consume` in chunks from its start, until the input ends
// or `consume` returns false.
using ChunkConsumer = std::function<bool(QByteArrayView)>;
using ChunkReader = std::function<void(const ChunkConsumer&)>;

// Small inputs get buffers of their own size.
qsizetype fittedChunk(qsizetype chunkSize, qint64 inputSize) {
    // At least 1, so the loops in viewReader and tryDecode that step by the chunk size always
    // advance, and at most chunkSize. With the default 262144, a 100-byte input gets a 100-byte
    // chunk and an empty one a 1-byte chunk.
    return qsizetype(std::clamp<qint64>(inputSize, 1, chunkSize));
}

ChunkReader viewReader(QByteArrayView bytes, qsizetype chunkSize) {
    // Captures the view, not its bytes, so the data must outlive the reader. Each call starts
    // again at offset 0, and a consumer that returns false ends the walk.
    return [bytes, chunkSize](const ChunkConsumer& consume) {
        for (qsizetype at = 0; at < bytes.size(); at += chunkSize)
            if (!consume(bytes.sliced(at, std::min(chunkSize, bytes.size() - at))))
                return;
    };
}

ChunkReader deviceReader(QIODevice& device, qsizetype chunkSize) {
    return [&device, chunkSize](const ChunkConsumer& consume) {
        // Rewinding on every call lets the head read, detectIn and tryDecode each see the input
        // from its first byte. A device that cannot seek fails here with AppError.
        if (!device.seek(0))
            throw AppError(QStringLiteral("Cannot read the playlist: ") + device.errorString());
        // One buffer serves every read, so the view given to consume is only valid until consume
        // returns.
        QByteArray buffer(chunkSize, Qt::Uninitialized);
        for (;;) {
            const qint64 n = device.read(buffer.data(), chunkSize);
            if (n < 0)
                throw AppError(QStringLiteral("Cannot read the playlist: ") + device.errorString());
            // A read of 0 bytes is the end of input; a consumer that returns false stops the
            // reading early.
            if (n == 0 || !consume(QByteArrayView(buffer.constData(), n)))
                return;
        }
    };
}

// The three-byte UTF-8 byte-order mark that the first bytes of the input are compared against.
constexpr char kBom[] = "\xEF\xBB\xBF";

// One decoder of the given encoding, fed chunk by chunk.
class ChunkDecoder {
public:
    // Utf8Lenient selects the lenient UTF-8 mode and every other encoding the strict one.
    // Utf8WithBom sets three bytes to skip.
    explicit ChunkDecoder(Encoding encoding)
        : m_encoding(encoding)
        , m_utf8(encoding == Encoding::Utf8Lenient ? Utf8Decoder::Mode::Lenient : Utf8Decoder::Mode::Strict)
        , m_skip(encoding == Encoding::Utf8WithBom ? 3 : 0) {}

    // Room needed at `out`: bytes.size() + 4 units. nullptr on a decoding error.
    char16_t* decode(QByteArrayView bytes, char16_t* out) {
        // Skipping spans chunks: with chunks of 2 and 5 bytes, the first chunk is dropped whole,
        // m_skip falls to 1, and one byte of the second chunk is dropped.
        if (m_skip > 0) {
            const qsizetype n = std::min(m_skip, bytes.size());
            bytes = bytes.sliced(n);
            m_skip -= n;
        }
        switch (m_encoding) {
        case Encoding::Gbk:
            return m_gbk.decode(bytes, out);
        case Encoding::Latin1:
            // Latin-1 maps every byte to the code unit of the same value; the uchar cast keeps
            // bytes from 0x80 upward from turning negative.
            for (const char c : bytes)
                *out++ = uchar(c);
            return out;
        default:
            // Utf8, Utf8WithBom and Utf8Lenient all go to the UTF-8 decoder.
            return m_utf8.decode(bytes, out);
        }
    }

    // Flushes what the decoder holds at the end of input. GBK adds no units here and only reports
    // whether it ended cleanly; Latin-1 holds nothing.
    char16_t* finish(char16_t* out) {
        switch (m_encoding) {
        case Encoding::Gbk:
            return m_gbk.finish() ? out : nullptr;
        case Encoding::Latin1:
            return out;
        default:
            return m_utf8.finish(out);
        }
    }

    // Latin-1 never fails, so outside GBK the error always comes from the UTF-8 decoder.
    QString error() const { return m_encoding == Encoding::Gbk ? m_gbk.error() : m_utf8.error(); }

private:
    Encoding m_encoding;
    Utf8Decoder m_utf8;
    GbkDecoder m_gbk;
    // Bytes of the byte-order mark still to drop, counted down across decode() calls.
    qsizetype m_skip;
};

// Code units below 32 other than tab, LF and CR.
qint64 countControls(QStringView text) {
    const char16_t* p = text.utf16();
    const char16_t* const end = p + text.size();
    qint64 count = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i highest = _mm_set1_epi16(0x1F);
    const __m128i tab = _mm_set1_epi16(0x09);
    const __m128i lf = _mm_set1_epi16(0x0A);
    const __m128i cr = _mm_set1_epi16(0x0D);
    // Handles eight code units per 128-bit step. The scalar loop below takes the remainder, and
    // the whole text when SSE2 is not available.
    while (end - p >= 8) {
        // 16-bit lane counters, emptied before they can overflow.
        __m128i lanes = zero;
        // Each round adds at most 1 to a lane, so 4096 rounds stay far below the 65535 that a
        // 16-bit lane can hold.
        for (int round = 0; round < 4096 && end - p >= 8; ++round, p += 8) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            // Saturating subtraction of 0x1F gives zero exactly for units 0 to 31, so low marks
            // the units below 32.
            const __m128i low = _mm_cmpeq_epi16(_mm_subs_epu16(v, highest), zero);
            const __m128i allowed = _mm_or_si128(
                _mm_or_si128(_mm_cmpeq_epi16(v, tab), _mm_cmpeq_epi16(v, lf)), _mm_cmpeq_epi16(v, cr));
            // Matching lanes are all ones, that is -1, so subtracting them adds 1 for each unit
            // below 32 that is not tab, LF or CR.
            lanes = _mm_sub_epi16(lanes, _mm_andnot_si128(allowed, low));
        }
        alignas(16) quint16 sums[8];
        _mm_store_si128(reinterpret_cast<__m128i*>(sums), lanes);
        for (const quint16 sum : sums)
            count += sum;
    }
#endif
    for (; p < end; ++p)
        count += *p < 32 && *p != u'\t' && *p != u'\n' && *p != u'\r';
    return count;
}

// The same count on UTF-8 bytes: in well-formed UTF-8 those units come from
// single bytes below 32 and from nothing else.
qint64 countControlBytes(QByteArrayView bytes) {
    const auto* p = reinterpret_cast<const uchar*>(bytes.data());
    const uchar* const end = p + bytes.size();
    qint64 count = 0;
#if defined(__SSE2__)
    const __m128i highest = _mm_set1_epi8(0x1F);
    const __m128i tab = _mm_set1_epi8(0x09);
    const __m128i lf = _mm_set1_epi8(0x0A);
    const __m128i cr = _mm_set1_epi8(0x0D);
    while (end - p >= 16) {
        // 8-bit lane counters, summed before they can overflow.
        __m128i lanes = _mm_setzero_si128();
        // 255 rounds keep each 8-bit counter at most 255.
        for (int round = 0; round < 255 && end - p >= 16; ++round, p += 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            // min(v, 0x1F) equals v exactly for bytes 0 to 31.
            const __m128i low = _mm_cmpeq_epi8(_mm_min_epu8(v, highest), v);
            const __m128i allowed = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, tab), _mm_cmpeq_epi8(v, lf)),
                                                 _mm_cmpeq_epi8(v, cr));
            lanes = _mm_sub_epi8(lanes, _mm_andnot_si128(allowed, low));
        }
        // Summing absolute differences against zero adds the 16 byte counters into two 64-bit
        // halves, each at most 8 × 255; the next line adds both halves.
        const __m128i sums = _mm_sad_epu8(lanes, _mm_setzero_si128());
        count += _mm_cvtsi128_si32(sums) + _mm_cvtsi128_si32(_mm_srli_si128(sums, 8));
    }
#endif
    for (; p < end; ++p)
        count += *p < 32 && *p != '\t' && *p != '\n' && *p != '\r';
    return count;
}

bool hasMarker(QStringView text) {
    // Each "#EXT" found is tested for "M3U" or "INF" after it, and searching again from i + 1
    // moves past one that fails. Near the end of the text, the rest is shorter than three units
    // and startsWith returns false.
    for (qsizetype i = text.indexOf(u"#EXT"); i >= 0; i = text.indexOf(u"#EXT", i + 1)) {
        const QStringView rest = text.sliced(i + 4);
        if (rest.startsWith(u"M3U") || rest.startsWith(u"INF"))
            return true;
    }
    return false;
}

// hasMarker on bytes, used by addOutlineBytes for the whole piece.
bool hasMarkerBytes(QByteArrayView bytes) {
    for (qsizetype i = bytes.indexOf("#EXT"); i >= 0; i = bytes.indexOf("#EXT", i + 1)) {
        const QByteArrayView rest = bytes.sliced(i + 4);
        if (rest.startsWith("M3U") || rest.startsWith("INF"))
            return true;
    }
    return false;
}

// The counts the playlist test needs, gathered piece by piece.
class TextStats {
public:
    void add(QStringView piece) {
        m_controls += countControls(piece);
        addOutline(piece);
    }

    // add() without the count of control characters, for text whose count
    // comes from its bytes (addControls).
    void addOutline(QStringView piece) {
        m_length += piece.size();
        if (m_marker)
            return;
        // A marker may straddle two pieces.
        char16_t joint[kKeep * 2];
        // joint holds the previous text's last units (at most kKeep) followed by this piece's
        // first kKeep units. A marker crossing the boundary has at most six units on each side, so
        // it lies wholly in joint. For example, earlier text ending in "a#EXTM" and a piece
        // starting with "3U\n" give "a#EXTM3U\n".
        const qsizetype head = std::min<qsizetype>(kKeep, piece.size());
        std::copy_n(m_tail, m_tailSize, joint);
        std::copy_n(piece.utf16(), head, joint + m_tailSize);
        // Checking the piece on its own covers markers that start inside it.
        m_marker = hasMarker(QStringView(joint, m_tailSize + head)) || hasMarker(piece);
        const QStringView joined(joint, m_tailSize + head);
        // The new tail is the piece's last six units. For a piece shorter than that, it is the end
        // of the old tail plus the piece, so a run of tiny pieces still catches a marker split
        // across several of them.
        const QStringView keep =
            piece.size() >= kKeep ? piece.last(kKeep) : joined.last(std::min(kKeep, joined.size()));
        std::copy_n(keep.utf16(), keep.size(), m_tail);
        m_tailSize = keep.size();
    }

    // addOutline() for UTF-8 bytes that make `units` UTF-16 units: the
    // marker is ASCII, so other bytes stand in for characters alike.
    void addOutlineBytes(QByteArrayView piece, qint64 units) {
        // Counts units, not bytes, so the control ratio uses the same UTF-16 length that add()
        // would use on the decoded text.
        m_length += units;
        if (m_marker)
            return;
        // Maps bytes to units one to one. A non-ASCII byte becomes a non-ASCII unit, which, like
        // the character it belongs to, can never be part of the ASCII marker.
        const auto widened = [](QByteArrayView bytes, char16_t* out) {
            for (const char c : bytes)
                *out++ = uchar(c);
        };
        char16_t joint[kKeep * 2];
        const qsizetype head = std::min<qsizetype>(kKeep, piece.size());
        std::copy_n(m_tail, m_tailSize, joint);
        widened(piece.first(head), joint + m_tailSize);
        m_marker = hasMarker(QStringView(joint, m_tailSize + head)) || hasMarkerBytes(piece);
        // Applies the same tail rule as addOutline, with the tail kept as widened bytes.
        if (piece.size() >= kKeep) {
            widened(piece.last(kKeep), m_tail);
            m_tailSize = kKeep;
        } else {
            const QStringView keep =
                QStringView(joint, m_tailSize + head).last(std::min(kKeep, m_tailSize + head));
            std::copy_n(keep.utf16(), keep.size(), m_tail);
            m_tailSize = keep.size();
        }
    }

    void addControls(qint64 count) { m_controls += count; }

    // The marker implies the text is not blank.
    bool looksLikePlaylist() const { return m_marker && m_controls * 100 < m_length * 5; }
    // Under 1 % control units: 1000 units allow at most 9. looksLikePlaylist above allows under 5
    // %, that is, at most 49 of 1000.
    bool hasFewControls() const { return m_controls * 100 < m_length; }

private:
    // A marker has seven units, so one that crosses a boundary has at most six on either side.
    static constexpr qsizetype kKeep = 6; // "#EXTM3U" minus one
    // UTF-16 units seen so far; the denominator of both ratios.
    qint64 m_length = 0;
    qint64 m_controls = 0;
    bool m_marker = false;
    // Only the first m_tailSize units are ever read.
    char16_t m_tail[kKeep];
    qsizetype m_tailSize = 0;
};

// Decodes the whole input with one encoding; nullopt on success, else the error.
std::optional<QString> tryDecode(const ChunkReader& read, Encoding encoding, qsizetype chunkSize,
                                 const std::function<void(QStringView)>& sink) {
    ChunkDecoder decoder(encoding);
    // Each part is at most chunkSize bytes, and ChunkDecoder::decode needs bytes.size() + 4 units
    // of room, hence the extra four.
    const auto scratch = std::make_unique_for_overwrite<char16_t[]>(size_t(chunkSize) + 4);
    bool failed = false;
    read([&](QByteArrayView chunk) {
        // Splits any chunk longer than chunkSize so that no part overruns scratch.
        for (qsizetype at = 0; at < chunk.size(); at += chunkSize) {
            const QByteArrayView part = chunk.sliced(at, std::min(chunkSize, chunk.size() - at));
            char16_t* end = decoder.decode(part, scratch.get());
            // A decoding error stops the reader by returning false; the message is read back from
            // the decoder at the end.
            if (!end) {
                failed = true;
                return false;
            }
            // The sink gets a view of scratch, valid only until the next part is decoded into it.
            sink(QStringView(scratch.get(), end));
        }
        return true;
    });
    // finish() is called only when every byte decoded, so a failure at either step ends in
    // decoder.error().
    if (!failed) {
        char16_t* end = decoder.finish(scratch.get());
        if (end) {
            sink(QStringView(scratch.get(), end));
            return std::nullopt;
        }
    }
    return decoder.error();
}

PlaylistTextDecoder::Detection detectIn(const ChunkReader& read, qsizetype chunkSize) {
    using Detection = PlaylistTextDecoder::Detection;
    Detection result;
    QByteArray head;
    // Collects the first three bytes even when they arrive in several chunks, and stops reading as
    // soon as it has them.
    read([&](QByteArrayView chunk) {
        head += chunk.first(std::min<qsizetype>(3 - head.size(), chunk.size()));
        return head.size() < 3;
    });
    // Empty input gets the default Detection: UTF-8 with an empty log.
    if (head.isEmpty())
        return result;

    const auto ignore = [](QStringView) {
    };
    // After a byte-order mark, only UTF-8 is tried. Text that fails it falls back to Latin-1,
    // which cannot fail, with an Error line.
    if (head == QByteArrayView(kBom)) {
        if (const auto error = tryDecode(read, Encoding::Utf8WithBom, chunkSize, ignore)) {
            result.log.append({Level::Error, QStringLiteral("All encoding detection failed: ") + *error});
            result.encoding = Encoding::Latin1;
        } else {
            result.log.append({Level::Debug, QStringLiteral("Detected encoding: UTF-8 (BOM)")});
            result.encoding = Encoding::Utf8WithBom;
        }
        return result;
    }

    TextStats utf8;
    // Each tryDecode rereads the input from its start. Valid UTF-8 that does not look like a
    // playlist adds no log line and moves on to GBK.
    if (const auto error = tryDecode(read, Encoding::Utf8, chunkSize, [&](QStringView t) { utf8.add(t); })) {
        result.log.append({Level::Debug, QStringLiteral("UTF-8 strict decoding failed: ") + *error});
    } else if (utf8.looksLikePlaylist()) {
        // result.log is still empty at this point, so plainUtf8's single line loses nothing.
        return PlaylistTextDecoder::plainUtf8();
    }

    TextStats gbk;
    if (const auto error = tryDecode(read, Encoding::Gbk, chunkSize, [&](QStringView t) { gbk.add(t); })) {
        result.log.append({Level::Debug, QStringLiteral("GBK decoding failed: ") + *error});
    } else if (gbk.looksLikePlaylist() && gbk.hasFewControls()) {
        result.log.append({Level::Debug, QStringLiteral("Detected encoding: GBK/GB2312")});
        result.encoding = Encoding::Gbk;
        return result;
    }

    // Reached when neither strict candidate both decoded and passed its tests; this step does no
    // decoding of its own.
    result.log.append(
        {Level::Warning, QStringLiteral("Using UTF-8 (with malformed chars allowed) as fallback")});
    result.encoding = Encoding::Utf8Lenient;
    return result;
}

} // namespace

// detect() makes up to two trial decodes of the bytes, and decodeAs() then builds the string in
// one more pass.
QString PlaylistTextDecoder::decode(const QByteArray& bytes) {
    const Detection detection = detect(bytes);
    log(detection);
    return decodeAs(bytes, detection.encoding);
}

PlaylistTextDecoder::Detection PlaylistTextDecoder::detect(QByteArrayView bytes) {
    const qsizetype chunkSize = fittedChunk(kChunkSize, bytes.size());
    return detectIn(viewReader(bytes, chunkSize), chunkSize);
}

PlaylistTextDecoder::Detection PlaylistTextDecoder::detect(QIODevice& device, qsizetype chunkSize) {
    // A sequential device has no known size, so the requested chunk size stands; a seekable
    // 10-byte file gets a 10-byte buffer.
    chunkSize = fittedChunk(chunkSize, device.isSequential() ? chunkSize : device.size());
    return detectIn(deviceReader(device, chunkSize), chunkSize);
}

QString PlaylistTextDecoder::decodeAs(QByteArrayView bytes, Encoding encoding) {
    // Sized for the worst case: one unit per byte plus decode's four units of slack.
    QString text(bytes.size() + 4, Qt::Uninitialized);
    ChunkDecoder decoder(encoding);
    auto* const begin = reinterpret_cast<char16_t*>(text.data());
    char16_t* end = decoder.decode(bytes, begin);
    // finish() runs only when decode() succeeded; a null from either step raises the decoder's
    // error.
    if (end)
        end = decoder.finish(end);
    if (!end)
        throw AppError(decoder.error());
    // Keeps only the units written. With 1200 bytes of three-byte characters, 400 units are under
    // 1200 / 4 × 3 = 900, so the spare capacity is released; 1200 ASCII bytes give 1200 units and
    // keep it.
    text.resize(end - begin);
    // Multi-byte text leaves much of the buffer unused.
    if (text.size() < bytes.size() / 4 * 3)
        text.squeeze();
    return text;
}

void PlaylistTextDecoder::decodeAs(QIODevice& device, Encoding encoding,
                                   const std::function<void(QStringView)>& sink, qsizetype chunkSize) {
    chunkSize = fittedChunk(chunkSize, device.isSequential() ? chunkSize : device.size());
    // Unlike in detectIn, a decoding error here is thrown, and the text decoded before it is
    // already in the sink.
    if (const auto error = tryDecode(deviceReader(device, chunkSize), encoding, chunkSize, sink))
        throw AppError(*error);
}

PlaylistTextDecoder::Encoding
PlaylistTextDecoder::detectAndDecode(QIODevice& device, const std::function<void(QStringView)>& sink,
                                     const std::function<void()>& restart, qsizetype chunkSize) {
    chunkSize = fittedChunk(chunkSize, device.isSequential() ? chunkSize : device.size());
    // One reader serves every pass, and each call rewinds the device.
    const ChunkReader read = deviceReader(device, chunkSize);
    QByteArray head;
    // Reading the first three bytes decides which UTF-8 variant is tried first.
    read([&](QByteArrayView chunk) {
        head += chunk.first(std::min<qsizetype>(3 - head.size(), chunk.size()));
        return head.size() < 3;
    });
    if (!head.isEmpty()) {
        // The two first candidates of detectIn(), tried with the text handed on.
        const Encoding first = head == QByteArrayView(kBom) ? Encoding::Utf8WithBom : Encoding::Utf8;
        TextStats stats;
        // Controls are counted on the bytes, twice as fast as on the text;
        // the count is only used when all of them turn out to be UTF-8.
        const ChunkReader counted = [&](const ChunkConsumer& consume) {
            // Control units are counted from each raw chunk before it is decoded, instead of being
            // counted on the text by add(); only the outline comes from the text.
            read([&](QByteArrayView chunk) {
                stats.addControls(countControlBytes(chunk));
                return consume(chunk);
            });
        };
        // An AppError from the sink is held back: if the text turns out not to be UTF-8, the error
        // came from text that will be handed over again.
        std::optional<AppError> sinkError;
        const auto speculative = [&](QStringView text) {
            // With a byte-order mark the stats are never consulted, so they are kept only for
            // plain UTF-8.
            if (first == Encoding::Utf8)
                stats.addOutline(text);
            // After the sink has thrown once it gets nothing more, while the decoding and the
            // stats carry on.
            if (sinkError)
                return;
            try {
                sink(text);
            } catch (const AppError& error) {
                sinkError = error; // the text may yet turn out to be in another encoding
            }
        };
        // Acceptance matches detectIn: the byte-order-mark variant decoded cleanly, or plain UTF-8
        // decoded and looks like a playlist. Only then is the held sink error thrown.
        if (!tryDecode(first == Encoding::Utf8 ? counted : read, first, chunkSize, speculative) &&
            (first == Encoding::Utf8WithBom || stats.looksLikePlaylist())) {
            if (sinkError)
                throw *sinkError;
            return first;
        }
        // The sink already holds text from a rejected reading; restart is called before that text
        // is sent again from the start, and the held sink error is discarded.
        restart();
    }
    // Full detection reruns the UTF-8 trials, then the chosen encoding is decoded once more into
    // the sink. For empty input this is the only pass, and restart is never called.
    const Detection detection = detectIn(read, chunkSize);
    if (const auto error = tryDecode(read, detection.encoding, chunkSize, sink))
        throw AppError(*error);
    return detection.encoding;
}

PlaylistTextDecoder::Encoding
PlaylistTextDecoder::detectAndRead(QIODevice& device, const std::function<void(QByteArrayView)>& bytesSink,
                                   const std::function<void(QStringView)>& sink,
                                   const std::function<void()>& restart, qsizetype chunkSize) {
    chunkSize = fittedChunk(chunkSize, device.isSequential() ? chunkSize : device.size());
    const ChunkReader read = deviceReader(device, chunkSize);
    // A single pass of Utf8Check over the device hands bytes to bytesSink as they are checked.
    Utf8Check check;
    bool empty = true;
    read([&](QByteArrayView chunk) {
        // Stays true only when no bytes arrived, since the reader ends on a zero-byte read.
        empty = empty && chunk.isEmpty();
        // pass returns false at the first invalid sequence, which stops the read.
        return check.pass(chunk, bytesSink);
    });
    // An encoding here means the bytes already given to bytesSink are the whole text in that
    // encoding, so only the held sink error remains to raise.
    if (const std::optional<Encoding> encoding = check.finish()) {
        check.raiseSinkError();
        return *encoding;
    }
    if (!empty) // an empty input gave the sinks nothing to forget
        restart();
    // detectIn and tryDecode reread the device from its start.
    const Detection detection = detectIn(read, chunkSize);
    if (const auto error = tryDecode(read, detection.encoding, chunkSize, sink))
        throw AppError(*error);
    return detection.encoding;
}

// Keeps a Utf8Check's progress between pass() calls: the held-back first bytes, whether a
// byte-order mark was found, a strict UTF-8 validator whose state spans chunks, and the stats and
// sink error as in detectAndDecode.
struct PlaylistTextDecoder::Utf8Check::State {
    QByteArray head; // the first bytes, until there are three
    // Unset until three bytes have been seen.
    std::optional<bool> bom;
    Utf8Decoder checker{Utf8Decoder::Mode::Strict};
    TextStats stats;
    bool valid = true;
    std::optional<AppError> sinkError;

    bool check(QByteArrayView text) {
        const qint64 before = checker.validatedUnits();
        // A failure sticks: valid stays false and every later pass() returns false at once.
        if (!checker.validate(text))
            return valid = false;
        // Called only after pass() has set bom. Stats matter only without a byte-order mark, and
        // the count of new UTF-16 units comes from the validator's running total.
        if (!*bom) {
            stats.addControls(countControlBytes(text));
            stats.addOutlineBytes(text, checker.validatedUnits() - before);
        }
        return true;
    }

    void hand(QByteArrayView text, const std::function<void(QByteArrayView)>& sink) {
        // Empty pieces are not handed on, and nothing is handed on after the sink has thrown.
        if (sinkError || text.isEmpty())
            return;
        try {
            sink(text);
        } catch (const AppError& error) {
            sinkError = error;
        }
    }
};

PlaylistTextDecoder::Utf8Check::Utf8Check()
    : d(std::make_unique<State>()) {}

PlaylistTextDecoder::Utf8Check::~Utf8Check() = default;

bool PlaylistTextDecoder::Utf8Check::pass(QByteArrayView chunk,
                                          const std::function<void(QByteArrayView)>& sink) {
    if (!d->valid)
        return false;
    // Once the mark is decided, every chunk is checked and handed on whole.
    if (d->bom) {
        if (!d->check(chunk))
            return false;
        d->hand(chunk, sink);
        return true;
    }
    // Until three bytes are in, they are held back. Chunks "#E" then "XTM3U" make head "#EX"; the
    // second chunk gives n = 1 and first = "#EX" + "TM3U". When the mark is split over chunks,
    // first is just the bytes after it.
    const qsizetype n = std::min<qsizetype>(3 - d->head.size(), chunk.size());
    d->head += chunk.first(n);
    if (d->head.size() < 3)
        return true;
    d->bom = d->head == QByteArrayView(kBom);
    QByteArray first = *d->bom ? QByteArray() : d->head;
    first += chunk.sliced(n);
    d->head.clear();
    if (!d->check(first))
        return false;
    d->hand(first, sink);
    return true;
}

std::optional<PlaylistTextDecoder::Encoding> PlaylistTextDecoder::Utf8Check::finish() {
    // checker.finish needs an output pointer; only whether it returns null is used.
    char16_t none;
    // Under three bytes hold no marker and are never a playlist.
    if (!d->valid || !d->bom || !d->checker.finish(&none))
        return std::nullopt;
    // With a mark, valid UTF-8 is accepted without the playlist test, as in detectIn.
    if (*d->bom)
        return Encoding::Utf8WithBom;
    // Without a mark, this is the same test detectIn applies to strict UTF-8.
    if (d->stats.looksLikePlaylist())
        return Encoding::Utf8;
    return std::nullopt;
}

void PlaylistTextDecoder::Utf8Check::raiseSinkError() const {
    if (d->sinkError)
        throw *d->sinkError;
}

PlaylistTextDecoder::Detection PlaylistTextDecoder::plainUtf8() {
    return {Encoding::Utf8, {{Level::Debug, QStringLiteral("Detected encoding: UTF-8")}}};
}

void PlaylistTextDecoder::log(const Detection& detection) {
    // Each line goes to the LoggerService call for its level, in the order recorded.
    for (const LogLine& line : detection.log) {
        switch (line.level) {
        case Level::Debug:
            LoggerService::d(line.message);
            break;
        case Level::Info:
            LoggerService::i(line.message);
            break;
        case Level::Warning:
            LoggerService::w(line.message);
            break;
        case Level::Error:
            LoggerService::e(line.message);
            break;
        }
    }
}
