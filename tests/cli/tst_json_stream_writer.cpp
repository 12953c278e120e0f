/*
 * Tests JsonStreamWriter by writing into a temporary file and comparing the bytes it produces. For
 * valid UTF-8, utf8Value, wellFormedUtf8Value and paddedUtf8Value must each give exactly what
 * writing the decoded QString gives. Malformed UTF-8 must be refused without writing anything.
 */
#include "cli/json_stream_writer.h"

#include <QStringDecoder>
#include <QTest>
#include <cstdio>
#include <functional>

namespace {

// What `write` puts out, read back from a temporary file.
QByteArray written(const std::function<void(JsonStreamWriter&)>& write) {
    // The writer is scoped and flushed, so all its bytes reach the file before it is rewound and
    // read back in 4096-byte pieces.
    std::FILE* file = std::tmpfile();
    {
        JsonStreamWriter out(file);
        write(out);
        out.flush();
    }
    std::rewind(file);
    QByteArray bytes;
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
        bytes.append(buffer, qsizetype(n));
    std::fclose(file);
    return bytes;
}

} // namespace

class TestJsonStreamWriter : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // UTF-8 texts go out byte for byte as their decoded UTF-16 would.
    void utf8TextsMatchTheirDecodedForm_data() {
        QTest::addColumn<QByteArray>("utf8");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("plain, longer than a vector") << QByteArray("Morning news and weather, 7 days");
        QTest::newRow("escapes") << QByteArray("a\"b\\c\nd\re\tf\x01g\x1Fh\x7Fi");
        QTest::newRow("two, three and four bytes")
            << QByteArray("\xC3\xA9 \xE6\x96\xB0\xE9\x97\xBB \xF0\x9F\x98\x80");
        QTest::newRow("byte-order mark kept") << QByteArray("\xEF\xBB\xBFtitle");
        QTest::newRow("edges of each range")
            << QByteArray("\xC2\x80\xDF\xBF\xE0\xA0\x80\xED\x9F\xBF\xEE\x80\x80\xEF\xBF\xBF\xF0\x90\x80\x80"
                          "\xF4\x8F\xBF\xBF");
        // Past one slice, with sequences across the slice ends.
        QByteArray longText;
        // 2000 pieces: one in three adds "ab" and the others a three-byte sequence plus a quote,
        // 6666 bytes in all, so escapes and multi-byte sequences fall at many offsets.
        for (int i = 0; i < 2000; ++i)
            longText += i % 3 ? "\xE6\x96\xB0\"" : "ab";
        QTest::newRow("long") << longText;
    }

    void utf8TextsMatchTheirDecodedForm() {
        QFETCH(QByteArray, utf8);
        const QByteArray direct = written([&](JsonStreamWriter& out) {
            out.beginArray();
            // The smallest 64-bit integer goes first, and its text is checked below together with
            // the string's opening quote.
            out.value(qint64(-9223372036854775807LL - 1));
            QVERIFY(out.utf8Value(utf8));
            out.endArray();
        });
        const QByteArray decoded = written([&](JsonStreamWriter& out) {
            out.beginArray();
            out.value(qint64(-9223372036854775807LL - 1));
            // Decoded as the guide bridge decodes, a leading byte-order mark kept.
            QStringDecoder decoder(QStringDecoder::Utf8,
                                   QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
            const QString text = decoder.decode(utf8);
            // Confirms each row is valid UTF-8, so that the two outputs can be compared at all.
            QVERIFY(!decoder.hasError());
            out.value(QStringView(text));
            out.endArray();
        });
        QCOMPARE(direct, decoded);
        QVERIFY(direct.startsWith("[-9223372036854775808,\""));
        const QByteArray unchecked = written([&](JsonStreamWriter& out) {
            out.beginArray();
            out.value(qint64(-9223372036854775807LL - 1));
            out.wellFormedUtf8Value(utf8);
            out.endArray();
        });
        QCOMPARE(unchecked, direct);
        // Followed by bytes that would need escaping, were they read as text.
        const QByteArray padded = utf8 + QByteArray(JsonStreamWriter::kReadAhead, '"');
        const QByteArray readAhead = written([&](JsonStreamWriter& out) {
            out.beginArray();
            out.value(qint64(-9223372036854775807LL - 1));
            out.paddedUtf8Value(QByteArrayView(padded).first(utf8.size()));
            out.endArray();
        });
        QCOMPARE(readAhead, direct);
    }

    // Malformed UTF-8 is refused and leaves the output as it was.
    void malformedUtf8IsRefused_data() {
        QTest::addColumn<QByteArray>("utf8");
        QTest::newRow("lone continuation") << QByteArray("a\x80");
        QTest::newRow("overlong") << QByteArray("\xC0\xAF");
        QTest::newRow("surrogate") << QByteArray("\xED\xA0\x80");
        QTest::newRow("above U+10FFFF") << QByteArray("\xF4\x90\x80\x80");
        QTest::newRow("cut off") << QByteArray("ok\xE6\x96");
        // 5000 plain bytes put the cut-off sequence past the first slice.
        QTest::newRow("cut off in a long text") << QByteArray(5000, 'x') + "\xE6\x96";
    }

    void malformedUtf8IsRefused() {
        QFETCH(QByteArray, utf8);
        const QByteArray bytes = written([&](JsonStreamWriter& out) {
            out.beginObject();
            out.key(QLatin1StringView("a"));
            out.value(qint64(1));
            out.key(QLatin1StringView("b"));
            // The refused value writes nothing, so the key still takes the null that follows.
            QVERIFY(!out.utf8Value(utf8));
            out.null();
            out.endObject();
        });
        QCOMPARE(bytes, QByteArray(R"({"a":1,"b":null})"));
    }
};

// No application object is created, since these tests need none.
QTEST_APPLESS_MAIN(TestJsonStreamWriter)
#include "tst_json_stream_writer.moc"
