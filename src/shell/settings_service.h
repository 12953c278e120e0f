#pragma once

#include "ordered_map.h"
#include "setting_enums.h"

#include <QString>
#include <optional>

class QSettings;

// The user's settings as text values under fixed keys, in an INI store in the
// settings directory. Every operation before initialize() throws AppError.
// UI thread only.
class SettingsService {
public:
    SettingsService() = delete;

    static void initialize();
    static bool isInitialized();

    static ThemeMode getThemeMode();
    static std::optional<QString> getLocale();
    static PlayerEngine getPlayerEngine();
    static HeaderMap getGlobalHeaders();
    static std::optional<QString> getGlobalUserAgent();
    static std::optional<QString> getGlobalEPGUrl();
    static HeaderMap getGlobalEPGHeaders();
    static std::optional<QString> getGlobalEPGUserAgent();
    static StringListMap getCustomEPGMapping();
    static SubtitleTranslationRenderMode getSubtitleTranslationRenderMode();
    static TranslationProvider getSubtitleTranslationProvider();
    static QString getSubtitleTranslationTargetLanguage();
    static std::optional<QString> getString(const QString& key);

    static void setThemeMode(ThemeMode mode);
    static void setLocale(const std::optional<QString>& value);
    static void setPlayerEngine(PlayerEngine engine);
    static void setGlobalEPGUrl(const std::optional<QString>& value);
    static void setGlobalEPGUserAgent(const std::optional<QString>& value);
    static void setGlobalEPGHeaders(const std::optional<HeaderMap>& map);
    static void setCustomEPGMapping(const StringListMap& map);
    static void addEPGMapping(const QString& key, const QStringList& list);
    static void removeEPGMapping(const QString& key);
    static void setSubtitleTranslationRenderMode(SubtitleTranslationRenderMode mode);
    static void setSubtitleTranslationProvider(TranslationProvider provider);
    static void setSubtitleTranslationTargetLanguage(const QString& code);
    static void setString(const QString& key, const QString& value);

    // The shared default store, for services that keep their own keys in it.
    static QSettings& store();

    // Closes the store, so tests can initialise again on a fresh directory.
    static void resetForTesting();
};
