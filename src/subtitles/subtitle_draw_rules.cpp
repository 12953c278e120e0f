/*
 * Conversion helpers for the overlay and the settings panel. parseColor reads CSS-like colour
 * texts into a QColor, parseTextAlign maps alignment words, and the colour-field and slider
 * helpers format values for the panel and snap them. No state is kept beyond the compiled regular
 * expressions held in function statics.
 */
#include "subtitle_draw_rules.h"

#include <QRegularExpression>
#include <cmath>

namespace SubtitleDrawRules {

namespace {

// Channel digits wrap modulo 256 rather than clamp, so "300" gives 44. Digits too long for a
// qlonglong fail toLongLong and yield nullopt.
std::optional<int> channel(const QString& digits) {
    bool ok = false;
    const qlonglong value = digits.toLongLong(&ok);
    return ok ? std::optional<int>(int(value % 256)) : std::nullopt;
}

} // namespace

std::optional<QColor> parseColor(const QString& text) {
    if (text.isEmpty())
        return std::nullopt;
    if (text.startsWith(u'#')) {
        QString hex = text.mid(1);
        if (hex.size() == 3)
            hex = QString(hex[0]) + hex[0] + hex[1] + hex[1] + hex[2] + hex[2];
        else if (hex.size() != 6)
            return std::nullopt;
        bool ok = false;
        const uint rgb = hex.toUInt(&ok, 16);
        // toUInt takes a sign; a colour's digits have none.
        if (!ok || hex.contains(u'+') || hex.contains(u'-'))
            return std::nullopt;
        // Alpha is forced to opaque because the hex form carries only RGB.
        return QColor::fromRgb(QRgb(0xFF000000u | rgb));
    }
    if (text.startsWith(QLatin1String("rgb("))) {
        // The pattern is not anchored at its end, so trailing text after the closing parenthesis
        // still matches; only plain digits are accepted, not percentages or decimals.
        static const QRegularExpression rgb(QStringLiteral("rgb\\((\\d+),\\s*(\\d+),\\s*(\\d+)\\)"));
        const QRegularExpressionMatch m = rgb.match(text);
        if (!m.hasMatch())
            return std::nullopt;
        const auto r = channel(m.captured(1)), g = channel(m.captured(2)), b = channel(m.captured(3));
        if (!r || !g || !b)
            return std::nullopt;
        return QColor(*r, *g, *b);
    }
    if (text.startsWith(QLatin1String("rgba("))) {
        static const QRegularExpression rgba(
            QStringLiteral("rgba\\((\\d+),\\s*(\\d+),\\s*(\\d+),\\s*([\\d.]+)\\)"));
        const QRegularExpressionMatch m = rgba.match(text);
        if (!m.hasMatch())
            return std::nullopt;
        const auto r = channel(m.captured(1)), g = channel(m.captured(2)), b = channel(m.captured(3));
        bool ok = false;
        const double alpha = m.captured(4).toDouble(&ok);
        if (!r || !g || !b || !ok || !std::isfinite(alpha * 255))
            return std::nullopt;
        // Alpha is scaled to 0–255, truncated, then wrapped: 0.5 gives 127, 1.0 gives 255, and 1.2
        // gives 306 % 256 = 50.
        return QColor(*r, *g, *b, int(qlonglong(alpha * 255) % 256));
    }
    // Names compare case-insensitively, so "White" and "WHITE" both match.
    const QString name = text.toLower();
    if (name == QLatin1String("white"))
        return QColor(255, 255, 255);
    if (name == QLatin1String("black"))
        return QColor(0, 0, 0);
    if (name == QLatin1String("transparent"))
        return QColor(0, 0, 0, 0);
    // The 500 shades of the Material palette.
    if (name == QLatin1String("red"))
        return QColor(0xF4, 0x43, 0x36);
    if (name == QLatin1String("green"))
        return QColor(0x4C, 0xAF, 0x50);
    if (name == QLatin1String("blue"))
        return QColor(0x21, 0x96, 0xF3);
    if (name == QLatin1String("yellow"))
        return QColor(0xFF, 0xEB, 0x3B);
    if (name == QLatin1String("cyan"))
        return QColor(0x00, 0xBC, 0xD4);
    if (name == QLatin1String("magenta"))
        return QColor(0xE9, 0x1E, 0x63);
    return std::nullopt;
}

Qt::AlignmentFlag parseTextAlign(const QString& text) {
    const QString word = text.toLower();
    if (word == QLatin1String("left") || word == QLatin1String("start"))
        return Qt::AlignLeft;
    if (word == QLatin1String("right") || word == QLatin1String("end"))
        return Qt::AlignRight;
    if (word == QLatin1String("justify"))
        return Qt::AlignJustify;
    // Any unknown word, an empty one included, centres the text.
    return Qt::AlignHCenter;
}

QColor colorFieldColor(const QString& text) {
    // Every "#" is removed, not only a leading one, so "##FFF000" still opens at that colour; a
    // three-digit form such as "#FFF" falls back to white.
    const QString hex = QString(text).remove(u'#');
    static const QRegularExpression sixDigits(QStringLiteral("^[0-9A-Fa-f]{6}$"));
    if (!sixDigits.match(hex).hasMatch())
        return QColor(255, 255, 255);
    return QColor::fromRgb(QRgb(0xFF000000u | hex.toUInt(nullptr, 16)));
}

QString colorFieldText(const QColor& color) {
    return u'#' + QStringLiteral("%1%2%3")
                      .arg(color.red(), 2, 16, QLatin1Char('0'))
                      .arg(color.green(), 2, 16, QLatin1Char('0'))
                      .arg(color.blue(), 2, 16, QLatin1Char('0'))
                      .toUpper();
}

QString sliderValueText(double value, const QString& unit) {
    // Whole values print without decimals: 12.0 with "px" gives "12 px", while 1.26 gives "1.3
    // px".
    const bool whole = std::floor(value) == value;
    return (whole ? QString::number(qlonglong(value)) : QString::number(value, 'f', 1)) + u' ' + unit;
}

double snapToStep(double value, double step) {
    // Rounds to the nearest multiple; for example, value 7 with step 5 gives round(1.4) * 5 = 5.
    return std::round(value / step) * step;
}

} // namespace SubtitleDrawRules
