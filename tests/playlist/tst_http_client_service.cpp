/*
 * Tests HttpClientService against loopback HTTP servers. The tests cover status and body for
 * buffered and streamed gets, redirect limits, gzip decoding, request header merging and refusal,
 * proxy choice from environment variables and a system proxy reader, and one shared client for
 * concurrent first callers. They also test how WindowsProxyReader reads reg output through a
 * scripted command. route serves the origin's paths, and ProxyEnvironment isolates the proxy
 * variables. init and cleanup reset the shared client and clear the system proxy reader, so no
 * test sees another's client or proxy.
 */
#include "playlist/blocking_wait.h"
#include "playlist/http_client_service.h"
#include "playlist/windows_proxy_reader.h"
#include "shell/app_error.h"
#include "support/loopback_http_server.h"
#include "support/test_environment.h"

#include <QCoroFuture>
#include <QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QPromise>
#include <QSignalSpy>
#include <QTest>
#include <zlib.h>

using Headers = QList<QPair<QString, QString>>;
// Lets CommandResult lists serve as a QTest data column.
Q_DECLARE_METATYPE(WindowsProxyReader::CommandResult)

namespace {

// A window-bits value of 15 + 16 asks zlib for a gzip wrapper; the output is sized with
// deflateBound so one Z_FINISH call completes, then it is trimmed to total_out.
QByteArray gzip(const QByteArray& data) {
    z_stream stream{};
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    QByteArray out(int(deflateBound(&stream, uLong(data.size()))), Qt::Uninitialized);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = uInt(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = uInt(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(qsizetype(stream.total_out));
    deflateEnd(&stream);
    return out;
}

// Fifty copies of a three-line playlist; this is the body the gzip route compresses and the tests
// expect back decoded.
const QByteArray kPlaylist = QByteArray("#EXTM3U\n#EXTINF:-1,Channel\nhttp://stream/1\n").repeated(50);

// Serves /hop/N by redirecting to /hop/N-1 until N reaches 0; for example, /hop/5 takes five
// redirects and /hop/6 takes six. Unknown paths get 404.
LoopbackHttpServer::Response route(const LoopbackHttpServer::Request& request) {
    if (request.target == "/ok")
        return {200, {{"X-Served", "yes"}}, "hello"};
    if (request.target.startsWith("/hop/")) {
        // mid(5) drops "/hop/"; a non-numeric rest converts to 0 and arrives at once.
        const int left = request.target.mid(5).toInt();
        return left > 0 ? LoopbackHttpServer::Response::redirect("/hop/" + QByteArray::number(left - 1))
                        : LoopbackHttpServer::Response{200, {}, "arrived"};
    }
    if (request.target == "/gzip")
        return {200, {{"Content-Encoding", "gzip"}}, gzip(kPlaylist)};
    return {404, {}, "missing"};
}

HeaderMap toMap(const Headers& headers) {
    HeaderMap map;
    for (const auto& [name, value] : headers)
        map.insert(name, value);
    return map;
}

// The probe listens on a free port and closes it when destroyed on return, so the URL names a port
// with nothing listening.
QUrl closedPortUrl() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    return QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(probe.serverPort()));
}

// A caller's own Accept-Encoding (a player's, say) must not stop the client
// from decoding what it negotiates.
HeaderMap acceptGzip() {
    HeaderMap headers;
    headers.insert(QStringLiteral("Accept-Encoding"), QStringLiteral("gzip"));
    return headers;
}

// Waits for the reply if it has not finished, and yields status and body joined by a space, for
// example "200 hello".
QCoro::Task<QByteArray> streamedBody(QUrl url) {
    HttpStreamResponse response = co_await HttpClientService::getStream(url, acceptGzip());
    QNetworkReply* reply = response.reply.get();
    if (!reply->isFinished())
        co_await reply;
    co_return QByteArray::number(response.statusCode) + ' ' + reply->readAll();
}

// A system proxy reading that waits for the gate, so callers overlap.
QCoro::Task<std::optional<QString>> gatedRead(QFuture<void> gate, int* reads, bool fail) {
    ++*reads;
    co_await gate;
    if (fail)
        throw AppError(QStringLiteral("registry unavailable"));
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> fixedRead(QString proxy) {
    co_return proxy;
}

struct ClientOutcome {
    QNetworkAccessManager* client = nullptr;
    QString error;
};

// Stores either the client or the error message, so two concurrent callers can be compared
// afterwards.
QCoro::Task<> clientInto(ClientOutcome* out) {
    try {
        out->client = co_await HttpClientService::getClientAsync();
    } catch (const AppError& error) {
        out->error = error.message();
    }
}

// Records each call's arguments and returns the nth result for the nth call; calls beyond the list
// throw, as when reg cannot run, so an empty list fails the first call.
QCoro::Task<WindowsProxyReader::CommandResult> scriptedReg(QList<WindowsProxyReader::CommandResult> results,
                                                           QList<QStringList>* calls, QStringList arguments) {
    calls->append(arguments);
    if (results.size() < calls->size())
        throw AppError(QStringLiteral("reg is not available"));
    co_return results[calls->size() - 1];
}

// Saves and restores the proxy variables around a test.
class ProxyEnvironment {
public:
    // Saves and unsets each variable; the destructor unsets those saved as null and puts back the
    // others.
    ProxyEnvironment() {
        for (const char* name : kNames) {
            m_saved.append({name, qgetenv(name)});
            qunsetenv(name);
        }
    }
    ~ProxyEnvironment() {
        for (const auto& [name, value] : m_saved)
            value.isNull() ? qunsetenv(name) : qputenv(name, value);
    }

private:
    static constexpr const char* kNames[] = {"http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY",
                                             "no_proxy",   "NO_PROXY",    "all_proxy",  "ALL_PROXY"};
    QList<QPair<const char*, QByteArray>> m_saved;
};

} // namespace

class TestHttpClientService : public QObject {
    Q_OBJECT

    std::unique_ptr<TestEnvironment> m_env;

private Q_SLOTS:
    void init() {
        m_env = std::make_unique<TestEnvironment>();
        // An empty reader means no system proxy is consulted.
        HttpClientService::resetForTesting();
        HttpClientService::setSystemProxyReaderForTesting({});
    }
    void cleanup() {
        HttpClientService::resetForTesting();
        HttpClientService::setSystemProxyReaderForTesting({});
        m_env.reset();
    }

    void responses_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("ok") << "/ok" << 200 << QByteArray("hello");
        QTest::newRow("404 is a response") << "/nothing" << 404 << QByteArray("missing");
        QTest::newRow("5 redirects are followed") << "/hop/5" << 200 << QByteArray("arrived");
        QTest::newRow("a 6th redirect fails") << "/hop/6" << 0 << QByteArray();
        QTest::newRow("gzip is decoded") << "/gzip" << 200 << kPlaylist;
        QTest::newRow("nothing listening fails") << "closed" << 0 << QByteArray();
    }

    void responses() {
        QFETCH(QString, path);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        LoopbackHttpServer server(route);
        const QUrl url = path == QLatin1String("closed") ? closedPortUrl() : server.url(path);

        // Status 0 marks rows where both the buffered and the streamed request must throw.
        if (status == 0) {
            QVERIFY_THROWS_EXCEPTION(AppError, blockingWait(HttpClientService::get(url)));
            QVERIFY_THROWS_EXCEPTION(AppError, blockingWait(streamedBody(url)));
            return;
        }
        const HttpResponse response = blockingWait(HttpClientService::get(url, acceptGzip()));
        QCOMPARE(response.statusCode, status);
        QCOMPARE(response.body, body);
        QCOMPARE(blockingWait(streamedBody(url)), QByteArray::number(status) + ' ' + body);
        // After decoding, the response carries no Content-Encoding header in any letter case.
        for (const QString& name : response.headers.keys())
            QVERIFY2(name.compare(QLatin1String("Content-Encoding"), Qt::CaseInsensitive) != 0,
                     qPrintable(name));
        if (path == QLatin1String("/gzip")) {
            QVERIFY(server.requests().first().value("Accept-Encoding").contains("gzip"));
            // Content-Length is dropped too, since it would no longer match the decoded body.
            QVERIFY(!response.headers.contains(QStringLiteral("Content-Length")));
        }
        if (path == QLatin1String("/ok"))
            QCOMPARE(response.headers.value(QStringLiteral("X-Served")), QStringLiteral("yes"));
    }

    void requestHeaders_data() {
        QTest::addColumn<Headers>("headers");
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QList<QByteArray>>("arrived");
        QTest::newRow("default user agent")
            << Headers{} << QByteArray("User-Agent") << QList<QByteArray>{"QuorvelPlayer/1.0"};
        QTest::newRow("user-agent in any case replaces it")
            << Headers{{"user-agent", "Custom/2"}} << QByteArray("User-Agent")
            << QList<QByteArray>{"Custom/2"};
        QTest::newRow("custom header arrives") << Headers{{"Referer", "http://r/"}, {"X-Token", "abc"}}
                                               << QByteArray("x-token") << QList<QByteArray>{"abc"};
        // Header names match without regard to case, and the later entry wins.
        QTest::newRow("later name of other case replaces")
            << Headers{{"X-Token", "a"}, {"x-TOKEN", "b"}} << QByteArray("X-Token") << QList<QByteArray>{"b"};
    }

    void requestHeaders() {
        QFETCH(Headers, headers);
        QFETCH(QByteArray, name);
        QFETCH(QList<QByteArray>, arrived);
        LoopbackHttpServer server(route);
        blockingWait(HttpClientService::get(server.url(QStringLiteral("/ok")), toMap(headers)));
        QCOMPARE(server.requests().size(), 1);
        // values lists every copy of the header that arrived, so a single element also shows there
        // were no duplicates.
        QCOMPARE(server.requests().first().values(name), arrived);
    }

    void invalidHeadersAreRefused_data() {
        QTest::addColumn<Headers>("headers");
        QTest::newRow("line break in value") << Headers{{"X-A", "1\r\nX-Injected: yes"}};
        QTest::newRow("blank in name") << Headers{{"X A", "1"}};
        QTest::newRow("empty name") << Headers{{"", "1"}};
    }

    void invalidHeadersAreRefused() {
        QFETCH(Headers, headers);
        LoopbackHttpServer server(route);
        QVERIFY_THROWS_EXCEPTION(AppError, blockingWait(HttpClientService::get(
                                               server.url(QStringLiteral("/ok")), toMap(headers))));
        // The request is refused before anything is sent.
        QVERIFY(server.requests().isEmpty());
    }

    void proxyRule_data() {
        QTest::addColumn<Headers>("environment");
        QTest::addColumn<bool>("systemProxy");
        QTest::addColumn<bool>("viaProxy");
        QTest::newRow("no proxy set") << Headers{} << false << false;
        QTest::newRow("http_proxy") << Headers{{"http_proxy", "PROXY"}} << false << true;
        QTest::newRow("HTTP_PROXY") << Headers{{"HTTP_PROXY", "PROXY"}} << false << true;
        // The origin is plain http, so https_proxy does not apply.
        QTest::newRow("https_proxy is for https only") << Headers{{"https_proxy", "PROXY"}} << false << false;
        QTest::newRow("no_proxy bypasses")
            << Headers{{"http_proxy", "PROXY"}, {"no_proxy", "localhost,127.0.0.1"}} << false << false;
        // The system proxy is used even though no_proxy names the origin host.
        QTest::newRow("system proxy wins") << Headers{{"no_proxy", "127.0.0.1"}} << true << true;
    }

    void proxyRule() {
        QFETCH(Headers, environment);
        QFETCH(bool, systemProxy);
        QFETCH(bool, viaProxy);
        ProxyEnvironment restore;
        LoopbackHttpServer origin(route);
        LoopbackHttpServer proxy([](const LoopbackHttpServer::Request&) {
            return LoopbackHttpServer::Response{200, {}, "via proxy"};
        });
        const QString proxyAddress = QStringLiteral("127.0.0.1:%1").arg(proxy.port());
        // The placeholder PROXY becomes the proxy server's http URL.
        for (const auto& [name, value] : environment)
            qputenv(name.toLatin1(), value == QLatin1String("PROXY") ? ("http://" + proxyAddress).toLatin1()
                                                                     : value.toLatin1());
        if (systemProxy)
            HttpClientService::setSystemProxyReaderForTesting(
                [proxyAddress] { return fixedRead(QStringLiteral("PROXY ") + proxyAddress); });

        const QUrl url = origin.url(QStringLiteral("/ok"));
        // Both the shared client and a separately configured one must follow the same proxy rule;
        // each sends one request, so the server reached sees two.
        const HttpResponse shared = blockingWait(HttpClientService::get(url));
        const std::unique_ptr<QNetworkAccessManager> separate(
            blockingWait(HttpClientService::createConfiguredHttpClient(nullptr)));
        QVERIFY(separate.get() != blockingWait(HttpClientService::getClientAsync()));
        std::unique_ptr<QNetworkReply> reply(separate->get(HttpClientService::createRequest(url, {})));
        QSignalSpy finished(reply.get(), &QNetworkReply::finished);
        QVERIFY(finished.wait());

        const QByteArray expected = viaProxy ? "via proxy" : "hello";
        QCOMPARE(shared.body, expected);
        QCOMPARE(reply->readAll(), expected);
        const LoopbackHttpServer& reached = viaProxy ? proxy : origin;
        QCOMPARE(reached.requests().size(), 2);
        QCOMPARE((viaProxy ? origin : proxy).requests().size(), 0);
        if (viaProxy)
            QCOMPARE(reached.requests().first().target, url.toEncoded());
    }

    void concurrentFirstCallersShareOneClient_data() {
        QTest::addColumn<bool>("failFirst");
        QTest::newRow("created once") << false;
        QTest::newRow("failure reaches every waiter, next call retries") << true;
    }

    void concurrentFirstCallersShareOneClient() {
        QFETCH(bool, failFirst);
        QPromise<void> gate;
        // Started but not finished, so each reader suspends at the gate.
        gate.start();
        int reads = 0;
        HttpClientService::setSystemProxyReaderForTesting(
            [&] { return gatedRead(gate.future(), &reads, failFirst && reads == 0); });

        ClientOutcome first, second;
        QCoro::Task<> a = clientInto(&first);
        QCoro::Task<> b = clientInto(&second);
        // Both callers have started but only one read has begun; the second waits on the first
        // caller's creation.
        QCOMPARE(reads, 1);
        gate.finish();
        blockingWait(std::move(a));
        blockingWait(std::move(b));

        if (failFirst) {
            QCOMPARE(first.error, QStringLiteral("registry unavailable"));
            QCOMPARE(second.error, first.error);
            QVERIFY(!first.client && !second.client);
        } else {
            QVERIFY(first.client);
            QCOMPARE(second.client, first.client);
        }
        QNetworkAccessManager* later = blockingWait(HttpClientService::getClientAsync());
        QVERIFY(later);
        // After a failure the next call reads again, making two reads; after a success the stored
        // client is reused with no further read.
        QCOMPARE(reads, failFirst ? 2 : 1);
        if (!failFirst)
            QCOMPARE(later, first.client);
    }

    void windowsRegistry_data() {
        using R = WindowsProxyReader::CommandResult;
        QTest::addColumn<QList<R>>("results");
        QTest::addColumn<QString>("proxy"); // empty: none
        QTest::addColumn<int>("queries");
        const R enabled{0, "\r\n    ProxyEnable    REG_DWORD    0x1\r\n"};
        const auto server = [](const char* value) {
            return R{0, QStringLiteral("\r\nHKEY_CURRENT_USER\\...\r\n    ProxyServer    REG_SZ    %1\r\n")
                            .arg(QLatin1String(value))};
        };
        QTest::newRow("disabled") << QList<R>{{0, "    ProxyEnable    REG_DWORD    0x0\r\n"}} << "" << 1;
        QTest::newRow("one proxy") << QList<R>{enabled, server("proxy.corp:8080")} << "PROXY proxy.corp:8080"
                                   << 2;
        // A missing ProxyEnable value (exit code 1) does not stop the ProxyServer query, and its
        // value is used.
        QTest::newRow("no enable value") << QList<R>{{1, ""}, server("p:1")} << "PROXY p:1" << 2;
        // In a per-protocol list the http entry is taken, then https; with neither there is no
        // proxy.
        QTest::newRow("per protocol takes http")
            << QList<R>{enabled, server("ftp=f:21;https=s:443;http=h:80")} << "PROXY h:80" << 2;
        QTest::newRow("per protocol falls back to https")
            << QList<R>{enabled, server("ftp=f:21;https=s:443")} << "PROXY s:443" << 2;
        QTest::newRow("per protocol without either")
            << QList<R>{enabled, server("socks=s:1;ftp=f:2")} << "" << 2;
        QTest::newRow("no server value") << QList<R>{enabled, {1, "ERROR: not found"}} << "" << 2;
        QTest::newRow("blank server value") << QList<R>{enabled, server("  ")} << "" << 2;
        // With no results the first call throws, and the read yields no proxy after a single
        // query.
        QTest::newRow("reg cannot run") << QList<R>{} << "" << 1;
    }

    void windowsRegistry() {
        QFETCH(QList<WindowsProxyReader::CommandResult>, results);
        QFETCH(QString, proxy);
        QFETCH(int, queries);
        QList<QStringList> calls;
        const std::optional<QString> found = blockingWait(WindowsProxyReader::read(
            [&](QStringList arguments) { return scriptedReg(results, &calls, arguments); }));
        QCOMPARE(found.value_or(QString()), proxy);
        QCOMPARE(calls.size(), queries);
        // The first query always asks for ProxyEnable under the Internet settings key.
        QCOMPARE(calls.first(),
                 QStringList({"query", WindowsProxyReader::kInternetSettingsKey, "/v", "ProxyEnable"}));
        if (queries == 2)
            QCOMPARE(calls[1].last(), QStringLiteral("ProxyServer"));
    }
};

QTEST_GUILESS_MAIN(TestHttpClientService)
#include "tst_http_client_service.moc"
