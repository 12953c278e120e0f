/*
 * Chooses the proxy for each request and logs the choice with the host. A system proxy text given
 * at construction wins; otherwise the first entry of Qt's system lookup for the query decides.
 * fromProxyText() and toProxyText() convert between that text form and QNetworkProxy.
 */
#include "http_proxy_factory.h"

#include "shell/logger_service.h"

#include <QUrl>

namespace {
const QString kTag = QStringLiteral("[HttpClient] ");
}

HttpProxyFactory::HttpProxyFactory(std::optional<QString> systemProxy)
    : m_systemProxy(std::move(systemProxy)) {}

QNetworkProxy HttpProxyFactory::fromProxyText(const QString& text) {
    QString address = text.trimmed();
    if (address.startsWith(QStringLiteral("PROXY ")))
        address = address.mid(6).trimmed();
    if (!address.contains(QStringLiteral("://")))
        address.prepend(QStringLiteral("http://"));
    const QUrl url(address);
    // port(80) gives 80 when the text names no port.
    return QNetworkProxy(QNetworkProxy::HttpProxy, url.host(), quint16(url.port(80)));
}

QString HttpProxyFactory::toProxyText(const QNetworkProxy& proxy) {
    // DefaultProxy is reported as DIRECT as well.
    if (proxy.type() == QNetworkProxy::NoProxy || proxy.type() == QNetworkProxy::DefaultProxy)
        return QStringLiteral("DIRECT");
    const QString kind =
        proxy.type() == QNetworkProxy::Socks5Proxy ? QStringLiteral("SOCKS ") : QStringLiteral("PROXY ");
    return kind + proxy.hostName() + u':' + QString::number(proxy.port());
}

QList<QNetworkProxy> HttpProxyFactory::queryProxy(const QNetworkProxyQuery& query) {
    const QString host = query.peerHostName();
    if (m_systemProxy) {
        LoggerService::i(kTag + QStringLiteral("🌐 Using system proxy for ") + host + QStringLiteral(": ") +
                         *m_systemProxy);
        // The system proxy is returned for every host, with no exception list applied.
        return {fromProxyText(*m_systemProxy)};
    }
    // The rule's own answer is the first entry; a trailing direct entry is
    // only libproxy's last resort.
    const QNetworkProxy proxy = systemProxyForQuery(query).value(0, QNetworkProxy(QNetworkProxy::NoProxy));
    const QString text = toProxyText(proxy);
    if (text == QLatin1String("DIRECT")) {
        LoggerService::i(kTag + QStringLiteral("🔗 Direct connection for ") + host);
        return {QNetworkProxy(QNetworkProxy::NoProxy)};
    }
    LoggerService::i(kTag + QStringLiteral("🌐 Using environment proxy for ") + host + QStringLiteral(": ") +
                     text);
    return {proxy};
}
