#pragma once

#include <QColor>
#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// The overlay's and the panel's reading of cues, colour texts and slider
// values, for QML.
class SubtitleFormat : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // One block per cue, in order: {"styled": false, "text", "align"} or
    // {"styled": true, "align", "background", "runs"}. Elements are
    // SubtitleCue values, or JSON maps (a malformed one is skipped).
    Q_INVOKABLE QVariantList blocks(const QVariantList& cues) const;
    // A styled block's runs as rich text.
    Q_INVOKABLE QString richText(const QVariantList& runs, const QColor& textColor, bool bold, bool italic,
                                 bool underline) const;
    // The colour of a colour text, or `fallback` when it is none.
    Q_INVOKABLE QColor color(const QString& text, const QColor& fallback) const;
    Q_INVOKABLE QColor colorFieldColor(const QString& text) const;
    Q_INVOKABLE QString colorFieldText(const QColor& color) const;
    Q_INVOKABLE QString sliderValueText(double value, const QString& unit) const;
    Q_INVOKABLE double snapToStep(double value, double step) const;
};
