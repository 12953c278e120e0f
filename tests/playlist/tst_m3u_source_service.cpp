/*
 * Tests M3USourceService end to end against a loopback HTTP server and a fresh TestEnvironment for
 * each test. Each test creates and stores sources with createSource, then loads, opens, refreshes
 * or deletes them. It then checks the parsed channels, the guide address, the files in the cache
 * directory, the requests the server recorded and the text of the log. blockingWait turns each
 * coroutine call into a plain result or a thrown AppError. init and cleanup reset the database and
 * HTTP client singletons and clear the EPG load starter, so no state carries from one test or data
 * row to the next.
 */
#include "playlist/blocking_wait.h"
#include "playlist/cache_service.h"
#include "playlist/database_service.h"
#include "playlist/http_client_service.h"
#include "playlist/m3u_parser.h"
#include "playlist/m3u_source_service.h"
#include "shell/app_error.h"
#include "shell/logger_service.h"
#include "shell/path_service.h"
#include "support/loopback_http_server.h"
#include "support/test_environment.h"

#include <QCoroFuture>
#include <QDir>
#include <QPromise>
#include <QTest>

using Headers = QList<QPair<QString, QString>>;

namespace {

// "央视" / "中央一台" in GBK, without byte-order mark.
const QByteArray kGbkPlaylist =
    "#EXTM3U url-tvg=\"http://guide/gbk.xml\"\n"
    "#EXTINF:-1 group-title=\"\xD1\xEB\xCA\xD3\",\xD6\xD0\xD1\xEB\xD2\xBB\xCC\xA8\n"
    "http://s/1\n";
// The same playlist as kGbkPlaylist, written as UTF-8. Online GBK rows expect the cache file to
// hold these bytes, so the cache keeps the decoded text as UTF-8 rather than the downloaded bytes.
const QByteArray kGbkAsUtf8 = "#EXTM3U url-tvg=\"http://guide/gbk.xml\"\n"
                              "#EXTINF:-1 group-title=\"央视\",中央一台\n"
                              "http://s/1\n";
// UTF-8 byte-order mark. Rows that prefix it expect the cache to hold kUtf8Playlist, so the mark
// does not survive into the cache.
const QByteArray kBom = "\xEF\xBB\xBF";
const QByteArray kUtf8Playlist = "#EXTM3U\n#EXTINF:-1 group-title=\"Ünï\",Chännel ☃\nhttp://s/2\n";

// Turns the ordered pair list used as a test data column into the HeaderMap that the service and
// the starter take.
HeaderMap toMap(const Headers& headers) {
    HeaderMap map;
    for (const auto& [name, value] : headers)
        map.insert(name, value);
    return map;
}

// Gives a visible marker instead of empty bytes when the cache file is absent, so a comparison
// with the expected content fails with a recognisable value.
QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// "group/name (id): url, url", and the guide address.
QStringList describe(const QList<ChannelWithRoutes>& channels) {
    // Two channel lists compare equal only when every group, name, id and route URL matches, in
    // order.
    QStringList out;
    for (const ChannelWithRoutes& c : channels) {
        QStringList urls;
        for (const ChannelRoute& route : c.routes)
            urls.append(QString::number(route.index) + u'=' + route.channel.url);
        out.append(c.group + u'/' + c.name + QStringLiteral(" (") + c.id + QStringLiteral("): ") +
                   urls.join(QStringLiteral(", ")));
    }
    return out;
}

// Only regular files count. Tests use this list to show that exactly one cache file exists, or
// none is left behind.
QStringList cacheFiles() {
    return QDir(CacheService::getCacheDirectory()).entryList(QDir::Files);
}

// Record of the injected EPG starter's calls. count adds up across calls, and the other fields
// hold the arguments of the latest call.
struct GuideCall {
    int count = 0;
    QString url;
    std::optional<HeaderMap> headers;
    std::optional<QString> userAgent;
};

// Stands in for the EPG loader: "pending" suspends on the gate until the test finishes it, "fails"
// throws, and any other mode returns at once.
QCoro::Task<> recordingStarter(GuideCall* call, QString mode, QFuture<void> gate, QString url,
                               std::optional<HeaderMap> headers, std::optional<QString> userAgent) {
    *call = {call->count + 1, url, headers, userAgent};
    if (mode == QLatin1String("pending"))
        co_await gate;
    if (mode == QLatin1String("fails"))
        throw AppError(QStringLiteral("guide down"));
}

} // namespace

class TestM3USourceService : public QObject {
    Q_OBJECT

    std::unique_ptr<TestEnvironment> m_env;

    // Accumulated log output of the current environment. Assertions search it for substrings.
    QByteArray log() const { return m_env->logText(); }

    // Stores an online source that points at /list.m3u on the given server and returns the copy
    // that createSource hands back.
    static M3USource storedOnlineSource(const LoopbackHttpServer& server) {
        return blockingWait(
            M3USourceService::createSource(QStringLiteral("S"), M3USourceType::onlineUrl,
                                           server.url(QStringLiteral("/list.m3u")).toString()));
    }

    // Reads the source back from storage, so tests see the cache path and cache time that the
    // service wrote rather than the caller's older copy. With nothing stored it yields a text
    // source with default options.
    static M3USource stored() {
        const QList<M3USource> all = blockingWait(M3USourceService::getAllSources());
        return all.value(0, M3USource({}, M3USourceType::textContent, {}));
    }

private Q_SLOTS:
    // Singletons are reset before the new environment is built, and the logger is initialised only
    // after the environment exists.
    void init() {
        DatabaseService::resetForTesting();
        HttpClientService::resetForTesting();
        M3USourceService::setEpgLoadStarter({});
        m_env = std::make_unique<TestEnvironment>();
        LoggerService::initialize();
    }
    // Mirrors init, so a test that throws still leaves no injected starter or database state
    // behind.
    void cleanup() {
        DatabaseService::resetForTesting();
        HttpClientService::resetForTesting();
        M3USourceService::setEpgLoadStarter({});
        m_env.reset();
    }

    // One row per source type and encoding. cached is empty for rows that are not online, and then
    // the cache check is skipped.
    void loadsEachSourceType_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("epgUrl");
        QTest::addColumn<QByteArray>("cached"); // what an online source's cache file holds
        const int text = int(M3USourceType::textContent), local = int(M3USourceType::localFile),
                  online = int(M3USourceType::onlineUrl);
        QTest::newRow("text") << text << kUtf8Playlist << "Ünï"
                              << "Chännel ☃"
                              << "" << QByteArray();
        QTest::newRow("local GBK") << local << kGbkPlaylist << "央视"
                                   << "中央一台"
                                   << "http://guide/gbk.xml" << QByteArray();
        QTest::newRow("local UTF-8 with BOM") << local << kBom + kUtf8Playlist << "Ünï"
                                              << "Chännel ☃"
                                              << "" << QByteArray();
        QTest::newRow("online GBK") << online << kGbkPlaylist << "央视"
                                    << "中央一台"
                                    << "http://guide/gbk.xml" << kGbkAsUtf8;
        QTest::newRow("online UTF-8 with BOM") << online << kBom + kUtf8Playlist << "Ünï"
                                               << "Chännel ☃"
                                               << "" << kUtf8Playlist;
    }

    void loadsEachSourceType() {
        QFETCH(int, type);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, group);
        QFETCH(QString, name);
        QFETCH(QString, epgUrl);
        QFETCH(QByteArray, cached);
        LoopbackHttpServer server([&](const LoopbackHttpServer::Request&) {
            return LoopbackHttpServer::Response{200, {}, bytes};
        });
        // A text source takes the decoded string itself. A local source gets the raw bytes written
        // to a file, and an online source has the server send them raw, so only those two types go
        // through encoding detection.
        QString content = QString::fromUtf8(bytes);
        if (type == int(M3USourceType::localFile)) {
            content = m_env->dataHome() + QStringLiteral("/picked.m3u");
            QFile file(content);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(bytes);
        } else if (type == int(M3USourceType::onlineUrl)) {
            content = server.url(QStringLiteral("/list.m3u")).toString();
        }
        const M3USource source =
            blockingWait(M3USourceService::createSource(QStringLiteral("S"), M3USourceType(type), content));

        // loadSource yields the parsed channels and the guide address that the playlist declares.
        const M3USourceLoadResult result = blockingWait(M3USourceService::loadSource(source));

        QCOMPARE(result.channels.size(), 1);
        QCOMPARE(result.channels[0].group, group);
        QCOMPARE(result.channels[0].name, name);
        // Rows with an empty epgUrl expect no guide address at all.
        QCOMPARE(result.epgUrl.value_or(QString()), epgUrl);
        // Read through stored(), because only the stored row carries the cache path written during
        // the load.
        if (!cached.isEmpty())
            QCOMPARE(readFile(*stored().cacheFilePath()), cached);
    }

    // Shows that an online source is fetched once, served from its cache afterwards, fetched again
    // on an explicit refresh or when its file is gone, and has its cache removed together with its
    // row.
    void onlineSourceIsDownloadedOnceUntilRefreshed() {
        LoopbackHttpServer server([](const LoopbackHttpServer::Request&) {
            return LoopbackHttpServer::Response{200, {}, kUtf8Playlist};
        });
        HeaderMap headers;
        headers.insert(QStringLiteral("X-Token"), QStringLiteral("t"));
        const M3USource source =
            blockingWait(M3USourceService::createSource(QStringLiteral("Online"), M3USourceType::onlineUrl,
                                                        server.url(QStringLiteral("/list.m3u")).toString(),
                                                        QStringLiteral("Custom/3"), std::nullopt, headers));

        // The first load downloads the playlist and records a cache path in the stored row.
        blockingWait(M3USourceService::loadSource(source));
        // The caller's copy has no cache path: the stored row is read again.
        QCOMPARE(blockingWait(M3USourceService::loadSource(source)).channels.size(), 1);
        // One request after two loads means the second load came from the cache.
        QCOMPARE(server.requests().size(), 1);
        // Exactly one User-Agent value: the source's custom agent replaces any default instead of
        // being sent alongside it.
        QCOMPARE(server.requests()[0].values("User-Agent"), QList<QByteArray>{"Custom/3"});
        QCOMPARE(server.requests()[0].value("X-Token"), QByteArray("t"));
        QVERIFY(log().contains("Downloading from URL: " + source.content().toUtf8()));
        QVERIFY(log().contains("Loading from cache: "));
        const M3USource first = stored();
        QVERIFY(first.cacheTime());
        // The cache directory holds a single file, and it is the one the stored row names.
        QCOMPARE(cacheFiles(), QStringList{QFileInfo(*first.cacheFilePath()).fileName()});

        // updateSourceCache downloads again even though a cache exists.
        const M3USource refreshed = blockingWait(M3USourceService::updateSourceCache(first));
        QCOMPARE(server.requests().size(), 2);
        QCOMPARE(stored().cacheFilePath(), refreshed.cacheFilePath());
        // Still one file, and it carries the refreshed name, so the earlier cache file does not
        // linger next to it.
        QCOMPARE(cacheFiles(), QStringList{QFileInfo(*refreshed.cacheFilePath()).fileName()});
        QVERIFY(log().contains("Updating cache for: Online"));

        // A cache file deleted by hand is downloaded again.
        QVERIFY(QFile::remove(*refreshed.cacheFilePath()));
        // The copy's cache path now points at nothing, so this load goes to the server a third
        // time.
        blockingWait(M3USourceService::loadSource(refreshed));
        QCOMPARE(server.requests().size(), 3);

        // Deleting the stored source removes both its row and its cache file.
        blockingWait(M3USourceService::deleteSource(stored()));
        QVERIFY(cacheFiles().isEmpty());
        QVERIFY(blockingWait(M3USourceService::getAllSources()).isEmpty());
        QVERIFY(log().contains("Cache file deleted: "));
    }

    // A download is parsed while it arrives; what the load gives and what
    // the cache keeps are those of the whole body, wherever the pieces end.
    void downloadReadAsItArrives_data() {
        // bytes is the served body, pieceBytes is the size of each write from the server, and
        // cached is the UTF-8 text the cache file must end up holding.
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<qsizetype>("pieceBytes");
        QTest::addColumn<QByteArray>("cached");
        // Hundreds of entries with multi-byte characters, so some piece boundary at 997 bytes
        // falls inside a character.
        QByteArray many = "#EXTM3U url-tvg=\"http://guide/x.xml\"\n";
        for (int i = 0; i < 400; ++i)
            many += "#EXTINF:-1 tvg-id=\"c" + QByteArray::number(i) + "\" group-title=\"Grüppe " +
                    QByteArray::number(i % 7) + "\",Chännel ☃ " + QByteArray::number(i % 150) +
                    "\nhttp://s/" + QByteArray::number(i) + "\n";
        QTest::newRow("UTF-8, pieces end inside characters") << many << qsizetype(997) << many;
        // Two-byte pieces split the three-byte mark across writes.
        QTest::newRow("UTF-8 with BOM, the mark split")
            << kBom + kUtf8Playlist << qsizetype(2) << kUtf8Playlist;
        QTest::newRow("GBK") << kGbkPlaylist << qsizetype(5) << kGbkAsUtf8;
    }

    void downloadReadAsItArrives() {
        QFETCH(QByteArray, bytes);
        QFETCH(qsizetype, pieceBytes);
        QFETCH(QByteArray, cached);
        LoopbackHttpServer server([&](const LoopbackHttpServer::Request&) {
            LoopbackHttpServer::Response response{200, {}, bytes};
            response.pieceBytes = pieceBytes;
            return response;
        });
        const M3USource source = storedOnlineSource(server);

        // openSource gives channels already merged into routes, so the expectation is merged the
        // same way.
        const M3USourceOpenResult opened = blockingWait(M3USourceService::openSource(source));

        // The expectation comes from parsing the whole cached text in one go, so streamed parsing
        // must match a single-shot parse.
        const M3UParseResult expected = M3UParser::parseWithMetadata(QString::fromUtf8(cached));
        QCOMPARE(describe(opened.channels), describe(M3UParser::mergeChannelsToRoutes(expected.channels)));
        QCOMPARE(opened.epgUrl, expected.epgUrl);
        QCOMPARE(readFile(*stored().cacheFilePath()), cached);
        // Streaming leaves exactly one cache file.
        QCOMPARE(cacheFiles().size(), 1);
    }

    // A body cut short, or one that does not parse, fails the load without
    // hanging, and a cut body leaves no file behind.
    void downloadFailingMidwayFails_data() {
        // cut makes the server promise more bytes than it sends and then close the connection.
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("cut");
        QTest::addColumn<QString>("message");
        // Over 200,000 bytes, so the body spans many 16 KiB pieces and the failure comes after
        // several of them have arrived.
        QByteArray half = "#EXTM3U\n";
        while (half.size() < 200'000)
            half += "#EXTINF:-1,Channel\nhttp://s/a\n";
        QTest::newRow("connection drops") << half << true << "Failed to download M3U file: ";
        // The bad escape sits in the first lines and the large body follows, so parsing fails
        // while the download still has data to deliver.
        QTest::newRow("malformed stream header")
            << "#EXTM3U\n#KODIPROP:inputstream.adaptive.stream_headers=A=%zz&B=1\n#EXTINF:-1,N\nhttp://s\n" +
                   half
            << false << "Malformed percent escape";
    }

    void downloadFailingMidwayFails() {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, cut);
        QFETCH(QString, message);
        LoopbackHttpServer server([&](const LoopbackHttpServer::Request&) {
            LoopbackHttpServer::Response response{200, {}, bytes};
            if (cut)
                response.headers = {{"Content-Length", QByteArray::number(bytes.size() * 2)}};
            response.pieceBytes = 16'384;
            response.closeAfterBody = cut;
            return response;
        });
        const M3USource source = storedOnlineSource(server);
        try {
            blockingWait(M3USourceService::openSource(source));
            QFAIL("the load should fail");
        } catch (const AppError& error) {
            QVERIFY2(error.message().contains(message), qPrintable(error.message()));
        }
        // A body that arrived whole is kept, as any download is.
        QCOMPARE(cacheFiles().size(), cut ? 0 : 1);
    }

    void failedDownloadLeavesNoCache_data() {
        // The row's address, with "~" replaced by the test server's base URL before use.
        QTest::addColumn<QString>("address"); // "~" stands for the test server
        QTest::addColumn<QString>("message"); // empty: any
        QTest::newRow("404") << "~/missing"
                             << "Failed to download M3U file: 404";
        QTest::newRow("local file address") << "file:///etc/hostname"
                                            << "Not an http or https address: file:///etc/hostname";
        // No exact message is checked for the redirect row. It only has to fail and leave no
        // cache.
        QTest::newRow("redirect to a local file") << "~/to-file"
                                                  << "";
    }

    void failedDownloadLeavesNoCache() {
        QFETCH(QString, address);
        QFETCH(QString, message);
        // /to-file answers with a redirect to a file: address, and every other path gets a 404.
        LoopbackHttpServer server([](const LoopbackHttpServer::Request& request) {
            return request.target == "/to-file"
                       ? LoopbackHttpServer::Response::redirect("file:///etc/hostname")
                       : LoopbackHttpServer::Response{404, {}, "no"};
        });
        // Turns "~/missing" into a path on the server's own URL.
        address.replace(u'~', server.url(QString()).toString());
        const M3USource source = blockingWait(
            M3USourceService::createSource(QStringLiteral("Online"), M3USourceType::onlineUrl, address));
        try {
            blockingWait(M3USourceService::loadSource(source));
            QFAIL("the load should fail");
        } catch (const AppError& error) {
            if (!message.isEmpty())
                QCOMPARE(error.message(), message);
        }
        // Every failing row leaves no cache file and no cache path in the stored row, and logs the
        // download error.
        QVERIFY(cacheFiles().isEmpty());
        QVERIFY(!stored().cacheFilePath());
        QVERIFY(log().contains("Error downloading M3U file: "));
    }

    // Error messages from load and refresh paths that never reach the network.
    void failuresCarryTheirMessage_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("refresh");
        QTest::addColumn<QString>("message");
        QTest::newRow("missing local file")
            << int(M3USourceType::localFile) << false << "Local file not found: /nonexistent/list.m3u";
        QTest::newRow("refresh a text source")
            << int(M3USourceType::textContent) << true << "Only online URL sources can be updated";
        QTest::newRow("refresh a local source")
            << int(M3USourceType::localFile) << true << "Only online URL sources can be updated";
    }

    void failuresCarryTheirMessage() {
        QFETCH(int, type);
        QFETCH(bool, refresh);
        QFETCH(QString, message);
        // Built directly rather than stored. The same nonexistent path serves as content for every
        // type, and only the local row ever reads it.
        const M3USource source(QStringLiteral("S"), M3USourceType(type),
                               QStringLiteral("/nonexistent/list.m3u"));
        try {
            // Refresh rejects text and local sources by type, before their content is used.
            if (refresh)
                blockingWait(M3USourceService::updateSourceCache(source));
            else
                blockingWait(M3USourceService::loadSource(source));
            QFAIL("no error");
        } catch (const AppError& error) {
            QCOMPARE(error.message(), message);
        }
    }

    // The CacheService helpers on missing input, and the cache file naming.
    void cacheFileOperations() {
        const QString missing = CacheService::getCacheDirectory() + QStringLiteral("/gone.m3u");
        try {
            blockingWait(CacheService::readCacheFile(missing));
            QFAIL("no error");
        } catch (const AppError& error) {
            QCOMPARE(error.message(), QStringLiteral("Cache file not found: ") + missing);
        }
        // A source with no cache path and a path whose file is absent both count as not cached.
        QVERIFY(!blockingWait(CacheService::hasCached(std::nullopt)));
        QVERIFY(!blockingWait(CacheService::hasCached(missing)));
        // Deleting an absent file neither throws nor logs a deletion.
        blockingWait(CacheService::deleteCacheFile(missing)); // nothing to delete: no error
        QVERIFY(!log().contains("Cache file deleted: "));

        // The name starts with the number passed in, then an underscore, digits and ".m3u".
        const QString name =
            CacheService::cacheFileName(QStringLiteral("http://a/list.m3u"), 1'700'000'000'000);
        QVERIFY2(QRegularExpression(QStringLiteral(R"(^1700000000000_\d+\.m3u$)")).match(name).hasMatch(),
                 qPrintable(name));
        // The same address and number give the same name again, so the name follows from its
        // inputs.
        QCOMPARE(CacheService::cacheFileName(QStringLiteral("http://a/list.m3u"), 1'700'000'000'000), name);
    }

    void guideLoad_data() {
        // declared goes into the playlist header as x-tvg-url, own is the source's epgUrl option,
        // and started is the address the starter must receive.
        QTest::addColumn<QString>("declared"); // empty: the playlist declares none
        QTest::addColumn<QVariant>("own");     // null: the source has none
        QTest::addColumn<Headers>("headers");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("started"); // empty: no guide load
        const QString declared = QStringLiteral("http://g/declared.xml");
        const QString own = QStringLiteral("http://g/own.xml");
        // The starter gets the declared address even though the source has one of its own.
        QTest::newRow("declared wins over the source's own")
            << declared << QVariant(own) << Headers{{"X-A", "1"}} << "ok" << declared;
        QTest::newRow("the source's own when none declared")
            << "" << QVariant(own) << Headers{} << "ok" << own;
        QTest::newRow("no address, no load") << "" << QVariant() << Headers{} << "ok"
                                             << "";
        // An empty own address counts as no address, so nothing is started.
        QTest::newRow("empty own address, no load") << "" << QVariant(QString("")) << Headers{} << "ok"
                                                    << "";
        // The load returns while the starter is still suspended on the gate.
        QTest::newRow("not waited for") << declared << QVariant() << Headers{} << "pending" << declared;
        // The starter's exception does not reach the caller and shows up only as a log line.
        QTest::newRow("failure is only logged") << declared << QVariant() << Headers{} << "fails" << declared;
    }

    void guideLoad() {
        QFETCH(QString, declared);
        QFETCH(QVariant, own);
        QFETCH(Headers, headers);
        QFETCH(QString, mode);
        QFETCH(QString, started);
        GuideCall call;
        // The promise is started but left unfinished, so a starter in "pending" mode stays
        // suspended on its future.
        QPromise<void> gate;
        gate.start();
        M3USourceService::setEpgLoadStarter(
            [&](QString url, std::optional<HeaderMap> h, std::optional<QString> ua) {
                return recordingStarter(&call, mode, gate.future(), url, h, ua);
            });
        const QString header = declared.isEmpty() ? QStringLiteral("#EXTM3U")
                                                  : QStringLiteral("#EXTM3U x-tvg-url=\"%1\"").arg(declared);
        const M3USource source(QStringLiteral("Src"), M3USourceType::textContent,
                               header + QStringLiteral("\n#EXTINF:-1,A\nhttp://s/a\n"),
                               {.userAgent = QStringLiteral("UA/1"),
                                .epgUrl = own.isNull() ? std::nullopt : std::optional(own.toString()),
                                .customHeaders = toMap(headers)});

        const M3USourceLoadResult result = blockingWait(M3USourceService::loadSource(source));

        // The result always reports the playlist's declared address, even when the load was
        // started with the source's own.
        QCOMPARE(result.epgUrl.value_or(QString()), declared);
        QCOMPARE(call.count, started.isEmpty() ? 0 : 1);
        if (!started.isEmpty()) {
            QCOMPARE(call.url, started);
            QCOMPARE(call.userAgent, std::optional<QString>(QStringLiteral("UA/1")));
            // An empty header map reaches the starter as nullopt rather than as an empty map.
            QVERIFY(call.headers == (headers.isEmpty() ? std::nullopt : std::optional(toMap(headers))));
            QVERIFY(
                log().contains("Starting EPG load in background for: Src (url: " + started.toUtf8() + ")"));
        }
        QCOMPARE(log().contains("EPG load failed (non-blocking): guide down"),
                 mode == QLatin1String("fails"));
        // Finishing the promise lets a suspended "pending" starter resume before gate goes out of
        // scope.
        gate.finish();
    }

    // Rows that pin both validators: only parsable http and https addresses are URLs, and text
    // counts as a playlist when it starts with #EXTM3U or #EXTINF after leading whitespace.
    void validators_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("url");
        QTest::addColumn<bool>("playlist");
        QTest::newRow("https address") << "https://host/list.m3u" << true << false;
        QTest::newRow("http address") << "http://host:8080/a?b=c" << true << false;
        QTest::newRow("ftp address") << "ftp://host/list.m3u" << false << false;
        QTest::newRow("file address") << "file:///home/list.m3u" << false << false;
        QTest::newRow("no scheme") << "host/list.m3u" << false << false;
        QTest::newRow("unparsable") << "http://ho st/" << false << false;
        QTest::newRow("header") << "#EXTM3U" << false << true;
        QTest::newRow("entry only") << "  #EXTINF:-1,A\nhttp://s/a" << false << true;
        QTest::newRow("blank") << " \n\t" << false << false;
        QTest::newRow("plain text") << "just some text" << false << false;
    }

    void validators() {
        QFETCH(QString, text);
        QFETCH(bool, url);
        QFETCH(bool, playlist);
        QCOMPARE(M3USourceService::validateUrl(text), url);
        QCOMPARE(M3USourceService::validateM3UContent(text), playlist);
    }

    // The picked file's name loses only a lowercase .m3u8 or .txt extension. An uppercase
    // extension and an extension that is not last both stay in the name.
    void pickedFileNames_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("name");
        QTest::newRow("m3u8") << "/home/u/My List.m3u8"
                              << "My List";
        QTest::newRow("txt") << "/home/u/tv.txt"
                             << "tv";
        QTest::newRow("extension case kept") << "/home/u/TV.M3U"
                                             << "TV.M3U";
        QTest::newRow("only a final extension") << "/home/u/a.m3u.bak"
                                                << "a.m3u.bak";
    }

    void pickedFileNames() {
        QFETCH(QString, path);
        QFETCH(QString, name);
        const M3USource source = M3USourceService::sourceFromPickedFile(path);
        QCOMPARE(source.name(), name);
        QCOMPARE(source.content(), path);
        QCOMPARE(source.type(), M3USourceType::localFile);
        // A source made from a picked file is not stored yet, so it has no id.
        QVERIFY(!source.id());
    }
};

QTEST_GUILESS_MAIN(TestM3USourceService)
#include "tst_m3u_source_service.moc"
