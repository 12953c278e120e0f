#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QNetworkRequest>
#include <QPair>
#include <QString>
#include <QUrl>
#include <chrono>
#include <optional>

class QNetworkAccessManager;

// The translators' plain HTTP: one request, the whole body, an optional
// overall time limit. Failures without an HTTP answer throw AppError.
namespace TranslatorHttp {

using Fields = QList<QPair<QString, QString>>;

struct Response {
    int status = 0;
    QByteArray body;
    QUrl url; // of the request that produced the answer (after redirects)
    QList<QPair<QByteArray, QByteArray>> headers;

    // Every value of the header joined with ","; null when absent.
    std::optional<QByteArray> header(QByteArrayView name) const;
};

// `base` with `path` and the query fields in order, every value encoded.
QUrl withQuery(const QUrl& base, const QString& path, const Fields& query = {});
// An application/x-www-form-urlencoded body, fields in order.
QByteArray formBody(const Fields& fields);

QNetworkRequest request(const QUrl& url, const QList<QPair<QByteArray, QByteArray>>& headers);

// Throws AppError on a network failure or when `timeout` passes first. The
// error text names the address without its query, which may carry the text.
QCoro::Task<Response> send(QNetworkAccessManager* client, QNetworkRequest request, QByteArray verb,
                           QByteArray body, std::optional<std::chrono::milliseconds> timeout);

inline const QByteArray kShortUserAgent = "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36";
inline const QByteArray kLongUserAgent = "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 "
                                         "(KHTML, like Gecko) Chrome/120.0.0.0 Safari/537.36";

} // namespace TranslatorHttp
