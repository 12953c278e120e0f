#pragma once

#include "nested_cue.h"

#include <QList>
#include <QMetaType>
#include <QString>
#include <QVariant>
#include <optional>

// One active subtitle cue. A controller's subtitleCues holds these as
// QVariant::fromValue(SubtitleCue), the whole list of cues active now, top
// to bottom.
class SubtitleCue {
    Q_GADGET
    Q_PROPERTY(QString text READ text CONSTANT)
    Q_PROPERTY(QVariant backgroundColor READ backgroundColorValue CONSTANT)
    Q_PROPERTY(QVariant textAlign READ textAlignValue CONSTANT)

public:
    SubtitleCue() = default;
    explicit SubtitleCue(QString text, std::optional<QList<NestedCue>> nested = std::nullopt,
                         std::optional<QString> backgroundColor = std::nullopt,
                         std::optional<QString> textAlign = std::nullopt)
        : m_text(std::move(text))
        , m_backgroundColor(std::move(backgroundColor))
        , m_textAlign(std::move(textAlign))
        , m_nestedCues(std::move(nested)) {}

    QString text() const { return m_text; }
    const std::optional<QString>& backgroundColor() const { return m_backgroundColor; }
    const std::optional<QString>& textAlign() const { return m_textAlign; }
    const std::optional<QList<NestedCue>>& nestedCues() const { return m_nestedCues; }

    // Checks the type of every key the web player sends, kept or not; a
    // wrong type throws AppError and the caller drops the whole message.
    static SubtitleCue fromJson(const QVariantMap& json);

    bool operator==(const SubtitleCue&) const = default;

private:
    QVariant backgroundColorValue() const {
        return m_backgroundColor ? QVariant(*m_backgroundColor) : QVariant();
    }
    QVariant textAlignValue() const { return m_textAlign ? QVariant(*m_textAlign) : QVariant(); }

    QString m_text;
    std::optional<QString> m_backgroundColor;
    std::optional<QString> m_textAlign;
    std::optional<QList<NestedCue>> m_nestedCues;
};

Q_DECLARE_METATYPE(SubtitleCue)
