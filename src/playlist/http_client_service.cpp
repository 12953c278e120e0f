/*
 * Builds the shared QNetworkAccessManager and runs GET requests through it, either collecting the
 * whole body or returning once the status and headers are in. The first getClientAsync() call
 * reads the system proxy once and logs the environment proxy variables with their credentials
 * masked. It then builds the client with an HttpProxyFactory carrying that proxy, while concurrent
 * callers wait on the future kept in g_pending. get() and getStream() validate headers through
 * createRequest() before awaiting the client. They turn transport failures into AppError with
 * throwUnlessHttpResponse() and let HTTP error statuses through. The file-scope globals are shared
 * without locking, so every call belongs on the user-interface thread.
 */
#include "http_client_service.h"

#include "background_task.h"
#include "http_proxy_factory.h"
#include "shell/app_error.h"
#include "shell/logger_service.h"
#include "windows_proxy_reader.h"

#include <QCoreApplication>
#include <QCoroFuture>
#include <QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QPromise>
#include <memory>

// createRequest() sets this first, so a caller's own User-Agent header replaces it.
const QByteArray HttpClientService::kDefaultUserAgent = QByteArrayLiteral("QuorvelPlayer/1.0");

namespace {

// 1024 * 1024 = 1 MiB, the most a reply of get() or getStream() holds before its reader drains it.
constexpr qint64 kReadBufferBytes = 1024 * 1024;

const QString kTag = QStringLiteral("[HttpClient] ");

// Process-wide state; user-interface thread only.
QNetworkAccessManager* g_client = nullptr;
// Set while a creation runs and reset when it succeeds or fails, so after a failure the next
// getClientAsync() call starts a fresh creation.
std::optional<QFuture<QNetworkAccessManager*>> g_pending; // the pending-creation marker
// Kept apart from g_systemProxy because finding no system proxy is a valid result that must not
// trigger another read.
bool g_systemProxyRead = false;
std::optional<QString> g_systemProxy;
// Empty unless a test sets it; readSystemProxyOnce() then falls back to
// WindowsProxyReader::read().
HttpClientService::SystemProxyReader g_systemProxyReader;

QString systemProxyText() {
    // Gives "null" both when no system proxy was found and when none has been read yet.
    return g_systemProxy.value_or(QStringLiteral("null"));
}

// An environment proxy address may carry credentials; they stay out of the log.
QString withoutCredentials(const QString& value) {
    QUrl url(value.contains(QStringLiteral("://")) ? value : QStringLiteral("http://") + value);
    if (!url.isValid() || (url.userName().isEmpty() && url.password().isEmpty()))
        return value;
    url.setUserInfo(QStringLiteral("***"));
    return value.contains(QStringLiteral("://")) ? url.toString() : url.toString().mid(7);
}

QString environmentText(const char* name) {
    return qEnvironmentVariableIsSet(name) ? withoutCredentials(qEnvironmentVariable(name))
                                           : QStringLiteral("null");
}

QCoro::Task<> readSystemProxyOnce() {
    // The first completed read is kept even when it found no proxy; later calls return at once.
    if (g_systemProxyRead)
        co_return;
    LoggerService::d(kTag + QStringLiteral("Reading system proxy configuration..."));
    QCoro::Task<std::optional<QString>> reading =
        g_systemProxyReader ? g_systemProxyReader() : WindowsProxyReader::read();
    // If the reader throws, the flag stays false and the next client creation reads again.
    g_systemProxy = co_await reading;
    g_systemProxyRead = true;
}

QNetworkAccessManager* newClient(QObject* parent) {
    // The parent deletes the client, and the manager takes ownership of the proxy factory.
    auto* client = new QNetworkAccessManager(parent);
    // The factory receives its own copy of the proxy read so far, so clients already built keep
    // the proxy they were given.
    client->setProxyFactory(new HttpProxyFactory(g_systemProxy));
    client->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
    return client;
}

// An HTTP token is one or more letters, digits or listed punctuation marks: X-Api-Key passes,
// while "X Key" or an empty name fails.
bool isToken(const QByteArray& name) {
    if (name.isEmpty())
        return false;
    for (const char c : name) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                        QByteArrayView("!#$%&'*+-.^_`|~").contains(c);
        if (!ok)
            return false;
    }
    return true;
}

bool isFieldValue(const QByteArray& value) {
    // Only CR, LF and NUL, which would end or cut a header line, are refused; other control
    // characters pass.
    return !value.contains('\r') && !value.contains('\n') && !value.contains('\0');
}

// HTTP statuses are answers; everything that left no HTTP answer is a failure.
void throwUnlessHttpResponse(const QNetworkReply& reply) {
    const QNetworkReply::NetworkError error = reply.error();
    if (error == QNetworkReply::NoError)
        return;
    // Qt reports 4xx and 5xx answers as errors in these two ranges; when a status attribute is
    // present they count as responses, so a 404 comes back as status 404 instead of being thrown.
    const bool statusError =
        (error >= QNetworkReply::ContentAccessDenied && error <= QNetworkReply::UnknownContentError) ||
        (error >= QNetworkReply::InternalServerError && error <= QNetworkReply::UnknownServerError);
    if (statusError && reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid())
        return;
    // Anything else, such as a refused connection or a TLS failure, becomes an AppError carrying
    // Qt's message.
    throw AppError(reply.errorString());
}

int statusOf(const QNetworkReply& reply) {
    // Gives 0 when the status attribute is absent, because toInt() of an invalid QVariant returns
    // 0.
    return reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

// Resumes once the reply has body bytes to read or has ended; either way its
// status and headers are in.
QCoro::Task<> headersArrived(QNetworkReply* reply) {
    // Returns at once when the head is already in, since the signals waited for below may have
    // fired before this call.
    if (reply->isFinished() || reply->bytesAvailable() > 0)
        co_return;
    // The promise is shared with the lambda so it outlives the coroutine frame's waiting, and done
    // finishes it once even when both readyRead and finished fire.
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    const auto done = [promise] {
        if (!promise->future().isFinished())
            promise->finish();
    };
    const QMetaObject::Connection readable = QObject::connect(reply, &QNetworkReply::readyRead, reply, done);
    const QMetaObject::Connection finished = QObject::connect(reply, &QNetworkReply::finished, reply, done);
    const QFuture<void> signalled = promise->future();
    co_await signalled;
    // Disconnecting releases the lambdas and the promise they hold, so readyRead signals during
    // later body reading do nothing here.
    QObject::disconnect(readable);
    QObject::disconnect(finished);
}

} // namespace

// Returns the existing client at once; otherwise the caller either joins the creation in progress
// through the shared future or starts one, and the promise publishes the client or the exception
// to everyone waiting.
QCoro::Task<QNetworkAccessManager*> HttpClientService::getClientAsync() {
    if (g_client)
        co_return g_client;
    if (g_pending) {
        LoggerService::d(kTag + QStringLiteral("Waiting for ongoing initialization..."));
        // The future is copied out before awaiting because g_pending is reset when the creation
        // ends.
        const QFuture<QNetworkAccessManager*> pending = *g_pending;
        co_return co_await pending;
    }

    auto promise = std::make_shared<QPromise<QNetworkAccessManager*>>();
    // The future is stored before the first co_await, so a caller arriving while the proxy is read
    // finds it and waits instead of starting a second creation.
    g_pending = promise->future();
    promise->start();
    LoggerService::d(kTag + QStringLiteral("Starting client initialization..."));
    try {
        co_await readSystemProxyOnce();
        LoggerService::d(kTag + QStringLiteral("HTTP_PROXY env: ") + environmentText("HTTP_PROXY"));
        LoggerService::d(kTag + QStringLiteral("HTTPS_PROXY env: ") + environmentText("HTTPS_PROXY"));
        LoggerService::d(kTag + QStringLiteral("http_proxy env: ") + environmentText("http_proxy"));
        LoggerService::d(kTag + QStringLiteral("https_proxy env: ") + environmentText("https_proxy"));
        LoggerService::d(kTag + QStringLiteral("System proxy: ") + systemProxyText());
        // The application object owns the client, so it lives until the application ends unless
        // resetForTesting() deletes it.
        g_client = newClient(QCoreApplication::instance());
        LoggerService::d(kTag + QStringLiteral("Client initialization completed"));
        promise->addResult(g_client);
        promise->finish();
        g_pending.reset();
        co_return g_client;
    } catch (const std::exception& error) {
        LoggerService::e(kTag + QStringLiteral("Error during initialization: ") +
                         QString::fromUtf8(error.what()));
        // Each waiting caller gets the same exception from its awaited future, and the reset lets
        // the next call try again.
        promise->setException(std::current_exception());
        promise->finish();
        g_pending.reset();
        throw;
    }
}

// The scheme is checked first and the headers follow in the caller's order; get() and getStream()
// call this before awaiting the client, so a bad address or header throws before any network work.
QNetworkRequest HttpClientService::createRequest(const QUrl& uri, const HeaderMap& headers) {
    // Addresses come from playlists: the client must not read local files or resources.
    if (uri.scheme() != QLatin1String("http") && uri.scheme() != QLatin1String("https"))
        throw AppError(QStringLiteral("Not an http or https address: ") + uri.toDisplayString());
    QNetworkRequest request(uri);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(kMaxRedirects);
    // Set before the caller's headers, so a User-Agent among them replaces this one through
    // setRawHeader below.
    request.setRawHeader(QByteArrayLiteral("User-Agent"), kDefaultUserAgent);
    for (const auto& [name, value] : headers) {
        const QByteArray rawName = name.toUtf8();
        const QByteArray rawValue = value.toUtf8();
        if (!isToken(rawName) || !isFieldValue(rawValue))
            throw AppError(QStringLiteral("Invalid HTTP header: ") + name);
        // The header is skipped only after validation, so an Accept-Encoding with an invalid value
        // still throws.
        if (name.compare(QLatin1String("Accept-Encoding"), Qt::CaseInsensitive) == 0)
            continue;
        // Replaces an earlier header of the same name in any case.
        request.setRawHeader(rawName, rawValue);
    }
    return request;
}

HeaderMap HttpClientService::responseHeaders(const QNetworkReply& reply) {
    // Once the body has been decoded, Content-Length still counts the encoded bytes, so it is
    // dropped along with Content-Encoding.
    const bool decoded = reply.hasRawHeader(QByteArrayLiteral("Content-Encoding"));
    HeaderMap out;
    for (const auto& [name, value] : reply.rawHeaderPairs()) {
        const bool encodingHeader = name.compare("Content-Encoding", Qt::CaseInsensitive) == 0 ||
                                    (decoded && name.compare("Content-Length", Qt::CaseInsensitive) == 0);
        if (!encodingHeader)
            out.insert(QString::fromLatin1(name), QString::fromLatin1(value));
    }
    return out;
}

// Collects the body in chunks as it arrives; when more than one chunk came, a background worker
// joins them before the task completes.
QCoro::Task<HttpResponse> HttpClientService::get(QUrl uri, HeaderMap headers) {
    const QNetworkRequest request = createRequest(uri, headers);
    QNetworkAccessManager* client = co_await getClientAsync();
    HttpStreamResponse::DeleteLater release;
    // The reply is released through deleteLater() on every exit, including a thrown AppError.
    std::unique_ptr<QNetworkReply, HttpStreamResponse::DeleteLater> reply(client->get(request), release);
    // Taken as it arrives and joined in a worker: copying a body of hundreds
    // of MB in one piece would hold the interface thread for its whole copy.
    auto chunks = std::make_shared<QList<QByteArray>>();
    QNetworkReply* raw = reply.get();
    // Small hand-overs from the network thread keep each step short.
    raw->setReadBufferSize(kReadBufferBytes);
    const QMetaObject::Connection reading = QObject::connect(
        raw, &QNetworkReply::readyRead, raw, [raw, chunks] { chunks->append(raw->readAll()); });
    co_await reply.get();
    QObject::disconnect(reading);
    throwUnlessHttpResponse(*reply);
    // Bytes still buffered after the last readyRead are taken here.
    if (QByteArray rest = reply->readAll(); !rest.isEmpty())
        chunks->append(std::move(rest));
    const int status = statusOf(*reply);
    const HeaderMap responseHeaderMap = responseHeaders(*reply);
    // With no chunks at all, value(0) yields an empty body.
    if (chunks->size() <= 1) // the usual small body: nothing to join
        co_return HttpResponse{status, responseHeaderMap, chunks->value(0)};
    // The chunk list moves into the worker, which sizes the body once before appending; chunks of
    // 1 MiB, 1 MiB and 200 bytes reserve 2 097 352 bytes.
    const QFuture<QByteArray> joined = runInBackground([chunks = std::move(chunks)] {
        qsizetype total = 0;
        for (const QByteArray& chunk : *chunks)
            total += chunk.size();
        QByteArray body;
        body.reserve(total);
        for (const QByteArray& chunk : *chunks)
            body.append(chunk);
        chunks->clear();
        return body;
    });
    QByteArray body = co_await joined;
    co_return HttpResponse{status, responseHeaderMap, std::move(body)};
}

// Completes when headersArrived() resumes; the body stays in response.reply for the caller to
// read.
QCoro::Task<HttpStreamResponse> HttpClientService::getStream(QUrl uri, HeaderMap headers) {
    const QNetworkRequest request = createRequest(uri, headers);
    QNetworkAccessManager* client = co_await getClientAsync();
    HttpStreamResponse response;
    // Once held by the response, the reply is released through DeleteLater if anything below
    // throws.
    response.reply.reset(client->get(request));
    // Set before the request starts: a limit set once the head is in comes
    // after the network thread has already buffered whatever arrived while
    // the interface thread was busy, up to the whole body.
    response.reply->setReadBufferSize(kReadBufferBytes);
    co_await headersArrived(response.reply.get());
    throwUnlessHttpResponse(*response.reply);
    response.statusCode = statusOf(*response.reply);
    response.headers = responseHeaders(*response.reply);
    co_return response;
}

// The shared client is awaited only so that the system proxy has been read, which gives the new
// client the same proxy text.
QCoro::Task<QNetworkAccessManager*> HttpClientService::createConfiguredHttpClient(QObject* parent) {
    // The shared client's creation reads the system proxy once per run.
    co_await getClientAsync();
    LoggerService::d(kTag + QStringLiteral("Creating new HttpClient with proxy config: ") +
                     systemProxyText());
    co_return newClient(parent);
}

void HttpClientService::setSystemProxyReaderForTesting(SystemProxyReader reader) {
    g_systemProxyReader = std::move(reader);
}

void HttpClientService::resetForTesting() {
    // Deleting the client also deletes its proxy factory; a reader set through
    // setSystemProxyReaderForTesting() stays in place.
    delete g_client;
    g_client = nullptr;
    g_pending.reset();
    g_systemProxyRead = false;
    g_systemProxy.reset();
}
