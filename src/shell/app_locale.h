#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// A user-interface locale: a language code and an optional country code.
struct AppLocale {
    QString languageCode;
    QString countryCode; // empty: none

    // "en", "zh_CN", ...
    QString name() const { return countryCode.isEmpty() ? languageCode : languageCode + u'_' + countryCode; }

    // The stored form: one part is a language, two parts language and
    // country; any other shape is no locale at all.
    static std::optional<AppLocale> parse(const QString& stored);

    // The supported locales, in order of preference: en, zh_CN, zh_TW.
    static const QList<AppLocale>& supported();

    // Resolves a list of preferred locales ("zh_HK", "en-US", "zh-Hant-TW", ...)
    // to one of the supported locales. In the order given, the first locale
    // of a supported language wins (exactly, else the language's first
    // supported locale: any zh other than zh_TW is zh_CN); failing that a
    // supported country; failing that English.
    static AppLocale resolve(const QStringList& preferred);

    friend bool operator==(const AppLocale&, const AppLocale&) = default;
};
