/*
 * Tests PlaylistTextDecoder's encoding detection and decoding. Inputs cover UTF-8, UTF-8 with a
 * byte-order mark, GBK, a lenient UTF-8 fallback and Latin-1. Each row is checked on the whole
 * byte array and then replayed at chunk sizes 1, 2, 3 and 5 through four paths that must agree:
 * detect, decodeAs, detectAndDecode and detectAndRead. The one-pass paths report a restart
 * whenever text already delivered has to be thrown away, and the helpers keep only the text after
 * the last restart. Further tests cover strict decoding errors, sink exceptions during one-pass
 * detection, and the GBK table against the system converter.
 */
#include "playlist/gbk_decoder.h"
#include "playlist/playlist_text_decoder.h"
#include "shell/app_error.h"

#include <QBuffer>
#include <QStringDecoder>
#include <QTest>

using namespace Qt::StringLiterals;
using Encoding = PlaylistTextDecoder::Encoding;
Q_DECLARE_METATYPE(PlaylistTextDecoder::Encoding)

namespace {

// Playlist header and entry prefix placed before each row's sample, with kTail closing the entry,
// so the input looks like a playlist.
const QByteArray kHead = "#EXTM3U\n#EXTINF:-1,";
const QByteArray kTail = "\nhttp://h/s.m3u8\n";

// Decodes with the encoding fixed in advance and joins the pieces that decodeAs hands to the
// callback.
QString decodedInChunks(const QByteArray& bytes, Encoding encoding, qsizetype chunkSize) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QString text;
    PlaylistTextDecoder::decodeAs(
        buffer, encoding, [&](QStringView piece) { text += piece; }, chunkSize);
    return text;
}

// Detection from a QIODevice read in chunks of the given size.
Encoding detectedInChunks(const QByteArray& bytes, qsizetype chunkSize) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return PlaylistTextDecoder::detect(buffer, chunkSize).encoding;
}

// detectAndDecode(): the encoding, the text after the last restart, and how
// many restarts there were.
struct OnePass {
    Encoding encoding;
    QString text;
    int restarts = 0;
};

// The restart callback clears what was collected, so the text left is only what came after the
// final restart.
OnePass decodedInOnePass(const QByteArray& bytes, qsizetype chunkSize) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    OnePass out;
    out.encoding = PlaylistTextDecoder::detectAndDecode(
        buffer, [&](QStringView piece) { out.text += piece; },
        [&] {
            out.text.clear();
            ++out.restarts;
        },
        chunkSize);
    return out;
}

// detectAndRead(): the same, with what came as UTF-8 bytes decoded.
OnePass readInOnePass(const QByteArray& bytes, qsizetype chunkSize) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    OnePass out;
    // UTF-8 input arrives through the byte sink. It is decoded at the end, and only bytes gathered
    // since the last restart remain.
    QByteArray utf8;
    out.encoding = PlaylistTextDecoder::detectAndRead(
        buffer, [&](QByteArrayView piece) { utf8 += piece; }, [&](QStringView piece) { out.text += piece; },
        [&] {
            utf8.clear();
            out.text.clear();
            ++out.restarts;
        },
        chunkSize);
    // The decoded bytes go in front of any text delivered as strings, giving the same combined
    // text that detectAndDecode produces.
    out.text.prepend(PlaylistTextDecoder::decodeAs(utf8, Encoding::Utf8));
    return out;
}

// Keeps each log line only up to its first colon, so rows do not depend on the details after it.
QStringList messages(const PlaylistTextDecoder::Detection& detection) {
    QStringList out;
    for (const auto& line : detection.log)
        out.append(line.message.section(u':', 0, 0));
    return out;
}

} // namespace

class TestPlaylistTextDecoder : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void detectsAndDecodes_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<Encoding>("encoding");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("log"); // each line up to its first colon

        const QString head = QString::fromLatin1(kHead);
        const QString tail = QString::fromLatin1(kTail);
        const QString fffd(QChar(0xFFFD));

        // Empty input counts as UTF-8 and logs nothing.
        QTest::newRow("empty") << QByteArray() << Encoding::Utf8 << QString() << QStringList();
        QTest::newRow("utf-8") << kHead + "\xE4\xB8\xAD\xE6\x96\x87 \xF0\x9F\x98\x80" + kTail
                               << Encoding::Utf8 << head + u"中文 😀"_s + tail
                               << QStringList{"Detected encoding"};
        QTest::newRow("marker split by nothing else: #EXTINF only")
            << QByteArray("#EXTINF:-1,a\nhttp://h") << Encoding::Utf8
            << QStringLiteral("#EXTINF:-1,a\nhttp://h") << QStringList{"Detected encoding"};
        QTest::newRow("bom, rest need not look like a playlist")
            << QByteArray("\xEF\xBB\xBFplain \xE4\xB8\xAD") << Encoding::Utf8WithBom
            << QStringLiteral("plain 中") << QStringList{"Detected encoding"};
        // Only one byte-order mark is stripped; the second becomes U+FEFF in the text.
        QTest::newRow("second bom stays a character")
            << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBF#EXTM3U") << Encoding::Utf8WithBom
            << QString(QChar(0xFEFF)) + u"#EXTM3U"_s << QStringList{"Detected encoding"};
        // The mark does not help when the rest is invalid UTF-8: the whole input, mark included,
        // is read as Latin-1.
        QTest::newRow("bom then malformed: latin-1 of every byte")
            << QByteArray("\xEF\xBB\xBF#EXTM3U \xC3") << Encoding::Latin1
            << QString::fromLatin1("\xEF\xBB\xBF#EXTM3U \xC3")
            << QStringList{"All encoding detection failed"};
        // Strict UTF-8 fails first and is logged, then GBK is detected.
        QTest::newRow("gbk") << kHead + "\xD6\xD0\xCE\xC4\xC6\xB5\xB5\xC0 \x80" + kTail << Encoding::Gbk
                             << head + u"中文频道 €"_s + tail
                             << QStringList{"UTF-8 strict decoding failed", "Detected encoding"};
        // ASCII without a playlist marker is valid as both encodings, yet detection falls back to
        // lenient UTF-8 instead of choosing either.
        QTest::newRow("utf-8 without marker, also valid gbk: lenient")
            << QByteArray("just text") << Encoding::Utf8Lenient << QStringLiteral("just text")
            << QStringList{"Using UTF-8 (with malformed chars allowed) as fallback"};
        // 2 control characters in 100 units: printable enough, but not for GBK.
        QTest::newRow("gbk with 2 % control characters: lenient")
            << kHead + "\xD1\xEB\xCA\xD3\x01\x02" + QByteArray(100 - 26 - 6, 'x') << Encoding::Utf8Lenient
            << head + fffd + fffd + fffd + fffd + u"\x01\x02"_s + QString(100 - 26 - 6, u'x')
            << QStringList{"UTF-8 strict decoding failed",
                           "Using UTF-8 (with malformed chars allowed) as fallback"};
        // Valid UTF-8 with the marker still falls back to lenient UTF-8 when control characters
        // are this common.
        QTest::newRow("utf-8 with 5 % control characters is no playlist")
            << kHead + QByteArray(5, '\x1F') + QByteArray(100 - 20 - 5, 'x') << Encoding::Utf8Lenient
            << head + QString(5, QChar(0x1F)) + QString(100 - 20 - 5, u'x')
            << QStringList{"Using UTF-8 (with malformed chars allowed) as fallback"};
        // With strict UTF-8 and GBK both failing, the text is decoded as lenient UTF-8 with
        // replacement characters.
        QTest::newRow("neither utf-8 nor gbk")
            << kHead + "a\xFF"
                       "b"
            << Encoding::Utf8Lenient << head + u"a"_s + fffd + u"b"_s
            << QStringList{"UTF-8 strict decoding failed", "GBK decoding failed",
                           "Using UTF-8 (with malformed chars allowed) as fallback"};
        // A lone GBK lead byte at the end fails GBK too.
        QTest::newRow("cut-off gbk character")
            << kHead + "\xD6" << Encoding::Utf8Lenient << head + fffd
            << QStringList{"UTF-8 strict decoding failed", "GBK decoding failed",
                           "Using UTF-8 (with malformed chars allowed) as fallback"};
        // One U+FFFD per maximal malformed subpart.
        QTest::newRow("replacement: truncated, surrogate, overlong, too large, cut at end")
            << kHead + "\xE4\xB8"
                       "A|\xED\xA0\x80|\xC0\xAF|\xF4\x90\x80\x80|\xF0\x9F\x98"
            << Encoding::Utf8Lenient
            << head + fffd + u"A|"_s + fffd + fffd + fffd + u"|"_s + fffd + fffd + u"|"_s + fffd + fffd +
                   fffd + fffd + u"|"_s + fffd
            << QStringList{"UTF-8 strict decoding failed", "GBK decoding failed",
                           "Using UTF-8 (with malformed chars allowed) as fallback"};
    }

    void detectsAndDecodes() {
        QFETCH(QByteArray, bytes);
        QFETCH(Encoding, encoding);
        QFETCH(QString, text);
        QFETCH(QStringList, log);

        // The whole-buffer path sets the expected encoding, log and text that every chunked path
        // must match.
        const PlaylistTextDecoder::Detection detection = PlaylistTextDecoder::detect(bytes);
        QCOMPARE(detection.encoding, encoding);
        QCOMPARE(messages(detection), log);
        QCOMPARE(PlaylistTextDecoder::decode(bytes), text);

        // Read in chunks, a file gives the same answer wherever the chunks end.
        for (const qsizetype chunkSize : {1, 2, 3, 5}) {
            QCOMPARE(detectedInChunks(bytes, chunkSize), encoding);
            QCOMPARE(decodedInChunks(bytes, encoding, chunkSize), text);
            // Detecting while decoding agrees, and reads UTF-8 once.
            // So does handing UTF-8 on as bytes.
            for (const OnePass& onePass :
                 {decodedInOnePass(bytes, chunkSize), readInOnePass(bytes, chunkSize)}) {
                QCOMPARE(onePass.encoding, encoding);
                QCOMPARE(onePass.text, text);
                // UTF-8 results need no restart. Any other result throws away the text first
                // delivered as UTF-8 exactly once, and empty input delivers nothing.
                QCOMPARE(onePass.restarts,
                         bytes.isEmpty() || encoding == Encoding::Utf8 || encoding == Encoding::Utf8WithBom
                             ? 0
                             : 1);
            }
        }
    }

    // What the sink throws while the encoding is still open counts only when
    // the text it was given stands.
    void onePassRaisesOnlyForTheTextThatStands() {
        const auto run = [](const QByteArray& bytes) {
            QBuffer buffer;
            buffer.setData(bytes);
            buffer.open(QIODevice::ReadOnly);
            bool restarted = false;
            return PlaylistTextDecoder::detectAndDecode(
                buffer,
                [&](QStringView) {
                    // The sink refuses everything until a restart happens. UTF-8 input never
                    // restarts, so its refusal reaches the caller, while a refusal during the GBK
                    // input's UTF-8 attempt is dropped once detection moves on.
                    if (!restarted)
                        throw AppError(u"refused"_s);
                },
                [&] { restarted = true; }, 4);
        };
        QVERIFY_THROWS_EXCEPTION(AppError, run(kHead + "name" + kTail));
        QCOMPARE(run(kHead + "\xD6\xD0\xCE\xC4" + kTail), Encoding::Gbk);
    }

    void strictEncodingsRefuseForeignBytes() {
        // With the encoding given, bytes that do not fit it throw instead of being replaced.
        QVERIFY_THROWS_EXCEPTION(AppError, PlaylistTextDecoder::decodeAs("\xD6\xD0", Encoding::Utf8));
        QVERIFY_THROWS_EXCEPTION(AppError, PlaylistTextDecoder::decodeAs("\xFF", Encoding::Gbk));
        // A character cut off at the end of the last chunk also throws in strict UTF-8.
        QVERIFY_THROWS_EXCEPTION(AppError, decodedInChunks("ok\xC3", Encoding::Utf8, 2));
    }

    // Every two-byte GBK character agrees with the system's converter.
    void gbkTableMatchesTheSystemConverter() {
        // Skips where the platform has no GBK converter to compare against.
        QStringDecoder system("GBK");
        if (!system.isValid())
            QSKIP("no system GBK converter");
        int mapped = 0;
        // Covers every lead byte from 0x81 to 0xFE with every trail byte from 0x40 to 0xFE.
        for (int lead = 0x81; lead <= 0xFE; ++lead) {
            for (int trail = 0x40; trail <= 0xFE; ++trail) {
                const char16_t ours = GbkDecoder::pairToUnicode(uchar(lead), uchar(trail));
                // Zero marks a pair the table leaves unmapped, which is neither compared nor
                // counted.
                if (!ours)
                    continue;
                ++mapped;
                // A new decoder for each pair, so no partial state carries from one pair to the
                // next.
                QStringDecoder reference("GBK");
                const char pair[] = {char(lead), char(trail)};
                const QString theirs = reference.decode(QByteArrayView(pair, 2));
                if (theirs != QString(QChar(ours)))
                    QFAIL(qPrintable(QStringLiteral("%1%2: %3 vs %4")
                                         .arg(lead, 2, 16)
                                         .arg(trail, 2, 16)
                                         .arg(int(ours), 4, 16)
                                         .arg(theirs.isEmpty() ? 0 : theirs[0].unicode(), 4, 16)));
            }
        }
        // Pins how many pairs the table maps, so any entry gained or lost fails the test.
        QCOMPARE(mapped, 21791);
    }
};

QTEST_GUILESS_MAIN(TestPlaylistTextDecoder)
#include "tst_playlist_text_decoder.moc"
