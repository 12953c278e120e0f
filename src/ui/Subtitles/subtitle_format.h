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
    Q_INVOKABLE static QVariantList blocks(const QVariantList& cues);
    // A styled block's runs as rich text.
    Q_INVOKABLE static QString richText(const QVariantList& runs, const QColor& textColor, bool bold,
                                        bool italic, bool underline);
    // The colour of a colour text, or `fallback` when it is none.
    Q_INVOKABLE static QColor color(const QString& text, const QColor& fallback);
    Q_INVOKABLE static QColor colorFieldColor(const QString& text);
    Q_INVOKABLE static QString colorFieldText(const QColor& color);
    Q_INVOKABLE static QString sliderValueText(double value, const QString& unit);
    Q_INVOKABLE static double snapToStep(double value, double step);
};
