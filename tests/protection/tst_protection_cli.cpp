#include "protection_media.h"
#include "support/cli_process.h"

#include <QTemporaryDir>
#include <QTest>

using namespace ProtectionMedia;

namespace {

QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

class TestProtectionCli : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void clearkey_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("out");
        QTest::newRow("key set")
            << QStringList{"clearkey",
                           R"({"keys":[{"kty":"oct","kid":"ABEiM0RVZneImaq7zN3u_w","k":"ASNFZ4mrze8BI0VniavN7w"}]})"}
            << 0
            << QByteArray(
                   R"([{"kid":"00112233445566778899aabbccddeeff","key":"0123456789abcdef0123456789abcdef"}])");
        QTest::newRow("pair as written")
            << QStringList{"clearkey", "AB:c d"} << 0 << QByteArray(R"([{"kid":"AB","key":"c d"}])");
        QTest::newRow("neither form") << QStringList{"clearkey", "a:b:c"} << 0 << QByteArray("null");
        QTest::newRow("no text") << QStringList{"clearkey"} << 1 << QByteArray();
    }

    void clearkey() {
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        QFETCH(QByteArray, out);
        const CliRun run = runCli(arguments);
        QCOMPARE(run.status, status);
        QCOMPARE(run.out.trimmed(), out);
        if (status != 0)
            QCOMPARE(run.err.count('\n'), 1);
    }

    // decrypt then split, as the worker does, on packaged media.
    void decryptAndSplit_data() {
        QTest::addColumn<QString>("scheme");
        QTest::addColumn<QString>("key");
        QTest::newRow("cenc by key id") << "cenc" << kVideoKeyId + u':' + kVideoKey;
        QTest::newRow("cbcs by track number") << "cbcs"
                                              << "1:" + kVideoKey;
    }

    void decryptAndSplit() {
        PROTECTION_MEDIA_REQUIRED();
        QFETCH(QString, scheme);
        QFETCH(QString, key);
        QTemporaryDir dir;
        const QString pair = dir.filePath("pair.mp4");
        writeFile(pair, read(scheme + "/v_init.mp4") + read(scheme + "/v_1.m4s"));

        const CliRun decrypted = runCli({"decrypt", pair, dir.filePath("decrypted.mp4"), key});
        QVERIFY2(decrypted.status == 0, decrypted.err.constData());
        const CliRun media = runCli({"split", dir.filePath("decrypted.mp4"), dir.filePath("media.m4s")});
        QVERIFY2(media.status == 0, media.err.constData());
        QVERIFY(readFile(dir.filePath("media.m4s")) == read("clear/v_1.m4s"));
        QCOMPARE(media.out.trimmed(),
                 QByteArray(R"({"bytes":)") + QByteArray::number(read("clear/v_1.m4s").size()) + "}");
    }

    void failures_data() {
        QTest::addColumn<QStringList>("arguments"); // IN is the cenc video init segment
        QTest::addColumn<QByteArray>("message");
        QTest::newRow("key id not a track number")
            << QStringList{"decrypt", "IN", "OUT", "zz:" + kVideoKey}
            << QByteArray("Invalid key format for key ID: zz (status 5)");
        QTest::newRow("wrong stream's key")
            << QStringList{"decrypt", "IN", "OUT", kAudioKeyId + u':' + kAudioKey}
            << QByteArray("Decryption process failed (status 4)");
        QTest::newRow("not a pair") << QStringList{"decrypt", "IN", "OUT", kVideoKey}
                                    << QByteArray("key 1 is not KID:KEY");
        QTest::newRow("no keys") << QStringList{"decrypt", "IN", "OUT"}
                                 << QByteArray("decrypt takes IN OUT KID:KEY...");
        QTest::newRow("no media segment")
            << QStringList{"split", "IN", "OUT"}
            << QByteArray("No movie found in file (not a valid MP4 or not fragmented) (status 5)");
        QTest::newRow("missing input")
            << QStringList{"split", "MISSING", "OUT"} << QByteArray("cannot read ");
    }

    void failures() {
        PROTECTION_MEDIA_REQUIRED();
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, message);
        QTemporaryDir dir;
        arguments.replaceInStrings(QRegularExpression("^IN$"), directory() + "/cenc/v_init.mp4");
        arguments.replaceInStrings(QRegularExpression("^OUT$"), dir.filePath("out"));
        arguments.replaceInStrings(QRegularExpression("^MISSING$"), dir.filePath("missing"));
        const CliRun run = runCli(arguments);
        QCOMPARE(run.status, 1);
        QCOMPARE(run.err.count('\n'), 1);
        QVERIFY2(run.err.startsWith("quorvel-cli: ") && run.err.contains(message), run.err.constData());
        QVERIFY(!QFile::exists(dir.filePath("out")));
        QVERIFY(!run.err.contains(kVideoKey.toLatin1()) && !run.err.contains(kAudioKey.toLatin1()));
    }
};

QTEST_GUILESS_MAIN(TestProtectionCli)
#include "tst_protection_cli.moc"
