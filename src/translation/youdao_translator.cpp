/*
 * Translates through the Youdao web service in two requests. It first fetches a set of keys from
 * the dictionary host, signing that request with a fixed key from its constants. It then posts the
 * text, signed with the fetched secret key, and decrypts the answer with the fetched AES key and
 * IV. Both requests share the fixed client fields, a Referer built from the web site and the
 * cookie from the constants. Language codes are mapped to the service's Chinese codes before both
 * the support check and the request, and every failure ends as an error result.
 */
#include "youdao_translator.h"

#include "shell/app_error.h"
#include "translation_json.h"
#include "translator_http.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QStringDecoder>
#include <memory>
#include <openssl/evp.h>

namespace {

// Decimal milliseconds since the epoch; each request uses one value both inside its signature and
// as its mysticTime field.
QString nowMillis() {
    return QString::number(QDateTime::currentMSecsSinceEpoch());
}

// Hashes the UTF-8 bytes and returns the 16 raw digest bytes, not hex; decrypt uses them directly
// as the AES-128 key and IV.
QByteArray md5(const QString& text) {
    return QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5);
}

// The fields both requests start with, up to the signature.
TranslatorHttp::Fields clientFields(const QString& keyId, const QString& sign, const QString& t) {
    // The list order is the order in which the fields are written into the query or the form body;
    // only keyid, sign and mysticTime vary per request.
    return {{QStringLiteral("client"), QStringLiteral("fanyideskweb")},
            {QStringLiteral("product"), QStringLiteral("webfanyi")},
            {QStringLiteral("appVersion"), QStringLiteral("1.0.0")},
            {QStringLiteral("vendor"), QStringLiteral("web")},
            {QStringLiteral("pointParam"), QStringLiteral("client,mysticTime,product")},
            {QStringLiteral("keyfrom"), QStringLiteral("fanyi.web")},
            {QStringLiteral("keyid"), keyId},
            {QStringLiteral("sign"), sign},
            {QStringLiteral("mysticTime"), t}};
}

} // namespace

YoudaoTranslator::YoudaoTranslator(QNetworkAccessManager* client, QUrl dictionaryHost, QUrl webSite,
                                   YoudaoClientConstants constants)
    : m_client(client)
    , m_dictionaryHost(std::move(dictionaryHost))
    , m_webSite(std::move(webSite))
    , m_constants(std::move(constants)) {}

QString YoudaoTranslator::normalise(const QString& code) {
    // e.g. "zh-Hans" becomes "zh-CHS" and "zh-TW" becomes "zh-CHT"; any other code passes through
    // unchanged and must then be in the list itself.
    if (code == QLatin1String("zh") || code == QLatin1String("zh-CN") || code == QLatin1String("zh-Hans"))
        return QStringLiteral("zh-CHS");
    if (code == QLatin1String("zh-TW") || code == QLatin1String("zh-Hant"))
        return QStringLiteral("zh-CHT");
    return code;
}

bool YoudaoTranslator::supportsLanguagePair(const QString& from, const QString& to) const {
    // Both codes are mapped first, so "zh" to "en" is checked as "zh-CHS" to "en", which the list
    // holds.
    return supportsNormalisedPair(normalise(from), normalise(to), QLatin1StringView("auto"));
}

QStringList YoudaoTranslator::getSupportedLanguages() const {
    // Built once on the first call and then shared; isValidLanguageCode accepts "auto" whether
    // listed or not, so it passes as a target as well.
    static const QStringList codes =
        QStringLiteral("auto zh-CHS zh-CHT en ja ko fr es pt it de ru ar th nl id vi")
            .split(QLatin1Char(' '));
    return codes;
}

QString YoudaoTranslator::sign(const QString& t, const QString& key) {
    // The signed text lists client, mysticTime and product in the order the pointParam field
    // names, followed by the key; the digest is returned as 32 lowercase hex characters.
    const QString text = QStringLiteral("client=fanyideskweb&mysticTime=") + t +
                         QStringLiteral("&product=webfanyi&key=") + key;
    return QString::fromLatin1(md5(text).toHex());
}

std::optional<QString> YoudaoTranslator::decrypt(const QByteArray& body, const QString& aesKey,
                                                 const QString& aesIv) {
    QByteArray text = body.trimmed();
    // The body uses the URL-safe Base64 alphabet; mapping '-' and '_' back to '+' and '/' lets the
    // standard decoder read it. Any other stray character makes decoding fail, and the function
    // returns nullopt.
    text.replace('-', '+').replace('_', '/');
    const QByteArray::FromBase64Result decoded =
        QByteArray::fromBase64Encoding(text, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.isEmpty())
        return std::nullopt;
    // The key and IV are the MD5 digests of the fetched strings, 16 bytes each, which is the size
    // AES-128-CBC takes.
    const QByteArray key = md5(aesKey);
    const QByteArray iv = md5(aesIv);
    const std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> context(EVP_CIPHER_CTX_new(),
                                                                                  EVP_CIPHER_CTX_free);
    if (!context)
        return std::nullopt;
    // Decryption writes at most the input size plus one 16-byte block, which is the size reserved
    // here.
    QByteArray plain(decoded.decoded.size() + 16, Qt::Uninitialized);
    int written = 0;
    int last = 0;
    const auto* in = reinterpret_cast<const unsigned char*>(decoded.decoded.constData());
    auto* out = reinterpret_cast<unsigned char*>(plain.data());
    // EVP_DecryptFinal_ex checks the default block padding, so a wrong key or IV normally fails
    // there and gives nullopt.
    if (EVP_DecryptInit_ex(context.get(), EVP_aes_128_cbc(), nullptr,
                           reinterpret_cast<const unsigned char*>(key.constData()),
                           reinterpret_cast<const unsigned char*>(iv.constData())) != 1 ||
        EVP_DecryptUpdate(context.get(), out, &written, in, int(decoded.decoded.size())) != 1 ||
        EVP_DecryptFinal_ex(context.get(), out + written, &last) != 1)
        return std::nullopt;
    // Only the bytes actually written are kept, e.g. 48 input bytes ending in 5 padding bytes
    // leave 43.
    plain.truncate(written + last);
    QStringDecoder utf8(QStringDecoder::Utf8);
    // Invalid UTF-8 gives nullopt instead of text with replacement characters.
    QString result = utf8.decode(plain);
    if (utf8.hasError())
        return std::nullopt;
    return result;
}

QByteArray YoudaoTranslator::referer() const {
    QString root = m_webSite.toString();
    while (root.endsWith(QLatin1Char('/')))
        root.chop(1);
    return root.toUtf8();
}

QCoro::Task<std::optional<YoudaoTranslator::Keys>>
YoudaoTranslator::_getYoudaoKey(std::chrono::milliseconds timeout) {
    // An exception derived from std::exception, such as one from send or parse, becomes nullopt
    // here, so translate reports only that the keys could not be fetched.
    try {
        const QString t = nowMillis();
        const QUrl url = TranslatorHttp::withQuery(
            m_dictionaryHost, QStringLiteral("/webtranslate/key"),
            clientFields(QStringLiteral("webfanyi-key-getter"), sign(t, m_constants.keyGetterKey), t));
        const QNetworkRequest request =
            TranslatorHttp::request(url, {{"User-Agent", TranslatorHttp::kShortUserAgent},
                                          {"Referer", referer()},
                                          {"Cookie", m_constants.cookie}});
        QCoro::Task<TranslatorHttp::Response> fetching =
            TranslatorHttp::send(m_client, request, "GET", {}, timeout);
        const TranslatorHttp::Response response = co_await fetching;
        // Any status other than 200 counts as no keys, and the body is not read.
        if (response.status != 200)
            co_return std::nullopt;
        const TranslationJson::Value reply = TranslationJson::parse(response.body);
        if (!reply.isObject())
            co_return std::nullopt;
        const QJsonObject object = reply.raw().toObject();
        const QJsonValue code = object.value(QLatin1String("code"));
        const QJsonValue data = object.value(QLatin1String("data"));
        // The service marks success with a numeric code of 0; a missing code, a code sent as text
        // or any other number counts as failure.
        if (!code.isDouble() || code.toDouble() != 0 || !data.isObject())
            co_return std::nullopt;
        const QJsonObject keys = data.toObject();
        const QJsonValue secretKey = keys.value(QLatin1String("secretKey"));
        const QJsonValue aesKey = keys.value(QLatin1String("aesKey"));
        const QJsonValue aesIv = keys.value(QLatin1String("aesIv"));
        // All three values must be strings; one that is missing or has another type fails the
        // whole fetch.
        if (!secretKey.isString() || !aesKey.isString() || !aesIv.isString())
            co_return std::nullopt;
        co_return Keys{secretKey.toString(), aesKey.toString(), aesIv.toString()};
    } catch (const std::exception&) {
        co_return std::nullopt;
    }
}

QCoro::Task<TranslationResult> YoudaoTranslator::translate(QString from, QString to, QString text,
                                                           std::chrono::milliseconds timeout) {
    // Text made only of whitespace, e.g. "  \n", is refused before any request is sent.
    if (text.trimmed().isEmpty())
        co_return TranslationResult::fromError(QStringLiteral("Text cannot be empty"), provider());
    try {
        // Keys are fetched afresh on every call and never cached. Each of the two requests gets
        // the whole timeout, so a call can take up to twice that long.
        QCoro::Task<std::optional<Keys>> fetching = _getYoudaoKey(timeout);
        const std::optional<Keys> keys = co_await fetching;
        if (!keys)
            co_return TranslationResult::fromError(QStringLiteral("Failed to get Youdao API keys"),
                                                   provider());

        // A new timestamp is taken, so this request does not reuse the key request's time.
        const QString t = nowMillis();
        // Here the signature uses the fetched secret key and the keyid "webfanyi".
        TranslatorHttp::Fields fields = clientFields(QStringLiteral("webfanyi"), sign(t, keys->secretKey), t);
        fields.append({{QStringLiteral("i"), text},
                       {QStringLiteral("from"), normalise(from)},
                       {QStringLiteral("to"), normalise(to)},
                       {QStringLiteral("dictResult"), QStringLiteral("false")}});
        const QNetworkRequest request = TranslatorHttp::request(
            TranslatorHttp::withQuery(m_dictionaryHost, QStringLiteral("/webtranslate")),
            {{"User-Agent", TranslatorHttp::kShortUserAgent},
             {"Referer", referer()},
             {"Cookie", m_constants.cookie},
             {"Content-Type", "application/x-www-form-urlencoded"}});
        QCoro::Task<TranslatorHttp::Response> sending =
            TranslatorHttp::send(m_client, request, "POST", TranslatorHttp::formBody(fields), timeout);
        const TranslatorHttp::Response response = co_await sending;
        if (response.status != 200)
            co_return TranslationResult::fromError(
                QStringLiteral("Translation failed: HTTP %1").arg(response.status), provider());

        // A failure in Base64 decoding, in the cipher or in UTF-8 decoding all give the same error
        // message.
        const std::optional<QString> plain = decrypt(response.body, keys->aesKey, keys->aesIv);
        if (!plain)
            co_return TranslationResult::fromError(QStringLiteral("Failed to decrypt Youdao response"),
                                                   provider());
        // toObject throws AppError when the decrypted JSON is not an object; the catch below turns
        // that into a translation error.
        const QJsonObject reply = TranslationJson::parse(plain->toUtf8()).toObject("decrypted response");
        const QJsonValue code = reply.value(QLatin1String("code"));
        const QJsonValue results = reply.value(QLatin1String("translateResult"));
        // translateResult holds groups, each a list of segments that carry their translation under
        // "tgt"; groups that are not arrays and segments without tgt are skipped.
        if (code.isDouble() && code.toDouble() == 0 && results.isArray() && !results.toArray().isEmpty()) {
            QStringList lines;
            for (const QJsonValue& group : results.toArray()) {
                if (!group.isArray())
                    continue;
                for (const QJsonValue& item : group.toArray()) {
                    if (item.isObject() && item.toObject().contains(QLatin1String("tgt")))
                        lines.append(TranslationJson::text(item.toObject().value(QLatin1String("tgt"))));
                }
            }
            // Texts are joined with newlines in order, e.g. [[{"tgt":"Hello"}],[{"tgt":"World"}]]
            // gives "Hello\nWorld". If every segment was skipped, the result is an empty success.
            // The result keeps the caller's codes, so "zh" stays "zh".
            co_return TranslationResult(lines.join(QLatin1Char('\n')), from, to, provider());
        }
        // display shows the code as the service sent it; a missing code shows as "null".
        co_return TranslationResult::fromError(QStringLiteral("Youdao translation failed with code: ") +
                                                   TranslationJson::display(code),
                                               provider());
    } catch (const std::exception& error) {
        // This also catches the throw from TranslationJson::text when a tgt is not a string,
        // number or boolean.
        co_return TranslationResult::fromError(
            QStringLiteral("Translation error: ") + QString::fromUtf8(error.what()), provider());
    }
}
