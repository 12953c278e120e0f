#pragma once

#include "subtitle_translation_service.h"

#include <QObject>
#include <QVariantList>

// The translation of the subtitle on screen and the user's choices for it.
// The overlay feeds it the joined cue text (translateSubtitle) and draws
// translatedText; the player page resets it for every new player; the
// translation dialog edits the choices. A translator that keeps failing
// shows up once, as `error`, instead of once per line.
class SubtitleTranslationProvider : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool hasRenderedSubtitle READ hasRenderedSubtitle NOTIFY changed)
    Q_PROPERTY(bool isEnabled READ isEnabled NOTIFY changed)
    Q_PROPERTY(QString sourceLanguage READ sourceLanguage WRITE setSourceLanguage NOTIFY changed)
    Q_PROPERTY(QString targetLanguage READ targetLanguage WRITE setTargetLanguage NOTIFY changed)
    Q_PROPERTY(QString providerName READ providerName WRITE setProviderName NOTIFY changed)
    Q_PROPERTY(QString providerDisplayName READ providerDisplayName NOTIFY changed)
    Q_PROPERTY(QString renderModeName READ renderModeName WRITE setRenderModeName NOTIFY changed)
    Q_PROPERTY(bool replacesOriginal READ replacesOriginal NOTIFY changed)
    Q_PROPERTY(QString currentText READ currentText NOTIFY changed)
    Q_PROPERTY(QString translatedText READ translatedTextOrEmpty NOTIFY changed)
    Q_PROPERTY(bool hasTranslation READ hasTranslation NOTIFY changed)
    Q_PROPERTY(bool isTranslating READ isTranslating NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)

public:
    // Consecutive lines that must fail before the failure is shown.
    static constexpr int kFailuresShown = 3;

    explicit SubtitleTranslationProvider(QObject* parent = nullptr);
    SubtitleTranslationProvider(TranslatorHosts hosts, QObject* parent);

    // Creates the translators and reads the stored choices.
    void initialize();
    void dispose();

    // The overlay's call with the joined cue text.
    Q_INVOKABLE void translateSubtitle(const QString& text);
    Q_INVOKABLE void markSubtitleRendered();
    Q_INVOKABLE void resetSubtitleRendered();
    Q_INVOKABLE void toggleEnabled();

    void setSourceLanguage(const QString& code);
    void setTargetLanguage(const QString& code);
    void setProvider(TranslationProvider provider);
    void setRenderMode(SubtitleTranslationRenderMode mode);
    void setProviderName(const QString& name) { setProvider(translationProviderFromName(name)); }
    void setRenderModeName(const QString& name) { setRenderMode(renderModeFromName(name)); }

    // The engines the dialog offers: [{value, name, description}].
    Q_INVOKABLE static QVariantList engineChoices();

    bool hasRenderedSubtitle() const { return m_hasRenderedSubtitle; }
    bool isEnabled() const { return m_isEnabled; }
    QString sourceLanguage() const { return m_sourceLanguage; }
    QString targetLanguage() const { return m_targetLanguage; }
    TranslationProvider provider() const { return m_provider; }
    QString providerName() const { return toName(m_provider); }
    QString providerDisplayName() const { return translationProviderDisplayName(m_provider); }
    SubtitleTranslationRenderMode renderMode() const { return m_renderMode; }
    QString renderModeName() const { return toName(m_renderMode); }
    bool replacesOriginal() const { return m_renderMode == SubtitleTranslationRenderMode::replace; }
    QString currentText() const { return m_currentText; }
    const std::optional<QString>& translatedText() const { return m_translatedText; }
    QString translatedTextOrEmpty() const { return m_translatedText.value_or(QString()); }
    bool hasTranslation() const { return m_translatedText.has_value(); }
    bool isTranslating() const { return m_isTranslating; }
    QString error() const { return m_error; }
    int activeRequestId() const { return m_activeRequestId; }
    SubtitleTranslationService& service() { return m_service; }

signals:
    void changed();

private:
    QCoro::Task<> translateLine(QString text);
    void clearFailures();

    SubtitleTranslationService m_service;
    bool m_hasRenderedSubtitle = false;
    bool m_isEnabled = false;
    QString m_sourceLanguage = QStringLiteral("auto");
    QString m_targetLanguage = QStringLiteral("en");
    TranslationProvider m_provider = TranslationProvider::google;
    SubtitleTranslationRenderMode m_renderMode = SubtitleTranslationRenderMode::bilingual;
    QString m_currentText;
    std::optional<QString> m_translatedText;
    bool m_isTranslating = false;
    int m_activeRequestId = 0;
    int m_failedLines = 0;
    QString m_error;
};
