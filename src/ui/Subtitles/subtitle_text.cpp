/*
 * Turns a subtitle's text into glyph outlines and paints them with a stroke, a shadow and a fill.
 * relayout() runs QTextLayout, wraps and aligns the lines, and gathers every glyph into one
 * QPainterPath plus one underline rectangle per non-empty line, all in item coordinates. paint()
 * rasterises that path once into an Alpha8 mask at the device pixel ratio. It derives the stroke
 * (dilateAlpha), the shadow (halveAlpha, then boxBlurAlpha) and the fill from that mask, each
 * tinted by colorize. Setters go through assign, which relayouts for properties that move glyphs
 * or change the margin and only repaints for colours; no layout happens before componentComplete.
 */
#include "subtitle_text.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPainter>
#include <QRawFont>
#include <QTextLayout>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

// Three box blurs of an Alpha8 image come close to a Gaussian; `radius` is
// the box's half width. Running sums over raw rows and columns.
void boxBlurAlpha(QImage& image, int radius) {
    // A radius below one leaves the image as it is.
    if (radius < 1)
        return;
    const int w = image.width(), h = image.height();
    const qsizetype stride = image.bytesPerLine();
    uchar* const bits = image.bits();
    // One buffer, long enough for a row or a column, takes each blurred line, so reads keep seeing
    // the unblurred samples until the line is copied back.
    std::vector<uchar> line(size_t(std::max(w, h)));
    const int window = 2 * radius + 1;
    // One line of `length` samples, `step` bytes apart.
    const auto blurLine = [&](uchar* start, int length, qsizetype step) {
        // The sum starts with the first `radius` samples. Step i then adds sample i + radius and
        // drops i − radius − 1, so the sum covers i − radius to i + radius, clipped to the line.
        // Dividing by the full window even where the clipped window is shorter makes edges fade:
        // with radius 1, samples 0, 255, 0 become 85, 85, 85.
        int sum = 0;
        for (int i = 0; i < std::min(radius, length); ++i)
            sum += start[i * step];
        for (int i = 0; i < length; ++i) {
            if (i + radius < length)
                sum += start[(i + radius) * step];
            if (i - radius - 1 >= 0)
                sum -= start[(i - radius - 1) * step];
            line[size_t(i)] = uchar(sum / window);
        }
        for (int i = 0; i < length; ++i)
            start[i * step] = line[size_t(i)];
    };
    // Each round blurs every row and then every column, so each round is a full two-dimensional
    // box blur.
    for (int round = 0; round < 3; ++round) {
        for (int y = 0; y < h; ++y)
            blurLine(bits + y * stride, w, 1);
        for (int x = 0; x < w; ++x)
            blurLine(bits + x, h, stride);
    }
}

// The mask grown by `radius` pixels all round: the greatest coverage within
// a disc. Rows are first widened step by step (each step one pixel each
// way), then each output row takes the widest row that still fits the disc
// at its vertical distance.
QImage dilateAlpha(const QImage& mask, qreal radius) {
    const int w = mask.width(), h = mask.height();
    // The radius rounds to whole pixels: 1.4 gives one, 1.5 gives two, and anything under 0.5
    // returns the mask unchanged.
    const int reach = int(std::floor(radius + 0.5));
    if (reach < 1)
        return mask;
    // widened[k] is the mask with every row max-filtered over k pixels each side, so reach + 1
    // full copies of the mask are held at once.
    std::vector<std::vector<uchar>> widened(size_t(reach + 1), std::vector<uchar>(size_t(w) * h));
    for (int y = 0; y < h; ++y)
        std::memcpy(widened[0].data() + size_t(y) * w, mask.constScanLine(y), size_t(w));
    // Each level widens the one before by a single pixel, which equals a window of k pixels each
    // side of the original row.
    for (int k = 1; k <= reach; ++k) {
        const uchar* in = widened[size_t(k - 1)].data();
        uchar* out = widened[size_t(k)].data();
        for (int y = 0; y < h; ++y) {
            const uchar* row = in + size_t(y) * w;
            uchar* dst = out + size_t(y) * w;
            // The first and last columns take the max of the two samples that exist; a row one
            // pixel wide is copied as it is.
            dst[0] = w > 1 ? std::max(row[0], row[1]) : row[0];
            for (int x = 1; x + 1 < w; ++x)
                dst[x] = std::max(std::max(row[x - 1], row[x]), row[x + 1]);
            if (w > 1)
                dst[w - 1] = std::max(row[w - 2], row[w - 1]);
        }
    }
    QImage out(w, h, QImage::Format_Alpha8);
    // Taking radius + 0.5 as the disc's radius lets in pixels whose centre lies within half a
    // pixel of the edge. For radius 2, r = 2.5: dy 0 and ±1 use widened[2], and dy ±2 uses
    // widened[1], since floor(sqrt(6.25 − 4)) = 1.
    const qreal r = radius + 0.5;
    for (int y = 0; y < h; ++y) {
        uchar* dst = out.scanLine(y);
        // Each output pixel is a max over the disc's rows, so the row starts at zero.
        std::memset(dst, 0, size_t(w));
        for (int dy = -reach; dy <= reach; ++dy) {
            const int from = y + dy;
            if (from < 0 || from >= h || dy * dy > r * r)
                continue;
            // k is how far the disc reaches sideways at this vertical distance, capped at the
            // widest level built.
            const int k = std::min(reach, int(std::floor(std::sqrt(r * r - dy * dy))));
            const uchar* row = widened[size_t(k)].data() + size_t(from) * w;
            for (int x = 0; x < w; ++x)
                dst[x] = std::max(dst[x], row[x]);
        }
    }
    return out;
}

// Half the size, each pixel the mean of four.
QImage halveAlpha(const QImage& mask) {
    // Odd sizes round up, and the last row or column is then averaged with itself: a 5×3 mask
    // becomes 3×2.
    const int w = (mask.width() + 1) / 2, h = (mask.height() + 1) / 2;
    QImage out(w, h, QImage::Format_Alpha8);
    for (int y = 0; y < h; ++y) {
        const uchar* a = mask.constScanLine(std::min(2 * y, mask.height() - 1));
        const uchar* b = mask.constScanLine(std::min(2 * y + 1, mask.height() - 1));
        uchar* dst = out.scanLine(y);
        for (int x = 0; x < w; ++x) {
            const int x0 = 2 * x, x1 = std::min(2 * x + 1, mask.width() - 1);
            // Adding 2 before dividing rounds to nearest: 255, 255, 0 and 0 give 128.
            dst[x] = uchar((a[x0] + a[x1] + b[x0] + b[x1] + 2) / 4);
        }
    }
    return out;
}

// A premultiplied colour times a coverage, every channel alike.
inline uint byteMul(uint x, uint a) {
    // Two channels at a time, each multiplied in its own 16-bit field, so a product never spills
    // into the neighbouring channel.
    uint t = (x & 0xff00ff) * a;
    // Adding t >> 8 and then 128 before the shift approximates a division by 255 with rounding:
    // 255 × 255 gives 255, and 255 × 128 gives 128.
    t = (t + ((t >> 8) & 0xff00ff) + 0x800080) >> 8;
    t &= 0xff00ff;
    // The other two channels are shifted down into the same fields. Their results stay in the
    // upper byte of each field, so the mask 0xff00ff00 puts them back in place without a shift.
    x = ((x >> 8) & 0xff00ff) * a;
    x = (x + ((x >> 8) & 0xff00ff) + 0x800080);
    x &= 0xff00ff00;
    return x | t;
}

// The mask in one colour.
QImage colorize(const QImage& mask, const QColor& color) {
    QImage out(mask.size(), QImage::Format_ARGB32_Premultiplied);
    // The colour is premultiplied once; scaling every channel by the coverage keeps it
    // premultiplied, as the ARGB32_Premultiplied output expects.
    const QRgb premultiplied = qPremultiply(color.rgba());
    for (int y = 0; y < mask.height(); ++y) {
        const uchar* in = mask.constScanLine(y);
        auto* dst = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < mask.width(); ++x)
            dst[x] = byteMul(premultiplied, in[x]);
    }
    return out;
}

} // namespace

SubtitleText::SubtitleText(QQuickItem* parent)
    : QQuickPaintedItem(parent) {
    setAntialiasing(true);
}

template <typename T>
void SubtitleText::assign(T& field, const T& value, bool layout) {
    // An equal value does nothing, so setting a property to its current value costs neither a
    // layout nor a repaint.
    if (field == value)
        return;
    field = value;
    // Only the colour setters pass false. Every other property changes where glyphs land or how
    // much margin they need.
    if (layout)
        relayout();
    else
        update();
}

void SubtitleText::setText(const QString& v) {
    // Kept apart from assign so that textChanged is emitted after the new layout; relayout itself
    // emits layoutChanged.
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
    // Stroke width, shadow offset and blur set the margin, and with it the item's size and the
    // glyph positions, so they relayout even though they look like paint-only properties.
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
    // The flag must be set before relayout, which returns at once without it. This is the item's
    // first layout.
    m_complete = true;
    relayout();
}

QFont SubtitleText::font() const {
    QFont font;
    // An empty family, or "System Default", keeps QFont's default family.
    if (!m_fontFamily.isEmpty() && m_fontFamily != QLatin1String("System Default"))
        font.setFamilies({m_fontFamily});
    // Pixel sizes are whole and at least one: 0.3 becomes 1, and 47.6 becomes 48.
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
    // Half the stroke lies outside the glyph edge, and the shadow is displaced by the offset and
    // spreads by about the blur. Stroke 3, offset 2 and blur 4 give ceil(7.5) = 8.
    return std::ceil(m_strokeWidth / 2 + m_shadowOffset + m_shadowBlur);
}

void SubtitleText::relayout() {
    // Before componentComplete the glyph path, line count and implicit size keep their previous
    // values.
    if (!m_complete)
        return;
    const QFont f = font();
    const QFontMetricsF metrics(f);
    QString text = m_text;
    // A line separator is the character on which QTextLayout breaks a line inside its single
    // paragraph.
    text.replace(u'\n', QChar::LineSeparator);

    QTextLayout layout(text, f);
    QTextOption option;
    // Words too long for the width break anywhere instead of overflowing.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.setCacheEnabled(true);
    // The margins come out of the wrap width, so the whole item fits it: wrapWidth 600 with margin
    // 8 lets text run 584 wide. At least one pixel is always left. A wrap width of zero or less
    // leaves the lines effectively unbounded.
    const qreal limit = m_wrapWidth > 0 ? std::max<qreal>(1, m_wrapWidth - 2 * margin()) : 1e9;
    QList<QTextLine> lines;
    qreal widest = 0;
    layout.beginLayout();
    // Every line gets the same width limit. The widest natural width is kept so that shorter lines
    // can be aligned against it.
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
    // Winding fill keeps overlapping glyph outlines, as with tight letter spacing or italics,
    // filled where they cross; odd-even would cancel them.
    m_glyphs.setFillRule(Qt::WindingFill);
    m_underlines.clear();
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QTextLine& line = lines[i];
        qreal x = pad;
        // Left alignment is the default. Right and centre offset each line within the widest line,
        // not within the wrap width.
        if (m_alignment & Qt::AlignRight)
            x += widest - line.naturalTextWidth();
        else if (m_alignment & Qt::AlignHCenter)
            x += (widest - line.naturalTextWidth()) / 2;
        const qreal baseline = pad + i * box + (box - (line.ascent() + line.descent())) / 2 + line.ascent();
        // QTextLayout puts the line's left edge at line.x() and its baseline at line.y() + ascent.
        // The shift carries the glyph positions from there to the x and baseline chosen here.
        const QPointF shift(x - line.x(), baseline - line.y() - line.ascent());
        for (const QGlyphRun& run : line.glyphRuns()) {
            const QRawFont raw = run.rawFont();
            const QList<quint32> glyphs = run.glyphIndexes();
            const QList<QPointF> positions = run.positions();
            for (qsizetype g = 0; g < glyphs.size(); ++g)
                m_glyphs.addPath(raw.pathForGlyph(glyphs[g]).translated(positions[g] + shift));
        }
        // Lines with no width, such as empty ones, get no underline. An underline is at least one
        // pixel thick.
        if (line.naturalTextWidth() > 0)
            m_underlines.append(QRectF(x, baseline + metrics.underlinePos(), line.naturalTextWidth(),
                                       std::max<qreal>(1, metrics.lineWidth())));
    }
    m_resolvedFamily = QFontInfo(f).family();
    m_lineCount = int(lines.size());
    // Empty text makes the item zero by zero. Otherwise margins are added on both sides and the
    // size is rounded up to whole pixels.
    setImplicitSize(lines.isEmpty() ? 0 : std::ceil(widest + 2 * pad),
                    lines.isEmpty() ? 0 : std::ceil(lines.size() * box + 2 * pad));
    update();
    Q_EMIT layoutChanged();
}

void SubtitleText::paint(QPainter* painter) {
    // Counted even when the mask cannot be made and paint returns early.
    ++m_paintCount;
    // The glyphs are rasterised once, into a coverage mask; outline, shadow
    // and fill are all made from it.
    const qreal dpr = painter->device()->devicePixelRatioF();
    const QSize size(std::ceil(width() * dpr), std::ceil(height() * dpr));
    QImage glyphs(size, QImage::Format_Alpha8);
    // A zero width or height gives a null image, and nothing is drawn.
    if (glyphs.isNull())
        return;
    glyphs.fill(0);
    {
        QPainter p(&glyphs);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(dpr, dpr);
        // Black only means full coverage here, since an Alpha8 image keeps just the alpha.
        p.fillPath(m_glyphs, Qt::black);
    }
    // The target is the mask's size in item units, so each image is drawn back at one mask pixel
    // per device pixel. The stroke radius is in device pixels: stroke width 4 at ratio 2 dilates
    // by 4.
    const QRectF target(0, 0, size.width() / dpr, size.height() / dpr);

    // Outline beneath: the glyphs grown by half the stroke width all round.
    if (m_strokeWidth > 0 && m_strokeColor.alpha() > 0)
        painter->drawImage(target, colorize(dilateAlpha(glyphs, m_strokeWidth / 2 * dpr), m_strokeColor));

    // The fill's soft shadow, blurred at half resolution (it is soft anyway).
    if (m_shadowColor.alpha() > 0 && (m_shadowOffset > 0 || m_shadowBlur > 0)) {
        // Underlines are not in the glyph mask. They get no stroke, are painted into the half-size
        // shadow here, and are filled on their own after the glyphs.
        QImage half = halveAlpha(glyphs);
        if (m_underline) {
            QPainter p(&half);
            // The underline rectangles are in item units; dpr / 2 maps them onto the half-size
            // image.
            p.scale(dpr / 2, dpr / 2);
            for (const QRectF& r : std::as_const(m_underlines))
                p.fillRect(r, Qt::black);
        }
        // A blur radius r spreads like a Gaussian of sigma ≈ 0.58 r.
        boxBlurAlpha(half, int(std::lround(m_shadowBlur * 0.58 * dpr / 2)));
        painter->save();
        // The half-size image is stretched to twice its size onto the target, so smooth scaling is
        // switched on, and save/restore confines that to the shadow.
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        // The offset is in item units and moves the shadow down and right by the same amount.
        painter->drawImage(target.translated(m_shadowOffset, m_shadowOffset), colorize(half, m_shadowColor));
        painter->restore();
    }

    // Drawn last, so the fill lies over both the stroke and the shadow.
    painter->drawImage(target, colorize(glyphs, m_color));
    if (m_underline)
        for (const QRectF& r : std::as_const(m_underlines))
            painter->fillRect(r, m_color);
    Q_EMIT painted();
}
