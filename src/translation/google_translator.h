/*
 * Declares the Google translator. It holds only the network manager and the API base URL, so no
 * session or cache survives between calls. normalise is static, so codes can be mapped without an
 * instance.
 */
#pragma once

#include "translator_interface.h"

#include <QUrl>

class QNetworkAccessManager;

class GoogleTranslator : public TranslatorInterface {
public:
    GoogleTranslator(QNetworkAccessManager* client, QUrl apiBase);

    TranslationProvider provider() const override { return TranslationProvider::google; }
    QCoro::Task<TranslationResult> translate(QString from, QString to, QString text,
                                             std::chrono::milliseconds timeout) override;
    bool supportsLanguagePair(const QString& from, const QString& to) const override;
    QStringList getSupportedLanguages() const override;

    static QString normalise(const QString& code);

private:
    QNetworkAccessManager* m_client;
    QUrl m_apiBase;
};
