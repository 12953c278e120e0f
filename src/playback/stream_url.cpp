/*
 * Splits a playlist route address of the form "address|name=value|..." into the bare address and a
 * map of request headers. It then lays headers supplied by the caller underneath the ones the
 * address carries. Both functions return no map rather than an empty one, so a caller can test for
 * headers without checking size.
 */
#include "stream_url.h"

#include <QStringList>

StreamUrl StreamUrl::_parseUrl(const QString& url) {
    // An address without "|" is returned whole, with no headers.
    if (!url.contains(u'|'))
        return {url, std::nullopt};
    const QStringList pieces = url.split(u'|');
    HeaderMap headers;
    for (qsizetype i = 1; i < pieces.size(); ++i) {
        if (!pieces[i].contains(u'='))
            continue;
        const QStringList parts = pieces[i].split(u'=');
        if (parts.size() != 2)
            continue;
        QString name = parts[0].trimmed();
        if (name.isEmpty())
            continue;
        const QString lower = name.toLower();
        if (lower == QLatin1String("referer"))
            name = QStringLiteral("Referer");
        else if (lower == QLatin1String("user-agent"))
            name = QStringLiteral("User-Agent");
        else if (lower == QLatin1String("origin"))
            name = QStringLiteral("Origin");
        headers.insert(name, parts[1].trimmed());
    }
    // If every piece was skipped, the address is still cut at the first "|", so the suffix never
    // reaches the engine.
    if (headers.isEmpty())
        return {pieces.first(), std::nullopt};
    return {pieces.first(), headers};
}

StreamUrl StreamUrl::request(const QString& url, const std::optional<HeaderMap>& headers) {
    const StreamUrl parsed = _parseUrl(url);
    HeaderMap merged = headers.value_or(HeaderMap());
    // The URL's headers are inserted after the caller's, which is what lets them win on a shared
    // name.
    if (parsed.headers)
        for (const auto& [name, value] : *parsed.headers)
            merged.insert(name, value);
    if (merged.isEmpty())
        return {parsed.cleanUrl, std::nullopt};
    return {parsed.cleanUrl, merged};
}
