/*
 * Translates through Google's "gtx" endpoint under m_apiBase with one GET per call, and keeps no
 * state between calls. The reply is a nested JSON array: element 0 holds sentence segments whose
 * first entries are joined into the translation, and element 2 holds the detected source code.
 */
#include "google_translator.h"

#include "shell/app_error.h"
#include "translation_json.h"
#include "translator_http.h"

#include <QJsonArray>

GoogleTranslator::GoogleTranslator(QNetworkAccessManager* client, QUrl apiBase)
    : m_client(client)
    , m_apiBase(std::move(apiBase)) {}

// Both the script forms and the region forms map to Google's region codes. So "zh-Hans" becomes
// "zh-CN", and a Bing-style code coming from settings still works.
QString GoogleTranslator::normalise(const QString& code) {
    if (code == QLatin1String("zh") || code == QLatin1String("zh-Hans") || code == QLatin1String("zh-CN"))
        return QStringLiteral("zh-CN");
    if (code == QLatin1String("zh-Hant") || code == QLatin1String("zh-TW"))
        return QStringLiteral("zh-TW");
    return code;
}

bool GoogleTranslator::supportsLanguagePair(const QString& from, const QString& to) const {
    // Codes are normalised first, with "auto" as Google's auto-detect code.
    return supportsNormalisedPair(normalise(from), normalise(to), QLatin1StringView("auto"));
}

QStringList GoogleTranslator::getSupportedLanguages() const {
    static const QStringList codes = QStringLiteral("auto af sq am ar hy az eu be bn bs bg ca ceb zh-CN "
                                                    "zh-TW co hr cs da nl en eo et fi fr fy gl ka de el gu "
                                                    "ht ha haw he hi hmn hu is ig id ga it ja jv kn kk km rw "
                                                    "ko ku ky lo la lv lt lb mk mg ms ml mt mi mr mn "
                                                    "my ne no ny or ps fa pl pt pa ro ru sm gd sr st sn sd "
                                                    "si sk sl so es su sw sv tl tg ta tt te th tr tk "
                                                    "uk ur ug uz vi cy xh yi yo zu")
                                         .split(QLatin1Char(' '));
    return codes;
}

QCoro::Task<TranslationResult> GoogleTranslator::translate(QString from, QString to, QString text,
                                                           std::chrono::milliseconds timeout) {
    if (text.trimmed().isEmpty())
        co_return TranslationResult::fromError(QStringLiteral("Text cannot be empty"), provider());
    try {
        // The text travels in the query string as q, so a long line makes a long URL.
        const QUrl url = TranslatorHttp::withQuery(m_apiBase, QStringLiteral("/translate_a/single"),
                                                   {{QStringLiteral("client"), QStringLiteral("gtx")},
                                                    {QStringLiteral("sl"), normalise(from)},
                                                    {QStringLiteral("tl"), normalise(to)},
                                                    {QStringLiteral("dt"), QStringLiteral("t")},
                                                    {QStringLiteral("q"), text}});
        QCoro::Task<TranslatorHttp::Response> sending = TranslatorHttp::send(
            m_client, TranslatorHttp::request(url, {{"User-Agent", TranslatorHttp::kShortUserAgent}}), "GET",
            {}, timeout);
        const TranslatorHttp::Response response = co_await sending;
        if (response.status != 200)
            co_return TranslationResult::fromError(
                QStringLiteral("Translation failed: HTTP %1").arg(response.status), provider());

        const QJsonArray reply = TranslationJson::parse(response.body).toArray("response");
        QString translated;
        // Example: [[["Hola","Hello"],["mundo","world"]],null,"en"] gives "Holamundo". Segments
        // that are not non-empty arrays are skipped. An empty result still comes back as a success
        // here.
        if (!reply.isEmpty() && reply.at(0).isArray()) {
            for (const QJsonValue& part : reply.at(0).toArray()) {
                if (part.isArray() && !part.toArray().isEmpty())
                    translated += TranslationJson::text(part.toArray().at(0));
            }
        }
        QString source = from;
        // The detected language is read only when the caller asked for "auto". Otherwise the
        // caller's code is returned, even if Google reports a different one.
        if (from == QLatin1String("auto") && reply.size() > 2 && !reply.at(2).isNull())
            source = TranslationJson::text(reply.at(2));
        co_return TranslationResult(translated, source, to, provider());
    } catch (const std::exception& error) {
        co_return TranslationResult::fromError(
            QStringLiteral("Translation error: ") + QString::fromUtf8(error.what()), provider());
    }
}
