#pragma once

#include "shell/logger_service.h"

#include <QByteArray>
#include <QIODevice>
#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

// Turns the bytes of a playlist file or download into text, finding the
// encoding in this order: UTF-8 after a byte-order mark; strict UTF-8 that
// looks like a playlist; strict GBK that looks like a playlist with under 1 %
// control characters; UTF-8 with malformed sequences replaced; and Latin-1
// when the text after a byte-order mark is not UTF-8.
//
// "Looks like a playlist": not blank, contains "#EXTM3U" or "#EXTINF", and
// over 95 % of its UTF-16 units are printable (32 and above, tab, LF, CR).
class PlaylistTextDecoder {
public:
    enum class Encoding { Utf8WithBom, Utf8, Gbk, Utf8Lenient, Latin1 };

    struct LogLine {
        LoggerService::Level level;
        QString message;
    };

    struct Detection {
        Encoding encoding = Encoding::Utf8;
        // What the detection would log, in order: the outcome and why the
        // earlier candidates were rejected.
        QList<LogLine> log;
    };

    PlaylistTextDecoder() = delete;

    // What a local file or a download goes through: detects, logs the
    // detection through LoggerService, decodes.
    static QString decode(const QByteArray& bytes);

    // Detection alone, without logging.
    static Detection detect(QByteArrayView bytes);
    // Throws AppError when the bytes are not in a strict `encoding`.
    static QString decodeAs(QByteArrayView bytes, Encoding encoding);

    // The same on a seekable device read in chunks, so a large file never has
    // to be in memory whole. detect() reads the device from its start once
    // per candidate encoding; decodeAs() hands the text to `sink` in pieces
    // that may end anywhere in a line. A read error throws AppError.
    static constexpr qsizetype kChunkSize = 1 << 18;
    static Detection detect(QIODevice& device, qsizetype chunkSize = kChunkSize);
    static void decodeAs(QIODevice& device, Encoding encoding, const std::function<void(QStringView)>& sink,
                         qsizetype chunkSize = kChunkSize);

    // detect() then decodeAs(), reading a UTF-8 file once: the text goes to
    // `sink` while the detection reads it as UTF-8. When the detection settles
    // on another encoding, `restart` is called and the text goes to `sink`
    // again from its start, in that encoding. What `sink` throws is raised
    // once the detection is known to agree with the text it was given.
    static Encoding detectAndDecode(QIODevice& device, const std::function<void(QStringView)>& sink,
                                    const std::function<void()>& restart, qsizetype chunkSize = kChunkSize);

    // detectAndDecode() for a reader of UTF-8: while the text may be UTF-8,
    // its bytes go to `bytesSink` (without a byte-order mark) as they are
    // checked, in pieces that may end anywhere, even inside a character.
    // Only when the detection settles on another encoding does the text go
    // to `sink` after `restart`, as there.
    static Encoding detectAndRead(QIODevice& device, const std::function<void(QByteArrayView)>& bytesSink,
                                  const std::function<void(QStringView)>& sink,
                                  const std::function<void()>& restart, qsizetype chunkSize = kChunkSize);

    // The first two candidates of detect(), UTF-8 with or without a
    // byte-order mark, tried on bytes as they come: for a reader that cannot
    // go back to the start, such as one reading a download while it arrives.
    class Utf8Check {
    public:
        Utf8Check();
        ~Utf8Check();
        Utf8Check(const Utf8Check&) = delete;
        Utf8Check& operator=(const Utf8Check&) = delete;

        // Checks `chunk` and hands its text, the byte-order mark left out, to
        // `sink`; false once the bytes are not strict UTF-8. The first bytes
        // are held back until the mark can be told. An AppError that `sink`
        // throws is kept for raiseSinkError(), since the text may yet turn
        // out to be in another encoding; `sink` is not called after it.
        bool pass(QByteArrayView chunk, const std::function<void(QByteArrayView)>& sink);
        // At the end: the encoding detect() finds for the same bytes, when it
        // is one of these two.
        std::optional<Encoding> finish();
        // Throws what `sink` threw, if it did.
        void raiseSinkError() const;

    private:
        struct State;
        std::unique_ptr<State> d;
    };

    // What detect() finds for plain UTF-8 that looks like a playlist, with
    // its log line: for bytes already checked as they were read.
    static Detection plainUtf8();

    // Writes a detection's lines through LoggerService.
    static void log(const Detection& detection);
};
