#include "app_locale.h"

#include <QRegularExpression>

namespace {

// Splits a BCP 47 or POSIX locale name into language and country, skipping a
// script subtag ("zh-Hant-TW") and any encoding or modifier ("en_US.UTF-8").
AppLocale split(QString name) {
    name = name.section(u'.', 0, 0).section(u'@', 0, 0);
    const QStringList parts = name.split(QRegularExpression(QStringLiteral("[-_]")), Qt::SkipEmptyParts);
    AppLocale out;
    if (parts.isEmpty())
        return out;
    out.languageCode = parts.first().toLower();
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QString& p = parts[i];
        if (p.size() == 2 || (p.size() == 3 && p[0].isDigit())) {
            out.countryCode = p.toUpper();
            break;
        }
    }
    return out;
}

} // namespace

std::optional<AppLocale> AppLocale::parse(const QString& stored) {
    const QStringList parts = stored.split(u'_');
    if (parts.size() == 1)
        return AppLocale{parts[0], QString()};
    if (parts.size() == 2)
        return AppLocale{parts[0], parts[1]};
    return std::nullopt;
}

const QList<AppLocale>& AppLocale::supported() {
    static const QList<AppLocale> locales{{QStringLiteral("en"), QString()},
                                          {QStringLiteral("zh"), QStringLiteral("CN")},
                                          {QStringLiteral("zh"), QStringLiteral("TW")}};
    return locales;
}

AppLocale AppLocale::resolve(const QStringList& preferred) {
    QList<AppLocale> candidates;
    for (const QString& name : preferred)
        candidates.append(split(name));

    // The user's order of preference decides first: the first preferred
    // locale whose language we have wins, exactly if we can.
    for (const AppLocale& c : candidates) {
        for (const AppLocale& s : supported())
            if (c.languageCode == s.languageCode && c.countryCode == s.countryCode)
                return s;
        for (const AppLocale& s : supported())
            if (c.languageCode == s.languageCode)
                return s;
    }
    for (const AppLocale& c : candidates)
        for (const AppLocale& s : supported())
            if (!c.countryCode.isEmpty() && c.countryCode == s.countryCode)
                return s;
    return supported().first();
}
