#pragma once

#include <QObject>
#include <QString>

// The settings as observable values. Every change that SettingsService
// stores, whoever makes it, is announced here, so a screen showing a setting
// follows a change made on another screen at once. The stored keys and their
// forms stay SettingsService's; this holder only reads through it and writes
// through it. UI thread only.
class SettingsProvider : public QObject {
    Q_OBJECT
    // The engine's stored name: "mediaKit" or "vlc".
    Q_PROPERTY(QString playerEngine READ playerEngine WRITE setPlayerEngine NOTIFY playerEngineChanged)
    // "" when none is set; writing "" removes the setting.
    Q_PROPERTY(QString globalEpgUrl READ globalEpgUrl WRITE setGlobalEpgUrl NOTIFY globalEpgUrlChanged)
    Q_PROPERTY(QString globalEpgUserAgent READ globalEpgUserAgent WRITE setGlobalEpgUserAgent NOTIFY
                   globalEpgUserAgentChanged)
    // "bilingual" or "replace".
    Q_PROPERTY(QString subtitleTranslationRenderMode READ subtitleTranslationRenderMode WRITE
                   setSubtitleTranslationRenderMode NOTIFY subtitleTranslationRenderModeChanged)
    // A translation provider's stored name ("google", "bing", …).
    Q_PROPERTY(QString subtitleTranslationProvider READ subtitleTranslationProvider WRITE
                   setSubtitleTranslationProvider NOTIFY subtitleTranslationProviderChanged)
    Q_PROPERTY(QString subtitleTranslationTargetLanguage READ subtitleTranslationTargetLanguage WRITE
                   setSubtitleTranslationTargetLanguage NOTIFY subtitleTranslationTargetLanguageChanged)

public:
    // The one holder, created on first use and kept for the whole run.
    static SettingsProvider& instance();

    // Called by SettingsService after it stored or removed `key`; announces
    // the change only when a holder exists (nobody can be listening before).
    static void announce(const QString& key);

    QString playerEngine() const;
    void setPlayerEngine(const QString& name);
    QString globalEpgUrl() const;
    void setGlobalEpgUrl(const QString& url);
    QString globalEpgUserAgent() const;
    void setGlobalEpgUserAgent(const QString& userAgent);
    QString subtitleTranslationRenderMode() const;
    void setSubtitleTranslationRenderMode(const QString& name);
    QString subtitleTranslationProvider() const;
    void setSubtitleTranslationProvider(const QString& name);
    QString subtitleTranslationTargetLanguage() const;
    void setSubtitleTranslationTargetLanguage(const QString& code);

Q_SIGNALS:
    // Every stored change, with its settings key.
    void settingChanged(const QString& key);

    void themeModeChanged();
    void localeChanged();
    void playerEngineChanged();
    void globalUserAgentChanged();
    void globalHeadersChanged();
    void globalEpgUrlChanged();
    void globalEpgHeadersChanged();
    void globalEpgUserAgentChanged();
    void customEpgMappingChanged();
    void subtitleTranslationRenderModeChanged();
    void subtitleTranslationProviderChanged();
    void subtitleTranslationTargetLanguageChanged();
    void subtitleCurrentStyleChanged();

private:
    SettingsProvider() = default;
    void notify(const QString& key);
};
