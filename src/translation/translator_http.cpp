/*
 * Builds request addresses and form bodies from ordered fields, and sends one request as a
 * coroutine that waits for the whole reply. send ties an optional single-shot timer to the reply
 * that aborts it when it fires. Once the reply ends, send returns a Response if an HTTP status
 * arrived, and throws AppError if none did or the timer fired. The coroutine owns the reply and
 * frees it with deleteLater when it ends.
 */
#include "translator_http.h"

#include "shell/app_error.h"

#include <QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>
#include <memory>

namespace TranslatorHttp {

namespace {

QByteArray encoded(const Fields& fields) {
    QByteArray out;
    for (const auto& [name, value] : fields) {
        if (!out.isEmpty())
            out += '&';
        // Names and values are both percent-encoded, e.g. "a b&c" becomes "a%20b%26c"; fields keep
        // their list order, and duplicates are written twice.
        out += QUrl::toPercentEncoding(name) + '=' + QUrl::toPercentEncoding(value);
    }
    return out;
}

// Error texts of Qt name the address, query included: the query is dropped.
QString withoutQuery(QString text, const QUrl& url) {
    const QString full = url.toString();
    const QString bare = url.adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment).toString();
    // Both the decoded and the encoded form of the address are replaced, since the message may
    // contain either.
    text.replace(full, bare);
    text.replace(QString::fromUtf8(url.toEncoded()), bare);
    return text;
}

} // namespace

std::optional<QByteArray> Response::header(QByteArrayView name) const {
    std::optional<QByteArray> out;
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) != 0)
            continue;
        // Repeated headers are joined in arrival order, e.g. two Set-Cookie values "a" and "b"
        // give "a,b".
        out = out ? *out + ',' + value : value;
    }
    return out;
}

QUrl withQuery(const QUrl& base, const QString& path, const Fields& query) {
    QUrl url = base;
    QString basePath = url.path();
    if (basePath.endsWith(QLatin1Char('/')))
        basePath.chop(1);
    url.setPath(basePath + path);
    if (!query.isEmpty())
        url.setQuery(QString::fromLatin1(encoded(query)), QUrl::StrictMode);
    return url;
}

QByteArray formBody(const Fields& fields) {
    return encoded(fields);
}

QNetworkRequest request(const QUrl& url, const QList<QPair<QByteArray, QByteArray>>& headers) {
    QNetworkRequest out(url);
    for (const auto& [name, value] : headers)
        out.setRawHeader(name, value);
    return out;
}

QCoro::Task<Response> send(QNetworkAccessManager* client, QNetworkRequest request, QByteArray verb,
                           QByteArray body, std::optional<std::chrono::milliseconds> timeout) {
    const QUrl url = request.url();
    // Deleted later: the coroutine resumes inside the reply's own signal.
    const auto later = [](QNetworkReply* r) {
        r->deleteLater();
    };
    std::unique_ptr<QNetworkReply, decltype(later)> reply(client->sendCustomRequest(request, verb, body),
                                                          later);
    auto timedOut = std::make_shared<bool>(false);
    if (timeout) {
        // The timer is a child of the reply and is destroyed with it, so it cannot fire once the
        // reply is gone.
        auto* timer = new QTimer(reply.get());
        timer->setSingleShot(true);
        QObject::connect(timer, &QTimer::timeout, reply.get(), [raw = reply.get(), timedOut] {
            *timedOut = true;
            // abort ends the reply with an error; the shared flag tells this case apart from a
            // network failure once the wait is over.
            raw->abort();
        });
        timer->start(*timeout);
    }
    QNetworkReply* raw = reply.get();
    // A reply that has already finished is read at once without waiting.
    if (!raw->isFinished())
        co_await raw;
    if (*timedOut)
        throw AppError(QStringLiteral("Request timed out after %1 ms").arg(timeout->count()));
    const QVariant status = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // No status attribute means no HTTP answer arrived, e.g. a refused connection or a failed name
    // lookup; a 404 or 500 still returns a Response.
    if (!status.isValid())
        throw AppError(withoutQuery(raw->errorString(), url));
    Response response;
    response.status = status.toInt();
    response.body = raw->readAll();
    response.url = raw->url();
    response.headers = raw->rawHeaderPairs();
    co_return response;
}

} // namespace TranslatorHttp
