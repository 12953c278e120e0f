/*
 * Reads and writes the global guide URL, user agent and request headers through the settings
 * store. It converts the headers between the stored map and the editor's one-per-line text. save
 * reports an AppError as returned text instead of throwing. reset passes no value for all three
 * settings.
 */
#include "global_epg_settings.h"

#include "shell/app_error.h"
#include "shell/settings_service.h"

QVariantMap GlobalEPGSettings::load() const {
    QStringList lines;
    // Each stored pair becomes one "Name: value" line, the form that parseHeaders reads back.
    for (const auto& header : SettingsService::getGlobalEPGHeaders())
        lines.append(header.first + QStringLiteral(": ") + header.second);
    return {{QStringLiteral("url"), SettingsService::getGlobalEPGUrl().value_or(QString())},
            {QStringLiteral("userAgent"), SettingsService::getGlobalEPGUserAgent().value_or(QString())},
            {QStringLiteral("headers"), lines.join(u'\n')}};
}

HeaderMap GlobalEPGSettings::parseHeaders(const QString& text) {
    HeaderMap headers;
    for (const QString& raw : text.split(u'\n')) {
        const QString line = raw.trimmed();
        if (line.isEmpty())
            continue;
        // Only the first colon splits the line, so "X-Time: 10:30" gives the name X-Time and the
        // value 10:30.
        const qsizetype colon = line.indexOf(u':');
        if (colon < 0)
            throw AppError(QStringLiteral("Invalid header format: ") + line);
        const QString name = line.left(colon).trimmed();
        if (name.isEmpty())
            throw AppError(QStringLiteral("Header name cannot be empty"));
        headers.insert(name, line.mid(colon + 1).trimmed());
    }
    return headers;
}

QString GlobalEPGSettings::save(const QString& url, const QString& userAgent, const QString& headers) const {
    try {
        SettingsService::setGlobalEPGUrl(url.trimmed());
        SettingsService::setGlobalEPGUserAgent(userAgent.trimmed());
        // Blank header text is stored as no headers (nullopt) instead of being parsed into an
        // empty map.
        if (headers.trimmed().isEmpty())
            SettingsService::setGlobalEPGHeaders(std::nullopt);
        else
            SettingsService::setGlobalEPGHeaders(parseHeaders(headers));
        return {};
    } catch (const AppError& error) {
        return error.message();
    }
}

void GlobalEPGSettings::reset() const {
    SettingsService::setGlobalEPGUrl(std::nullopt);
    SettingsService::setGlobalEPGUserAgent(std::nullopt);
    SettingsService::setGlobalEPGHeaders(std::nullopt);
}
