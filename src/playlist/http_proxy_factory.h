#pragma once

#include <QNetworkProxyFactory>
#include <optional>

// Decides the proxy of every request: the system proxy when one was found
// ("PROXY host:port"), otherwise the environment's rule (http_proxy,
// https_proxy and their upper-case forms, no_proxy), which may be direct.
class HttpProxyFactory : public QNetworkProxyFactory {
public:
    explicit HttpProxyFactory(std::optional<QString> systemProxy);

    QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery& query) override;

    // "PROXY host:port" (port 80 when missing) as a proxy.
    static QNetworkProxy fromProxyText(const QString& text);
    // The proxy as "PROXY host:port" ("SOCKS host:port" for SOCKS), or "DIRECT".
    static QString toProxyText(const QNetworkProxy& proxy);

private:
    std::optional<QString> m_systemProxy;
};
