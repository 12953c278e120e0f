/*
 * Holds the current ThemeMode and shows it to QML as its name. Setters compare against the cached
 * value, so repeated calls with the same mode neither write nor emit.
 */
#pragma once

#include "setting_enums.h"

#include <QObject>

// The light, dark or system theme. Listeners are told after every effective change.
class ThemeProvider : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString themeMode READ themeModeName NOTIFY themeModeChanged)

public:
    explicit ThemeProvider(QObject* parent = nullptr);

    ThemeMode themeMode() const { return m_themeMode; }
    QString themeModeName() const { return toName(m_themeMode); }

    void initialize();
    void setThemeMode(ThemeMode mode);

    Q_INVOKABLE void setLightMode() { setThemeMode(ThemeMode::light); }
    Q_INVOKABLE void setDarkMode() { setThemeMode(ThemeMode::dark); }
    Q_INVOKABLE void setSystemMode() { setThemeMode(ThemeMode::system); }

Q_SIGNALS:
    void themeModeChanged();

private:
    // Stays system until initialize() reads the stored mode.
    ThemeMode m_themeMode = ThemeMode::system;
};
