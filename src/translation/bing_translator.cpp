/*
 * Translates text through Bing's web translator by reading session values from its page and
 * posting a form. translate first resolves a host once through _fetchHost, then refetches key,
 * token, expiry, IG and IID through _fetchTokens whenever tokensNeeded is true, and finally posts
 * the text to /ttranslatev3 with those values. An empty body or a statusCode 205 reply calls
 * clearTokens, so the next call reads the page again. Failures caught as std::exception come back
 * as error TranslationResults rather than escaping the coroutine.
 */
#include "bing_translator.h"

#include "shell/app_error.h"
#include "translation_json.h"
#include "translator_http.h"

#include <QRegularExpression>

using namespace std::chrono_literals;

namespace {

// "host" or "host:port" of an address: the port matters once tests move the service.
QString authority(const QUrl& url) {
    return url.port() == -1 ? url.host() : url.host() + QLatin1Char(':') + QString::number(url.port());
}

// Gives a null QString when the pattern does not match. Callers test isNull to tell "not on the
// page" apart from a found value.
QString firstGroup(const QString& page, const QRegularExpression& pattern) {
    const QRegularExpressionMatch match = pattern.match(page);
    return match.hasMatch() ? match.captured(1) : QString();
}

} // namespace

BingTranslator::BingTranslator(QNetworkAccessManager* client, QUrl chinaHomePage, QString globalHost,
                               QString scheme)
    : m_client(client)
    , m_chinaHomePage(std::move(chinaHomePage))
    , m_globalHost(std::move(globalHost))
    , m_scheme(std::move(scheme)) {}

// Chinese is sent in Bing's script form, so both "zh" and "zh-CN" become "zh-Hans". Any code not
// listed here passes through unchanged and reaches the request as is.
QString BingTranslator::normalise(const QString& code) {
    if (code == QLatin1String("auto"))
        return QStringLiteral("auto-detect");
    if (code == QLatin1String("zh") || code == QLatin1String("zh-CN"))
        return QStringLiteral("zh-Hans");
    if (code == QLatin1String("zh-TW"))
        return QStringLiteral("zh-Hant");
    return code;
}

bool BingTranslator::supportsLanguagePair(const QString& from, const QString& to) const {
    // Both codes are normalised before the check, so "zh-CN" is looked up as "zh-Hans" and "auto"
    // as "auto-detect".
    return supportsNormalisedPair(normalise(from), normalise(to), QLatin1StringView("auto-detect"));
}

QStringList BingTranslator::getSupportedLanguages() const {
    // A function-local static, so the list is built once on the first call. It holds the
    // app-facing "auto" rather than "auto-detect", and the Chinese codes in their
    // "zh-Hans"/"zh-Hant" form.
    static const QStringList codes =
        QStringLiteral(
            "auto af sq am ar hy as az bn ba eu bs bg yue ca zh-Hans zh-Hant hr cs da prs dv nl en et fj "
            "fil fi fr fr-CA gl ka de el gu ht he hi mww hu is id iu ga it ja kn kk km tlh-Latn tlh-Piqd "
            "ko ku kmr ky lo lv lt mk mg ms ml mt mi mr mn-Cyrl mn-Mong my ne nb or ps fa pl pt pt-PT pa "
            "otq ro ru sm sr-Cyrl sr-Latn sk sl so es sw sv ty ta tt te th bo ti to tr tk uk ur ug uz vi "
            "cy yua zu")
            .split(QLatin1Char(' '));
    return codes;
}

// The page is refetched when the key or token is empty, no expiry was ever set, or the expiry has
// passed. IG and IID are not checked here; translate checks them before posting.
bool BingTranslator::tokensNeeded() const {
    return m_key.isEmpty() || m_token.isEmpty() || !m_tokenExpiry.isValid() ||
           QDateTime::currentDateTime() >= m_tokenExpiry;
}

// Resetting m_tokenExpiry to an invalid QDateTime is enough on its own to make tokensNeeded true.
// m_host is kept, so the host is not discovered again.
void BingTranslator::clearTokens() {
    m_key.clear();
    m_token.clear();
    m_tokenExpiry = {};
    m_ig.clear();
    m_iid.clear();
}

// Runs only while m_host is empty. A 200, 301 or 302 stores the authority of the response's url as
// the host. Any other status leaves m_host empty, so the next translate tries again. A thrown
// error falls back to the global host, and since clearTokens never clears m_host, that choice
// stays.
QCoro::Task<> BingTranslator::_fetchHost() {
    try {
        // This fetch uses a fixed 5s timeout, independent of the timeout the caller passes to
        // translate.
        QCoro::Task<TranslatorHttp::Response> fetching = TranslatorHttp::send(
            m_client,
            TranslatorHttp::request(m_chinaHomePage, {{"User-Agent", TranslatorHttp::kShortUserAgent}}),
            "GET", {}, 5s);
        const TranslatorHttp::Response response = co_await fetching;
        if (response.status == 200 || response.status == 301 || response.status == 302)
            m_host = authority(response.url);
        // Any other status: tried again on the next call.
    } catch (const std::exception&) {
        m_host = m_globalHost;
    }
}

// Reads the translator page on the given host. IG and IID are each overwritten only when found, so
// an older value survives a page that lacks it. The key, token and expiry are set together, and
// only when the abuse-prevention array has at least three entries.
QCoro::Task<> BingTranslator::_fetchTokens(QString host) {
    try {
        const QUrl url(m_scheme + QStringLiteral("://") + host + QStringLiteral("/translator"));
        QCoro::Task<TranslatorHttp::Response> fetching = TranslatorHttp::send(
            m_client, TranslatorHttp::request(url, {{"User-Agent", TranslatorHttp::kShortUserAgent}}), "GET",
            {}, 10s);
        const TranslatorHttp::Response response = co_await fetching;
        // A non-200 page changes nothing; translate then reports the missing values.
        if (response.status != 200)
            co_return;
        const QString page = QString::fromUtf8(response.body);
        static const QRegularExpression igPattern(QStringLiteral(R"re(IG:\s*"([^"]+)")re"));
        static const QRegularExpression iidPattern(QStringLiteral(R"re(data-iid\s*=\s*"([^"]+)")re"));
        static const QRegularExpression paramsPattern(
            QStringLiteral(R"(params_AbusePreventionHelper\s*=\s*\[([^\]]+)\])"));
        if (const QString ig = firstGroup(page, igPattern); !ig.isNull())
            m_ig = ig;
        if (const QString iid = firstGroup(page, iidPattern); !iid.isNull())
            m_iid = iid;
        const QString params = firstGroup(page, paramsPattern);
        if (params.isNull())
            co_return;
        // Quotes are stripped before splitting. For example, 12345,"abc",3600000 becomes "12345",
        // "abc" and "3600000": the key is 12345, the token is abc, and the lifetime is 3600000 ms.
        const QStringList parts = QString(params).remove(QLatin1Char('"')).split(QLatin1Char(','));
        if (parts.size() > 2) {
            m_key = parts[0].trimmed();
            m_token = parts[1].trimmed();
            bool ok = false;
            qint64 lifetime = parts[2].trimmed().toLongLong(&ok);
            // When the third entry is not an integer, the lifetime falls back to 3600000 ms, which
            // is one hour.
            if (!ok)
                lifetime = 3600000;
            // The expiry is counted from the moment the page was read, in local time.
            m_tokenExpiry = QDateTime::currentDateTime().addMSecs(lifetime);
        }
    } catch (const std::exception&) {
        // The missing tokens are reported below.
    }
}

QCoro::Task<TranslationResult> BingTranslator::translate(QString from, QString to, QString text,
                                                         std::chrono::milliseconds timeout) {
    // Blank or whitespace-only text is rejected before any network traffic.
    if (text.trimmed().isEmpty())
        co_return TranslationResult::fromError(QStringLiteral("Text cannot be empty"), provider());
    try {
        if (m_host.isEmpty()) {
            QCoro::Task<> discovering = _fetchHost();
            co_await discovering;
        }
        // If discovery left m_host empty after an unexpected status, this call uses the global
        // host, and the next call tries discovery again.
        const QString host = m_host.isEmpty() ? m_globalHost : m_host;
        if (tokensNeeded()) {
            QCoro::Task<> refreshing = _fetchTokens(host);
            co_await refreshing;
        }
        // All four values are required. A page without data-iid, for example, ends the call here
        // without posting anything.
        if (m_key.isEmpty() || m_token.isEmpty() || m_ig.isEmpty() || m_iid.isEmpty())
            co_return TranslationResult::fromError(QStringLiteral("Failed to obtain Bing API tokens"),
                                                   provider());

        const QString origin = m_scheme + QStringLiteral("://") + host;
        // IG and IID travel in the query string, while the text, token and key go in the form
        // body.
        const QUrl url = TranslatorHttp::withQuery(QUrl(origin), QStringLiteral("/ttranslatev3"),
                                                   {{QStringLiteral("isVertical"), QStringLiteral("1")},
                                                    {QStringLiteral("IG"), m_ig},
                                                    {QStringLiteral("IID"), m_iid}});
        const QByteArray body = TranslatorHttp::formBody(
            {{QStringLiteral("text"), text},
             {QStringLiteral("to"), normalise(to)},
             {QStringLiteral("token"), m_token},
             {QStringLiteral("key"), m_key},
             {QStringLiteral("fromLang"), normalise(from)},
             {QStringLiteral("tryFetchingGenderDebiasedTranslations"), QStringLiteral("true")}});
        QNetworkRequest request =
            TranslatorHttp::request(url, {{"User-Agent", TranslatorHttp::kLongUserAgent},
                                          {"Referer", (origin + QStringLiteral("/translator")).toUtf8()},
                                          {"Origin", origin.toUtf8()},
                                          {"Accept", "*/*"},
                                          {"Accept-Language", "en-US,en;q=0.9"}});
        request.setHeader(QNetworkRequest::ContentTypeHeader,
                          QByteArrayLiteral("application/x-www-form-urlencoded"));
        // Only this request uses the caller's timeout. The host fetch and the page fetch use fixed
        // 5s and 10s timeouts.
        QCoro::Task<TranslatorHttp::Response> sending =
            TranslatorHttp::send(m_client, request, "POST", body, timeout);
        const TranslatorHttp::Response response = co_await sending;
        if (response.status == 429)
            co_return TranslationResult::fromError(
                QStringLiteral("Too many requests. Please wait and try again."), provider());
        if (response.status != 200)
            co_return TranslationResult::fromError(
                QStringLiteral("Translation failed: HTTP %1").arg(response.status), provider());
        // An empty body is treated as a stale session, so the tokens are cleared. This call still
        // fails; the "retry" happens on the caller's next translate, which reads the page again.
        if (response.body.trimmed().isEmpty()) {
            clearTokens();
            co_return TranslationResult::fromError(QStringLiteral("Empty response from Bing. Retrying..."),
                                                   provider());
        }

        const TranslationJson::Value reply = TranslationJson::parse(response.body);
        // A JSON object carrying statusCode is an error reply. Code 205 means the tokens were
        // rejected, so they are cleared. Any other code is shown as it came.
        if (reply.isObject() && reply.raw().toObject().contains(QLatin1String("statusCode"))) {
            const QJsonValue code = reply.raw().toObject().value(QLatin1String("statusCode"));
            if (code.isDouble() && code.toDouble() == 205) {
                clearTokens();
                co_return TranslationResult::fromError(
                    QStringLiteral("Bing token expired. Please try again."), provider());
            }
            co_return TranslationResult::fromError(
                QStringLiteral("Bing API error: statusCode ") + TranslationJson::display(code), provider());
        }
        // The expected shape is [{detectedLanguage:{language}, translations:[{text}]}]. Only the
        // first item and its first translation are used.
        if (reply.isArray()) {
            const QJsonArray items = reply.raw().toArray();
            const QJsonObject first = items.isEmpty() ? QJsonObject() : items.at(0).toObject();
            const QJsonValue translations = first.value(QLatin1String("translations"));
            if (translations.isArray() && !translations.toArray().isEmpty()) {
                const QJsonObject translation =
                    TranslationJson::Value(translations.toArray().at(0)).toObject("translation");
                const QString translated = TranslationJson::text(translation.value(QLatin1String("text")));
                // The source defaults to the caller's unnormalised code, such as "auto". It is
                // replaced by Bing's detected code, such as "zh-Hans", when the reply has one.
                QString source = from;
                const QJsonValue detected = first.value(QLatin1String("detectedLanguage"));
                if (detected.isObject() && detected.toObject().contains(QLatin1String("language")))
                    source = TranslationJson::text(detected.toObject().value(QLatin1String("language")));
                co_return TranslationResult(translated, source, to, provider());
            }
        }
        // Any other reply ends up here: an array without translations, or a non-array, non-error
        // value.
        co_return TranslationResult::fromError(QStringLiteral("Invalid response format from Bing"),
                                               provider());
    } catch (const std::exception& error) {
        // Exceptions from the HTTP or JSON helpers become error results carrying what().
        co_return TranslationResult::fromError(
            QStringLiteral("Translation error: ") + QString::fromUtf8(error.what()), provider());
    }
}
