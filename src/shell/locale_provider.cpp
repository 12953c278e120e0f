/*
 * Holds the user's chosen locale and saves each change through the settings service. It resolves
 * what the interface shows through AppLocale::resolve, from the chosen locale's name if there is
 * one, else from the system's UI languages.
 */
#include "locale_provider.h"

#include "settings_service.h"

#include <QLocale>

LocaleProvider::LocaleProvider(QObject* parent)
    : QObject(parent) {}

void LocaleProvider::loadStored() {
    const auto stored = SettingsService::getLocale();
    // A stored text with more than two '_' parts, such as a_b_c, parses to no locale, which means
    // following the system.
    m_locale = stored ? AppLocale::parse(*stored) : std::nullopt;
}

AppLocale LocaleProvider::effectiveLocale() const {
    return AppLocale::resolve(m_locale ? QStringList{m_locale->name()} : QLocale::system().uiLanguages());
}

void LocaleProvider::set(const std::optional<AppLocale>& locale) {
    m_locale = locale;
    SettingsService::setLocale(locale ? std::optional<QString>(locale->name()) : std::nullopt);
    Q_EMIT localeChanged();
}

void LocaleProvider::setEnglish() {
    set(AppLocale{QStringLiteral("en"), QString()});
}
void LocaleProvider::setSimplifiedChinese() {
    set(AppLocale{QStringLiteral("zh"), QStringLiteral("CN")});
}
void LocaleProvider::setTraditionalChinese() {
    set(AppLocale{QStringLiteral("zh"), QStringLiteral("TW")});
}
void LocaleProvider::setSystemDefault() {
    set(std::nullopt);
}
