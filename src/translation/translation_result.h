#pragma once

#include "shell/setting_enums.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <optional>

// The label and one-line description of a service, the same in every
// interface language.
QString translationProviderDisplayName(TranslationProvider provider);
QString translationProviderDescription(TranslationProvider provider);

// One outcome of a translation request. Failures are results too: a
// translator never throws.
class TranslationResult {
public:
    TranslationResult() = default; // for awaiting helpers; an empty success of `none`
    TranslationResult(QString translatedText, QString sourceLanguage, QString targetLanguage,
                      TranslationProvider provider, QDateTime timestamp = QDateTime::currentDateTime());

    // An error result: the three texts empty, made now.
    static TranslationResult fromError(QString message, TranslationProvider provider);

    const QString& translatedText() const { return m_translatedText; }
    const QString& sourceLanguage() const { return m_sourceLanguage; }
    const QString& targetLanguage() const { return m_targetLanguage; }
    TranslationProvider provider() const { return m_provider; }
    const QDateTime& timestamp() const { return m_timestamp; }
    const std::optional<QString>& error() const { return m_error; }
    bool isError() const { return m_error.has_value(); }

    // Compact JSON with the keys translatedText, sourceLanguage, targetLanguage,
    // provider, timestamp and error, in this order.
    QByteArray toJson() const;

private:
    QString m_translatedText;
    QString m_sourceLanguage;
    QString m_targetLanguage;
    TranslationProvider m_provider = TranslationProvider::none;
    QDateTime m_timestamp;
    std::optional<QString> m_error;
};
