/*
 * Checks the byte format used to talk to the native guide library. WireWriter encodes texts, lists
 * and programmes, and WireReader decodes them and must reject any truncated or malformed input
 * with a "Malformed native reply" AppError, while EpgBridge::checkReply sorts replies by kind. It
 * also checks NativeEpgService::_convertToEPGProgram, which turns programme times given in seconds
 * into local QDateTime values. The time zone is Asia/Shanghai (UTC+8) for the whole case, so a
 * start of 0 seconds shows as 08:00 local time.
 */
#include "guide/bridge/epg_bridge.h"
#include "guide/bridge/wire_reader.h"
#include "guide/bridge/wire_writer.h"
#include "guide/native_epg_service.h"
#include "shell/app_error.h"

#include <QSet>
#include <QTest>
#include <ctime>

using bridge::EpgChannel;
using bridge::EpgProgramme;
using bridge::WireReader;
using bridge::WireWriter;

namespace {

// Test bytes are written as hex strings for readability.
QByteArray hex(const char* text) {
    return QByteArray::fromHex(text);
}

// Runs the action and returns the message of the AppError it throws, or a marker if nothing is
// thrown.
QString errorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const AppError& error) {
        return error.message();
    }
    return QStringLiteral("<no error>");
}

} // namespace

class TestEpgWire : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        qputenv("TZ", "Asia/Shanghai");
        tzset();
    }

    void textCountIsBytes() {
        WireWriter w;
        // The text length prefix counts UTF-8 bytes: 100 characters of three bytes make 300 bytes,
        // and with the four-byte prefix the total is 304.
        w.writeText(QString(100, QChar(0x4E2D))); // 100 characters, 300 bytes
        const QByteArray bytes = w.bytes();
        QCOMPARE(bytes.size(), 304);
        QCOMPARE(bytes.left(4), hex("2c010000"));
        QCOMPARE(WireReader(bytes).readText(), QString(100, QChar(0x4E2D)));
    }

    void programmeWithoutOptionalsEndsInThreeZeroBytes() {
        WireWriter w;
        // When the description and both extras are empty, the encoding ends with one zero byte for
        // each of the three optional fields, after the eight-byte start and end times.
        w.writeProgramme({QStringLiteral("c"), QStringLiteral("T"), -1, 0x0102030405060708, {}, {}, {}});
        QCOMPARE(w.bytes(), hex("0100000063"
                                "0100000054"
                                "ffffffffffffffff"
                                "0807060504030201"
                                "000000"));
    }

    void argumentsOfFunctionTwoWithNoIds() {
        // Expected encoding of a text, an empty text list and a 32-bit integer written one after
        // another.
        WireWriter w;
        w.writeText(QStringLiteral("/g.xml"));
        w.writeTextList({});
        w.writeInt32(7);
        QCOMPARE(w.bytes(), hex("060000002f672e786d6c"
                                "00000000"
                                "07000000"));
    }

    void listsRoundTrip() {
        // Covers empty strings, non-ASCII and astral characters, and the minimum 64-bit start;
        // both lists and the trailing bool must read back exactly and use up every byte.
        const QList<EpgChannel> channels{{QStringLiteral("a.tv"), QStringLiteral("Ä & 台")},
                                         {QString(), QString()}};
        const QList<EpgProgramme> programmes{{QStringLiteral("a.tv"),
                                              QString(),
                                              std::numeric_limits<qint64>::min(),
                                              0,
                                              QString(),
                                              {},
                                              QStringLiteral("x")},
                                             {QStringLiteral("b"),
                                              QStringLiteral("\U0001F4FA"),
                                              1714550400,
                                              1714554000,
                                              QStringLiteral("d"),
                                              QStringLiteral("e1"),
                                              {}}};
        WireWriter w;
        w.writeChannelList(channels);
        w.writeProgrammeList(programmes);
        w.writeBool(true);
        const QByteArray bytes = w.bytes();
        WireReader r(bytes);
        QCOMPARE(r.readChannelList(), channels);
        QCOMPARE(r.readProgrammeList(), programmes);
        QCOMPARE(r.readBool(), true);
        QVERIFY(r.atEnd());

        // Value equality and hashing over every field.
        EpgProgramme changed = programmes[1];
        changed.extra2 = QString();
        QVERIFY(changed != programmes[1]);
        // Duplicates collapse, while a difference in extra2 alone keeps a separate entry, so the
        // hash and equality both take that field into account.
        const QSet<EpgProgramme> set{programmes[1], programmes[1], changed};
        QCOMPARE(set.size(), 2);
    }

    void everyTruncationFails() {
        WireWriter w;
        w.writeProgramme({QStringLiteral("c"), QStringLiteral("T"), 1, 2, QStringLiteral("d"), {}, {}});
        const QByteArray whole = w.bytes();
        // Every proper prefix of an encoded programme, from empty up to one byte short, must fail
        // instead of returning partial data.
        for (qsizetype cut = 0; cut < whole.size(); ++cut) {
            const QByteArray part = whole.left(cut);
            QVERIFY2(errorOf([&] { WireReader(part).readProgramme(); }).startsWith("Malformed native reply"),
                     qPrintable(QString::number(cut)));
        }
    }

    void malformedInput_data() {
        QTest::addColumn<QByteArray>("bytes");
        // Each row is a negative length or a length prefix followed by bytes that are not valid
        // UTF-8, and both readText and readUtf8 must reject it.
        QTest::newRow("negative text length") << hex("ffffffff");
        QTest::newRow("lone continuation byte") << hex("0100000080");
        QTest::newRow("overlong slash") << hex("02000000c0af");
        QTest::newRow("encoded surrogate") << hex("03000000eda080");
        QTest::newRow("cut multibyte sequence") << hex("02000000e4b8");
        QTest::newRow("beyond U+10FFFF") << hex("04000000f4908080");
    }
    void malformedInput() {
        QFETCH(QByteArray, bytes);
        QVERIFY(errorOf([&] { WireReader(bytes).readText(); }).startsWith("Malformed native reply"));
        QVERIFY(errorOf([&] { WireReader(bytes).readUtf8(); }).startsWith("Malformed native reply"));
    }

    void hugeCountFailsBeforeAllocating() {
        // A count at the top of the signed 32-bit range with only 30 bytes after it is rejected on
        // size alone, and the message names the count.
        const QByteArray bytes = hex("ffffff7f") + QByteArray(30, '\0');
        QVERIFY(errorOf([&] { WireReader(bytes).readProgrammeList(); }).contains("2147483647 elements"));
    }

    void leadingByteOrderMarkIsKept() {
        // A leading byte order mark is returned as U+FEFF rather than stripped.
        QCOMPARE(WireReader(hex("06000000efbbbf616263")).readText(), QStringLiteral("\uFEFFabc"));
    }

    void replyKinds_data() {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("error");
        // The first byte selects the reply kind: failed and panic replies carry a text that
        // becomes the error message, and unknown kinds are reported by their number.
        QTest::newRow("success") << hex("0000000000") << "<no error>";
        QTest::newRow("failed") << hex("010400000062616421") << "bad!";
        QTest::newRow("panic") << hex("03020000006f6f") << "oo";
        QTest::newRow("kind 2") << hex("02") << "Unsupported message (action=2)";
        QTest::newRow("kind 255") << hex("ff00") << "Unsupported message (action=255)";
        // The message gives the declared length, the offset it starts at and the total size.
        QTest::newRow("failed, text cut") << hex("0105000000")
                                          << "Malformed native reply: value of 5 bytes at "
                                             "offset 4 runs past the end (4 bytes)";
    }
    void replyKinds() {
        QFETCH(QByteArray, reply);
        QFETCH(QString, error);
        QCOMPARE(errorOf([&] { bridge::EpgBridge::checkReply(reply); }), error);
    }

    void conversionToLocalTime() {
        // Times arrive as seconds since the epoch and come out as local QDateTime values; an empty
        // description becomes absent.
        const EPGProgram p = NativeEpgService::_convertToEPGProgram({QStringLiteral("c"),
                                                                     QStringLiteral("News"),
                                                                     0,
                                                                     3600,
                                                                     QStringLiteral("d"),
                                                                     QStringLiteral("x"),
                                                                     {}});
        QCOMPARE(p.channelId(), QStringLiteral("c"));
        QCOMPARE(p.title(), QStringLiteral("News"));
        QCOMPARE(p.startTime(), QDateTime(QDate(1970, 1, 1), QTime(8, 0), Qt::LocalTime));
        QCOMPARE(p.startTime().timeSpec(), Qt::LocalTime);
        QCOMPARE(p.endTime().toSecsSinceEpoch(), 3600);
        QCOMPARE(p.description(), std::optional<QString>(QStringLiteral("d")));
        QVERIFY(!NativeEpgService::_convertToEPGProgram({QStringLiteral("c"), {}, 0, 0, {}, {}, {}})
                     .description());

        // limit seconds is the largest accepted magnitude: limit itself converts to limit * 1000
        // ms, while limit + 1 and the 64-bit minimum both throw.
        const qint64 limit = 8'640'000'000'000;
        QCOMPARE(NativeEpgService::_convertToEPGProgram({{}, {}, -limit, limit, {}, {}, {}}).endMs(),
                 limit * 1000);
        QVERIFY(errorOf([&] {
                    NativeEpgService::_convertToEPGProgram({{}, {}, 0, limit + 1, {}, {}, {}});
                }).startsWith("Programme time out of range"));
        QVERIFY(errorOf([&] {
                    NativeEpgService::_convertToEPGProgram(
                        {{}, {}, std::numeric_limits<qint64>::min(), 0, {}, {}, {}});
                }).startsWith("Programme time out of range"));
    }
};

QTEST_GUILESS_MAIN(TestEpgWire)
#include "tst_epg_wire.moc"
