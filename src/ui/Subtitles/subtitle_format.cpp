/*
 * Prepares subtitle cues for the QML renderer. blocks turns each cue into a map, either a plain
 * one with its text and alignment or a styled one with a background and a list of runs. richText
 * then turns those runs into HTML spans, combining the page's own text colour and emphasis with
 * each run's. The remaining methods pass colour parsing, colour field text, slider labels and step
 * snapping straight to SubtitleDrawRules.
 */
#include "subtitle_format.h"

#include "shell/app_error.h"
#include "shell/logger_service.h"
#include "subtitles/subtitle_cue.h"
#include "subtitles/subtitle_draw_rules.h"

namespace {

// Writes a QColor as a CSS colour with alpha as a percentage: red with alphaF 0.5 gives
// rgba(255,0,0,50%).
QString css(const QColor& c) {
    return QStringLiteral("rgba(%1,%2,%3,%4%)")
        .arg(c.red())
        .arg(c.green())
        .arg(c.blue())
        .arg(c.alphaF() * 100);
}

// Accepts a cue that is already typed as SubtitleCue, or a map to parse. A map that fromJson
// rejects is logged and skipped, and any other value is skipped silently.
std::optional<SubtitleCue> cueOf(const QVariant& element) {
    if (element.canConvert<SubtitleCue>() && element.metaType() == QMetaType::fromType<SubtitleCue>())
        return element.value<SubtitleCue>();
    if (element.typeId() == QMetaType::QVariantMap) {
        try {
            return SubtitleCue::fromJson(element.toMap());
        } catch (const AppError& error) {
            LoggerService::w(QStringLiteral("[Subtitles] Cue skipped: ") + error.message());
        }
    }
    return std::nullopt;
}

} // namespace

QVariantList SubtitleFormat::blocks(const QVariantList& cues) const {
    QVariantList out;
    for (const QVariant& element : cues) {
        const std::optional<SubtitleCue> cue = cueOf(element);
        if (!cue)
            continue;
        // Alignment is worked out for both kinds of block; a missing textAlign is passed as an
        // empty string.
        const int align = SubtitleDrawRules::parseTextAlign(cue->textAlign().value_or(QString()));
        // A cue with no nested runs, or with an empty list of them, becomes a plain block carrying
        // only its text and alignment.
        if (!cue->nestedCues() || cue->nestedCues()->isEmpty()) {
            out.append(QVariantMap{{QStringLiteral("styled"), false},
                                   {QStringLiteral("text"), cue->text()},
                                   {QStringLiteral("align"), align}});
            continue;
        }
        QVariantList runs;
        for (const NestedCue& run : *cue->nestedCues()) {
            // A missing or unparsable colour is stored as a null QVariant, which richText reads as
            // the page colour or as no background.
            const auto color = SubtitleDrawRules::parseColor(run.color().value_or(QString()));
            const auto background = SubtitleDrawRules::parseColor(run.backgroundColor().value_or(QString()));
            runs.append(
                QVariantMap{{QStringLiteral("text"), run.text()},
                            {QStringLiteral("color"), color ? QVariant(*color) : QVariant()},
                            {QStringLiteral("background"), background ? QVariant(*background) : QVariant()},
                            {QStringLiteral("bold"), run.fontWeight() == QStringLiteral("bold")},
                            {QStringLiteral("italic"), run.fontStyle() == QStringLiteral("italic")}});
        }
        const auto background = SubtitleDrawRules::parseColor(cue->backgroundColor().value_or(QString()));
        out.append(QVariantMap{{QStringLiteral("styled"), true},
                               {QStringLiteral("text"), cue->text()},
                               {QStringLiteral("align"), align},
                               {QStringLiteral("background"), background.value_or(QColor(0, 0, 0, 178))},
                               {QStringLiteral("runs"), runs}});
    }
    return out;
}

QString SubtitleFormat::richText(const QVariantList& runs, const QColor& textColor, bool bold, bool italic,
                                 bool underline) const {
    QString html;
    for (const QVariant& value : runs) {
        const QVariantMap run = value.toMap();
        // A run's own colour wins; a null colour falls back to textColor.
        QString style =
            QStringLiteral("color:") + css(run.value(QStringLiteral("color")).isNull()
                                               ? textColor
                                               : run.value(QStringLiteral("color")).value<QColor>());
        if (!run.value(QStringLiteral("background")).isNull())
            style += QStringLiteral(";background-color:") +
                     css(run.value(QStringLiteral("background")).value<QColor>());
        // The page-wide bold and italic are OR-ed with the run's flags, so a run cannot switch
        // them off. Underline comes only from the page.
        if (bold || run.value(QStringLiteral("bold")).toBool())
            style += QStringLiteral(";font-weight:700");
        if (italic || run.value(QStringLiteral("italic")).toBool())
            style += QStringLiteral(";font-style:italic");
        if (underline)
            style += QStringLiteral(";text-decoration:underline");
        // The text is escaped before newlines become <br/>, so the break tags are the only markup
        // the text adds.
        QString text = run.value(QStringLiteral("text")).toString().toHtmlEscaped();
        text.replace(u'\n', QStringLiteral("<br/>"));
        html += QStringLiteral("<span style=\"") + style + QStringLiteral("\">") + text +
                QStringLiteral("</span>");
    }
    return html;
}

QColor SubtitleFormat::color(const QString& text, const QColor& fallback) const {
    return SubtitleDrawRules::parseColor(text).value_or(fallback);
}

QColor SubtitleFormat::colorFieldColor(const QString& text) const {
    return SubtitleDrawRules::colorFieldColor(text);
}

QString SubtitleFormat::colorFieldText(const QColor& color) const {
    return SubtitleDrawRules::colorFieldText(color);
}

QString SubtitleFormat::sliderValueText(double value, const QString& unit) const {
    return SubtitleDrawRules::sliderValueText(value, unit);
}

double SubtitleFormat::snapToStep(double value, double step) const {
    return SubtitleDrawRules::snapToStep(value, step);
}
