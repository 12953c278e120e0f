/*
 * Turns the maps the web player posts into SubtitleCue and NestedCue values. Each fromJson first
 * runs check over every key it expects, so a present, non-null value of the wrong kind throws
 * AppError before any field is set. Only then are the kept keys read, and absent or null ones
 * become nullopt. SubtitleCue::fromJson checks more keys than it keeps, and it builds its runs by
 * calling NestedCue::fromJson on each element of nestedCues.
 */
#include "subtitle_cue.h"

#include "shell/app_error.h"

#include <initializer_list>

namespace {

enum class JsonKind { number, string, array };

bool isNull(const QVariant& value) {
    // Treats a missing key (an invalid QVariant), a null value and a JSON null alike, so both
    // check and optionalString let them through as absent.
    return !value.isValid() || value.isNull() || value.typeId() == QMetaType::Nullptr;
}

bool hasKind(const QVariant& value, JsonKind kind) {
    switch (kind) {
    case JsonKind::string:
        return value.typeId() == QMetaType::QString;
    case JsonKind::array:
        return value.typeId() == QMetaType::QVariantList || value.typeId() == QMetaType::QStringList;
    case JsonKind::number:
        switch (value.typeId()) {
        case QMetaType::Double:
        case QMetaType::Float:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
            return true;
        default:
            return false;
        }
    }
    return false;
}

const char* kindName(JsonKind kind) {
    switch (kind) {
    case JsonKind::number:
        return "num";
    case JsonKind::string:
        return "String";
    case JsonKind::array:
        return "List";
    }
    return "";
}

void check(const QVariantMap& json, const QString& key, JsonKind kind) {
    const auto it = json.constFind(key);
    // Absent, null or right-kind values pass. For example, {"startTime": "1"} checked as a number
    // finds a QString and throws with the value's Qt type name, the expected kind and the key.
    if (it == json.constEnd() || isNull(*it) || hasKind(*it, kind))
        return;
    throw AppError(QStringLiteral("type '%1' is not a subtype of type '%2?' for key \"%3\"")
                       .arg(QString::fromLatin1(it->typeName()), QString::fromLatin1(kindName(kind)), key));
}

std::optional<QString> optionalString(const QVariantMap& json, const QString& key) {
    const QVariant value = json.value(key);
    // Every caller runs check first, so toString only ever receives a value already confirmed to
    // be a string.
    return isNull(value) ? std::nullopt : std::optional<QString>(value.toString());
}

} // namespace

NestedCue NestedCue::fromJson(const QVariantMap& json) {
    for (const char* key : {"text", "color", "backgroundColor", "fontWeight", "fontStyle"})
        check(json, QLatin1String(key), JsonKind::string);
    NestedCue cue;
    // Unlike the style fields, text falls back to an empty string when it is absent or null.
    cue.m_text = optionalString(json, QStringLiteral("text")).value_or(QString());
    cue.m_color = optionalString(json, QStringLiteral("color"));
    cue.m_backgroundColor = optionalString(json, QStringLiteral("backgroundColor"));
    cue.m_fontWeight = optionalString(json, QStringLiteral("fontWeight"));
    cue.m_fontStyle = optionalString(json, QStringLiteral("fontStyle"));
    return cue;
}

SubtitleCue SubtitleCue::fromJson(const QVariantMap& json) {
    for (const char* key : {"startTime", "endTime", "position", "line", "size", "opacity"})
        check(json, QLatin1String(key), JsonKind::number);
    for (const char* key :
         {"text", "color", "backgroundColor", "fontSize", "fontFamily", "fontWeight", "fontStyle",
          "textAlign", "positionAlign", "lineAlign", "textShadow", "textStrokeColor", "textStrokeWidth"})
        check(json, QLatin1String(key), JsonKind::string);
    check(json, QStringLiteral("nestedCues"), JsonKind::array);

    SubtitleCue cue;
    cue.m_text = optionalString(json, QStringLiteral("text")).value_or(QString());
    cue.m_backgroundColor = optionalString(json, QStringLiteral("backgroundColor"));
    cue.m_textAlign = optionalString(json, QStringLiteral("textAlign"));
    const QVariant nested = json.value(QStringLiteral("nestedCues"));
    // A missing or null nestedCues leaves m_nestedCues as nullopt, while an empty list gives an
    // empty but present list.
    if (!isNull(nested)) {
        QList<NestedCue> runs;
        for (const QVariant& element : nested.toList()) {
            // Each element must itself be a map; one element of another type throws and discards
            // the whole cue, even after earlier runs were parsed.
            if (element.typeId() != QMetaType::QVariantMap)
                throw AppError(QStringLiteral("type '%1' is not a subtype of type 'Map<String, dynamic>'")
                                   .arg(QString::fromLatin1(element.typeName())));
            runs.append(NestedCue::fromJson(element.toMap()));
        }
        cue.m_nestedCues = std::move(runs);
    }
    return cue;
}
