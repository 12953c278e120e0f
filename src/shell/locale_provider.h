#pragma once

#include "app_locale.h"

#include <QObject>
#include <optional>

// The user's interface language; absent means follow the operating system.
// Every setter stores and notifies, even when the value did not change.
class LocaleProvider : public QObject {
    Q_OBJECT
    // "" when following the system
    Q_PROPERTY(QString locale READ localeName NOTIFY localeChanged)
    // One of "en", "zh_CN", "zh_TW": what the interface actually shows.
    Q_PROPERTY(QString effectiveLocale READ effectiveLocaleName NOTIFY localeChanged)

public:
    explicit LocaleProvider(QObject* parent = nullptr);

    const std::optional<AppLocale>& locale() const { return m_locale; }
    QString localeName() const { return m_locale ? m_locale->name() : QString(); }

    AppLocale effectiveLocale() const;
    QString effectiveLocaleName() const { return effectiveLocale().name(); }

    // Reads the stored choice; does not notify.
    void loadStored();

    Q_INVOKABLE void setEnglish();
    Q_INVOKABLE void setSimplifiedChinese();
    Q_INVOKABLE void setTraditionalChinese();
    Q_INVOKABLE void setSystemDefault();

Q_SIGNALS:
    void localeChanged();

private:
    void set(const std::optional<AppLocale>& locale);

    std::optional<AppLocale> m_locale;
};
