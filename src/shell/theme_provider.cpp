/*
 * Caches the theme mode in memory and writes it through SettingsService; initialize() loads the
 * stored mode and always emits, even when it is unchanged.
 */
#include "theme_provider.h"

#include "settings_service.h"

ThemeProvider::ThemeProvider(QObject* parent)
    : QObject(parent) {}

void ThemeProvider::initialize() {
    m_themeMode = SettingsService::getThemeMode();
    Q_EMIT themeModeChanged();
}

void ThemeProvider::setThemeMode(ThemeMode mode) {
    if (mode == m_themeMode)
        return;
    m_themeMode = mode;
    SettingsService::setThemeMode(mode);
    Q_EMIT themeModeChanged();
}
