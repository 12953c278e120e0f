/*
 * Turns a playlist's ClearKey text into kid/key maps. Text starting with '{' is tried as a JSON
 * key set, whose base64url members are converted to hexadecimal. Otherwise, or when the set yields
 * no pair, the text is split as kid:key. parseClearKey catches any AppError from these steps, logs
 * its message and returns nothing.
 */
#include "clear_key_parser.h"

#include "shell/app_error.h"
#include "shell/logger_service.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

const QString kTag = QStringLiteral("[ClearKeyParser] ");

QString requireString(const QJsonValue& value, const char* member) {
    // Null and missing members are skipped by the caller, so only other non-string types reach
    // this throw, and it ends the whole parse.
    if (!value.isString())
        throw AppError(QStringLiteral("\"%1\" is not a string").arg(QLatin1String(member)));
    return value.toString();
}

// The pairs of a JSON key set; nothing when the object has no "keys" or all
// of its elements lack a member.
std::optional<ClearKeyParser::KeyPairs> parseKeySet(const QString& text) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    // Malformed JSON throws, so that text is not retried as a kid:key pair.
    if (error.error != QJsonParseError::NoError)
        throw AppError(
            QStringLiteral("invalid JSON at offset %1: %2").arg(error.offset).arg(error.errorString()));
    if (!document.isObject() || !document.object().contains(QLatin1String("keys")))
        return std::nullopt;
    const QJsonValue keys = document.object().value(QLatin1String("keys"));
    if (!keys.isArray())
        throw AppError(QStringLiteral("\"keys\" is not an array"));

    ClearKeyParser::KeyPairs pairs;
    for (const QJsonValue& element : keys.toArray()) {
        // Non-object elements, and entries missing kid or k, are skipped rather than treated as
        // errors.
        if (!element.isObject())
            continue;
        const QJsonObject entry = element.toObject();
        const QJsonValue kid = entry.value(QLatin1String("kid"));
        const QJsonValue k = entry.value(QLatin1String("k"));
        if (kid.isUndefined() || kid.isNull() || k.isUndefined() || k.isNull())
            continue;
        const QString keyId = ClearKeyParser::base64UrlToHex(requireString(kid, "kid"));
        const QString key = ClearKeyParser::base64UrlToHex(requireString(k, "k"));
        pairs.append({{QStringLiteral("kid"), keyId}, {QStringLiteral("key"), key}});
        LoggerService::i(kTag + QStringLiteral("Parsed JSON ClearKey: kid=") + keyId);
    }
    if (pairs.isEmpty())
        return std::nullopt;
    return pairs;
}

} // namespace

std::optional<ClearKeyParser::KeyPairs> ClearKeyParser::parseClearKey(const QString& text) {
    try {
        if (text.trimmed().startsWith(u'{')) {
            if (auto pairs = parseKeySet(text))
                return pairs;
        }
        const QStringList parts = text.split(u':');
        // Exactly one colon is required, so "a:b:c" fails. The two parts are not trimmed.
        if (parts.size() == 2) {
            LoggerService::i(kTag + QStringLiteral("Parsed kid:key ClearKey format"));
            return KeyPairs{{{QStringLiteral("kid"), parts[0]}, {QStringLiteral("key"), parts[1]}}};
        }
        LoggerService::e(kTag + QStringLiteral("Failed to parse ClearKey"));
    } catch (const AppError& error) {
        LoggerService::e(kTag + QStringLiteral("Error parsing ClearKey: ") + error.message());
    }
    return std::nullopt;
}

QString ClearKeyParser::base64UrlToHex(const QString& text) {
    QByteArray base64 = text.toLatin1(); // characters beyond Latin-1 become '?' and fail below
    base64.replace('-', '+').replace('_', '/');
    // Pads to a multiple of four: the 22 characters of a 16-byte value get "==" and decode to 32
    // hexadecimal digits.
    while (base64.size() % 4 != 0)
        base64.append('=');
    const auto decoded = QByteArray::fromBase64Encoding(base64, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        throw AppError(QStringLiteral("invalid base64url text"));
    return QString::fromLatin1(decoded.decoded.toHex());
}
