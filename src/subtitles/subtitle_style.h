#pragma once

#include <QJsonObject>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

// How subtitles look. Sizes, letter spacing and stroke width are for a view
// 1920 logical pixels wide; the drawing scales them to the real width.
class SubtitleStyle {
    Q_GADGET
    Q_PROPERTY(double fontSize MEMBER fontSize)
    Q_PROPERTY(QString color MEMBER color)
    Q_PROPERTY(QString backgroundColor MEMBER backgroundColor)
    Q_PROPERTY(QString edgeColor MEMBER edgeColor)
    Q_PROPERTY(double edgeSize MEMBER edgeSize)
    Q_PROPERTY(QString fontWeight MEMBER fontWeight)
    Q_PROPERTY(QString fontStyle MEMBER fontStyle)
    Q_PROPERTY(QString textDecoration MEMBER textDecoration)
    Q_PROPERTY(double opacity MEMBER opacity)
    Q_PROPERTY(double bottomDistance MEMBER bottomDistance)
    Q_PROPERTY(double lineHeight MEMBER lineHeight)
    Q_PROPERTY(double letterSpacing MEMBER letterSpacing)
    Q_PROPERTY(QString fontFamily MEMBER fontFamily)
    Q_PROPERTY(QVariant customFontId READ customFontIdValue)

public:
    double fontSize = 48;
    QString color = QStringLiteral("#FFFFFF");
    QString backgroundColor = QStringLiteral("rgba(0, 0, 0, 0)");
    QString edgeColor = QStringLiteral("#000000");
    double edgeSize = 5;
    QString fontWeight = QStringLiteral("normal");
    QString fontStyle = QStringLiteral("normal");
    QString textDecoration = QStringLiteral("none");
    double opacity = 1;
    double bottomDistance = 60;
    double lineHeight = 1.4;
    double letterSpacing = 3;
    QString fontFamily = QStringLiteral("System Default");
    std::optional<qint64> customFontId;

    static const SubtitleStyle& defaultStyle();

    // The values copyWith may replace; backgroundColor and opacity always carry over.
    struct Changes {
        std::optional<double> fontSize;
        std::optional<QString> color;
        std::optional<QString> edgeColor;
        std::optional<double> edgeSize;
        std::optional<QString> fontWeight;
        std::optional<QString> fontStyle;
        std::optional<QString> textDecoration;
        std::optional<double> bottomDistance;
        std::optional<double> lineHeight;
        std::optional<double> letterSpacing;
        std::optional<QString> fontFamily;
        std::optional<qint64> customFontId;
        bool clearCustomFontId = false;
    };
    SubtitleStyle copyWith(const Changes& changes) const;

    bool isBold() const { return fontWeight == QLatin1String("bold"); }
    bool isItalic() const { return fontStyle == QLatin1String("italic"); }
    bool isUnderline() const { return textDecoration == QLatin1String("underline"); }

    QJsonObject toJson() const;
    // The stored text: the fourteen keys in the order of the fields above.
    QString toJsonText() const;
    // Missing or null keys take their defaults; a value of another JSON type
    // (or a customFontId that is not an integer) throws AppError.
    static SubtitleStyle fromJson(const QJsonObject& json);

    // One message per field outside its range, in field order.
    QStringList validate() const;

    bool operator==(const SubtitleStyle&) const = default;

private:
    QVariant customFontIdValue() const { return customFontId ? QVariant(*customFontId) : QVariant(); }
};

size_t qHash(const SubtitleStyle& style, size_t seed = 0);

Q_DECLARE_METATYPE(SubtitleStyle)
