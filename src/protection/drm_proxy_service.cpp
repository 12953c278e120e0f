/*
 * Runs a local HTTP server on a random loopback port that sits between the player page and the
 * stream's source. It serves the player page with the ClearKey pairs, the bundled Shaka script and
 * stylesheet, the source manifest fetched whole, and every other path streamed from the source's
 * base directory without decryption. start() must run first and only once: it picks a port, loads
 * the assets, follows redirects to fix the final URL and its base, and only then binds the
 * listener. Request coroutines share a ProxyState with the service rather than the service itself.
 * stop() and the destructor mark that state stopped, abort tracked upstream replies, and close
 * listeners and sockets.
 */
#include "drm_proxy_service.h"

#include "clear_key_parser.h"
#include "drm_proxy_page.h"
#include "playlist/http_client_service.h"
#include "shell/app_error.h"
#include "shell/log_redaction.h"
#include "shell/logger_service.h"

#include <QAbstractHttpServer>
#include <QCoroFuture>
#include <QCoroNetworkReply>
#include <QFile>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QMetaEnum>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QPromise>
#include <QRandomGenerator>
#include <QSysInfo>
#include <QTcpServer>
#include <QTcpSocket>
#include <utility>

namespace {

const QString kTag = QStringLiteral("[DrmProxy] ");
const QString kScriptAsset = QStringLiteral(":/drm_proxy/shaka-player.ui.js");
const QString kStylesheetAsset = QStringLiteral(":/drm_proxy/controls.css");

constexpr int kPortAttempts = 10;
constexpr int kLowestPort = 10000;
constexpr int kHighestPort = 65535;
// After this many redirects, _getFinalUrl returns the last location it reached.
constexpr int kRedirectHops = 10;

// Back-pressure of a streamed body: the upstream reply holds at most this
// much unread, and the client socket is not given more while it has this
// much unsent. Small windows keep the bytes in the processor's caches
// between their copies; 2 MB windows passed through at half the speed.
constexpr qint64 kUpstreamBufferBytes = 512 * 1024;
constexpr qint64 kClientQueueBytes = 512 * 1024;

// A line of 44 copies of one character, used to frame each manifest request in the log.
QString separator() {
    return QString(44, QChar(0x2501));
}

QString platformName() {
#if defined(Q_OS_WIN)
    return QStringLiteral("windows");
#elif defined(Q_OS_MACOS)
    return QStringLiteral("macos");
#elif defined(Q_OS_LINUX)
    return QStringLiteral("linux");
#else
    return QSysInfo::kernelType();
#endif
}

// Capitalizes the first letter of the platform name, so "linux" becomes "Linux"; "macos" is
// special-cased to "macOS".
QString platformTitle() {
    QString name = platformName();
    if (name == QLatin1String("macos"))
        return QStringLiteral("macOS");
    if (!name.isEmpty())
        name[0] = name[0].toUpper();
    return name;
}

QString errorText(const std::exception& error) {
    // An AppError's own message is preferred over what(), so a handler's error text reaches the
    // log and the client unchanged.
    if (const auto* app = dynamic_cast<const AppError*>(&error))
        return app->message();
    return QString::fromUtf8(error.what());
}

using Headers = QList<QPair<QByteArray, QByteArray>>;

// Sets `name` to `value`, replacing any entry of that name in another case.
void setHeader(Headers& headers, const QByteArray& name, const QByteArray& value) {
    // Matching ignores case, so setHeader(h, "Content-Type", "x") also removes a "content-type"
    // entry. The new entry always goes at the end.
    headers.removeIf([&](const auto& h) { return h.first.compare(name, Qt::CaseInsensitive) == 0; });
    headers.append({name, value});
}

void addCorsHeaders(Headers& headers) {
    setHeader(headers, "Access-Control-Allow-Origin", "*");
    setHeader(headers, "Access-Control-Allow-Methods", "GET, HEAD, OPTIONS");
    setHeader(headers, "Access-Control-Allow-Headers", "*");
}

// The source's headers fit for the answer: the body goes out decoded and in
// chunks of our own framing, so neither its length, its encoding nor the
// source connection's own headers apply.
Headers forwardedHeaders(const HeaderMap& source) {
    // Names are compared in lower case, so "Content-Length" is dropped just like "content-length".
    static const QList<QByteArray> dropped = {"content-length",
                                              "content-encoding",
                                              "transfer-encoding",
                                              "connection",
                                              "keep-alive",
                                              "proxy-connection",
                                              "te",
                                              "trailer",
                                              "upgrade"};
    Headers out;
    for (const auto& [name, value] : source) {
        const QByteArray raw = name.toLatin1();
        if (!dropped.contains(raw.toLower()))
            out.append({raw, value.toLatin1()});
    }
    return out;
}

// Everything the request handlers read; they hold it, since a transfer may
// outlive the service that started it.
struct ProxyState {
    // The raw key text; the player page parses it again on every request.
    QString keys;
    HeaderMap requestHeaders;
    QString finalUrl;
    QString baseUrl;
    // Set by start(); isTrustedHost checks Host headers against it.
    int port = 0;
    QByteArray playerScript;
    QByteArray controlsCss;
    bool stopped = false;
    bool destroyed = false;
    // Guarded pointers: a reply that is deleted elsewhere turns null instead of dangling.
    QList<QPointer<QNetworkReply>> upstream; // in flight, aborted on stop

    void track(QNetworkReply* reply) {
        // Dead entries are pruned on each insertion, so the list does not grow with every segment
        // served.
        upstream.removeIf([](const QPointer<QNetworkReply>& r) { return r.isNull(); });
        upstream.append(reply);
    }
    void abortUpstream() {
        // The list is emptied before anything is aborted, so a reply tracked while the abort
        // signals run is not part of this walk.
        const auto replies = std::exchange(upstream, {});
        for (const QPointer<QNetworkReply>& reply : replies)
            if (reply)
                reply->abort();
    }
};

// Defers deletion to the event loop, because a reply or manager may be destroyed while one of its
// own signals is still on the stack.
struct DeleteLater {
    void operator()(QObject* object) const {
        if (object)
            object->deleteLater();
    }
};
template <typename T>
using LaterPtr = std::unique_ptr<T, DeleteLater>;

struct Incoming {
    QByteArray method;
    QString path;  // relative to the root, percent-encoded
    QString query; // percent-encoded, empty when none
    bool hasQuery = false;
    // Set when the single Host header names this server by its loopback name and port.
    bool trustedHost = false;
};

// Answers one request on its connection; every write first checks that the
// connection still exists, as the client or stop() may drop it at any wait.
class Answer {
public:
    Answer(QHttpServerResponder responder, QTcpSocket* socket)
        : m_responder(std::move(responder))
        , m_socket(socket) {}

    bool connected() const { return m_socket && m_socket->state() == QAbstractSocket::ConnectedState; }
    bool started() const { return m_started; }
    QTcpSocket* socket() const { return m_socket; }

    // Sends at most once. After the head has gone out, or once the client has left, it does
    // nothing, so error paths can call it without checking first.
    void send(int status, Headers headers, const QByteArray& body) {
        if (!connected() || m_started)
            return;
        setHeader(headers, "Content-Length", QByteArray::number(body.size()));
        writeHead(status, headers);
        m_responder.writeBody(body);
    }

    void sendText(int status, const QString& text) {
        send(status, {{"Content-Type", "text/plain; charset=utf-8"}}, text.toUtf8());
    }

    // Starts a streamed body: of the given length when the source told it
    // and the bytes pass unchanged, otherwise in chunks of our own framing.
    void beginBody(int status, Headers headers, qint64 length = -1) {
        if (!connected() || m_started)
            return;
        // A length of -1 means chunked framing; any other length is sent as Content-Length, and
        // the body must then match it exactly.
        m_chunked = length < 0;
        if (m_chunked)
            setHeader(headers, "Transfer-Encoding", "chunked");
        else
            setHeader(headers, "Content-Length", QByteArray::number(length));
        writeHead(status, headers);
        // The responder would end the head with its first body write.
        m_socket->write("\r\n", 2);
    }

    // Straight to the socket: a whole block joins its write queue without a
    // copy, where the responder would copy it.
    void writeBody(const QByteArray& data) {
        // In chunked mode each block is framed with its size in hex: a 4096-byte block goes out as
        // "1000\r\n", the data, and "\r\n".
        if (data.isEmpty() || !connected())
            return;
        if (m_chunked)
            m_socket->write(QByteArray::number(data.size(), 16) + "\r\n");
        m_socket->write(data);
        if (m_chunked)
            m_socket->write("\r\n", 2);
    }

    void endBody() {
        // The zero-length chunk ends a chunked body; a body sent with Content-Length ends once
        // that many bytes have gone out.
        if (m_chunked && connected())
            m_socket->write("0\r\n\r\n", 5);
    }

    // A body that cannot be completed: the client must see it cut off.
    void drop() {
        // Aborting rather than closing resets the connection, so a client never takes a short body
        // for a complete one.
        if (m_socket)
            m_socket->abort();
    }

private:
    void writeHead(int status, const Headers& headers) {
        // Marked before anything is written, so send() and beginBody() refuse a second head even
        // if this one fails partway.
        m_started = true;
        const auto code = static_cast<QHttpServerResponder::StatusCode>(status);
        // The library's status line is used only for codes that its StatusCode enum names and that
        // are below 599. Any other code gets a status line written directly, with an empty reason
        // phrase.
        if (QMetaEnum::fromType<QHttpServerResponder::StatusCode>().valueToKey(status) && status < 599) {
            m_responder.writeStatusLine(code);
        } else {
            // A status the server library has no reason phrase for.
            m_socket->write("HTTP/1.1 " + QByteArray::number(status) + " \r\n");
        }
        for (const auto& [name, value] : headers)
            m_responder.writeHeader(name, value);
    }

    QHttpServerResponder m_responder;
    QPointer<QTcpSocket> m_socket;
    bool m_started = false;
    bool m_chunked = false;
};

// Copies the reply's body to the answer as it arrives, holding at most a
// few chunks: reading stops while the client is behind. True once the whole
// body went out and the socket drained; false when either side failed.
QCoro::Task<bool> pumpBody(QNetworkReply* reply, Answer& answer) {
    // The raw pointer may be deleted elsewhere while this waits; every later access goes through
    // the guarded copy.
    QPointer<QNetworkReply> source(reply);
    auto promise = std::make_shared<QPromise<bool>>();
    promise->start();
    // Several signals can call this; only the first result counts, and later calls find the future
    // already finished.
    const auto finish = [promise](bool complete) {
        if (!promise->future().isFinished()) {
            promise->addResult(complete);
            promise->finish();
        }
    };
    bool ended = false;
    // The lambda captures answer and ended by reference. That works because the coroutine frame
    // stays alive until the future finishes, and context removes every connection when the frame
    // ends.
    const auto pump = [&answer, source, finish, &ended] {
        if (!answer.connected() || !source) {
            finish(false);
            return;
        }
        QTcpSocket* socket = answer.socket();
        // Whole blocks as the network thread handed them over: reading one
        // block entirely takes it without a copy.
        while (socket->bytesToWrite() < kClientQueueBytes && source->bytesAvailable() > 0)
            answer.writeBody(source->read(source->bytesAvailable()));
        // Waits for more data, or for the end of the reply, before deciding how the body ends.
        if (!source->isFinished() || source->bytesAvailable() > 0)
            return;
        if (source->error() != QNetworkReply::NoError) {
            finish(false);
            return;
        }
        // The terminator is written once, even though bytesWritten keeps calling the pump while
        // the last bytes drain.
        if (!ended) {
            ended = true;
            answer.endBody();
        }
        // Success is reported only once the socket's queue is empty, so the caller never sees true
        // while data is still unsent.
        if (socket->bytesToWrite() == 0)
            finish(true);
    };

    // Local to the coroutine frame: destroying it disconnects the lambdas that refer to this
    // frame's locals.
    QObject context; // the connections end with this call
    QTcpSocket* socket = answer.socket();
    if (!socket || !source)
        co_return false;
    QObject::connect(reply, &QNetworkReply::readyRead, &context, pump);
    QObject::connect(reply, &QNetworkReply::finished, &context, pump);
    QObject::connect(reply, &QObject::destroyed, &context, [finish] { finish(false); });
    QObject::connect(socket, &QTcpSocket::bytesWritten, &context, pump);
    QObject::connect(socket, &QTcpSocket::disconnected, &context, [finish] { finish(false); });
    QObject::connect(socket, &QObject::destroyed, &context, [finish] { finish(false); });
    // The first call handles any bytes or end of reply that arrived before the connections were
    // made.
    pump();
    const QFuture<bool> done = promise->future();
    const bool complete = co_await done;
    co_return complete;
}

void logRequestHeaders(const QString& prefix, const HeaderMap& headers) {
    LoggerService::d(prefix + LogRedaction::headers(headers));
}

// The manifest is fetched whole, using the request headers built by the service. It is forwarded
// unchanged: on HTTP 200 it goes out as a chunked body with the source's remaining headers,
// dash+xml as the type and CORS headers. Any other status is passed to the player together with a
// text body.
QCoro::Task<> handleMpdRequest(std::shared_ptr<ProxyState> state, Incoming request, Answer& answer) {
    LoggerService::i(separator());
    LoggerService::i(QStringLiteral("[MPD] Handling MPD request from client"));
    LoggerService::i(QStringLiteral("[MPD] Client request path: ") + request.path);
    LoggerService::i(QStringLiteral("[MPD] Fetching from source: ") + LogRedaction::url(state->finalUrl));
    logRequestHeaders(QStringLiteral("[MPD] Request headers: "), state->requestHeaders);
    try {
        QCoro::Task<HttpResponse> fetching =
            HttpClientService::get(QUrl(state->finalUrl), state->requestHeaders);
        const HttpResponse response = co_await fetching;
        LoggerService::i(QStringLiteral("[MPD] Source response: HTTP ") +
                         QString::number(response.statusCode));
        if (response.statusCode == 200) {
            LoggerService::i(QStringLiteral("[MPD] ✓ MPD fetched successfully (") +
                             QString::number(response.body.size()) + QStringLiteral(" bytes)"));
            logRequestHeaders(QStringLiteral("[MPD] Response headers: "), response.headers);
            LoggerService::i(QStringLiteral("[Native EME] Forwarding MPD without modification"));
            LoggerService::i(QStringLiteral("[MPD] ✓ Returning MPD to client"));
            LoggerService::i(separator());
            Headers headers = forwardedHeaders(response.headers);
            setHeader(headers, "Content-Type", "application/dash+xml");
            addCorsHeaders(headers);
            // No length is passed, so the body is sent in chunks, because forwardedHeaders has
            // dropped the source's Content-Length.
            answer.beginBody(200, headers);
            answer.writeBody(response.body);
            answer.endBody();
        } else {
            const QString status = QString::number(response.statusCode);
            LoggerService::e(QStringLiteral("[MPD] ❌ Failed to fetch MPD: HTTP ") + status);
            LoggerService::i(separator());
            answer.sendText(response.statusCode, QStringLiteral("Failed to fetch MPD: HTTP ") + status);
        }
    } catch (const std::exception& error) {
        const QString text = errorText(error);
        LoggerService::e(QStringLiteral("[MPD] ❌ Error handling MPD request: ") + text);
        LoggerService::i(separator());
        answer.sendText(500, QStringLiteral("Failed to handle MPD request: ") + text);
    }
}

// The client's path and query are appended to the base directory. For example, the base
// ".../live/" and the path "v/seg-1.m4s?t=5" give ".../live/v/seg-1.m4s?t=5". The reply is then
// streamed back with back-pressure. Each segment gets its own network manager, which is deleted
// later along with the reply.
QCoro::Task<> handleSegmentRequest(std::shared_ptr<ProxyState> state, Incoming request, Answer& answer) {
    LoggerService::d(QStringLiteral("Handling segment request: ") + request.path);
    QString path = request.path;
    if (request.hasQuery)
        path += u'?' + request.query;
    LoggerService::d(QStringLiteral("[Native EME] Streaming request without decryption: ") + path);
    const QString target = state->baseUrl + path;
    LoggerService::d(QStringLiteral("[Native EME] Streaming from: ") + LogRedaction::url(target));

    LaterPtr<QNetworkAccessManager> client;
    LaterPtr<QNetworkReply> reply;
    try {
        const QNetworkRequest upstream =
            HttpClientService::createRequest(QUrl(target), state->requestHeaders);
        QCoro::Task<QNetworkAccessManager*> creating = HttpClientService::createConfiguredHttpClient(nullptr);
        client.reset(co_await creating);
        // Checked after the wait, because stop() or the client may have ended things while the
        // manager was being created.
        if (state->stopped || !answer.connected())
            co_return;
        reply.reset(client->get(upstream));
        // Limits how much of the reply is held unread, which is what lets pumpBody hold back the
        // source.
        reply->setReadBufferSize(kUpstreamBufferBytes);
        // Tracked so that stop() and the destructor can abort this transfer.
        state->track(reply.get());

        // Status and headers are in with the first body bytes or the end.
        if (!reply->isFinished() && reply->bytesAvailable() == 0) {
            auto promise = std::make_shared<QPromise<void>>();
            promise->start();
            const auto arrived = [promise] {
                if (!promise->future().isFinished())
                    promise->finish();
            };
            // The connections end when this block exits, so arrived can never fire on a promise
            // that is no longer awaited.
            QObject context;
            QObject::connect(reply.get(), &QNetworkReply::readyRead, &context, arrived);
            QObject::connect(reply.get(), &QNetworkReply::finished, &context, arrived);
            const QFuture<void> headersIn = promise->future();
            co_await headersIn;
        }

        const QVariant statusAttribute = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        // Having no status code means the request failed at the network level, so the reply's
        // error text is thrown instead.
        if (!statusAttribute.isValid())
            throw AppError(reply->errorString());
        const int status = statusAttribute.toInt();
        // Any status other than 200 goes to the player as that same status with a short text body,
        // and the upstream body is never read.
        if (status != 200) {
            LoggerService::w(QStringLiteral("[Native EME] Streaming request failed: HTTP ") +
                             QString::number(status));
            reply->abort(); // the body is discarded
            answer.sendText(status, QStringLiteral("Failed to fetch: ") + path);
            co_return;
        }

        QByteArray contentType = reply->rawHeader("Content-Type");
        if (contentType.isEmpty())
            contentType = "application/octet-stream";
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        LoggerService::d(QStringLiteral("[Native EME] Streaming response: ") +
                         QString::fromLatin1(contentType) + QStringLiteral(", length: ") +
                         QString::number(length.isValid() ? length.toLongLong() : -1));
        Headers headers = forwardedHeaders(HttpClientService::responseHeaders(*reply));
        setHeader(headers, "Content-Type", contentType);
        addCorsHeaders(headers);
        // A body that arrives as the source sent it keeps the source's length;
        // a decoded one is of unknown length until its end.
        const bool unchanged =
            !reply->hasRawHeader("Content-Encoding") && !reply->hasRawHeader("Transfer-Encoding");
        // For example, a source that sends 1048576 bytes with no encoding header is answered with
        // Content-Length 1048576. A gzip-encoded or chunked source is answered in chunks.
        answer.beginBody(200, headers, unchanged && length.isValid() ? length.toLongLong() : -1);
        QCoro::Task<bool> pumping = pumpBody(reply.get(), answer);
        const bool complete = co_await pumping;
        // Cancellation comes from stop() or from the abort above, so it is not logged as an error.
        // The client's connection is reset either way.
        if (!complete) {
            if (reply && reply->error() != QNetworkReply::NoError &&
                reply->error() != QNetworkReply::OperationCanceledError)
                LoggerService::e(QStringLiteral("[Native EME] Streaming error: ") + reply->errorString());
            answer.drop();
        }
    } catch (const std::exception& error) {
        const QString text = errorText(error);
        LoggerService::e(QStringLiteral("[Native EME] Streaming error: ") + text);
        if (answer.started())
            answer.drop();
        else
            answer.sendText(500, QStringLiteral("Streaming failed: ") + text);
    }
    // Every path ends by stopping the transfer before deleteLater runs, so nothing more is read
    // into a reply that is about to go.
    if (reply)
        reply->abort();
}

// The keys are parsed afresh for each page request. no-store keeps a page containing keys out of
// the web view's cache.
void handlePlayerPageRequest(const ProxyState& state, Answer& answer) {
    const std::optional<ClearKeyParser::KeyPairs> pairs = ClearKeyParser::parseClearKey(state.keys);
    if (pairs && !pairs->isEmpty())
        LoggerService::i(kTag + QStringLiteral("Generating Native EME config for ") + platformTitle());
    else
        LoggerService::e(QStringLiteral("Invalid DRM key format"));
    answer.send(200, {{"Content-Type", "text/html; charset=utf-8"}, {"Cache-Control", "no-store"}},
                DrmProxyPage::html(state.port, pairs));
}

// The Answer lives in this coroutine's frame, and the handlers hold it by reference while they are
// suspended. The frame, and with it the connection, outlives the server's handleRequest call.
QCoro::Task<> serve(std::shared_ptr<ProxyState> state, Incoming request, Answer answer) {
    LoggerService::d(kTag + QString::fromLatin1(request.method) + QStringLiteral(" /") + request.path);
    try {
        // Refused before routing, so a request from another host never reaches the player page,
        // the keys or the upstream source.
        if (!request.trustedHost) {
            LoggerService::w(kTag + QStringLiteral("Refused a request for another host"));
            answer.sendText(403, QStringLiteral("Forbidden"));
            co_return;
        }
        const QString& path = request.path;
        // An empty path and "player" both give the page. Any path that ends in "/index.mpd" is
        // treated as the manifest; everything else is proxied upstream.
        if (path.isEmpty() || path == QLatin1String("player")) {
            handlePlayerPageRequest(*state, answer);
        } else if (path == QLatin1String("shaka-player.ui.js")) {
            answer.send(
                200,
                {{"Content-Type", "application/javascript; charset=utf-8"}, {"Cache-Control", "no-cache"}},
                state->playerScript);
        } else if (path == QLatin1String("controls.css")) {
            answer.send(200, {{"Content-Type", "text/css; charset=utf-8"}, {"Cache-Control", "no-cache"}},
                        state->controlsCss);
        } else if (path == QLatin1String("index.mpd") || path.endsWith(QLatin1String("/index.mpd"))) {
            QCoro::Task<> handling = handleMpdRequest(state, request, answer);
            co_await handling;
        } else {
            LoggerService::d(QStringLiteral("[Native EME] Proxying request: ") + path);
            QCoro::Task<> handling = handleSegmentRequest(state, request, answer);
            co_await handling;
        }
    } catch (const std::exception& error) {
        const QString text = errorText(error);
        LoggerService::e(QStringLiteral("Error handling request: ") + text);
        if (answer.started())
            answer.drop();
        else
            answer.sendText(500, QStringLiteral("Internal server error: ") + text);
    }
}

// Accepts only requests addressed to this server by its loopback name: a
// page of another site reaching the port through DNS rebinding carries its
// own host name and must not read the player page with its keys.
bool isTrustedHost(const QHttpServerRequest& request, int port) {
    QList<QByteArray> hosts;
    for (const auto& [name, value] : request.headers())
        if (name.compare("Host", Qt::CaseInsensitive) == 0)
            hosts.append(value.trimmed().toLower());
    if (hosts.size() != 1)
        return false;
    const QByteArray suffix = ':' + QByteArray::number(port);
    return hosts[0] == "localhost" + suffix || hosts[0] == "127.0.0.1" + suffix;
}

class ProxyHttpServer : public QAbstractHttpServer {
public:
    explicit ProxyHttpServer(std::shared_ptr<ProxyState> state)
        : m_state(std::move(state)) {}

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override {
        Incoming incoming;
        // The method is named by its enum key in upper case, so Get becomes "GET"; the name is
        // only used in logs.
        incoming.method = QMetaEnum::fromType<QHttpServerRequest::Method>().valueToKey(int(request.method()));
        incoming.method = incoming.method.toUpper();
        const QUrl url = request.url();
        // The path is kept percent-encoded and its leading slash is dropped, so "/v/a%20b.m4s"
        // becomes "v/a%20b.m4s", ready to append to the base URL.
        incoming.path = url.path(QUrl::FullyEncoded);
        if (incoming.path.startsWith(u'/'))
            incoming.path.remove(0, 1);
        incoming.hasQuery = url.hasQuery();
        incoming.query = url.query(QUrl::FullyEncoded);
        incoming.trustedHost = isTrustedHost(request, m_state->port);
        // Runs on by itself; it holds the state and its connection.
        QCoro::Task<> serving =
            serve(m_state, std::move(incoming), Answer(makeResponder(request, socket), socket));
        // Every request is claimed here, whatever its path or method.
        return true;
    }

    void missingHandler(const QHttpServerRequest&, QTcpSocket*) override {}

private:
    std::shared_ptr<ProxyState> m_state;
};

QByteArray loadAsset(const QString& path, const QString& label) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw AppError(QStringLiteral("Asset not found: ") + path);
    QByteArray data = file.readAll();
    // The number logged is the count of characters after UTF-8 decoding, not of bytes.
    LoggerService::i(label + QString::number(QString::fromUtf8(data).size()) +
                     QStringLiteral(" characters)"));
    return data;
}

} // namespace

struct DrmProxyService::Impl {
    // Shared with the server and every request coroutine, so it stays valid after this Impl is
    // gone.
    std::shared_ptr<ProxyState> state = std::make_shared<ProxyState>();
    std::unique_ptr<ProxyHttpServer> server;
    bool startCalled = false;

    void closeServer() {
        if (!server)
            return;
        // Closing the listeners stops new connections, and aborting their child sockets ends the
        // open transfers, which each request then notices through Answer::connected().
        for (QTcpServer* listener : server->servers()) {
            listener->close();
            for (QTcpSocket* socket : listener->findChildren<QTcpSocket*>())
                socket->abort();
        }
        // Queued: a connection's own signal may be on the stack.
        server.release()->deleteLater();
    }
};

DrmProxyService::DrmProxyService(QString keys, std::optional<HeaderMap> customHeaders, QString sourceUrl,
                                 QObject* parent)
    : QObject(parent)
    , sourceUrl_(std::move(sourceUrl))
    , keys_(std::move(keys))
    , customHeaders_(std::move(customHeaders))
    , d(std::make_unique<Impl>()) {
    // Layering: "okhttp" is the default user-agent, used only when the custom headers have no
    // "user-agent" key. The custom headers are then inserted on top of the defaults.
    if (!customHeaders_ || !customHeaders_->contains(QStringLiteral("user-agent")))
        _requestHeaders.insert(QStringLiteral("user-agent"), QStringLiteral("okhttp"));
    if (customHeaders_)
        for (const auto& [name, value] : *customHeaders_)
            _requestHeaders.insert(name, value);
    LoggerService::d(kTag + QStringLiteral("Request headers (3-layer): ") +
                     LogRedaction::headers(_requestHeaders));
    // The state gets its own copies of the keys and headers, because request coroutines read only
    // the state.
    d->state->keys = keys_;
    d->state->requestHeaders = _requestHeaders;
}

DrmProxyService::~DrmProxyService() {
    // Setting these flags makes coroutines still suspended in start() or _getFinalUrl throw when
    // they resume, rather than touching this object.
    d->state->stopped = true;
    d->state->destroyed = true;
    d->state->abortUpstream();
    d->closeServer();
}

// A port can be taken between this probe and start's own listen call; in that case start() throws
// from its listen.
bool DrmProxyService::_isPortAvailable(int port) {
    QTcpServer probe;
    const bool bound = probe.listen(QHostAddress::LocalHost, quint16(port));
    probe.close();
    return bound;
}

int DrmProxyService::findAvailablePort(const std::function<bool(int)>& isAvailable) {
    for (int attempt = 0; attempt < kPortAttempts; ++attempt) {
        // bounded's upper limit is exclusive, so the +1 lets 65535 be drawn. At most 10 ports are
        // tried before this throws.
        const int port = QRandomGenerator::global()->bounded(kLowestPort, kHighestPort + 1);
        if (isAvailable(port)) {
            LoggerService::i(kTag + QStringLiteral("Found available port: ") + QString::number(port));
            return port;
        }
        LoggerService::d(kTag + QStringLiteral("Port ") + QString::number(port) +
                         QStringLiteral(" is occupied, trying another..."));
    }
    throw AppError(QStringLiteral("Failed to find available port after %1 attempts").arg(kPortAttempts));
}

QString DrmProxyService::baseUrlFor(const QUrl& finalUrl) {
    QString base = finalUrl.scheme() + QStringLiteral("://") + finalUrl.host(QUrl::FullyEncoded);
    const int port = finalUrl.port();
    if (port != -1 && port != 80 && port != 443)
        base += u':' + QString::number(port);
    base += u'/';
    QStringList segments = finalUrl.path(QUrl::FullyEncoded).split(u'/', Qt::SkipEmptyParts);
    if (!segments.isEmpty())
        segments.removeLast();
    for (const QString& segment : segments)
        base += segment + u'/';
    return base;
}

QCoro::Task<QString> DrmProxyService::_getFinalUrl(QString url) {
    const std::shared_ptr<ProxyState> state = d->state;
    QCoro::Task<QNetworkAccessManager*> creating = HttpClientService::createConfiguredHttpClient(nullptr);
    const LaterPtr<QNetworkAccessManager> client(co_await creating);
    QString current = std::move(url);
    for (int hop = 0; hop < kRedirectHops; ++hop) {
        if (state->stopped)
            throw AppError(QStringLiteral("DRM Proxy Service was stopped"));
        QNetworkRequest request = HttpClientService::createRequest(QUrl(current), state->requestHeaders);
        // Manual redirects let each hop's Location be read, checked and logged here, instead of
        // being followed inside the network layer.
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        const LaterPtr<QNetworkReply> reply(client->get(request));
        state->track(reply.get());
        // Suspends until the reply has finished; the stopped flag is checked again afterwards.
        co_await reply.get(); // the body is read to its end
        if (state->stopped)
            throw AppError(QStringLiteral("DRM Proxy Service was stopped"));
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (!status.isValid())
            throw AppError(reply->errorString());
        // Any status outside 300 to 399 ends the search, so a 404 also returns the current address
        // for the manifest handler to fetch and report.
        if (status.toInt() < 300 || status.toInt() > 399)
            co_return current;
        QList<QByteArray> locations;
        for (const auto& [name, value] : reply->rawHeaderPairs())
            if (name.compare("location", Qt::CaseInsensitive) == 0)
                locations.append(value);
        // A 3xx reply with more than one Location header throws; with none, the current address is
        // returned.
        if (locations.size() > 1)
            throw AppError(QStringLiteral("More than one value for header location"));
        if (locations.isEmpty())
            co_return current;
        const QString location = QString::fromUtf8(locations[0]);
        // A Location that starts with "http" is taken as absolute; anything else is resolved
        // against the current address.
        current = location.startsWith(QLatin1String("http"))
                      ? location
                      : QUrl(current).resolved(QUrl(location)).toString(QUrl::FullyEncoded);
    }
    co_return current;
}

QCoro::Task<> DrmProxyService::start() {
    // Single use: a second call throws even if the first one failed.
    if (d->startCalled)
        throw AppError(QStringLiteral("DRM Proxy Service was already started"));
    d->startCalled = true;
    const std::shared_ptr<ProxyState> state = d->state;
    if (state->stopped)
        throw AppError(QStringLiteral("DRM Proxy Service was stopped"));

    // Throws after 10 unlucky tries; nothing has been bound at that point.
    _actualPort = findAvailablePort();
    state->port = _actualPort;
    LoggerService::i(kTag + QStringLiteral("Auto-assigned random port: ") + QString::number(_actualPort));
    LoggerService::i(QStringLiteral("Starting DRM Proxy Service on port %1...").arg(_actualPort));
    LoggerService::i(QStringLiteral("Source URL: ") + LogRedaction::url(sourceUrl_));

    LoggerService::d(QStringLiteral("\nLoading Shaka Player UI from assets..."));
    LoggerService::i(QStringLiteral("Platform: ") + platformName() + QStringLiteral(", using: ") +
                     kScriptAsset);
    // Both assets are read before any network work, so a missing resource fails start() early.
    state->playerScript = loadAsset(kScriptAsset, QStringLiteral("Shaka Player UI loaded ("));
    state->controlsCss = loadAsset(kStylesheetAsset, QStringLiteral("Controls CSS loaded ("));

    LoggerService::d(QStringLiteral("\nResolving redirects..."));
    QCoro::Task<QString> resolving = _getFinalUrl(sourceUrl_);
    QString finalUrl = co_await resolving;
    // The service may be gone by now: only the state is safe to look at.
    if (state->stopped)
        throw AppError(QStringLiteral("DRM Proxy Service was stopped"));
    finalUrl_ = finalUrl;
    state->finalUrl = finalUrl;
    LoggerService::i(QStringLiteral("Final URL: ") + LogRedaction::url(finalUrl_));

    baseUrl_ = baseUrlFor(QUrl(finalUrl_));
    state->baseUrl = baseUrl_;
    LoggerService::i(QStringLiteral("Base URL: ") + LogRedaction::url(baseUrl_));
    LoggerService::i(QStringLiteral("\n[Native EME] Proxy will forward all requests without decryption"));

    auto listener = std::make_unique<QTcpServer>();
    // The listener is bound before the server object exists, so a failure leaves no server for
    // closeServer to deal with.
    if (!listener->listen(QHostAddress::LocalHost, quint16(_actualPort)))
        throw AppError(
            QStringLiteral("Failed to listen on port %1: %2").arg(_actualPort).arg(listener->errorString()));
    d->server = std::make_unique<ProxyHttpServer>(state);
    const QString address = listener->serverAddress().toString();
    // The server takes ownership of the listener, and closeServer later reaches it through
    // servers().
    d->server->bind(listener.release());
    LoggerService::i(QStringLiteral("\nDRM Proxy Service started successfully!"));
    LoggerService::i(QStringLiteral("Listening on http://") + address + u':' + QString::number(_actualPort));
}

QCoro::Task<> DrmProxyService::stop() {
    // Calling stop again only sets the flag again and aborts an empty list; the server is closed
    // just once because closeServer releases it.
    d->state->stopped = true;
    d->state->abortUpstream();
    if (d->server) {
        d->closeServer();
        LoggerService::i(QStringLiteral("DRM Proxy Service stopped"));
    }
    co_return;
}
