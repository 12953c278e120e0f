/*
 * Holds one styled run of a cue: its text and four optional style strings. The Q_PROPERTY entries
 * read the optional fields through private getters that turn an empty optional into an invalid
 * QVariant, so a missing colour reads as null rather than as an empty string. fromJson builds the
 * object, and the defaulted == compares all five fields.
 */
#pragma once

#include <QMetaType>
#include <QString>
#include <QVariant>
#include <optional>

// One styled run inside a subtitle cue, as the web player posts it.
class NestedCue {
    Q_GADGET
    Q_PROPERTY(QString text READ text CONSTANT)
    Q_PROPERTY(QVariant color READ colorValue CONSTANT)
    Q_PROPERTY(QVariant backgroundColor READ backgroundColorValue CONSTANT)
    Q_PROPERTY(QVariant fontWeight READ fontWeightValue CONSTANT)
    Q_PROPERTY(QVariant fontStyle READ fontStyleValue CONSTANT)

public:
    QString text() const { return m_text; }
    const std::optional<QString>& color() const { return m_color; }
    const std::optional<QString>& backgroundColor() const { return m_backgroundColor; }
    const std::optional<QString>& fontWeight() const { return m_fontWeight; }
    const std::optional<QString>& fontStyle() const { return m_fontStyle; }

    // Every key is a string or null; anything else throws AppError.
    static NestedCue fromJson(const QVariantMap& json);

    bool operator==(const NestedCue&) const = default;

private:
    // Shared by the four property getters: a present value becomes a string QVariant, and an
    // absent one becomes the default-constructed, invalid QVariant.
    static QVariant nullable(const std::optional<QString>& value) {
        return value ? QVariant(*value) : QVariant();
    }
    QVariant colorValue() const { return nullable(m_color); }
    QVariant backgroundColorValue() const { return nullable(m_backgroundColor); }
    QVariant fontWeightValue() const { return nullable(m_fontWeight); }
    QVariant fontStyleValue() const { return nullable(m_fontStyle); }

    QString m_text;
    std::optional<QString> m_color;
    std::optional<QString> m_backgroundColor;
    std::optional<QString> m_fontWeight;
    std::optional<QString> m_fontStyle;
};

Q_DECLARE_METATYPE(NestedCue)
