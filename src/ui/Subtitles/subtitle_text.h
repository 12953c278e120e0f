/*
 * Declares the QML item that draws one subtitle as filled glyph outlines with a stroke and a
 * shadow, and the state its layout and paint steps share. Setters store a value and then either
 * relayout or repaint. relayout fills m_glyphs, m_underlines, m_resolvedFamily and m_lineCount,
 * and paint() only reads them. Nothing is laid out until componentComplete sets m_complete.
 */
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainterPath>
#include <QQuickPaintedItem>
#include <QRectF>
#include <QtQml/qqmlregistration.h>

// A subtitle line drawn as glyph outlines: a stroke of `strokeWidth` all
// round the letters, then the letters filled over it with a soft drop
// shadow. Lines wrap at `wrapWidth`. It is laid out again only when a
// property changes, and drawn only then.
class SubtitleText : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(QString fontFamily READ fontFamily WRITE setFontFamily NOTIFY layoutChanged)
    Q_PROPERTY(qreal pixelSize READ pixelSize WRITE setPixelSize NOTIFY layoutChanged)
    Q_PROPERTY(bool bold READ bold WRITE setBold NOTIFY layoutChanged)
    Q_PROPERTY(bool italic READ italic WRITE setItalic NOTIFY layoutChanged)
    Q_PROPERTY(bool underline READ underline WRITE setUnderline NOTIFY lookChanged)
    Q_PROPERTY(qreal letterSpacing READ letterSpacing WRITE setLetterSpacing NOTIFY layoutChanged)
    Q_PROPERTY(qreal lineHeight READ lineHeight WRITE setLineHeight NOTIFY layoutChanged)
    Q_PROPERTY(int alignment READ alignment WRITE setAlignment NOTIFY layoutChanged)
    Q_PROPERTY(qreal wrapWidth READ wrapWidth WRITE setWrapWidth NOTIFY layoutChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY lookChanged)
    Q_PROPERTY(QColor strokeColor READ strokeColor WRITE setStrokeColor NOTIFY lookChanged)
    Q_PROPERTY(qreal strokeWidth READ strokeWidth WRITE setStrokeWidth NOTIFY layoutChanged)
    Q_PROPERTY(QColor shadowColor READ shadowColor WRITE setShadowColor NOTIFY lookChanged)
    Q_PROPERTY(qreal shadowOffset READ shadowOffset WRITE setShadowOffset NOTIFY layoutChanged)
    Q_PROPERTY(qreal shadowBlur READ shadowBlur WRITE setShadowBlur NOTIFY layoutChanged)
    // The family the font database resolved the font to.
    Q_PROPERTY(QString resolvedFamily READ resolvedFamily NOTIFY layoutChanged)
    Q_PROPERTY(int lineCount READ lineCount NOTIFY layoutChanged)
    // Times paint() ran, for tests and benchmarks.
    Q_PROPERTY(int paintCount READ paintCount NOTIFY painted)

public:
    explicit SubtitleText(QQuickItem* parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString& value);
    QString fontFamily() const { return m_fontFamily; }
    void setFontFamily(const QString& value);
    qreal pixelSize() const { return m_pixelSize; }
    void setPixelSize(qreal value);
    bool bold() const { return m_bold; }
    void setBold(bool value);
    bool italic() const { return m_italic; }
    void setItalic(bool value);
    bool underline() const { return m_underline; }
    void setUnderline(bool value);
    qreal letterSpacing() const { return m_letterSpacing; }
    void setLetterSpacing(qreal value);
    qreal lineHeight() const { return m_lineHeight; }
    void setLineHeight(qreal value);
    // Qt::Alignment flags as an int. Only AlignRight and AlignHCenter are read; anything else
    // aligns left.
    int alignment() const { return m_alignment; }
    void setAlignment(int value);
    // Zero, the default, or less means the text never wraps.
    qreal wrapWidth() const { return m_wrapWidth; }
    void setWrapWidth(qreal value);
    QColor color() const { return m_color; }
    void setColor(const QColor& value);
    QColor strokeColor() const { return m_strokeColor; }
    void setStrokeColor(const QColor& value);
    qreal strokeWidth() const { return m_strokeWidth; }
    void setStrokeWidth(qreal value);
    QColor shadowColor() const { return m_shadowColor; }
    void setShadowColor(const QColor& value);
    qreal shadowOffset() const { return m_shadowOffset; }
    void setShadowOffset(qreal value);
    qreal shadowBlur() const { return m_shadowBlur; }
    void setShadowBlur(qreal value);
    QString resolvedFamily() const { return m_resolvedFamily; }
    int lineCount() const { return m_lineCount; }
    int paintCount() const { return m_paintCount; }

    void paint(QPainter* painter) override;

Q_SIGNALS:
    void textChanged();
    // Emitted at the end of each relayout, which also covers the read-only resolvedFamily and
    // lineCount.
    void layoutChanged();
    void lookChanged();
    // Emitted at the end of each paint() that gets as far as drawing.
    void painted();

protected:
    void componentComplete() override;

private:
    // Stores `value` in `field` when they differ; the flag picks a new layout over a plain
    // repaint.
    template <typename T>
    void assign(T& field, const T& value, bool relayout);
    void relayout();
    QFont font() const;
    // Whole pixels kept on every side of the text for the stroke and shadow.
    qreal margin() const;

    QString m_text;
    QString m_fontFamily;
    // In pixels, rounded to a whole size of at least one when the font is made.
    qreal m_pixelSize = 48;
    bool m_bold = false;
    bool m_italic = false;
    bool m_underline = false;
    qreal m_letterSpacing = 0;
    // A multiple of the pixel size: by default each line box is 1.4 × 48 = 67.2 pixels tall.
    qreal m_lineHeight = 1.4;
    int m_alignment = Qt::AlignHCenter;
    qreal m_wrapWidth = 0;
    QColor m_color = Qt::white;
    QColor m_strokeColor = Qt::black;
    // Total width, half of it outside the glyph edges; zero draws no stroke.
    qreal m_strokeWidth = 0;
    QColor m_shadowColor = QColor(0, 0, 0, 230);
    // Item units, applied to x and y alike. With zero offset and zero blur, no shadow is drawn.
    qreal m_shadowOffset = 0;
    // Approximate spread in item units, turned into a box-blur radius at paint time.
    qreal m_shadowBlur = 0;

    // The layout, in item coordinates.
    QPainterPath m_glyphs;
    // One per non-empty line, painted only while underline is on.
    QList<QRectF> m_underlines;
    QString m_resolvedFamily;
    // Lines in the last layout; zero for empty text.
    int m_lineCount = 0;
    int m_paintCount = 0;
    // Set by componentComplete; until then relayout returns at once.
    bool m_complete = false;
};
