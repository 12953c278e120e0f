/*
 * Tests the two ClearKeyParser entry points through Qt's data-driven tests, where each _data slot
 * adds rows that the matching slot reads back with QFETCH by column name. parseClearKey first
 * tries a JSON key set whose "kid" and "k" members are base64url, and falls back to one "kid:key"
 * text; it yields a list of maps with "kid" and "key" in hex, or no value. base64UrlToHex either
 * returns hex or throws AppError. The last slot captures stdout while parsing and checks that the
 * log names key ids but never a key in either encoding.
 */
#include "protection/clear_key_parser.h"
#include "shell/app_error.h"
#include "support/captured_stdout.h"

#include <QTest>

using KeyPairs = ClearKeyParser::KeyPairs;
// QTest columns and QFETCH need a registered metatype, so the optional key list must be declared
// before it can be a column type.
Q_DECLARE_METATYPE(std::optional<KeyPairs>)

namespace {

// Expected results in hex: a parsed row matches only if these are the hex forms of the base64url
// constants below.
const QString kVideoKid = QStringLiteral("00112233445566778899aabbccddeeff");
const QString kVideoKey = QStringLiteral("0123456789abcdef0123456789abcdef");
const QString kAudioKid = QStringLiteral("ffeeddccbbaa99887766554433221100");
const QString kAudioKey = QStringLiteral("fedcba9876543210fedcba9876543210");
// The same four values in base64url without padding; they use '-' and '_'.
const QString kVideoKidB64 = QStringLiteral("ABEiM0RVZneImaq7zN3u_w");
const QString kVideoKeyB64 = QStringLiteral("ASNFZ4mrze8BI0VniavN7w");
const QString kAudioKidB64 = QStringLiteral("_-7dzLuqmYh3ZlVEMyIRAA");
const QString kAudioKeyB64 = QStringLiteral("_ty6mHZUMhD-3LqYdlQyEA");

// One expected element in the shape the parser returns: the JSON member "k" comes back under the
// name "key", not "k".
QMap<QString, QString> pair(const QString& kid, const QString& key) {
    return {{QStringLiteral("kid"), kid}, {QStringLiteral("key"), key}};
}

// A JSON Web Key object text; arg puts kid in place of %1 and k in place of %2.
QString jwk(const QString& kid, const QString& k) {
    return QStringLiteral(R"({"kty":"oct","kid":"%1","k":"%2"})").arg(kid, k);
}

} // namespace

class TestClearKeyParser : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void parseClearKey_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<KeyPairs>>("expected");
        // An empty optional marks rows where parsing must fail.
        const std::optional<KeyPairs> nothing;
        const QString video = jwk(kVideoKidB64, kVideoKeyB64);

        QTest::newRow("key set, two keys in order")
            << QStringLiteral(R"({"keys":[%1,%2],"type":"temporary"})")
                   .arg(video, jwk(kAudioKidB64, kAudioKeyB64))
            << std::optional(KeyPairs{pair(kVideoKid, kVideoKey), pair(kAudioKid, kAudioKey)});
        QTest::newRow("spaces and a line break before the brace")
            << QStringLiteral("  \n{\"keys\":[%1]}").arg(video)
            << std::optional(KeyPairs{pair(kVideoKid, kVideoKey)});
        QTest::newRow("padded base64url still decodes")
            << QStringLiteral(R"({"keys":[{"kid":"%1==","k":"%2=="}]})").arg(kVideoKidB64, kVideoKeyB64)
            << std::optional(KeyPairs{pair(kVideoKid, kVideoKey)});
        // Non-objects, an object without "k" and one whose "kid" is null are all dropped, and the
        // last, complete element alone is returned.
        QTest::newRow("elements that are not objects or lack a member are skipped")
            << QStringLiteral(R"({"keys":[1,"x",{"kid":"%1"},{"kid":null,"k":"%2"},%3]})")
                   .arg(kAudioKidB64, kAudioKeyB64, video)
            << std::optional(KeyPairs{pair(kVideoKid, kVideoKey)});
        // Once no element gives a pair, the text is tried as kid:key; it holds two colons, so that
        // fails too.
        QTest::newRow("only element lacks k: falls through, too many colons")
            << QStringLiteral(R"({"keys":[{"kid":"%1"}]})").arg(kVideoKidB64) << nothing;
        // No "keys" member and exactly one colon, so the raw text splits into {"a" and 1}, neither
        // side parsed as JSON.
        QTest::newRow("object without keys and one colon: taken as a pair")
            << QStringLiteral(R"({"a":1})") << std::optional(KeyPairs{pair(QStringLiteral(R"({"a")"), "1}")});
        QTest::newRow("keys not an array") << QStringLiteral(R"({"keys":{"kid":"a","k":"b"}})") << nothing;
        QTest::newRow("kid not a string")
            << QStringLiteral(R"({"keys":[{"kid":5,"k":"%1"}]})").arg(kVideoKeyB64) << nothing;
        QTest::newRow("k not base64url")
            << QStringLiteral(R"({"keys":[{"kid":"%1","k":"a*b"}]})").arg(kVideoKidB64) << nothing;
        QTest::newRow("malformed JSON") << QStringLiteral(R"({"keys":[)") << nothing;

        QTest::newRow("pair") << kVideoKid + u':' + kVideoKey
                              << std::optional(KeyPairs{pair(kVideoKid, kVideoKey)});
        // Spaces around both sides survive: the pair form trims nothing.
        QTest::newRow("pair kept as written")
            << QStringLiteral(" ABCDEF : 12 ") << std::optional(KeyPairs{pair(" ABCDEF ", " 12 ")});
        QTest::newRow("pair with an empty side")
            << QStringLiteral("abc:") << std::optional(KeyPairs{pair("abc", "")});
        QTest::newRow("three parts") << QStringLiteral("a:b:c") << nothing;
        QTest::newRow("no colon") << kVideoKey << nothing;
        QTest::newRow("empty") << QString() << nothing;
    }

    void parseClearKey() {
        QFETCH(QString, text);
        QFETCH(std::optional<KeyPairs>, expected);
        const std::optional<KeyPairs> parsed = ClearKeyParser::parseClearKey(text);
        // QCOMPARE returns from the slot on a mismatch, so *parsed is reached only when both
        // optionals hold a value.
        QCOMPARE(parsed.has_value(), expected.has_value());
        if (expected)
            QCOMPARE(*parsed, *expected);
    }

    void base64UrlToHex_data() {
        QTest::addColumn<QString>("text");
        // A null QString marks rows that must throw; the "empty" row uses an empty but non-null
        // string and expects "".
        QTest::addColumn<QString>("hex"); // null: throws
        QTest::newRow("22 characters are 16 bytes") << kAudioKidB64 << kAudioKid;
        QTest::newRow("one byte") << QStringLiteral("_w") << QStringLiteral("ff");
        QTest::newRow("empty") << QString() << QStringLiteral("");
        QTest::newRow("invalid character") << QStringLiteral("ab$d") << QString();
        // Five characters leave one character past a full group of four, which cannot encode a
        // whole byte.
        QTest::newRow("impossible length") << QStringLiteral("abcde") << QString();
        QTest::newRow("beyond Latin-1") << QStringLiteral("ab\u00e9\u4e2d") << QString();
    }

    void base64UrlToHex() {
        QFETCH(QString, text);
        QFETCH(QString, hex);
        // isNull tells QString() apart from QStringLiteral(""), which is what separates throwing
        // rows from the empty row.
        if (hex.isNull()) {
            QVERIFY_THROWS_EXCEPTION(AppError, ClearKeyParser::base64UrlToHex(text));
        } else {
            QCOMPARE(ClearKeyParser::base64UrlToHex(text), hex);
        }
    }

    // Key ids may be logged; keys never, not even from a failure.
    void logLinesNameKeyIdsOnly() {
        CapturedStdout out;
        // The four calls give a JSON success, a kid:key success, a JSON key broken by '$' and a
        // text with no colon, one per expected log line.
        ClearKeyParser::parseClearKey(
            QStringLiteral(R"({"keys":[%1]})").arg(jwk(kVideoKidB64, kVideoKeyB64)));
        ClearKeyParser::parseClearKey(kAudioKid + u':' + kAudioKey);
        ClearKeyParser::parseClearKey(
            QStringLiteral(R"({"keys":[{"kid":"%1","k":"%2$"}]})").arg(kVideoKidB64, kAudioKeyB64));
        ClearKeyParser::parseClearKey(kAudioKey);
        const QString log = QString::fromUtf8(out.text());
        out.restore();
        QVERIFY2(log.contains(QStringLiteral("[ClearKeyParser] Parsed JSON ClearKey: kid=") + kVideoKid),
                 qPrintable(log));
        QVERIFY(log.contains(QStringLiteral("[ClearKeyParser] Parsed kid:key ClearKey format")));
        QVERIFY(log.contains(QStringLiteral("[ClearKeyParser] Error parsing ClearKey: ")));
        QVERIFY(log.contains(QStringLiteral("[ClearKeyParser] Failed to parse ClearKey")));
        // Both the hex and base64url forms are searched case-insensitively, so a key printed in
        // upper case would also fail.
        for (const QString& secret : {kVideoKey, kVideoKeyB64, kAudioKey, kAudioKeyB64})
            QVERIFY2(!log.contains(secret, Qt::CaseInsensitive), qPrintable(secret));
    }
};

QTEST_GUILESS_MAIN(TestClearKeyParser)
#include "tst_clear_key_parser.moc"
