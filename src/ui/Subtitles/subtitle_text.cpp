#include "subtitle_text.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPainter>
#include <QRawFont>
#include <QTextLayout>
#include <cmath>

namespace {

// Three box blurs of an Alpha8 image come close to a Gaussian; `radius` is
// the box's half width.
void boxBlurAlpha(QImage& image, int radius) {
    if (radius < 1)
        return;
    const int w = image.width(), h = image.height();
    QList<int> line(std::max(w, h));
    const auto pass = [&](auto get, auto set, int length, int lines) {
        for (int l = 0; l < lines; ++l) {
            int sum = 0;
            for (int i = -radius; i <= radius; ++i)
                sum += (i >= 0 && i < length) ? get(l, i) : 0;
            for (int i = 0; i < length; ++i) {
                line[i] = sum / (2 * radius + 1);
                const int out = i - radius, in = i + radius + 1;
                if (out >= 0)
                    sum -= get(l, out);
                if (in < length)
                    sum += get(l, in);
            }
            for (int i = 0; i < length; ++i)
                set(l, i, line[i]);
        }
    };
    const auto at = [&](int x, int y) -> uchar& {
        return image.scanLine(y)[x];
    };
    for (int round = 0; round < 3; ++round) {
        pass([&](int y, int x) { return int(at(x, y)); }, [&](int y, int x, int v) { at(x, y) = uchar(v); },
             w, h);
        pass([&](int x, int y) { return int(at(x, y)); }, [&](int x, int y, int v) { at(x, y) = uchar(v); },
             h, w);
    }
}

} // namespace

SubtitleText::SubtitleText(QQuickItem* parent)
    : QQuickPaintedItem(parent) {
    setAntialiasing(true);
}

template <typename T>
void SubtitleText::assign(T& field, const T& value, bool layout) {
    if (field == value)
        return;
    field = value;
    if (layout)
        relayout();
    else
        update();
}

void SubtitleText::setText(const QString& v) {
    if (m_text == v)
        return;
    m_text = v;
    relayout();
    Q_EMIT textChanged();
}
void SubtitleText::setFontFamily(const QString& v) {
    assign(m_fontFamily, v, true);
}
void SubtitleText::setPixelSize(qreal v) {
    assign(m_pixelSize, v, true);
}
void SubtitleText::setBold(bool v) {
    assign(m_bold, v, true);
}
void SubtitleText::setItalic(bool v) {
    assign(m_italic, v, true);
}
void SubtitleText::setUnderline(bool v) {
    assign(m_underline, v, true);
}
void SubtitleText::setLetterSpacing(qreal v) {
    assign(m_letterSpacing, v, true);
}
void SubtitleText::setLineHeight(qreal v) {
    assign(m_lineHeight, v, true);
}
void SubtitleText::setAlignment(int v) {
    assign(m_alignment, v, true);
}
void SubtitleText::setWrapWidth(qreal v) {
    assign(m_wrapWidth, v, true);
}
void SubtitleText::setColor(const QColor& v) {
    assign(m_color, v, false);
}
void SubtitleText::setStrokeColor(const QColor& v) {
    assign(m_strokeColor, v, false);
}
void SubtitleText::setStrokeWidth(qreal v) {
    assign(m_strokeWidth, v, true);
}
void SubtitleText::setShadowColor(const QColor& v) {
    assign(m_shadowColor, v, false);
}
void SubtitleText::setShadowOffset(qreal v) {
    assign(m_shadowOffset, v, true);
}
void SubtitleText::setShadowBlur(qreal v) {
    assign(m_shadowBlur, v, true);
}

void SubtitleText::componentComplete() {
    QQuickPaintedItem::componentComplete();
    m_complete = true;
    relayout();
}

QFont SubtitleText::font() const {
    QFont font;
    if (!m_fontFamily.isEmpty() && m_fontFamily != QLatin1String("System Default"))
        font.setFamilies({m_fontFamily});
    font.setPixelSize(std::max(1, int(std::lround(m_pixelSize))));
    font.setWeight(m_bold ? QFont::Bold : QFont::Normal);
    font.setItalic(m_italic);
    font.setLetterSpacing(QFont::AbsoluteSpacing, m_letterSpacing);
    // Outlines are scaled freely; hinting would bend them off the grid.
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

// Room round the letters for half the stroke and the shadow.
qreal SubtitleText::margin() const {
    return std::ceil(m_strokeWidth / 2 + m_shadowOffset + m_shadowBlur);
}

void SubtitleText::relayout() {
    if (!m_complete)
        return;
    const QFont f = font();
    const QFontMetricsF metrics(f);
    QString text = m_text;
    text.replace(u'\n', QChar::LineSeparator);

    QTextLayout layout(text, f);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.setCacheEnabled(true);
    const qreal limit = m_wrapWidth > 0 ? std::max<qreal>(1, m_wrapWidth - 2 * margin()) : 1e9;
    QList<QTextLine> lines;
    qreal widest = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(limit);
        widest = std::max(widest, line.naturalTextWidth());
        lines.append(line);
    }
    layout.endLayout();

    // Every line box is lineHeight × size tall, the glyphs centred in it.
    const qreal box = m_lineHeight * f.pixelSize();
    const qreal pad = margin();
    m_glyphs = QPainterPath();
    m_glyphs.setFillRule(Qt::WindingFill);
    m_underlines.clear();
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QTextLine& line = lines[i];
        qreal x = pad;
        if (m_alignment & Qt::AlignRight)
            x += widest - line.naturalTextWidth();
        else if (m_alignment & Qt::AlignHCenter)
            x += (widest - line.naturalTextWidth()) / 2;
        const qreal baseline = pad + i * box + (box - (line.ascent() + line.descent())) / 2 + line.ascent();
        const QPointF shift(x - line.x(), baseline - line.y() - line.ascent());
        for (const QGlyphRun& run : line.glyphRuns()) {
            const QRawFont raw = run.rawFont();
            const QList<quint32> glyphs = run.glyphIndexes();
            const QList<QPointF> positions = run.positions();
            for (qsizetype g = 0; g < glyphs.size(); ++g)
                m_glyphs.addPath(raw.pathForGlyph(glyphs[g]).translated(positions[g] + shift));
        }
        if (line.naturalTextWidth() > 0)
            m_underlines.append(QRectF(x, baseline + metrics.underlinePos(), line.naturalTextWidth(),
                                       std::max<qreal>(1, metrics.lineWidth())));
    }
    m_resolvedFamily = QFontInfo(f).family();
    m_lineCount = int(lines.size());
    setImplicitSize(lines.isEmpty() ? 0 : std::ceil(widest + 2 * pad),
                    lines.isEmpty() ? 0 : std::ceil(lines.size() * box + 2 * pad));
    update();
    Q_EMIT layoutChanged();
}

void SubtitleText::paint(QPainter* painter) {
    ++m_paintCount;
    painter->setRenderHint(QPainter::Antialiasing);
    // Outline beneath: the stroke straddles the glyph edge, round joins all round.
    if (m_strokeWidth > 0) {
        QPen pen(m_strokeColor, m_strokeWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        painter->strokePath(m_glyphs, pen);
    }
    // The fill's soft shadow, blurred in an image of its own.
    if (m_shadowColor.alpha() > 0 && (m_shadowOffset > 0 || m_shadowBlur > 0)) {
        const qreal dpr = painter->device()->devicePixelRatioF();
        const QSize size(std::ceil(width() * dpr), std::ceil(height() * dpr));
        QImage mask(size, QImage::Format_Alpha8);
        if (!mask.isNull()) {
            mask.setDevicePixelRatio(dpr);
            mask.fill(Qt::transparent);
            {
                QPainter p(&mask);
                p.setRenderHint(QPainter::Antialiasing);
                p.translate(m_shadowOffset, m_shadowOffset);
                p.fillPath(m_glyphs, Qt::black);
                if (m_underline)
                    for (const QRectF& r : std::as_const(m_underlines))
                        p.fillRect(r, Qt::black);
            }
            // A blur radius r spreads like a Gaussian of sigma ≈ 0.58 r.
            boxBlurAlpha(mask, int(std::lround(m_shadowBlur * 0.58 * dpr)));
            QImage shadow(size, QImage::Format_ARGB32_Premultiplied);
            shadow.setDevicePixelRatio(dpr);
            shadow.fill(m_shadowColor);
            {
                QPainter p(&shadow);
                p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
                p.drawImage(QPointF(0, 0), mask);
            }
            painter->drawImage(QPointF(0, 0), shadow);
        }
    }
    painter->fillPath(m_glyphs, m_color);
    if (m_underline)
        for (const QRectF& r : std::as_const(m_underlines))
            painter->fillRect(r, m_color);
    Q_EMIT painted();
}
