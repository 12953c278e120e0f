/*
 * Wraps SettingsService in one lazily created QObject whose string properties read and write
 * through the service. The service calls announce() after each stored change, and notify() turns
 * the key into the matching specific signal plus the generic settingChanged. Setters therefore do
 * not emit themselves: the NOTIFY signal arrives through the store path, and only when the stored
 * text really changed.
 */
#include "settings_provider.h"

#include "settings_service.h"

#include <QHash>

namespace {

// Set once by instance() and never deleted; while it stays null, announce() drops every change.
SettingsProvider* g_instance = nullptr;

using Signal = void (SettingsProvider::*)();

// Built on first call. Keys absent from this table, such as ones written through setString,
// produce only settingChanged.
const QHash<QString, Signal>& signalsByKey() {
    static const QHash<QString, Signal> table{
        {QStringLiteral("theme_mode"), &SettingsProvider::themeModeChanged},
        {QStringLiteral("locale"), &SettingsProvider::localeChanged},
        {QStringLiteral("player_engine"), &SettingsProvider::playerEngineChanged},
        {QStringLiteral("global_user_agent"), &SettingsProvider::globalUserAgentChanged},
        {QStringLiteral("global_headers"), &SettingsProvider::globalHeadersChanged},
        {QStringLiteral("global_epg_url"), &SettingsProvider::globalEpgUrlChanged},
        {QStringLiteral("global_epg_headers"), &SettingsProvider::globalEpgHeadersChanged},
        {QStringLiteral("global_epg_user_agent"), &SettingsProvider::globalEpgUserAgentChanged},
        {QStringLiteral("custom_epg_mapping"), &SettingsProvider::customEpgMappingChanged},
        {QStringLiteral("subtitle_translation_render_mode"),
         &SettingsProvider::subtitleTranslationRenderModeChanged},
        {QStringLiteral("subtitle_translation_provider"),
         &SettingsProvider::subtitleTranslationProviderChanged},
        {QStringLiteral("subtitle_translation_target_language"),
         &SettingsProvider::subtitleTranslationTargetLanguageChanged},
        {QStringLiteral("subtitle_current_style"), &SettingsProvider::subtitleCurrentStyleChanged},
    };
    return table;
}

} // namespace

SettingsProvider& SettingsProvider::instance() {
    if (!g_instance)
        g_instance = new SettingsProvider; // lives for the whole run, like the store
    return *g_instance;
}

void SettingsProvider::announce(const QString& key) {
    if (g_instance)
        g_instance->notify(key);
}

void SettingsProvider::notify(const QString& key) {
    // Calls the signal through the member pointer on this object, so the specific signal is
    // emitted before settingChanged.
    if (const auto found = signalsByKey().constFind(key); found != signalsByKey().constEnd())
        Q_EMIT(this->*found.value())();
    Q_EMIT settingChanged(key);
}

QString SettingsProvider::playerEngine() const {
    return toName(SettingsService::getPlayerEngine());
}
void SettingsProvider::setPlayerEngine(const QString& name) {
    // Unknown names are not rejected: playerEngineFromName turns them into mediaKit, which is what
    // gets stored.
    SettingsService::setPlayerEngine(playerEngineFromName(name));
}

QString SettingsProvider::globalEpgUrl() const {
    // A missing setting reads as "", the same empty text that the setter treats as removal.
    return SettingsService::getGlobalEPGUrl().value_or(QString());
}
void SettingsProvider::setGlobalEpgUrl(const QString& url) {
    SettingsService::setGlobalEPGUrl(url);
}

QString SettingsProvider::globalEpgUserAgent() const {
    return SettingsService::getGlobalEPGUserAgent().value_or(QString());
}
void SettingsProvider::setGlobalEpgUserAgent(const QString& userAgent) {
    SettingsService::setGlobalEPGUserAgent(userAgent);
}

QString SettingsProvider::subtitleTranslationRenderMode() const {
    return toName(SettingsService::getSubtitleTranslationRenderMode());
}
void SettingsProvider::setSubtitleTranslationRenderMode(const QString& name) {
    SettingsService::setSubtitleTranslationRenderMode(renderModeFromName(name));
}

QString SettingsProvider::subtitleTranslationProvider() const {
    return toName(SettingsService::getSubtitleTranslationProvider());
}
void SettingsProvider::setSubtitleTranslationProvider(const QString& name) {
    // An unknown name is stored as google, the reader's fallback.
    SettingsService::setSubtitleTranslationProvider(translationProviderFromName(name));
}

// Not empty by default: the service substitutes "en" when the key is missing.
QString SettingsProvider::subtitleTranslationTargetLanguage() const {
    return SettingsService::getSubtitleTranslationTargetLanguage();
}
void SettingsProvider::setSubtitleTranslationTargetLanguage(const QString& code) {
    SettingsService::setSubtitleTranslationTargetLanguage(code);
}
