/*
 * Each service struct owns a LoopbackHttpServer whose handler forwards to the struct's answer
 * method. answer routes on method and path, checks the query, form, headers and tokens using the
 * shared helpers, and refuses on any mismatch. Tests set public fields before a request and
 * inspect server.requests() afterwards. `next` replaces exactly one translation answer and then
 * clears itself. Because the "translation" is the text prefixed with the target code, a test can
 * see which language was requested.
 */
#pragma once

// Loopback stand-ins for the four translation services. Each checks what the
// real service would check and refuses (HTTP 400 with the reason in the
// body) a request that would not pass there; each can be told to fail in
// the ways its service fails.

#include "support/loopback_http_server.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrlQuery>
#include <openssl/evp.h>
#include <optional>

namespace FakeServices {

using Request = LoopbackHttpServer::Request;
using Response = LoopbackHttpServer::Response;
using Fields = QList<QPair<QString, QString>>;

// The stand-ins "translate" by prefixing the target code.
inline QString translated(const QString& to, const QString& text) {
    return QLatin1Char('[') + to + QStringLiteral("] ") + text;
}

// The '+' signs are turned into spaces before percent decoding, so an encoded "%2B" survives as
// '+'. Order and duplicate keys are kept, and a piece without '=' gets an empty value. For
// example, "q=a+b%2Bc&x" gives ("q", "a b+c") and ("x", "").
inline Fields decodeFields(QByteArray encoded) {
    encoded.replace('+', ' ');
    Fields out;
    for (const QByteArray& piece : encoded.split('&')) {
        if (piece.isEmpty())
            continue;
        const qsizetype equals = piece.indexOf('=');
        out.append({QString::fromUtf8(QByteArray::fromPercentEncoding(piece.left(equals))),
                    QString::fromUtf8(
                        QByteArray::fromPercentEncoding(equals < 0 ? QByteArray() : piece.mid(equals + 1)))});
    }
    return out;
}

inline QByteArray path(const Request& request) {
    return request.target.split('?').value(0);
}
inline Fields query(const Request& request) {
    const qsizetype mark = request.target.indexOf('?');
    return mark < 0 ? Fields() : decodeFields(request.target.mid(mark + 1));
}
// The checks below compare this list with an exact QStringList, so a missing field, an extra field
// or a different order is refused.
inline QStringList keys(const Fields& fields) {
    QStringList out;
    for (const auto& field : fields)
        out.append(field.first);
    return out;
}
inline QString value(const Fields& fields, const QString& key) {
    for (const auto& field : fields)
        if (field.first == key)
            return field.second;
    return {};
}
inline Response refuse(const QByteArray& why) {
    return {400, {}, "refused: " + why};
}
inline Response json(const QJsonDocument& document) {
    return {200, {{"Content-Type", "application/json"}}, document.toJson(QJsonDocument::Compact)};
}
inline QString md5Hex(const QString& text) {
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex());
}

// Both the Google and the Youdao checks require exactly this User-Agent header.
constexpr QLatin1StringView kShortAgent("Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36");

// ---------------------------------------------------------------- Google
struct Google {
    std::optional<Response> next; // answer instead of a translation, once
    LoopbackHttpServer server{[this](const Request& request) {
        return answer(request);
    }};

    Response answer(const Request& request) {
        if (path(request) != "/translate_a/single")
            return {404, {}, {}};
        const Fields fields = query(request);
        // The query must hold exactly client, sl, tl, dt and q, in that order, with client "gtx"
        // and dt "t".
        if (keys(fields) != QStringList{"client", "sl", "tl", "dt", "q"} ||
            value(fields, "client") != "gtx" || value(fields, "dt") != "t")
            return refuse("query");
        if (request.value("User-Agent") != QByteArray(kShortAgent.data()))
            return refuse("agent");
        // std::exchange returns the queued answer and empties `next` in one step, so it is used
        // only once.
        if (next)
            return std::exchange(next, std::nullopt).value();
        // The real answer splits sentences; two parts test the joining.
        const QString text = translated(value(fields, "tl"), value(fields, "q"));
        // "[fr] Hallo" has 10 characters, so it splits into "[fr] " and "Hallo", and the client
        // must join the parts to get the whole text back.
        const qsizetype half = text.size() / 2;
        const QJsonArray parts{QJsonArray{text.left(half), "orig1"}, QJsonArray{text.mid(half), "orig2"},
                               QJsonArray{}};
        // The reply is an outer array of the parts, a null and the source language "fr".
        return json(QJsonDocument(QJsonArray{parts, QJsonValue::Null, "fr"}));
    }
};

// ---------------------------------------------------------------- Bing
struct Bing {
    // The translator page: tokens change with every page served.
    bool pageHasParams = true;
    QByteArray lifetimeMs = "3600000";
    int homeStatus = 200;
    std::optional<Response> next; // answer instead of a translation, once
    int pagesServed = 0;
    QString ig, iid, key, token; // of the last page served
    LoopbackHttpServer server{[this](const Request& request) {
        return answer(request);
    }};

    // Counts recorded requests with this method and path; the query is ignored.
    int count(const QByteArray& method, const QByteArray& where) const {
        int n = 0;
        for (const Request& request : server.requests())
            n += request.method == method && path(request) == where;
        return n;
    }

    Response answer(const Request& request) {
        const QByteArray where = path(request);
        if (request.method == "GET" && where == "/")
            return {homeStatus, {}, "<html>home</html>"};
        if (request.method == "GET" && where == "/translator") {
            // Every page served gets new values. The second page, for example, carries IG2ABC,
            // translator.5002, 170000002 and tok-2, so a translation sent with the values of an
            // earlier page is refused.
            ++pagesServed;
            ig = QStringLiteral("IG%1ABC").arg(pagesServed);
            iid = QStringLiteral("translator.%1").arg(5000 + pagesServed);
            key = QStringLiteral("17000000%1").arg(pagesServed);
            token = QStringLiteral("tok-%1").arg(pagesServed);
            QByteArray page = "<script>_G={IG:\"" + ig.toUtf8() +
                              "\",x:1};</script><div id=\"rich_tta\" data-iid=\"" + iid.toUtf8() +
                              "\"></div>";
            // With pageHasParams false, the page lacks the key and token script. lifetimeMs fills
            // that script's third element.
            if (pageHasParams)
                page += "<script>var params_AbusePreventionHelper = [" + key.toUtf8() + ",\"" +
                        token.toUtf8() + "\"," + lifetimeMs + "];</script>";
            return {200, {{"Content-Type", "text/html"}}, page};
        }
        if (request.method == "POST" && where == "/ttranslatev3") {
            const Fields q = query(request);
            if (keys(q) != QStringList{"isVertical", "IG", "IID"} || value(q, "isVertical") != "1" ||
                value(q, "IG") != ig || value(q, "IID") != iid)
                return refuse("query tokens");
            const Fields form = decodeFields(request.body);
            if (keys(form) != QStringList{"text", "to", "token", "key", "fromLang",
                                          "tryFetchingGenderDebiasedTranslations"} ||
                value(form, "token") != token || value(form, "key") != key ||
                value(form, "tryFetchingGenderDebiasedTranslations") != "true")
                return refuse("form");
            const QByteArray origin = "http://" + request.value("Host");
            if (request.value("Origin") != origin || request.value("Referer") != origin + "/translator")
                return refuse("origin");
            if (next)
                return std::exchange(next, std::nullopt).value();
            QJsonObject item{
                {"translations",
                 QJsonArray{QJsonObject{{"text", translated(value(form, "to"), value(form, "text"))},
                                        {"to", value(form, "to")}}}}};
            // A detected language is reported only when the client asked for auto-detection.
            if (value(form, "fromLang") == "auto-detect")
                item.insert("detectedLanguage", QJsonObject{{"language", "de"}, {"score", 1}});
            return json(QJsonDocument(QJsonArray{item}));
        }
        return {404, {}, {}};
    }
};

// ---------------------------------------------------------------- Baidu
// The site's signature as its page script computes it, on 32-bit integers.
inline QString baiduSign(const QString& text, const QString& gtk) {
    // Reads `ops` in triples. The first character chooses addition ('+') or XOR. The second
    // chooses an unsigned right shift ('+') or a left shift. The third is the shift count, as a
    // digit or as a letter from 10 up ('a' - 87 = 10). All arithmetic goes through quint32, so
    // overflow wraps instead of being undefined.
    const auto mix = [](qint32 r, const char* ops) {
        for (int t = 0; ops[t] && ops[t + 1] && ops[t + 2]; t += 3) {
            const char c = ops[t + 2];
            const int a = c >= 'a' ? c - 87 : c - '0';
            const qint32 shifted = ops[t + 1] == '+' ? qint32(quint32(r) >> a) : qint32(quint32(r) << a);
            r = ops[t] == '+' ? qint32(quint32(r) + quint32(shifted)) : (r ^ shifted);
        }
        return r;
    };
    // gtk has the form "m.s". A missing part converts to 0.
    const QStringList parts = gtk.split('.');
    const qint32 m = parts.value(0).toInt();
    const qint32 s = parts.value(1).toInt();
    qint32 p = m;
    // Each UTF-16 code unit is added to the running value before mixing.
    for (const QChar c : text)
        p = mix(qint32(quint32(p) + c.unicode()), "+-a^+6");
    p = mix(p, "+-3^+b+-f") ^ s;
    qint64 v = p;
    // Maps a negative 32-bit value to its unsigned equivalent, that is v + 2^32: -1 becomes
    // 4294967295. The result is then reduced modulo 1000000 and given as "v.(v XOR m)".
    if (v < 0)
        v = (v & 0x7fffffff) + 0x80000000LL;
    v %= 1000000;
    return QString::number(v) + '.' + QString::number(v ^ m);
}

struct Baidu {
    QByteArray gtk = "320305.131321201";
    bool pageHasTokens = true;
    QString detected = "en";
    std::optional<Response> next; // answer instead of a translation, once
    LoopbackHttpServer server{[this](const Request& request) {
        return answer(request);
    }};

    Response answer(const Request& request) {
        const QByteArray where = path(request);
        if (request.method == "GET" && where == "/") {
            QByteArray page = "<html>";
            // With pageHasTokens false, the page carries neither the token nor gtk.
            if (pageHasTokens)
                page += "<script>window.common = { token: 'baidu-token-1', sys: 1 }; window.gtk = '" + gtk +
                        "';</script>";
            // The two Set-Cookie headers must later come back as the single Cookie value that the
            // translation endpoint checks.
            return {200,
                    {{"Set-Cookie", "BAIDUID=AB12:FG=1; expires=Thu, 31-Dec-37 23:55:55 GMT; path=/"},
                     {"Set-Cookie", "BIDUPSID=XYZ; path=/"}},
                    page};
        }
        if (request.method == "POST" && where == "/langdetect") {
            if (keys(decodeFields(request.body)) != QStringList{"query"})
                return refuse("form");
            return json(QJsonDocument(QJsonObject{{"error", 0}, {"lan", detected}}));
        }
        if (request.method == "POST" && where == "/v2transapi") {
            const Fields form = decodeFields(request.body);
            if (keys(form) != QStringList{"from", "to", "query", "transtype", "simple_means_flag", "sign",
                                          "token", "domain"})
                return refuse("form");
            // When gtk has no '.', the client is expected to send the sign "0.0".
            const QString expectedSign = gtk.contains('.')
                                             ? baiduSign(value(form, "query"), QString::fromLatin1(gtk))
                                             : QStringLiteral("0.0");
            if (value(form, "sign") != expectedSign || value(form, "token") != "baidu-token-1")
                return refuse("sign");
            // The cookie must match exactly: both names in the order they were set, joined by ";
            // ", with no attributes.
            if (request.value("Cookie") != "BAIDUID=AB12:FG=1; BIDUPSID=XYZ")
                return refuse("cookie " + request.value("Cookie"));
            if (request.value("X-Requested-With") != "XMLHttpRequest")
                return refuse("xhr");
            if (next)
                return std::exchange(next, std::nullopt).value();
            QJsonArray data;
            // One result entry per input line, each keeping its source line.
            for (const QString& line : value(form, "query").split('\n'))
                data.append(QJsonObject{{"dst", translated(value(form, "to"), line)}, {"src", line}});
            return json(QJsonDocument(
                QJsonObject{{"trans_result", QJsonObject{{"data", data}, {"from", value(form, "from")}}}}));
        }
        return {404, {}, {}};
    }
};

// ---------------------------------------------------------------- Youdao
inline QByteArray aesEncrypt(const QByteArray& plain, const QString& key, const QString& iv) {
    // The key and the IV are the 16-byte MD5 digests of the given strings, which is the size
    // AES-128-CBC needs for both.
    const QByteArray k = QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Md5);
    const QByteArray v = QCryptographicHash::hash(iv.toUtf8(), QCryptographicHash::Md5);
    EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
    // The output gets 32 spare bytes, more than the up to one block of padding that the final step
    // adds. It is then cut to the bytes actually written.
    QByteArray out(plain.size() + 32, Qt::Uninitialized);
    int n = 0, last = 0;
    EVP_EncryptInit_ex(context, EVP_aes_128_cbc(), nullptr,
                       reinterpret_cast<const unsigned char*>(k.constData()),
                       reinterpret_cast<const unsigned char*>(v.constData()));
    EVP_EncryptUpdate(context, reinterpret_cast<unsigned char*>(out.data()), &n,
                      reinterpret_cast<const unsigned char*>(plain.constData()), int(plain.size()));
    EVP_EncryptFinal_ex(context, reinterpret_cast<unsigned char*>(out.data()) + n, &last);
    EVP_CIPHER_CTX_free(context);
    out.truncate(n + last);
    // The ciphertext is returned as URL-safe Base64.
    return out.toBase64(QByteArray::Base64UrlEncoding);
}

struct Youdao {
    static constexpr QLatin1StringView kKeyGetterKey{"asdjnjfenknafdfsdfsd"};
    static constexpr QLatin1StringView kCookie{"OUTFOX_SEARCH_USER_ID=1796239350@10.110.96.157;"};
    QString secretKey = "fake-secret-key";
    QString aesKey = "ydsecret://query/key/fake";
    QString aesIv = "ydsecret://query/iv/fake";
    int keyCode = 0;
    std::optional<Response> next;        // answer instead of a translation, once
    std::optional<QByteArray> nextPlain; // encrypt this instead of a translation, once
    LoopbackHttpServer server{[this](const Request& request) {
        return answer(request);
    }};

    static QStringList clientKeys() {
        return {"client",  "product", "appVersion", "vendor",    "pointParam",
                "keyfrom", "keyid",   "sign",       "mysticTime"};
    }
    // The sign is the hex MD5 of a fixed string built from the request's mysticTime and the given
    // key.
    static bool signs(const Fields& fields, const QString& key) {
        return value(fields, "sign") == md5Hex("client=fanyideskweb&mysticTime=" +
                                               value(fields, "mysticTime") + "&product=webfanyi&key=" + key);
    }

    Response answer(const Request& request) {
        const QByteArray where = path(request);
        // The cookie's value is what counts; the client may drop the closing ";".
        QByteArray cookie = request.value("Cookie");
        if (cookie.endsWith(';'))
            cookie.chop(1);
        // Cookie and agent are checked before routing, so the key endpoint requires them too.
        if (cookie + ';' != QByteArray(kCookie.data()) ||
            request.value("User-Agent") != QByteArray(kShortAgent.data()))
            return refuse("cookie or agent: " + request.value("Cookie"));
        if (request.method == "GET" && where == "/webtranslate/key") {
            const Fields q = query(request);
            // The key request must carry the getter keyid and be signed with kKeyGetterKey.
            if (keys(q) != clientKeys() || value(q, "keyid") != "webfanyi-key-getter" ||
                !signs(q, kKeyGetterKey))
                return refuse("key query");
            // A test sets keyCode to a nonzero value to answer with an error code while still
            // sending the keys.
            return json(QJsonDocument(QJsonObject{
                {"code", keyCode},
                {"data", QJsonObject{{"secretKey", secretKey}, {"aesKey", aesKey}, {"aesIv", aesIv}}}}));
        }
        if (request.method == "POST" && where == "/webtranslate") {
            const Fields form = decodeFields(request.body);
            // The form must hold the client fields followed by i, from, to and dictResult. It must
            // also be signed with the secretKey currently served, so the client has to fetch the
            // key first.
            if (keys(form) != clientKeys() + QStringList{"i", "from", "to", "dictResult"} ||
                value(form, "keyid") != "webfanyi" || !signs(form, secretKey))
                return refuse("form");
            if (next)
                return std::exchange(next, std::nullopt).value();
            QByteArray plain;
            // Lets a test send any plaintext, including malformed JSON, through the same
            // encryption.
            if (nextPlain) {
                plain = std::exchange(nextPlain, std::nullopt).value();
            } else {
                QJsonArray group;
                for (const QString& line : value(form, "i").split('\n'))
                    group.append(QJsonObject{{"tgt", translated(value(form, "to"), line)}, {"src", line}});
                // translateResult is an array holding one group, with one entry per input line.
                plain = QJsonDocument(QJsonObject{{"code", 0}, {"translateResult", QJsonArray{group}}})
                            .toJson(QJsonDocument::Compact);
            }
            // The body is encrypted with the aesKey and aesIv current at answer time and sent
            // without a Content-Type header.
            return {200, {}, aesEncrypt(plain, aesKey, aesIv)};
        }
        return {404, {}, {}};
    }
};

} // namespace FakeServices
