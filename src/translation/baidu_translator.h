#pragma once

#include "shell/ordered_map.h"
#include "translator_interface.h"

#include <QUrl>
#include <optional>

class QNetworkAccessManager;

// Fetches the site's page (tokens, cookies) before every request and signs
// the query with the page's gtk value. Cookies accumulate for its lifetime.
class BaiduTranslator : public TranslatorInterface {
public:
    BaiduTranslator(QNetworkAccessManager* client, QUrl site);

    TranslationProvider provider() const override { return TranslationProvider::baidu; }
    QCoro::Task<TranslationResult> translate(QString from, QString to, QString text,
                                             std::chrono::milliseconds timeout) override;
    bool supportsLanguagePair(const QString& from, const QString& to) const override;
    QStringList getSupportedLanguages() const override;

    static QString normalise(const QString& code);
    static QString _generateSign(const QString& text, const QString& gtk);

    // Exposed for the cookie rule's tests.
    void _parseCookies(const QString& header);
    QString _buildCookieString() const;

private:
    QCoro::Task<> _fetchTokens();
    QCoro::Task<std::optional<QString>> _detectLanguage(QString text);
    QUrl rootUrl() const;
    QString origin() const;

    QNetworkAccessManager* m_client;
    QUrl m_site;
    QString m_token;
    QString m_gtk;
    OrderedMap<QString> m_cookies;
};
