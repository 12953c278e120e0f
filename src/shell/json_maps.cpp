/*
 * Converts between JSON object text and ordered maps. Each reader parses the text with Qt to
 * validate it and to look up values. It takes the member order from a separate scan of the same
 * bytes and fetches each key's value from the parsed object. A key repeated in the text appears
 * once, at its first position, with whatever value the parsed object holds for it. The writers
 * emit compact JSON in map order, and every key and text goes through quote.
 */
#include "json_maps.h"

#include "app_error.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QLocale>

namespace {

// Syntax errors throw with Qt's message and the byte offset. Valid JSON whose top level is an
// array or a scalar throws as well.
QJsonObject parseObject(const QByteArray& utf8) {
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(utf8, &error);
    if (error.error != QJsonParseError::NoError)
        throw AppError(QStringLiteral("FormatException: ") + error.errorString() +
                       QStringLiteral(" at offset ") + QString::number(error.offset));
    if (!doc.isObject())
        throw AppError(QStringLiteral("Expected a JSON object"));
    return doc.object();
}

// QJsonObject sorts its keys; the member order of the text is recovered by
// walking the (already validated) document once at nesting depth 1.
QStringList keysInDocumentOrder(const QByteArray& utf8) {
    // Depth counts braces and brackets alike, so depth 1 is inside the top-level object. A string
    // counts as a key only right after that object's opening brace or after a top-level comma,
    // which leaves member values (strings after ':') and nested strings out.
    QStringList keys;
    int depth = 0;
    bool expectKey = false;
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        const char c = utf8[i];
        if (c == '"') {
            const qsizetype start = i;
            // Skips to the closing quote. A backslash skips the character after it, so an escaped
            // quote does not end the string.
            for (++i; i < utf8.size() && utf8[i] != '"'; ++i) {
                if (utf8[i] == '\\')
                    ++i;
            }
            if (depth == 1 && expectKey) {
                // Wraps the raw literal, quotes included, in brackets and parses it as a
                // one-element array so that Qt decodes its escapes. For example, the literal
                // "a\"b" yields the key a"b.
                const QByteArray token = '[' + utf8.mid(start, i - start + 1) + ']';
                const QString key = QJsonDocument::fromJson(token).array().at(0).toString();
                if (!keys.contains(key))
                    keys.append(key);
                expectKey = false;
            }
        } else if (c == '{' || c == '[') {
            ++depth;
            expectKey = depth == 1 && c == '{';
        } else if (c == '}' || c == ']') {
            --depth;
        } else if (c == ',' && depth == 1) {
            expectKey = true;
        }
    }
    return keys;
}

// Null and Undefined fall through to the word null. Numbers use the shortest form, so 100 gives
// "100" and 1.5 gives "1.5". Arrays and objects become compact JSON such as [1,2].
QString valueAsText(const QJsonValue& v) {
    switch (v.type()) {
    case QJsonValue::String:
        return v.toString();
    case QJsonValue::Bool:
        return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double:
        return QString::number(v.toDouble(), 'g', QLocale::FloatingPointShortest);
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact));
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        break;
    }
    return QStringLiteral("null");
}

} // namespace

namespace JsonMaps {

HeaderMap readStringMap(const QString& json) {
    const QByteArray utf8 = json.toUtf8();
    const QJsonObject object = parseObject(utf8);
    HeaderMap out;
    for (const QString& key : keysInDocumentOrder(utf8))
        out.insert(key, valueAsText(object.value(key)));
    return out;
}

// Throws at the first non-string value in document order, so no partial map is ever returned.
HeaderMap readStrictStringMap(const QString& json) {
    const QByteArray utf8 = json.toUtf8();
    const QJsonObject object = parseObject(utf8);
    HeaderMap out;
    for (const QString& key : keysInDocumentOrder(utf8)) {
        const QJsonValue v = object.value(key);
        if (!v.isString())
            throw AppError(QStringLiteral("Expected a text value for \"") + key + QStringLiteral("\""));
        out.insert(key, v.toString());
    }
    return out;
}

// Items inside the arrays may be of any type, and each becomes text through valueAsText. For
// example, [1,"a",null] gives 1, a and null.
StringListMap readStringListMap(const QString& json) {
    const QByteArray utf8 = json.toUtf8();
    const QJsonObject object = parseObject(utf8);
    StringListMap out;
    for (const QString& key : keysInDocumentOrder(utf8)) {
        const QJsonValue v = object.value(key);
        if (!v.isArray())
            continue;
        QStringList items;
        for (const QJsonValue& item : v.toArray())
            items.append(valueAsText(item));
        out.insert(key, items);
    }
    return out;
}

QString quote(const QString& text) {
    QString out;
    out.reserve(text.size() + 2);
    out += u'"';
    for (const QChar ch : text) {
        switch (ch.unicode()) {
        case '"':
            out += QStringLiteral("\\\"");
            break;
        case '\\':
            out += QStringLiteral("\\\\");
            break;
        case '\n':
            out += QStringLiteral("\\n");
            break;
        case '\r':
            out += QStringLiteral("\\r");
            break;
        case '\t':
            out += QStringLiteral("\\t");
            break;
        case '\b':
            out += QStringLiteral("\\b");
            break;
        case '\f':
            out += QStringLiteral("\\f");
            break;
        default:
            if (ch.unicode() < 0x20)
                out += QStringLiteral("\\u%1").arg(ch.unicode(), 4, 16, QLatin1Char('0'));
            else
                out += ch;
        }
    }
    out += u'"';
    return out;
}

// out holds only the opening brace until the first member is written, so size > 1 tells whether a
// comma is needed. An empty map gives {}.
QString write(const HeaderMap& map) {
    QString out = QStringLiteral("{");
    for (const auto& [key, value] : map) {
        if (out.size() > 1)
            out += u',';
        out += quote(key) + u':' + quote(value);
    }
    return out + u'}';
}

// Each key's list is written as an array of quoted strings, and an empty list gives []. Members
// are separated the same way as for HeaderMap.
QString write(const StringListMap& map) {
    QString out = QStringLiteral("{");
    for (const auto& [key, values] : map) {
        if (out.size() > 1)
            out += u',';
        out += quote(key) + QStringLiteral(":[");
        for (qsizetype i = 0; i < values.size(); ++i) {
            if (i)
                out += u',';
            out += quote(values[i]);
        }
        out += u']';
    }
    return out + u'}';
}

} // namespace JsonMaps
