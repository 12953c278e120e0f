/*
 * Masks credentials in header maps and route addresses before logging. A header name is sensitive
 * when it contains any listed fragment, in any case.
 */
#include "log_redaction.h"

#include <QStringList>
#include <QUrl>
#include <array>

bool LogRedaction::isSensitiveHeader(const QString& name) {
    // Substring matching: "X-Auth-Token" and "Set-Cookie" both match, as does any name that merely
    // contains "session".
    static constexpr std::array<QLatin1StringView, 9> kParts{
        QLatin1StringView("auth"),    QLatin1StringView("cookie"),   QLatin1StringView("token"),
        QLatin1StringView("secret"),  QLatin1StringView("password"), QLatin1StringView("passwd"),
        QLatin1StringView("api-key"), QLatin1StringView("apikey"),   QLatin1StringView("session")};
    for (const auto part : kParts)
        if (name.contains(part, Qt::CaseInsensitive))
            return true;
    return false;
}

QString LogRedaction::headers(const HeaderMap& headers) {
    QStringList parts;
    parts.reserve(headers.size());
    for (const auto& [name, value] : headers)
        parts.append(name + QStringLiteral(": ") + (isSensitiveHeader(name) ? QString(kMask) : value));
    return u'{' + parts.join(QStringLiteral(", ")) + u'}';
}

QString LogRedaction::url(const QString& url) {
    // "address|name=value|..." splits on the bar; the first piece is the address, each later one a
    // header suffix.
    QStringList pieces = url.split(u'|');
    QUrl address(pieces.first());
    if (!address.password().isEmpty()) {
        address.setPassword(QString(kMask));
        pieces.first() = address.toString();
    }
    for (qsizetype i = 1; i < pieces.size(); ++i) {
        const qsizetype eq = pieces[i].indexOf(u'=');
        // eq > 0 skips pieces with no '=' or an empty name; "Cookie=abc" becomes "Cookie=***".
        if (eq > 0 && isSensitiveHeader(pieces[i].left(eq)))
            pieces[i] = pieces[i].left(eq + 1) + kMask;
    }
    return pieces.join(u'|');
}
