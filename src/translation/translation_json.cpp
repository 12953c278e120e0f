/*
 * Parses JSON so that a value of the wrong type ends in AppError instead of a silently empty
 * value. parse turns a response body into a Value, whose toArray and toObject check the type
 * first. text and display render single values, for results and for error messages.
 */
#include "translation_json.h"

#include "shell/app_error.h"

#include <QJsonDocument>
#include <QJsonParseError>

namespace TranslationJson {

QJsonArray Value::toArray(const char* what) const {
    // `what` only names the value in the message, e.g. toArray("results") on a string throws
    // "results is not a JSON array".
    if (!m_value.isArray())
        throw AppError(QStringLiteral("%1 is not a JSON array").arg(QLatin1String(what)));
    return m_value.toArray();
}

QJsonObject Value::toObject(const char* what) const {
    if (!m_value.isObject())
        throw AppError(QStringLiteral("%1 is not a JSON object").arg(QLatin1String(what)));
    return m_value.toObject();
}

Value parse(const QByteArray& body) {
    // QJsonDocument takes only objects and arrays at the top; wrapping takes any value.
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson("[" + body + "]", &error);
    // The size check rejects a body that holds several comma-separated values, e.g. "1,2" parses
    // as a two-element array. An empty body gives an empty array and is rejected too.
    if (error.error != QJsonParseError::NoError || document.array().size() != 1)
        throw AppError(QStringLiteral("FormatException: invalid JSON (%1)").arg(error.errorString()));
    return Value(document.array().at(0));
}

QString text(const QJsonValue& value) {
    if (value.isString())
        return value.toString();
    if (value.isDouble() || value.isBool())
        return display(value);
    throw AppError(QStringLiteral("expected a text, got %1").arg(display(value)));
}

QString display(const QJsonValue& value) {
    switch (value.type()) {
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        return QStringLiteral("null");
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double: {
        const double number = value.toDouble();
        // Whole numbers print without a decimal part: 3.0 gives "3", 2.5 gives "2.5".
        return number == qint64(number) ? QString::number(qint64(number)) : QString::number(number);
    }
    case QJsonValue::String:
        return value.toString();
    default:
        // Arrays and objects are serialised inside a one-element array, and then the enclosing
        // brackets are cut off.
        return QString::fromUtf8(QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact))
            .mid(1)
            .chopped(1);
    }
}

} // namespace TranslationJson
