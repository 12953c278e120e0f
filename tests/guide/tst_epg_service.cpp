/*
 * Tests the guide download service against loopback servers. The text path (loadEPG) decodes the
 * body, caches it for one calendar day and records metadata in settings, while the streaming path
 * (downloadAndCacheEPG2) writes the raw bytes to the cache directory and names the file by whether
 * the body is gzip. Each test gets a fresh environment with settings initialised and the guide
 * clock pinned to 10:00 on 1 May 2024; cleanup clears the timeout override and the clock before it
 * drops the environment. Console output is captured with CapturedStdout and matched against exact
 * log lines, so the wording of those messages is part of what is checked.
 */
#include "guide/epg_service.h"
#include "guide/guide_clock.h"
#include "playlist/blocking_wait.h"
#include "playlist/http_client_service.h"
#include "playlist/m3u_source_service.h"
#include "shell/app_error.h"
#include "shell/path_service.h"
#include "shell/settings_service.h"
#include "support/captured_stdout.h"
#include "support/loopback_http_server.h"
#include "support/test_environment.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QTest>
#include <zlib.h>

using Response = LoopbackHttpServer::Response;

namespace {

// Minimal guide with a non-ASCII display name, so its byte length and its character count differ.
const QByteArray kXml =
    "<?xml version=\"1.0\"?><tv><channel id=\"a\"><display-name>Ä</display-name></channel></tv>";

// Gzip-compresses data in one call; 16 + MAX_WBITS asks zlib for a gzip header and trailer instead
// of a raw zlib stream.
QByteArray gzipped(const QByteArray& data) {
    z_stream s{};
    deflateInit2(&s, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    // deflateBound gives the worst-case output size, so a single Z_FINISH call fits everything,
    // and the buffer is then trimmed to total_out.
    QByteArray out(int(deflateBound(&s, uLong(data.size()))), Qt::Uninitialized);
    s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    s.avail_in = uInt(data.size());
    s.next_out = reinterpret_cast<Bytef*>(out.data());
    s.avail_out = uInt(out.size());
    deflate(&s, Z_FINISH);
    out.resize(qsizetype(s.total_out));
    deflateEnd(&s);
    return out;
}

QByteArray readFile(const QString& path) {
    QFile f(path);
    // Returns a marker instead of an empty array, so a missing file never compares equal to an
    // empty expected body.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Local wall-clock time on the given day of May 2024.
QDateTime localAt(int day, int h, int m) {
    return QDateTime(QDate(2024, 5, day), QTime(h, m), Qt::LocalTime);
}

// Runs the task to completion and returns the message of the AppError it throws, or a marker if it
// finishes normally.
QString errorOf(QCoro::Task<QString> task) {
    try {
        blockingWait(std::move(task));
    } catch (const AppError& error) {
        return error.message();
    }
    return QStringLiteral("<no error>");
}

// Names of the regular files in the cache directory, sorted so that comparisons do not depend on
// directory order.
QStringList cacheFiles() {
    return QDir(PathService::getEPGCacheDirectory()).entryList(QDir::Files, QDir::Name);
}

} // namespace

class TestEpgService : public QObject {
    Q_OBJECT

    std::unique_ptr<TestEnvironment> m_env;

private Q_SLOTS:
    void initTestCase() {
        // Test traffic stays on the loopback interface.
        static const char* const proxies[] = {"http_proxy",  "https_proxy", "HTTP_PROXY",
                                              "HTTPS_PROXY", "all_proxy",   "ALL_PROXY"};
        for (const char* name : proxies)
            qunsetenv(name);
        // Replaces the system proxy lookup with one that reports no proxy.
        HttpClientService::setSystemProxyReaderForTesting(
            []() -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; });
    }

    void init() {
        m_env = std::make_unique<TestEnvironment>();
        SettingsService::initialize();
        GuideClock::setForTesting([] { return localAt(1, 10, 0); });
    }

    void cleanup() {
        EPGService::setTimeoutForTesting({});
        GuideClock::setForTesting({});
        m_env.reset();
    }

    // The cache lasts until local midnight: at 10:00 the first load downloads and records
    // metadata, at 23:59 the same day the cached text is served with no request, and at 00:00 the
    // next day the cache is invalid and a second request goes out.
    void textPathCachesForOneCalendarDay() {
        LoopbackHttpServer server([](const auto&) { return Response{200, {}, kXml}; });
        const QString url = server.url(QStringLiteral("/guide.xml")).toString();

        QCOMPARE(blockingWait(EPGService::loadEPG(url)), QString::fromUtf8(kXml));
        const QString file = EPGService::_generateCacheFileName(url);
        QCOMPARE(cacheFiles(), QStringList{file});
        QCOMPARE(readFile(PathService::getEPGCacheDirectory() + u'/' + file), kXml);
        const QJsonObject metadata =
            QJsonDocument::fromJson(SettingsService::getString(QStringLiteral("epg_metadata"))->toUtf8())
                .object();
        QCOMPARE(metadata.value("url").toString(), url);
        QCOMPARE(metadata.value("fileName").toString(), file);
        QCOMPARE(qint64(metadata.value("cacheTime").toDouble()), localAt(1, 10, 0).toMSecsSinceEpoch());
        // size counts QString characters rather than UTF-8 bytes, which differ here because of the
        // non-ASCII name in kXml.
        QCOMPARE(metadata.value("size").toInt(), QString::fromUtf8(kXml).size());

        GuideClock::setForTesting([] { return localAt(1, 23, 59); });
        QCOMPARE(blockingWait(EPGService::loadEPG(url)), QString::fromUtf8(kXml));
        QCOMPARE(server.requests().size(), 1);

        GuideClock::setForTesting([] { return localAt(2, 0, 0); });
        QVERIFY(!EPGService::isEPGCacheValid(url));
        blockingWait(EPGService::loadEPG(url));
        QCOMPARE(server.requests().size(), 2);
    }

    // Loading a, b, a, b downloads four times because the metadata holds a single URL and each
    // switch invalidates it, yet both cache files stay on disk.
    void onlyTheLastUrlIsRemembered() {
        LoopbackHttpServer server([](const auto&) { return Response{200, {}, kXml}; });
        const QString a = server.url(QStringLiteral("/a.xml")).toString();
        const QString b = server.url(QStringLiteral("/b.xml")).toString();
        const QStringList order{a, b, a, b};
        for (const QString& url : order)
            blockingWait(EPGService::loadEPG(url));
        QCOMPARE(server.requests().size(), 4);
        QCOMPARE(cacheFiles().size(), 2);
    }

    // Each row writes the metadata directly; valid is the expected result of isEPGCacheValid for
    // URL "U", and readable says whether readCachedEPG returns the file contents.
    void damagedMetadataMeansNoCache_data() {
        QTest::addColumn<QString>("metadata");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<bool>("readable");
        const auto meta = [](const char* url, const char* file, const QString& time) {
            return QStringLiteral("{\"url\":\"%1\",\"fileName\":\"%2\",\"cacheTime\":%3}")
                .arg(url, file, time);
        };
        const QString ms = QString::number(localAt(1, 8, 0).toMSecsSinceEpoch());
        QTest::newRow("good") << meta("U", "f.xml", ms) << true << true;
        QTest::newRow("other url") << meta("V", "f.xml", ms) << false << false;
        // One millisecond before local midnight of the pinned day counts as the previous day.
        QTest::newRow("yesterday") << meta("U", "f.xml",
                                           QString::number(localAt(1, 0, 0).toMSecsSinceEpoch() - 1))
                                   << false << true;
        // A quoted cacheTime is rejected rather than parsed as a number.
        QTest::newRow("time as text") << meta("U", "f.xml", u'"' + ms + u'"') << false << false;
        QTest::newRow("not json") << "{url" << false << false;
        // The metadata alone makes the cache valid even when the named file is absent; reading it
        // then yields nothing.
        QTest::newRow("no file") << meta("U", "none.xml", ms) << true << false;
    }
    void damagedMetadataMeansNoCache() {
        QFETCH(QString, metadata);
        QFETCH(bool, valid);
        QFETCH(bool, readable);
        QFile file(PathService::getEPGCacheDirectory() + QStringLiteral("/f.xml"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("cached");
        file.close();
        SettingsService::setString(QStringLiteral("epg_metadata"), metadata);
        QCOMPARE(EPGService::isEPGCacheValid(QStringLiteral("U")), valid);
        QCOMPARE(
            blockingWait(EPGService::readCachedEPG(QStringLiteral("U"))).value_or(QStringLiteral("<none>")),
            readable ? QStringLiteral("cached") : QStringLiteral("<none>"));
    }

    // A stored value of "<raw>" means the expected text is the body decoded as UTF-8; fellBack
    // says whether the decompression error and the direct-decode log lines appear.
    void textPathDecompression_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("fellBack");
        // Gzip is recognised from the path suffix regardless of case.
        QTest::newRow("upper-case .GZ")
            << "/GUIDE.XML.GZ" << gzipped(kXml) << QString::fromUtf8(kXml) << false;
        // Concatenated gzip members decode to the joined text.
        QTest::newRow("two members") << "/g.gz" << gzipped("<tv>") + gzipped("</tv>") << "<tv></tv>" << false;
        // A .gz path with a non-gzip body falls back to direct decoding, and the invalid byte
        // becomes U+FFFD.
        QTest::newRow(".gz but plain")
            << "/g.xml.gz" << QByteArray("<tv>\xff</tv>") << "<tv>\uFFFD</tv>" << true;
        QTest::newRow("truncated gzip") << "/g.gz" << gzipped(kXml).left(20) << "<raw>" << true;
        QTest::newRow("plain, lenient UTF-8")
            << "/g.xml" << QByteArray("<a>\xc3</a>") << "<a>\uFFFD</a>" << false;
        // Over 256 KiB of three-byte characters: the text is decoded in
        // pieces, and piece ends fall inside characters.
        const QByteArray wide = QString(100000, QChar(0x9891)).toUtf8();
        // 100000 characters of three bytes each make 300000 bytes, which is more than 256 KiB
        // (262144 bytes).
        QTest::newRow("wide text, plain") << "/w.xml" << wide << "<raw>" << false;
        QTest::newRow("wide text, gzip") << "/w.xml.gz" << gzipped(wide) << QString::fromUtf8(wide) << false;
        // The first two bytes of a three-byte character are appended at the very end of the body.
        QTest::newRow("cut at the end") << "/c.xml" << wide + "\xe9\xa2"
                                        << "<raw>" << false;
    }
    void textPathDecompression() {
        QFETCH(QString, path);
        QFETCH(QByteArray, body);
        QFETCH(QString, stored);
        QFETCH(bool, fellBack);
        LoopbackHttpServer server([body](const auto&) { return Response{200, {}, body}; });
        CapturedStdout out;
        const QString text = blockingWait(EPGService::loadEPG(server.url(path).toString()));
        const QByteArray console = out.text();
        out.restore();
        QCOMPARE(text, stored == "<raw>" ? QString::fromUtf8(body) : stored);
        QCOMPARE(console.contains("[ERROR] EPG: Decompression failed - "), fellBack);
        QCOMPARE(console.contains(", trying direct decode\n"), fellBack);
    }

    // Rows check the User-Agent that both download paths send: the default one, an explicit agent
    // argument, and a User-Agent entry in the headers, which wins over the argument.
    void requestHeaders_data() {
        QTest::addColumn<std::optional<HeaderMap>>("headers");
        QTest::addColumn<std::optional<QString>>("userAgent");
        QTest::addColumn<QByteArray>("sentAgent");
        QTest::addColumn<QByteArray>("sentExtra");
        HeaderMap custom;
        custom.insert(QStringLiteral("X-Extra"), QStringLiteral("1"));
        HeaderMap overriding = custom;
        overriding.insert(QStringLiteral("User-Agent"), QStringLiteral("FromHeaders"));
        QTest::newRow("default") << std::optional<HeaderMap>() << std::optional<QString>()
                                 << QByteArray("QuorvelPlayer/1.0") << QByteArray();
        QTest::newRow("given agent") << std::optional<HeaderMap>(custom) << std::optional<QString>("Mine/2")
                                     << QByteArray("Mine/2") << QByteArray("1");
        QTest::newRow("header overrides")
            << std::optional<HeaderMap>(overriding) << std::optional<QString>("Mine/2")
            << QByteArray("FromHeaders") << QByteArray("1");
    }
    void requestHeaders() {
        QFETCH(std::optional<HeaderMap>, headers);
        QFETCH(std::optional<QString>, userAgent);
        QFETCH(QByteArray, sentAgent);
        QFETCH(QByteArray, sentExtra);
        LoopbackHttpServer server([](const auto&) { return Response{200, {}, kXml}; });
        const QString url = server.url(QStringLiteral("/g.xml")).toString();
        blockingWait(EPGService::downloadAndCacheEPG(url, headers, userAgent));
        blockingWait(EPGService::downloadAndCacheEPG2(url, headers, userAgent));
        QCOMPARE(server.requests().size(), 2);
        for (const LoopbackHttpServer::Request& request : server.requests()) {
            // values() returns every User-Agent header, so comparing the whole list also shows the
            // header is sent exactly once.
            QCOMPARE(request.values("User-Agent"), QList<QByteArray>{sentAgent});
            QCOMPARE(request.value("X-Extra"), sentExtra);
        }
    }

    // Both paths turn a 404 into the same AppError message but log differently worded errors;
    // nothing is cached and no metadata is written.
    void failedStatus() {
        LoopbackHttpServer server([](const auto&) { return Response{404, {}, "gone"}; });
        const QString url = server.url(QStringLiteral("/g.xml")).toString();
        CapturedStdout out;
        QCOMPARE(errorOf(EPGService::loadEPG(url)), QStringLiteral("Failed to download EPG: 404"));
        QCOMPARE(errorOf(EPGService::downloadAndCacheEPG2(url)),
                 QStringLiteral("Failed to download EPG: 404"));
        const QByteArray console = out.text();
        out.restore();
        QVERIFY(console.contains("[ERROR] EPG: Error downloading - Failed to download EPG: 404\n"));
        QVERIFY(console.contains("[ERROR] EPG: Error downloading EPG - Failed to download EPG: 404\n"));
        QVERIFY(cacheFiles().isEmpty());
        QVERIFY(!SettingsService::getString(QStringLiteral("epg_metadata")));
    }

    // A listener that accepts connections but never replies forces the timeout, and the 200 ms
    // limit appears in the message as 0.2 seconds.
    void noAnswerWithinTheLimit() {
        QTcpServer silent; // accepts and never answers
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        const QString url = QStringLiteral("http://127.0.0.1:%1/g.xml").arg(silent.serverPort());
        EPGService::setTimeoutForTesting(std::chrono::milliseconds(200));
        CapturedStdout quiet;
        QCOMPARE(errorOf(EPGService::downloadAndCacheEPG(url)),
                 QStringLiteral("Failed to download EPG: No response within 0.2 seconds"));
        QCOMPARE(errorOf(EPGService::downloadAndCacheEPG2(url)),
                 QStringLiteral("Failed to download EPG: No response within 0.2 seconds"));
        QVERIFY(cacheFiles().isEmpty());
    }

    // Gzip is detected either by the magic bytes or by a content type compared without regard to
    // case; a single byte that could start the magic is not enough.
    void streamingKeepsTheBytes_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<bool>("gzip");
        QTest::newRow("gzip by magic, plain type") << gzipped(kXml) << QByteArray("text/xml") << true;
        QTest::newRow("gzip by type") << kXml << QByteArray("Application/X-GZIP") << true;
        QTest::newRow("one byte") << QByteArray("\x1f") << QByteArray("text/xml") << false;
        QTest::newRow("plain") << kXml << QByteArray("application/xml") << false;
    }
    void streamingKeepsTheBytes() {
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, contentType);
        QFETCH(bool, gzip);
        LoopbackHttpServer server([&](const auto&) {
            return Response{200, {{"Content-Type", contentType}}, body};
        });
        // An address with a query string still produces exactly one cache file, named by
        // _generateEPGCacheFileName.
        const QString url = server.url(QStringLiteral("/feed?day=1")).toString();
        CapturedStdout out;
        const QString path = blockingWait(EPGService::downloadAndCacheEPG2(url));
        const QByteArray console = out.text();
        out.restore();

        QCOMPARE(path, PathService::getEPGCacheDirectory() + u'/' +
                           EPGService::_generateEPGCacheFileName(url, gzip));
        QVERIFY(path.endsWith(gzip ? ".xml.gz" : ".xml"));
        QCOMPARE(readFile(path), body);
        QCOMPARE(cacheFiles().size(), 1); // no temporary file left
        // The streaming path writes no metadata to settings.
        QVERIFY(!SettingsService::getString(QStringLiteral("epg_metadata")));
        QVERIFY(console.contains("[INFO] EPG: Cached to " + path.toUtf8() + " (" +
                                 QByteArray::number(body.size()) + " bytes, " + (gzip ? "gzipped" : "plain") +
                                 ")\n"));

        // The same address again replaces the file.
        blockingWait(EPGService::downloadAndCacheEPG2(url));
        QCOMPARE(cacheFiles().size(), 1);
    }

    // A file already at the temporary name derived from the pinned clock is neither overwritten
    // nor removed, and the download still completes with the right contents.
    void streamingLeavesAnotherDownloadsFileAlone() {
        LoopbackHttpServer server([](const auto&) { return Response{200, {}, kXml}; });
        const QString taken =
            PathService::getEPGCacheDirectory() +
            QStringLiteral("/epg_download_%1.tmp").arg(localAt(1, 10, 0).toMSecsSinceEpoch());
        QFile other(taken);
        QVERIFY(other.open(QIODevice::WriteOnly));
        other.write("another download");
        other.close();
        CapturedStdout quiet;
        const QString path = blockingWait(EPGService::downloadAndCacheEPG2(server.url("/g.xml").toString()));
        QCOMPARE(readFile(path), kXml);
        QCOMPARE(readFile(taken), QByteArray("another download"));
    }

    void streamingReportsEvery10MiB() {
        // 21 MiB plus 5 bytes is 22020101 bytes, which crosses 10 MiB and 20 MiB once each, so
        // exactly two progress lines appear, and the log's "MB" counts units of 1024 * 1024 bytes.
        const QByteArray body(21 * 1024 * 1024 + 5, 'x');
        LoopbackHttpServer server([&](const auto&) { return Response{200, {}, body}; });
        CapturedStdout out;
        const QString path =
            blockingWait(EPGService::downloadAndCacheEPG2(server.url("/big.xml").toString()));
        const QByteArray console = out.text();
        out.restore();
        QCOMPARE(QFileInfo(path).size(), body.size());
        QCOMPARE(console.count("[DEBUG] EPG: Downloaded "), 2);
        QVERIFY(console.contains("[DEBUG] EPG: Downloaded 10.0 MB...\n"));
        QVERIFY(console.contains("[DEBUG] EPG: Downloaded 20.0 MB...\n"));
        QVERIFY(console.contains("[DEBUG] EPG: Download completed, size: 22020101 bytes\n"));
    }
};

QTEST_GUILESS_MAIN(TestEpgService)
#include "tst_epg_service.moc"
