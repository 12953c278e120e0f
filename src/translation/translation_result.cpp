/*
 * Gives each provider a fixed label and description, and holds one translation outcome: either
 * text with its languages or an error message, with a creation time either way. toJson writes the
 * fields by hand so the keys come out in a fixed order, with the error written as JSON null on
 * success.
 */
#include "translation_result.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <utility>

QString translationProviderDisplayName(TranslationProvider provider) {
    switch (provider) {
    case TranslationProvider::none:
        return QStringLiteral("Disabled");
    case TranslationProvider::google:
        return QStringLiteral("Google Translate");
    case TranslationProvider::bing:
        return QStringLiteral("Bing Translator");
    case TranslationProvider::baidu:
        return QStringLiteral("Baidu Translate");
    case TranslationProvider::youdao:
        return QStringLiteral("Youdao Translate");
    case TranslationProvider::yandex:
        return QStringLiteral("Yandex Translate");
    case TranslationProvider::deepl:
        return QStringLiteral("DeepL");
    case TranslationProvider::libretranslate:
        return QStringLiteral("LibreTranslate");
    }
    // Reached only for a value outside the listed enumerators, which gets an empty label.
    return {};
}

QString translationProviderDescription(TranslationProvider provider) {
    switch (provider) {
    case TranslationProvider::none:
        return QStringLiteral("Translation disabled");
    case TranslationProvider::google:
    case TranslationProvider::bing:
        return QStringLiteral("Free, supports 100+ languages");
    case TranslationProvider::baidu:
        return QStringLiteral("Good for Chinese translation");
    case TranslationProvider::youdao:
        return QStringLiteral("Good for Chinese translation, free web API");
    case TranslationProvider::yandex:
        return QStringLiteral("Good for Russian translation");
    case TranslationProvider::deepl:
        return QStringLiteral("High quality, fewer languages");
    case TranslationProvider::libretranslate:
        return QStringLiteral("Open source, requires server");
    }
    return {};
}

TranslationResult::TranslationResult(QString translatedText, QString sourceLanguage, QString targetLanguage,
                                     TranslationProvider provider, QDateTime timestamp)
    : m_translatedText(std::move(translatedText))
    , m_sourceLanguage(std::move(sourceLanguage))
    , m_targetLanguage(std::move(targetLanguage))
    , m_provider(provider)
    , m_timestamp(std::move(timestamp)) {}

TranslationResult TranslationResult::fromError(QString message, TranslationProvider provider) {
    // The three texts are passed empty, and the timestamp is left to the constructor's default,
    // the current time.
    TranslationResult result({}, {}, {}, provider);
    result.m_error = std::move(message);
    return result;
}

QByteArray TranslationResult::toJson() const {
    // QJsonObject sorts its keys; the fields keep their own order here.
    const auto text = [](const QJsonValue& value) {
        // Wrapping the value in a one-element array makes strings come out quoted and escaped; mid
        // then drops the enclosing brackets, e.g. the string Hi becomes "Hi" with its quotes.
        const QByteArray array = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
        return array.mid(1, array.size() - 2);
    };
    // An array of pairs, unlike a QJsonObject, keeps the keys in the order written here.
    const std::pair<const char*, QJsonValue> fields[] = {
        {"translatedText", m_translatedText},
        {"sourceLanguage", m_sourceLanguage},
        {"targetLanguage", m_targetLanguage},
        {"provider", toName(m_provider)},
        {"timestamp", m_timestamp.toString(Qt::ISODateWithMs)},
        {"error", m_error ? QJsonValue(*m_error) : QJsonValue(QJsonValue::Null)},
    };
    QByteArray out = "{";
    for (const auto& [name, value] : fields) {
        // The comma goes before every field except the first, since out holds only "{" until the
        // first field is added; a success gives e.g. {"translatedText":"Hallo",...,"error":null}.
        if (out.size() > 1)
            out += ',';
        out += '"' + QByteArray(name) + "\":" + text(value);
    }
    return out + '}';
}
