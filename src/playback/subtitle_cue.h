#pragma once

#include <QList>
#include <QMetaType>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <optional>

// One styled run inside a subtitle cue.
struct NestedCue {
    Q_GADGET
    Q_PROPERTY(QString text MEMBER text)
    Q_PROPERTY(QVariant color READ colorValue)
    Q_PROPERTY(QVariant backgroundColor READ backgroundColorValue)
    Q_PROPERTY(QVariant fontWeight READ fontWeightValue)
    Q_PROPERTY(QVariant fontStyle READ fontStyleValue)

public:
    QString text;
    std::optional<QString> color;
    std::optional<QString> backgroundColor;
    std::optional<QString> fontWeight;
    std::optional<QString> fontStyle;

    // Every key is a string or null; any other type throws AppError.
    static NestedCue fromJson(const QVariantMap& json);

    friend bool operator==(const NestedCue&, const NestedCue&) = default;

private:
    QVariant colorValue() const;
    QVariant backgroundColorValue() const;
    QVariant fontWeightValue() const;
    QVariant fontStyleValue() const;
};

// One subtitle cue that is on screen now, as the web-view engine's page
// reports it. Immutable once made.
struct SubtitleCue {
    Q_GADGET
    Q_PROPERTY(QString text MEMBER text)
    Q_PROPERTY(QVariant backgroundColor READ backgroundColorValue)
    Q_PROPERTY(QVariant textAlign READ textAlignValue)
    Q_PROPERTY(QVariant nestedCues READ nestedCuesValue)

public:
    QString text;
    std::optional<QString> backgroundColor;
    std::optional<QString> textAlign;
    std::optional<QList<NestedCue>> nestedCues;

    // Checks the JSON type of every known key (null is allowed for each) and
    // keeps the four fields; a value of another type throws AppError, so the
    // caller drops the whole message.
    static SubtitleCue fromJson(const QVariantMap& json);
    // fromJson over a list, each element an object; the cues as QVariants.
    static QVariantList listFromJson(const QVariantList& json);

    friend bool operator==(const SubtitleCue&, const SubtitleCue&) = default;

private:
    QVariant backgroundColorValue() const;
    QVariant textAlignValue() const;
    QVariant nestedCuesValue() const;
};

Q_DECLARE_METATYPE(NestedCue)
Q_DECLARE_METATYPE(SubtitleCue)
