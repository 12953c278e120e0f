/*
 * Declares the Bing translator. It keeps two layers of session state: the discovered host
 * (m_host), filled once and untouched by clearTokens, and the page values m_ig, m_iid, m_key and
 * m_token with m_tokenExpiry, which are refetched when they expire or are cleared.
 * m_chinaHomePage, m_globalHost and m_scheme are fixed at construction; the scheme defaults to
 * https and decides how the page and translate URLs are built.
 */
#pragma once

#include "translator_interface.h"

#include <QDateTime>
#include <QUrl>

class QNetworkAccessManager;

// The host is discovered once; the page tokens are kept until they expire,
// an empty answer or a 205 status code clears them.
class BingTranslator : public TranslatorInterface {
public:
    BingTranslator(QNetworkAccessManager* client, QUrl chinaHomePage, QString globalHost,
                   QString scheme = QStringLiteral("https"));

    TranslationProvider provider() const override { return TranslationProvider::bing; }
    QCoro::Task<TranslationResult> translate(QString from, QString to, QString text,
                                             std::chrono::milliseconds timeout) override;
    bool supportsLanguagePair(const QString& from, const QString& to) const override;
    QStringList getSupportedLanguages() const override;

    static QString normalise(const QString& code);

private:
    QCoro::Task<> _fetchHost();
    QCoro::Task<> _fetchTokens(QString host);
    bool tokensNeeded() const;
    void clearTokens();

    QNetworkAccessManager* m_client;
    QUrl m_chinaHomePage;
    QString m_globalHost;
    QString m_scheme;

    QString m_host;
    QString m_ig;
    QString m_iid;
    QString m_key;
    QString m_token;
    QDateTime m_tokenExpiry;
};
