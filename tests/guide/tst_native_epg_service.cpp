/*
 * Checks the native guide service. It loads its library once from the executable's directory,
 * parses channels and per-channel programmes from plain or gzip files, logs each step to standard
 * output, and raises AppError on failure. The service calls return coroutine tasks, which the
 * tests drive to completion with blockingWait while CapturedStdout records the log lines.
 * Programme times are compared in local time with TZ fixed to Asia/Shanghai, so the expected hours
 * are eight ahead of UTC.
 */
#include "guide/native_epg_service.h"
#include "playlist/blocking_wait.h"
#include "shell/app_error.h"
#include "support/captured_stdout.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTest>
#include <ctime>
#include <zlib.h>

namespace {

// Unlike the command-line suite's guide, news.cn has two display names, and only the first is
// expected. The Morning description has surrounding spaces that the service must trim.
const QByteArray kGuide = R"(<?xml version="1.0" encoding="UTF-8"?>
<tv>
  <channel id="news.cn"><display-name>新闻 &amp; 资讯</display-name><display-name>News</display-name></channel>
  <channel id="sport.cn"><display-name><![CDATA[Sport <HD>]]></display-name></channel>
  <programme channel="news.cn" start="20240501100000 +0200" stop="20240501110000 +0200">
    <title>Morning</title><desc> Headlines · 头条 </desc></programme>
  <programme channel="sport.cn" start="20240501080000 +0000" stop="20240501093000 +0000"><title>Match</title></programme>
  <programme channel="news.cn" start="20240501110000 +0200" stop="20240501120000 +0200"><title>Noon</title></programme>
</tv>
)";

// Builds a local time on the guide's date. It only corresponds to +08:00 after initTestCase has
// set TZ.
QDateTime shanghai(int h, int m) {
    return QDateTime(QDate(2024, 5, 1), QTime(h, m), Qt::LocalTime);
}

} // namespace

class TestNativeEpgService : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    // The gzip flag alone decides the content. The third data row uses this to write compressed
    // bytes under a .xml name.
    QString writeGuide(const QString& name, bool gzip) {
        const QString path = m_dir.filePath(name);
        if (gzip) {
            gzFile out = gzopen(QFile::encodeName(path).constData(), "wb");
            gzwrite(out, kGuide.constData(), unsigned(kGuide.size()));
            gzclose(out);
        } else {
            QFile out(path);
            out.open(QIODevice::WriteOnly);
            out.write(kGuide);
        }
        return path;
    }

private Q_SLOTS:
    // tzset makes the C library reread TZ, so local-time conversions in this process use +08:00
    // from here on.
    void initTestCase() {
        qputenv("TZ", "Asia/Shanghai");
        tzset();
    }

    // The console text is compared exactly, so the second initialize call must add no output at
    // all. The library path must be the application directory joined with the service's file name.
    void initialisesOnceFromBesideTheExecutable() {
        CapturedStdout out;
        blockingWait(NativeEpgService::initialize());
        blockingWait(NativeEpgService::initialize());
        const QByteArray console = out.text();
        // Stdout is restored before the checks so that failure messages reach the real console.
        out.restore();
        const QString library =
            QCoreApplication::applicationDirPath() + u'/' + NativeEpgService::libraryFileName();
        QVERIFY(NativeEpgService::initialized());
        QCOMPARE(console, "[INFO] Native EPG: Loading library from " + library.toUtf8() +
                              "\n[INFO] Native EPG Service initialized successfully\n");
    }

    void channelsAndProgrammes_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("gzip");
        QTest::newRow("plain") << "epg_1.xml" << false;
        QTest::newRow("gzip") << "epg_2.xml.gz" << true;
        // Compressed content under a plain .xml name must still parse, so the service must
        // recognise gzip by content rather than by extension.
        QTest::newRow("gzip under a plain name") << "epg_3.xml" << true;
    }
    void channelsAndProgrammes() {
        QFETCH(QString, name);
        QFETCH(bool, gzip);
        const QString path = writeGuide(name, gzip);

        CapturedStdout out;
        const QList<EPGChannel> channels = blockingWait(NativeEpgService::parseChannelsOnly(path));
        const QList<EPGProgram> news =
            blockingWait(NativeEpgService::parseEPGForChannels(path, {QStringLiteral("news.cn")}));
        // An empty channel list yields no programmes and still logs a count of 0.
        const QList<EPGProgram> none = blockingWait(NativeEpgService::parseEPGForChannels(path, {}));
        const QByteArray console = out.text();
        out.restore();

        QCOMPARE(channels, (QList<EPGChannel>{{"news.cn", "新闻 & 资讯"}, {"sport.cn", "Sport <HD>"}}));
        QCOMPARE(news.size(), 2);
        QCOMPARE(news[0].channelId(), QStringLiteral("news.cn"));
        QCOMPARE(news[0].title(), QStringLiteral("Morning"));
        QCOMPARE(news[0].startTime(), shanghai(16, 0)); // 10:00 at +02:00
        QCOMPARE(news[0].endTime(), shanghai(17, 0));
        QCOMPARE(news[0].description(), std::optional<QString>(QStringLiteral("Headlines · 头条")));
        QCOMPARE(news[1].title(), QStringLiteral("Noon"));
        QVERIFY(!news[1].description());
        QVERIFY(none.isEmpty());

        // The log lines are checked with contains rather than as one exact text, so other lines
        // may appear between them.
        QVERIFY(console.contains("[DEBUG] Native EPG: Parsing channels only from " + path.toUtf8() + '\n'));
        QVERIFY(console.contains("[INFO] Native EPG: Parsed 2 channels successfully\n"));
        QVERIFY(console.contains("[DEBUG] Native EPG: Parsing 1 channels from " + path.toUtf8() + '\n'));
        QVERIFY(console.contains("[INFO] Native EPG: Parsed 2 programmes for 1 channels\n"));
        QVERIFY(console.contains("[INFO] Native EPG: Parsed 0 programmes for 0 channels\n"));
    }

    // A missing file makes both calls throw AppError. Each call first logs an ERROR line; the text
    // after the dash is not checked.
    void failuresAreLoggedAndRaised() {
        const QString missing = m_dir.filePath(QStringLiteral("missing.xml"));
        CapturedStdout out;
        QVERIFY_THROWS_EXCEPTION(AppError, blockingWait(NativeEpgService::parseChannelsOnly(missing)));
        QVERIFY_THROWS_EXCEPTION(AppError,
                                 blockingWait(NativeEpgService::parseEPGForChannels(missing, {"a"})));
        const QByteArray console = out.text();
        out.restore();
        QVERIFY(console.contains("[ERROR] Native EPG: Failed to parse channels - "));
        QVERIFY(console.contains("[ERROR] Native EPG: Failed to parse programmes - "));
    }

    // All eight tasks exist before any is awaited, so their work can overlap. i%2 picks the plain
    // or gzip file and i%4<2 picks sport.cn, so each of the four pairs occurs twice. For example,
    // i=2 reads the gzip file for news.cn and expects Morning first among two programmes.
    void overlappingCalls() {
        const QString plain = writeGuide(QStringLiteral("epg_4.xml"), false);
        const QString packed = writeGuide(QStringLiteral("epg_5.xml.gz"), true);
        CapturedStdout quiet;
        std::vector<QCoro::Task<QList<EPGProgram>>> calls;
        for (int i = 0; i < 8; ++i)
            calls.push_back(NativeEpgService::parseEPGForChannels(
                i % 2 ? plain : packed,
                {i % 4 < 2 ? QStringLiteral("sport.cn") : QStringLiteral("news.cn")}));
        for (int i = 0; i < 8; ++i) {
            const QList<EPGProgram> got = blockingWait(std::move(calls[size_t(i)]));
            // A failing size check returns from the test before got[0] is read.
            QCOMPARE(got.size(), i % 4 < 2 ? 1 : 2);
            QCOMPARE(got[0].title(), i % 4 < 2 ? QStringLiteral("Match") : QStringLiteral("Morning"));
        }
    }
};

QTEST_GUILESS_MAIN(TestNativeEpgService)
#include "tst_native_epg_service.moc"
