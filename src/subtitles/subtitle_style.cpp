/*
 * Implements SubtitleStyle's value operations: a shared default instance, copyWith for partial
 * updates, JSON writing in two forms, strict JSON reading, range validation and hashing. fromJson
 * starts from the field defaults and overwrites only keys that are present and non-null, throwing
 * AppError through typeError on a wrong JSON type. toJsonText reuses toJson but writes the keys in
 * a fixed order, so the stored text comes out the same for equal styles. validate only reports
 * ranges and changes nothing.
 */
#include "subtitle_style.h"

#include "shell/app_error.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <cmath>

namespace {

// These key names are shared by toJson, toJsonText and fromJson, so all three use the same
// spelling.
const QString kFontSize = QStringLiteral("fontSize");
const QString kColor = QStringLiteral("color");
const QString kBackgroundColor = QStringLiteral("backgroundColor");
const QString kEdgeColor = QStringLiteral("edgeColor");
const QString kEdgeSize = QStringLiteral("edgeSize");
const QString kFontWeight = QStringLiteral("fontWeight");
const QString kFontStyle = QStringLiteral("fontStyle");
const QString kTextDecoration = QStringLiteral("textDecoration");
const QString kOpacity = QStringLiteral("opacity");
const QString kBottomDistance = QStringLiteral("bottomDistance");
const QString kLineHeight = QStringLiteral("lineHeight");
const QString kLetterSpacing = QStringLiteral("letterSpacing");
const QString kFontFamily = QStringLiteral("fontFamily");
const QString kCustomFontId = QStringLiteral("customFontId");

// Marked noreturn so that readNumber and readString need no separate return after a failed type
// check.
[[noreturn]] void typeError(const QString& key, const char* expected) {
    throw AppError(QStringLiteral("type error: \"%1\" must be %2").arg(key, QLatin1String(expected)));
}

void readNumber(const QJsonObject& json, const QString& key, double& field) {
    const QJsonValue value = json.value(key);
    // Missing and null keys leave the field untouched, keeping the default it was initialised
    // with.
    if (value.isUndefined() || value.isNull())
        return;
    if (!value.isDouble())
        typeError(key, "a number");
    field = value.toDouble();
}

void readString(const QJsonObject& json, const QString& key, QString& field) {
    const QJsonValue value = json.value(key);
    if (value.isUndefined() || value.isNull())
        return;
    if (!value.isString())
        typeError(key, "a string");
    field = value.toString();
}

// NaN is not a number to compare, so it passes like any non-number.
bool outside(double value, double low, double high) {
    // Bounds are inclusive: a fontSize of 10 or 150 passes, and 150.5 does not.
    return !std::isnan(value) && (value < low || value > high);
}

} // namespace

const SubtitleStyle& SubtitleStyle::defaultStyle() {
    // A function-local static built once on the first call; every caller gets a reference to the
    // same object.
    static const SubtitleStyle style;
    return style;
}

SubtitleStyle SubtitleStyle::copyWith(const Changes& c) const {
    SubtitleStyle out = *this;
    out.fontSize = c.fontSize.value_or(fontSize);
    out.color = c.color.value_or(color);
    out.edgeColor = c.edgeColor.value_or(edgeColor);
    out.edgeSize = c.edgeSize.value_or(edgeSize);
    out.fontWeight = c.fontWeight.value_or(fontWeight);
    out.fontStyle = c.fontStyle.value_or(fontStyle);
    out.textDecoration = c.textDecoration.value_or(textDecoration);
    out.bottomDistance = c.bottomDistance.value_or(bottomDistance);
    out.lineHeight = c.lineHeight.value_or(lineHeight);
    out.letterSpacing = c.letterSpacing.value_or(letterSpacing);
    out.fontFamily = c.fontFamily.value_or(fontFamily);
    // clearCustomFontId wins over a new id; with neither set, the old id carries over.
    out.customFontId = c.clearCustomFontId ? std::nullopt : (c.customFontId ? c.customFontId : customFontId);
    return out;
}

QJsonObject SubtitleStyle::toJson() const {
    // An unset customFontId becomes a JSON null, so the key is always written.
    return QJsonObject{{kFontSize, fontSize},
                       {kColor, color},
                       {kBackgroundColor, backgroundColor},
                       {kEdgeColor, edgeColor},
                       {kEdgeSize, edgeSize},
                       {kFontWeight, fontWeight},
                       {kFontStyle, fontStyle},
                       {kTextDecoration, textDecoration},
                       {kOpacity, opacity},
                       {kBottomDistance, bottomDistance},
                       {kLineHeight, lineHeight},
                       {kLetterSpacing, letterSpacing},
                       {kFontFamily, fontFamily},
                       {kCustomFontId, customFontId ? QJsonValue(*customFontId) : QJsonValue()}};
}

QString SubtitleStyle::toJsonText() const {
    const QJsonObject json = toJson();
    QString out = QStringLiteral("{");
    for (const QString& key : {kFontSize, kColor, kBackgroundColor, kEdgeColor, kEdgeSize, kFontWeight,
                               kFontStyle, kTextDecoration, kOpacity, kBottomDistance, kLineHeight,
                               kLetterSpacing, kFontFamily, kCustomFontId}) {
        // One value as an array's only element: QJsonDocument escapes and formats it.
        QByteArray value = QJsonDocument(QJsonArray{json.value(key)}).toJson(QJsonDocument::Compact);
        // Strips the surrounding brackets: [48] becomes 48, and ["#FFFFFF"] becomes "#FFFFFF" with
        // its quotes kept.
        value = value.mid(1, value.size() - 2);
        // Before the first key only the opening brace is present, so no comma precedes it.
        if (out.size() > 1)
            out += u',';
        out += u'"' + key + QStringLiteral("\":") + QString::fromUtf8(value);
    }
    return out + u'}';
}

SubtitleStyle SubtitleStyle::fromJson(const QJsonObject& json) {
    SubtitleStyle style;
    readNumber(json, kFontSize, style.fontSize);
    readString(json, kColor, style.color);
    readString(json, kBackgroundColor, style.backgroundColor);
    readString(json, kEdgeColor, style.edgeColor);
    readNumber(json, kEdgeSize, style.edgeSize);
    readString(json, kFontWeight, style.fontWeight);
    readString(json, kFontStyle, style.fontStyle);
    readString(json, kTextDecoration, style.textDecoration);
    readNumber(json, kOpacity, style.opacity);
    readNumber(json, kBottomDistance, style.bottomDistance);
    readNumber(json, kLineHeight, style.lineHeight);
    readNumber(json, kLetterSpacing, style.letterSpacing);
    readString(json, kFontFamily, style.fontFamily);
    const QJsonValue id = json.value(kCustomFontId);
    if (!id.isUndefined() && !id.isNull()) {
        // A non-number yields NaN, which never equals its own trunc, so non-numbers and fractional
        // values both fail; 3.0 passes and is stored as 3.
        const double number = id.toDouble(std::nan(""));
        if (!id.isDouble() || std::trunc(number) != number)
            typeError(kCustomFontId, "an integer");
        style.customFontId = id.toInteger();
    }
    return style;
}

QStringList SubtitleStyle::validate() const {
    QStringList messages;
    // Each range check is independent, so a style with two fields out of range gets two messages.
    if (outside(fontSize, 10, 150))
        messages << QStringLiteral("字体大小必须在10-150之间");
    if (outside(edgeSize, 0, 20))
        messages << QStringLiteral("描边宽度必须在0-20之间");
    if (outside(opacity, 0, 1))
        messages << QStringLiteral("透明度必须在0-1之间");
    if (outside(bottomDistance, 0, 500))
        messages << QStringLiteral("距离底部必须在0-500之间");
    if (outside(lineHeight, 0.5, 5))
        messages << QStringLiteral("行距必须在0.5-5之间");
    if (outside(letterSpacing, 0, 20))
        messages << QStringLiteral("字符间距必须在0-20之间");
    return messages;
}

size_t qHash(const SubtitleStyle& s, size_t seed) {
    // The id's value and its presence are hashed separately, so an unset id and an id of -1 still
    // hash differently.
    return qHashMulti(seed, s.fontSize, s.color, s.backgroundColor, s.edgeColor, s.edgeSize, s.fontWeight,
                      s.fontStyle, s.textDecoration, s.opacity, s.bottomDistance, s.lineHeight,
                      s.letterSpacing, s.fontFamily, s.customFontId.value_or(-1), s.customFontId.has_value());
}
