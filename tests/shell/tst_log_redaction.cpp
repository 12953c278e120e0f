#include "shell/log_redaction.h"
#include "shell/logger_service.h"
#include "support/test_environment.h"

#include <QTest>

class TestLogRedaction : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void addresses_data() {
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("logged");
        const auto row = [](const char* name, const char* given, const char* logged) {
            QTest::newRow(name) << QString::fromUtf8(given) << QString::fromUtf8(logged);
        };
        row("account in the query",
            "http://tv.example:8080/get.php?username=alice&password=s3cr%40t&type=m3u_plus",
            "http://tv.example:8080/get.php?username=***&password=***&type=m3u_plus");
        row("live path form", "http://tv.example/live/alice/s3cret/123.ts",
            "http://tv.example/live/***/***/123.ts");
        row("movie path form, any case", "https://tv.example/Movie/alice/s3cret/9.mkv?x=1",
            "https://tv.example/Movie/***/***/9.mkv?x=1");
        row("too short for the path form", "http://tv.example/live/stream.m3u8",
            "http://tv.example/live/stream.m3u8");
        row("token-like keys", "http://cdn.example/a.m3u8?auth_token=abc&Key=k&api_key=z&keyword=news&sig=q",
            "http://cdn.example/a.m3u8?auth_token=***&Key=***&api_key=***&keyword=news&sig=***");
        row("user-info password", "http://bob:hunter2@cdn.example/x.m3u8",
            "http://bob:***@cdn.example/x.m3u8");
        row("fragment kept", "http://a.example/p?pwd=1#frag", "http://a.example/p?pwd=***#frag");
        row("header suffixes", "http://a.example/x.m3u8?token=t|Cookie=c|Referer=http://r.example/?pass=p",
            "http://a.example/x.m3u8?token=***|Cookie=***|Referer=http://r.example/?pass=***");
        row("nothing to mask, spelling kept", "http://a.example/%E4%B8%AD.m3u8?q=a%20b",
            "http://a.example/%E4%B8%AD.m3u8?q=a%20b");
    }

    void addresses() {
        QFETCH(QString, given);
        QFETCH(QString, logged);
        QCOMPARE(LogRedaction::url(given), logged);
    }

    // Addresses inside any message or error text, whichever component wrote it.
    void everyLogLineIsMasked() {
        TestEnvironment env;
        LoggerService::initialize();
        LoggerService::i(
            QStringLiteral("Downloading from URL: http://h.example/get.php?username=u&password=p"));
        LoggerService::e(
            QStringLiteral("Error downloading M3U file"),
            QStringLiteral("Error transferring http://h.example/live/u/p/1.ts - server replied: Not "
                           "Found (see \"https://h.example/x?token=t\")"));
        const QByteArray log = env.logText();
        QVERIFY(log.contains("Downloading from URL: http://h.example/get.php?username=***&password=***\n"));
        QVERIFY(log.contains(
            "  ERROR: Error transferring http://h.example/live/***/***/1.ts - server replied: Not Found (see "
            "\"https://h.example/x?token=***\")"));
        QVERIFY(!log.contains("password=p"));
    }
};

QTEST_GUILESS_MAIN(TestLogRedaction)
#include "tst_log_redaction.moc"
