/*
 * Turns the JSON objects that the web-view page reports for on-screen subtitles into SubtitleCue
 * and NestedCue values, and exposes their optional fields to QML as QVariants. The helper checked
 * is the single gate. It returns null for an absent or null key and a pointer to the value when
 * its type matches; any other type throws AppError. optionalString and the type sweeps in
 * SubtitleCue::fromJson are built on checked. orUndefined turns an empty optional into an invalid
 * QVariant for the read accessors.
 */
#include "subtitle_cue.h"

#include "shell/app_error.h"

namespace {

enum class JsonType { number, string, array };

// Any of these integer or floating metatypes counts, since a JSON number can arrive as either.
bool isNumber(const QVariant& v) {
    switch (v.typeId()) {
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

bool isNull(const QVariant& v) {
    // An invalid variant, a nullptr-typed one and a null-valued one all read as JSON null.
    return !v.isValid() || v.typeId() == QMetaType::Nullptr || v.isNull();
}

// Absent and null read as none; any other type than the expected one throws.
const QVariant* checked(const QVariantMap& json, const char* key, JsonType type) {
    const auto it = json.constFind(QLatin1String(key));
    if (it == json.constEnd() || isNull(*it))
        return nullptr;
    // The expected type picks the test: any numeric type, an exact QString, or an exact
    // QVariantList. A number where a string is expected fails rather than being converted.
    const bool ok = type == JsonType::number   ? isNumber(*it)
                    : type == JsonType::string ? it->typeId() == QMetaType::QString
                                               : it->typeId() == QMetaType::QVariantList;
    if (!ok)
        throw AppError(QStringLiteral("type error: \"%1\" has the wrong type").arg(QLatin1String(key)));
    // Points into `json`, so the pointer is only usable while the caller's map stays alive and
    // unchanged.
    return &*it;
}

std::optional<QString> optionalString(const QVariantMap& json, const char* key) {
    if (const QVariant* v = checked(json, key, JsonType::string))
        return v->toString();
    return std::nullopt;
}

// Every element of a cue list must be a map; a string or number element throws and so fails the
// whole parse.
QVariantMap object(const QVariant& v) {
    if (v.typeId() != QMetaType::QVariantMap)
        throw AppError(QStringLiteral("type error: a cue is not an object"));
    return v.toMap();
}

template <typename T>
QVariant orUndefined(const std::optional<T>& value) {
    return value ? QVariant::fromValue(*value) : QVariant();
}

} // namespace

NestedCue NestedCue::fromJson(const QVariantMap& json) {
    NestedCue cue;
    // An absent or null text becomes an empty string, while the style fields stay none.
    cue.text = optionalString(json, "text").value_or(QString());
    cue.color = optionalString(json, "color");
    cue.backgroundColor = optionalString(json, "backgroundColor");
    cue.fontWeight = optionalString(json, "fontWeight");
    cue.fontStyle = optionalString(json, "fontStyle");
    return cue;
}

QVariant NestedCue::colorValue() const {
    return orUndefined(color);
}
QVariant NestedCue::backgroundColorValue() const {
    return orUndefined(backgroundColor);
}
QVariant NestedCue::fontWeightValue() const {
    return orUndefined(fontWeight);
}
QVariant NestedCue::fontStyleValue() const {
    return orUndefined(fontStyle);
}

SubtitleCue SubtitleCue::fromJson(const QVariantMap& json) {
    // These keys are only validated, not stored: a wrong type still makes the whole cue throw.
    for (const char* key : {"startTime", "endTime", "position", "line", "size", "opacity"})
        checked(json, key, JsonType::number);
    for (const char* key : {"color", "fontSize", "fontFamily", "fontWeight", "fontStyle", "positionAlign",
                            "lineAlign", "textShadow", "textStrokeColor", "textStrokeWidth"})
        checked(json, key, JsonType::string);
    SubtitleCue cue;
    cue.text = optionalString(json, "text").value_or(QString());
    cue.backgroundColor = optionalString(json, "backgroundColor");
    cue.textAlign = optionalString(json, "textAlign");
    // An absent or null nestedCues stays none, while an empty array becomes an empty list, which
    // QML sees as an empty list rather than undefined.
    if (const QVariant* nested = checked(json, "nestedCues", JsonType::array)) {
        QList<NestedCue> parts;
        for (const QVariant& element : nested->toList())
            parts.append(NestedCue::fromJson(object(element)));
        cue.nestedCues = std::move(parts);
    }
    return cue;
}

QVariantList SubtitleCue::listFromJson(const QVariantList& json) {
    QVariantList cues;
    cues.reserve(json.size());
    for (const QVariant& element : json)
        cues.append(QVariant::fromValue(fromJson(object(element))));
    return cues;
}

QVariant SubtitleCue::backgroundColorValue() const {
    return orUndefined(backgroundColor);
}
QVariant SubtitleCue::textAlignValue() const {
    return orUndefined(textAlign);
}
QVariant SubtitleCue::nestedCuesValue() const {
    // Without nested cues QML gets undefined; otherwise each part is wrapped as a NestedCue
    // variant so its gadget properties stay readable.
    if (!nestedCues)
        return {};
    QVariantList parts;
    for (const NestedCue& part : *nestedCues)
        parts.append(QVariant::fromValue(part));
    return parts;
}
