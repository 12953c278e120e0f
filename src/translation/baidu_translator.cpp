#include "baidu_translator.h"

#include "shell/app_error.h"
#include "translation_json.h"
#include "translator_http.h"

#include <QRegularExpression>

using namespace std::chrono_literals;

namespace {

// The fixed parts of the site's signing scheme.
constexpr QLatin1StringView kFirstOperations("+-a^+6");
constexpr QLatin1StringView kSecondOperations("+-3^+b+-f");
constexpr qint64 kModulus = 1000000;

qint64 mix(qint64 value, QLatin1StringView operations) {
    for (qsizetype i = 0; i + 2 < operations.size(); i += 3) {
        const char op = operations[i].toLatin1();
        const char direction = operations[i + 1].toLatin1();
        const char amountChar = operations[i + 2].toLatin1();
        const int amount = (amountChar >= 'a' && amountChar <= 'z') ? amountChar - 87 : amountChar - '0';
        const qint64 shifted = direction == '+' ? (value >> amount) : qint64(quint64(value) << amount);
        value = op == '+' ? qint64(quint64(value + shifted) & 0xFFFFFFFFull) : (value ^ shifted);
    }
    return value;
}

} // namespace

BaiduTranslator::BaiduTranslator(QNetworkAccessManager* client, QUrl site)
    : m_client(client)
    , m_site(std::move(site)) {}

QString BaiduTranslator::normalise(const QString& code) {
    static const QHash<QString, QString> mapping{
        {QStringLiteral("zh-CN"), QStringLiteral("zh")},  {QStringLiteral("zh-Hans"), QStringLiteral("zh")},
        {QStringLiteral("zh-TW"), QStringLiteral("cht")}, {QStringLiteral("zh-Hant"), QStringLiteral("cht")},
        {QStringLiteral("ja"), QStringLiteral("jp")},     {QStringLiteral("ko"), QStringLiteral("kor")},
        {QStringLiteral("fr"), QStringLiteral("fra")},    {QStringLiteral("es"), QStringLiteral("spa")},
    };
    return mapping.value(code, code);
}

bool BaiduTranslator::supportsLanguagePair(const QString& from, const QString& to) const {
    return supportsNormalisedPair(normalise(from), normalise(to), QLatin1StringView("auto"));
}

QStringList BaiduTranslator::getSupportedLanguages() const {
    static const QStringList codes =
        QStringLiteral(
            "auto zh en yue wyw jp kor fra spa th ara ru pt de it el nl pl bul est dan fin cs rom slo "
            "swe hu cht vie id may per bur nor heb lo ukr ben tat pan kli sin ice gle hmn hkm tir")
            .split(QLatin1Char(' '));
    return codes;
}

QString BaiduTranslator::_generateSign(const QString& text, const QString& gtk) {
    const QStringList parts = gtk.split(QLatin1Char('.'));
    if (parts.size() != 2)
        return QStringLiteral("0.0");
    const qint64 a = parts[0].toLongLong();
    const qint64 b = parts[1].toLongLong();
    qint64 value = a;
    for (const QChar unit : text)
        value = mix(value + unit.unicode(), kFirstOperations);
    value = mix(value, kSecondOperations) ^ b;
    if (value < 0)
        value = (value & 0x7FFFFFFF) + 0x80000000LL;
    const qint64 r = value % kModulus;
    return QString::number(r) + QLatin1Char('.') + QString::number(r ^ a);
}

void BaiduTranslator::_parseCookies(const QString& header) {
    // Several Set-Cookie lines reach us joined by line breaks, one header by commas.
    QString joined = header;
    joined.replace(QLatin1Char('\n'), QLatin1Char(','));
    for (const QString& piece : joined.split(QLatin1Char(','))) {
        const qsizetype semicolon = piece.indexOf(QLatin1Char(';'));
        if (semicolon < 0)
            continue;
        const QStringList pair = piece.left(semicolon).trimmed().split(QLatin1Char('='));
        if (pair.size() == 2)
            m_cookies.insert(pair[0], pair[1]);
    }
}

QString BaiduTranslator::_buildCookieString() const {
    QStringList entries;
    for (const auto& [name, value] : m_cookies)
        entries.append(name + QLatin1Char('=') + value);
    return entries.join(QStringLiteral("; "));
}

QUrl BaiduTranslator::rootUrl() const {
    QUrl url = m_site;
    if (!url.path().endsWith(QLatin1Char('/')))
        url.setPath(url.path() + QLatin1Char('/'));
    return url;
}

QString BaiduTranslator::origin() const {
    QString root = rootUrl().toString();
    root.chop(1);
    return root;
}

QCoro::Task<> BaiduTranslator::_fetchTokens() {
    try {
        QCoro::Task<TranslatorHttp::Response> fetching = TranslatorHttp::send(
            m_client, TranslatorHttp::request(rootUrl(), {{"User-Agent", TranslatorHttp::kShortUserAgent}}),
            "GET", {}, std::nullopt);
        const TranslatorHttp::Response response = co_await fetching;
        if (response.status != 200)
            co_return;
        const QString page = QString::fromUtf8(response.body);
        static const QRegularExpression tokenPattern(QStringLiteral(R"(token:\s*'([^']+)')"));
        static const QRegularExpression gtkPattern(QStringLiteral(R"(window\.gtk\s*=\s*'([^']+)')"));
        if (const QRegularExpressionMatch match = tokenPattern.match(page); match.hasMatch())
            m_token = match.captured(1);
        if (const QRegularExpressionMatch match = gtkPattern.match(page); match.hasMatch())
            m_gtk = match.captured(1);
        if (const std::optional<QByteArray> cookies = response.header("set-cookie"))
            _parseCookies(QString::fromUtf8(*cookies));
    } catch (const std::exception&) {
        // Missing tokens are reported by the caller.
    }
}

QCoro::Task<std::optional<QString>> BaiduTranslator::_detectLanguage(QString text) {
    try {
        QNetworkRequest request =
            TranslatorHttp::request(TranslatorHttp::withQuery(m_site, QStringLiteral("/langdetect")),
                                    {{"User-Agent", TranslatorHttp::kShortUserAgent},
                                     {"Referer", rootUrl().toString().toUtf8()},
                                     {"Content-Type", "application/x-www-form-urlencoded"}});
        QCoro::Task<TranslatorHttp::Response> sending =
            TranslatorHttp::send(m_client, request, "POST",
                                 TranslatorHttp::formBody({{QStringLiteral("query"), text}}), std::nullopt);
        const TranslatorHttp::Response response = co_await sending;
        if (response.status != 200)
            co_return std::nullopt;
        const TranslationJson::Value reply = TranslationJson::parse(response.body);
        if (!reply.isObject() || !reply.raw().toObject().value(QLatin1String("lan")).isString())
            co_return std::nullopt;
        co_return reply.raw().toObject().value(QLatin1String("lan")).toString();
    } catch (const std::exception&) {
        co_return std::nullopt;
    }
}

QCoro::Task<TranslationResult> BaiduTranslator::translate(QString from, QString to, QString text,
                                                          std::chrono::milliseconds timeout) {
    if (text.trimmed().isEmpty())
        co_return TranslationResult::fromError(QStringLiteral("Text cannot be empty"), provider());
    try {
        QCoro::Task<> fetching = _fetchTokens();
        co_await fetching;
        if (m_token.isEmpty() || m_gtk.isEmpty())
            co_return TranslationResult::fromError(
                QStringLiteral("Failed to get Baidu tokens. Service may be unavailable."), provider());

        QString source = normalise(from);
        if (source == QLatin1String("auto")) {
            QCoro::Task<std::optional<QString>> detecting = _detectLanguage(text);
            const std::optional<QString> detected = co_await detecting;
            source = detected.value_or(QStringLiteral("en"));
        }
        const QString sign = _generateSign(text, m_gtk);
        const QByteArray body =
            TranslatorHttp::formBody({{QStringLiteral("from"), source},
                                      {QStringLiteral("to"), normalise(to)},
                                      {QStringLiteral("query"), text},
                                      {QStringLiteral("transtype"), QStringLiteral("realtime")},
                                      {QStringLiteral("simple_means_flag"), QStringLiteral("3")},
                                      {QStringLiteral("sign"), sign},
                                      {QStringLiteral("token"), m_token},
                                      {QStringLiteral("domain"), QStringLiteral("common")}});
        const QNetworkRequest request =
            TranslatorHttp::request(TranslatorHttp::withQuery(m_site, QStringLiteral("/v2transapi")),
                                    {{"User-Agent", TranslatorHttp::kLongUserAgent},
                                     {"Referer", rootUrl().toString().toUtf8()},
                                     {"Origin", origin().toUtf8()},
                                     {"Content-Type", "application/x-www-form-urlencoded"},
                                     {"Accept", "*/*"},
                                     {"Accept-Language", "zh-CN,zh;q=0.9,en;q=0.8"},
                                     {"Cookie", _buildCookieString().toUtf8()},
                                     {"X-Requested-With", "XMLHttpRequest"}});
        QCoro::Task<TranslatorHttp::Response> sending =
            TranslatorHttp::send(m_client, request, "POST", body, timeout);
        const TranslatorHttp::Response response = co_await sending;
        if (response.status != 200)
            co_return TranslationResult::fromError(
                QStringLiteral("Translation failed: HTTP %1").arg(response.status), provider());

        const QJsonObject reply = TranslationJson::parse(response.body).toObject("response");
        const QJsonValue data =
            reply.value(QLatin1String("trans_result")).toObject().value(QLatin1String("data"));
        if (data.isArray() && !data.toArray().isEmpty()) {
            QStringList lines;
            for (const QJsonValue& item : data.toArray()) {
                if (item.isObject() && item.toObject().contains(QLatin1String("dst")))
                    lines.append(TranslationJson::text(item.toObject().value(QLatin1String("dst"))));
            }
            co_return TranslationResult(lines.join(QLatin1Char('\n')), source, to, provider());
        }
        if (reply.contains(QLatin1String("error")) || reply.contains(QLatin1String("errno"))) {
            QJsonValue code = reply.value(QLatin1String("error"));
            if (code.isNull() || code.isUndefined())
                code = reply.value(QLatin1String("errno"));
            const QJsonValue message = reply.value(QLatin1String("errmsg"));
            co_return TranslationResult::fromError(
                QStringLiteral(
                    "Baidu API error %1: %2. Note: Baidu may block automated requests. Try Google or Bing "
                    "instead.")
                    .arg(TranslationJson::display(code),
                         message.isString() ? message.toString() : QStringLiteral("Unknown error")),
                provider());
        }
        co_return TranslationResult::fromError(
            QStringLiteral(
                "Invalid response format. Baidu API may have changed. Try Google or Bing instead."),
            provider());
    } catch (const std::exception& error) {
        co_return TranslationResult::fromError(QStringLiteral("Translation error: ") +
                                                   QString::fromUtf8(error.what()) +
                                                   QStringLiteral(". Try Google or Bing instead."),
                                               provider());
    }
}
