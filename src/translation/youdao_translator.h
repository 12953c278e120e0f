#pragma once

#include "translator_interface.h"

#include <QUrl>

class QNetworkAccessManager;

// The web client's fixed values: its key-getter key and its cookie.
struct YoudaoClientConstants {
    QString keyGetterKey = QStringLiteral("asdjnjfenknafdfsdfsd");
    QByteArray cookie = "OUTFOX_SEARCH_USER_ID=1796239350@10.110.96.157;";
};

// Fetches fresh keys for every translation; answers come back AES-encrypted.
class YoudaoTranslator : public TranslatorInterface {
public:
    YoudaoTranslator(QNetworkAccessManager* client, QUrl dictionaryHost, QUrl webSite,
                     YoudaoClientConstants constants = {});

    TranslationProvider provider() const override { return TranslationProvider::youdao; }
    QCoro::Task<TranslationResult> translate(QString from, QString to, QString text,
                                             std::chrono::milliseconds timeout) override;
    bool supportsLanguagePair(const QString& from, const QString& to) const override;
    QStringList getSupportedLanguages() const override;

    static QString normalise(const QString& code);
    // Lower-case hex MD5 of the request's signing text for time `t` and `key`.
    static QString sign(const QString& t, const QString& key);
    // The answer's text: URL-safe Base64, AES-128-CBC under MD5(aesKey) and
    // MD5(aesIv). Null when any step fails.
    static std::optional<QString> decrypt(const QByteArray& body, const QString& aesKey,
                                          const QString& aesIv);

private:
    struct Keys {
        QString secretKey;
        QString aesKey;
        QString aesIv;
    };
    QCoro::Task<std::optional<Keys>> _getYoudaoKey(std::chrono::milliseconds timeout);
    QByteArray referer() const;

    QNetworkAccessManager* m_client;
    QUrl m_dictionaryHost;
    QUrl m_webSite;
    YoudaoClientConstants m_constants;
};
