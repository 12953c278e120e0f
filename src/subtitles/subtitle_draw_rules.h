#pragma once

#include <QColor>
#include <QString>
#include <Qt>
#include <optional>

// How the overlay and the settings panel read the colour and alignment texts
// of cues and styles.
namespace SubtitleDrawRules {

// "#RRGGBB", "#RGB", "rgb(r, g, b)", "rgba(r, g, b, a)" and a few names;
// nullopt for anything else (also "#" with 8 digits).
std::optional<QColor> parseColor(const QString& text);

// "left"/"start", "right"/"end", "center", "justify"; centred otherwise.
Qt::AlignmentFlag parseTextAlign(const QString& text);

// The colour a colour field opens at: six hexadecimal digits left after
// removing every "#", else white.
QColor colorFieldColor(const QString& text);
// What a colour field writes back: "#" and six upper-case digits, alpha dropped.
QString colorFieldText(const QColor& color);

// A slider's value as shown: one decimal when it has a fraction, then a
// space and the unit.
QString sliderValueText(double value, const QString& unit);
// The slider's value rounded to a multiple of its step.
double snapToStep(double value, double step);

} // namespace SubtitleDrawRules
