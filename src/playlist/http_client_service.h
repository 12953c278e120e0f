#pragma once

#include "http_response.h"
#include "http_stream_response.h"
#include "shell/ordered_map.h"

#include <QCoroTask>
#include <QNetworkRequest>
#include <QUrl>
#include <functional>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;
class QObject;

// The program's one shared HTTP client, created on first use with the
// system or environment proxy rule, plus separate clients with the same rule.
// Requests follow at most 5 redirects (never from https to http), keep
// connections alive, have no time-out, validate certificates, send
// "QuorvelPlayer/1.0" unless a User-Agent header is given, and compare
// header names without case. Compressed bodies are decoded by the client.
// User-interface thread only.
class HttpClientService {
public:
    HttpClientService() = delete;

    static constexpr int kMaxRedirects = 5;
    static const QByteArray kDefaultUserAgent;

    // Concurrent first callers wait for the same creation and get the same
    // client; a failed creation fails them all and the next call tries again.
    static QCoro::Task<QNetworkAccessManager*> getClientAsync();

    // Throws AppError when no HTTP response arrives (connection, proxy,
    // redirect-limit or TLS failures) or a header is not valid HTTP. Any HTTP
    // status, 404 included, is a response.
    static QCoro::Task<HttpResponse> get(QUrl uri, HeaderMap headers = {});
    // Completes once status and headers are in; same failures as get(). The
    // reply buffers at most 1 MiB of the body ahead of its reader.
    static QCoro::Task<HttpStreamResponse> getStream(QUrl uri, HeaderMap headers = {});

    // A separate client with the same proxy rule, owned by parent.
    static QCoro::Task<QNetworkAccessManager*> createConfiguredHttpClient(QObject* parent);

    // A GET request for an http or https address (anything else throws
    // AppError) with the shared rules and the given headers in order (a
    // later name replaces an earlier one whatever its case). A caller's
    // Accept-Encoding is left out: the client negotiates encodings itself so
    // that it can decode them. Throws AppError for a name or value that is not
    // valid HTTP (a line break would smuggle in headers).
    static QNetworkRequest createRequest(const QUrl& uri, const HeaderMap& headers);

    // The reply's headers without Content-Encoding (and the encoded length).
    static HeaderMap responseHeaders(const QNetworkReply& reply);

    // Replaces the system proxy reading (an empty function restores it).
    using SystemProxyReader = std::function<QCoro::Task<std::optional<QString>>()>;
    static void setSystemProxyReaderForTesting(SystemProxyReader reader);
    // Forgets the client and the system proxy that was read.
    static void resetForTesting();
};
