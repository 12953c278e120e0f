/*
 * Builds Track values from engine-reported JSON maps and exposes their optional fields to QML,
 * where an empty optional reads as an invalid QVariant. Unlike the subtitle parsing, a key of the
 * wrong type is not an error here but simply reads as absent. Only an integral "id" is required.
 */
#include "track.h"

#include "shell/app_error.h"

namespace {

// Floating types are not accepted, so an id or height reported as a double counts as missing.
bool isIntegral(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
        return true;
    default:
        return false;
    }
}

std::optional<qint64> optionalInteger(const QVariantMap& json, const QString& key) {
    // value() gives an invalid QVariant for an absent key, which isIntegral rejects.
    const QVariant v = json.value(key);
    if (isIntegral(v))
        return v.toLongLong();
    return std::nullopt;
}

// Only an exact QString is taken; a number under "language" or "codec" reads as absent.
std::optional<QString> optionalText(const QVariantMap& json, const QString& key) {
    const QVariant v = json.value(key);
    if (v.typeId() == QMetaType::QString)
        return v.toString();
    return std::nullopt;
}

template <typename T>
QVariant orUndefined(const std::optional<T>& value) {
    return value ? QVariant::fromValue(*value) : QVariant();
}

} // namespace

Track Track::fromJson(const QVariantMap& json) {
    const auto id = optionalInteger(json, QStringLiteral("id"));
    // The same AppError covers both a missing id and an id of a non-integral type.
    if (!id)
        throw AppError(QStringLiteral("Track id is missing or not an integer"));
    Track track;
    track.id = int(*id);
    track.language = optionalText(json, QStringLiteral("language"));
    track.label = optionalText(json, QStringLiteral("label"));
    track.kind = optionalText(json, QStringLiteral("kind"));
    if (const auto h = optionalInteger(json, QStringLiteral("height")))
        track.height = int(*h);
    if (const auto w = optionalInteger(json, QStringLiteral("width")))
        track.width = int(*w);
    track.videoCodec = optionalText(json, QStringLiteral("videoCodec"));
    track.audioCodec = optionalText(json, QStringLiteral("audioCodec"));
    track.videoBandwidth = optionalInteger(json, QStringLiteral("videoBandwidth"));
    track.audioBandwidth = optionalInteger(json, QStringLiteral("audioBandwidth"));
    // An absent "active" reads as false; other types go through QVariant::toBool, so a string
    // other than empty, "0" or "false" reads as true.
    track.active = json.value(QStringLiteral("active")).toBool();
    return track;
}

QVariant Track::languageValue() const {
    return orUndefined(language);
}
QVariant Track::labelValue() const {
    return orUndefined(label);
}
QVariant Track::kindValue() const {
    return orUndefined(kind);
}
// height and width come out as int variants, and the two bandwidths as qint64 variants.
QVariant Track::heightValue() const {
    return orUndefined(height);
}
QVariant Track::widthValue() const {
    return orUndefined(width);
}
QVariant Track::videoCodecValue() const {
    return orUndefined(videoCodec);
}
QVariant Track::audioCodecValue() const {
    return orUndefined(audioCodec);
}
QVariant Track::videoBandwidthValue() const {
    return orUndefined(videoBandwidth);
}
QVariant Track::audioBandwidthValue() const {
    return orUndefined(audioBandwidth);
}
