#pragma once

#include <QMetaType>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <optional>

// One audio, video or subtitle track as the controls show it. The meaning of
// `id` belongs to the engine that made the track; selectTrack takes it back.
struct Track {
    Q_GADGET
    Q_PROPERTY(int id MEMBER id)
    Q_PROPERTY(QVariant language READ languageValue)
    Q_PROPERTY(QVariant label READ labelValue)
    Q_PROPERTY(QVariant kind READ kindValue)
    Q_PROPERTY(QVariant height READ heightValue)
    Q_PROPERTY(QVariant width READ widthValue)
    Q_PROPERTY(QVariant videoCodec READ videoCodecValue)
    Q_PROPERTY(QVariant audioCodec READ audioCodecValue)
    Q_PROPERTY(QVariant videoBandwidth READ videoBandwidthValue)
    Q_PROPERTY(QVariant audioBandwidth READ audioBandwidthValue)
    Q_PROPERTY(bool active MEMBER active)

public:
    int id = 0;
    std::optional<QString> language;
    std::optional<QString> label;
    std::optional<QString> kind;
    std::optional<int> height;
    std::optional<int> width;
    std::optional<QString> videoCodec;
    std::optional<QString> audioCodec;
    std::optional<qint64> videoBandwidth;
    std::optional<qint64> audioBandwidth;
    bool active = false;

    // Reads the keys "id" (an integer, required), "language", "label", "kind",
    // "height", "width", "videoCodec", "audioCodec", "videoBandwidth",
    // "audioBandwidth" and "active"; other keys are ignored. Throws AppError
    // when "id" is missing or not an integer.
    static Track fromJson(const QVariantMap& json);

    friend bool operator==(const Track&, const Track&) = default;

private:
    // QML sees a missing value as undefined.
    QVariant languageValue() const;
    QVariant labelValue() const;
    QVariant kindValue() const;
    QVariant heightValue() const;
    QVariant widthValue() const;
    QVariant videoCodecValue() const;
    QVariant audioCodecValue() const;
    QVariant videoBandwidthValue() const;
    QVariant audioBandwidthValue() const;
};
