#pragma once

#include "subtitle_style.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QVariantList>
#include <optional>

// The subtitle style shared by the overlay and the settings panel. Edits
// apply at once and are stored 300 ms after the last one; imported fonts are
// registered with the text renderer so the overlay can draw with them.
// Interface thread only.
class SubtitleStyleProvider : public QObject {
    Q_OBJECT
    Q_PROPERTY(double fontSize READ fontSize NOTIFY changed)
    Q_PROPERTY(QString color READ color NOTIFY changed)
    Q_PROPERTY(QString edgeColor READ edgeColor NOTIFY changed)
    Q_PROPERTY(double edgeSize READ edgeSize NOTIFY changed)
    Q_PROPERTY(double opacity READ opacity NOTIFY changed)
    Q_PROPERTY(double bottomDistance READ bottomDistance NOTIFY changed)
    Q_PROPERTY(double lineHeight READ lineHeight NOTIFY changed)
    Q_PROPERTY(double letterSpacing READ letterSpacing NOTIFY changed)
    Q_PROPERTY(QString fontFamily READ fontFamily NOTIFY changed)
    Q_PROPERTY(bool isBold READ isBold NOTIFY changed)
    Q_PROPERTY(bool isItalic READ isItalic NOTIFY changed)
    Q_PROPERTY(bool isUnderline READ isUnderline NOTIFY changed)
    // A text, or null.
    Q_PROPERTY(QVariant errorMessage READ errorMessageValue NOTIFY changed)
    // Rows of custom_fonts, newest first.
    Q_PROPERTY(QVariantList customFonts READ customFontsValue NOTIFY changed)
    Q_PROPERTY(QVariantList allAvailableFonts READ getAllAvailableFonts NOTIFY changed)

public:
    explicit SubtitleStyleProvider(QObject* parent = nullptr);
    ~SubtitleStyleProvider() override;

    static constexpr int kSaveDelayMs = 300;

    QCoro::Task<> initialize();
    void dispose();

    const SubtitleStyle& currentStyle() const { return m_currentStyle; }
    const std::optional<QString>& errorMessage() const { return m_errorMessage; }
    const QList<QVariantMap>& customFonts() const { return m_customFonts; }

    double fontSize() const { return m_currentStyle.fontSize; }
    QString color() const { return m_currentStyle.color; }
    QString edgeColor() const { return m_currentStyle.edgeColor; }
    double edgeSize() const { return m_currentStyle.edgeSize; }
    double opacity() const { return m_currentStyle.opacity; }
    double bottomDistance() const { return m_currentStyle.bottomDistance; }
    double lineHeight() const { return m_currentStyle.lineHeight; }
    double letterSpacing() const { return m_currentStyle.letterSpacing; }
    QString fontFamily() const { return m_currentStyle.fontFamily; }
    bool isBold() const { return m_currentStyle.isBold(); }
    bool isItalic() const { return m_currentStyle.isItalic(); }
    bool isUnderline() const { return m_currentStyle.isUnderline(); }

    void updateStyle(const SubtitleStyle::Changes& changes);
    // From QML: the named values of Changes as a map.
    Q_INVOKABLE void updateStyle(const QVariantMap& changes);
    Q_INVOKABLE void toggleBold();
    Q_INVOKABLE void toggleItalic();
    Q_INVOKABLE void toggleUnderline();
    Q_INVOKABLE void resetToDefault();

    // Throws AppError when the font's file cannot be registered (the style
    // stays); a font whose row has gone is selected without registering.
    QCoro::Task<> selectFont(QString fontFamily, std::optional<qint64> customFontId);
    // Throws AppError after setting errorMessage; `context` is the screen
    // asking, whose localised messages apply while it is still shown.
    QCoro::Task<> importCustomFont(QString path, QPointer<QObject> context);
    QCoro::Task<> loadCustomFonts();
    Q_INVOKABLE QVariantList getAllAvailableFonts() const;

    // From QML: the work above, finished with fontSelected / importFinished
    // carrying the returned token.
    Q_INVOKABLE int selectFontFor(const QString& fontFamily, const QVariant& customFontId);
    // `file` is a path or a file URL.
    Q_INVOKABLE int importFontFile(const QVariant& file, QObject* context);

    // Registers a font file under `family` for the rest of the process. The
    // file must stay where it is while the process runs.
    static void registerFontFile(const QString& family, const QString& path);

Q_SIGNALS:
    void changed();
    void fontSelected(int token, bool ok);
    void importFinished(int token, bool ok, const QString& error);

private:
    void saveToStorage();
    void setError(const std::optional<QString>& message) { m_errorMessage = message; }
    QVariant errorMessageValue() const { return m_errorMessage ? QVariant(*m_errorMessage) : QVariant(); }
    QVariantList customFontsValue() const;

    SubtitleStyle m_currentStyle;
    std::optional<QString> m_errorMessage;
    QList<QVariantMap> m_customFonts;
    QTimer m_saveTimer;
    int m_nextToken = 1;
};
