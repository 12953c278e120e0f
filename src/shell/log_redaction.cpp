/*
 * Masks credentials in log text and copies every other character unchanged. text finds each "://"
 * marker and widens it back over scheme characters and forward to a delimiter, then passes that
 * span to url. url splits off the "|name=value" suffixes and hands the address to redactAddress,
 * which masks the user-info password, the account path segments and sensitive query values. Header
 * names are judged by substring; query keys by whole name, by substring or by suffix.
 */
#include "log_redaction.h"

#include <QStringList>
#include <array>

namespace {

// The stream path forms that carry the account as two path segments.
bool isAccountPathPrefix(QStringView segment) {
    static constexpr std::array<QLatin1StringView, 4> kPrefixes{
        QLatin1StringView("live"), QLatin1StringView("movie"), QLatin1StringView("series"),
        QLatin1StringView("timeshift")};
    for (const auto prefix : kPrefixes)
        if (segment.compare(prefix, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// One address without header suffixes. Works on the text itself, so the rest
// keeps its exact spelling (no re-encoding).
QString redactAddress(const QString& address) {
    // The authority starts after "://" and ends at the first '/', '?' or '#' after it. Without a
    // scheme it is empty, so only the path and query are examined.
    const qsizetype schemeEnd = address.indexOf(QLatin1String("://"));
    const qsizetype authorityStart = schemeEnd < 0 ? 0 : schemeEnd + 3;
    qsizetype authorityEnd = address.size();
    for (const QChar stop : {u'/', u'?', u'#'}) {
        const qsizetype at = address.indexOf(stop, authorityStart);
        if (at >= 0 && at < authorityEnd)
            authorityEnd = at;
    }
    if (schemeEnd < 0)
        authorityEnd = authorityStart; // a bare path or query: no authority

    QString authority = address.mid(authorityStart, authorityEnd - authorityStart);
    // Uses the last '@' and the first ':' before it, so the authority user:p@ss@host becomes
    // user:***@host. A host:port with no '@' stays untouched.
    if (const qsizetype at = authority.lastIndexOf(u'@'); at >= 0) {
        const qsizetype colon = authority.indexOf(u':');
        if (colon >= 0 && colon < at)
            authority = authority.left(colon + 1) + LogRedaction::kMask + authority.mid(at);
    }

    // The fragment is appended unchanged, and a '?' that only appears after the '#' is not taken
    // as a query.
    const qsizetype fragmentAt = address.indexOf(u'#', authorityEnd);
    const qsizetype end = fragmentAt < 0 ? address.size() : fragmentAt;
    const qsizetype queryAt = address.indexOf(u'?', authorityEnd);
    const qsizetype pathEnd = queryAt < 0 || queryAt > end ? end : queryAt;

    // Example: /live/u1/p1/123.ts splits into "", live, u1, p1 and 123.ts, and the third and
    // fourth pieces are masked. /live/u1/p1 gives only four pieces and is left alone.
    QStringList segments = address.mid(authorityEnd, pathEnd - authorityEnd).split(u'/');
    // "", "live", USER, PASS, ...
    if (segments.size() >= 5 && segments[0].isEmpty() && isAccountPathPrefix(segments[1])) {
        segments[2] = LogRedaction::kMask;
        segments[3] = LogRedaction::kMask;
    }

    QString query;
    // Each pair with a non-empty key judged sensitive keeps its key and '=' and gets the mask in
    // place of its value. Pairs without '=' are kept as they are. Example: ?token=abc&x=1 becomes
    // ?token=***&x=1.
    if (pathEnd < end) {
        QStringList pairs = address.mid(pathEnd + 1, end - pathEnd - 1).split(u'&');
        for (QString& pair : pairs) {
            const qsizetype eq = pair.indexOf(u'=');
            if (eq > 0 && LogRedaction::isSensitiveQueryKey(pair.left(eq)))
                pair = pair.left(eq + 1) + LogRedaction::kMask;
        }
        query = u'?' + pairs.join(u'&');
    }
    // Reassembles the scheme, the rewritten authority, the path and the query, then appends the
    // fragment untouched.
    return address.left(authorityStart) + authority + segments.join(u'/') + query + address.mid(end);
}

bool isSchemeChar(QChar c) {
    return c.isLetterOrNumber() || c == u'+' || c == u'-' || c == u'.';
}

// Characters that end an address in free text: whitespace, quotes, angle brackets, backtick,
// parentheses and comma.
bool endsAddress(QChar c) {
    return c.isSpace() || c == u'"' || c == u'\'' || c == u'<' || c == u'>' || c == u'`' || c == u'(' ||
           c == u')' || c == u',';
}

} // namespace

// Case-insensitive substring match, so Authorization, X-Auth-Token and Set-Cookie all count as
// sensitive.
bool LogRedaction::isSensitiveHeader(const QString& name) {
    static constexpr std::array<QLatin1StringView, 9> kParts{
        QLatin1StringView("auth"),    QLatin1StringView("cookie"),   QLatin1StringView("token"),
        QLatin1StringView("secret"),  QLatin1StringView("password"), QLatin1StringView("passwd"),
        QLatin1StringView("api-key"), QLatin1StringView("apikey"),   QLatin1StringView("session")};
    for (const auto part : kParts)
        if (name.contains(part, Qt::CaseInsensitive))
            return true;
    return false;
}

// Short names such as key, pw or mac match only as the whole key, so monkey is not masked. The
// longer parts match anywhere, so access_token is masked, and so is any key ending in _key or
// -key.
bool LogRedaction::isSensitiveQueryKey(const QString& key) {
    static constexpr std::array<QLatin1StringView, 9> kWhole{
        QLatin1StringView("pass"), QLatin1StringView("pwd"),       QLatin1StringView("pw"),
        QLatin1StringView("key"),  QLatin1StringView("user"),      QLatin1StringView("username"),
        QLatin1StringView("sig"),  QLatin1StringView("signature"), QLatin1StringView("mac")};
    static constexpr std::array<QLatin1StringView, 7> kParts{
        QLatin1StringView("password"), QLatin1StringView("passwd"), QLatin1StringView("token"),
        QLatin1StringView("secret"),   QLatin1StringView("auth"),   QLatin1StringView("session"),
        QLatin1StringView("apikey")};
    for (const auto whole : kWhole)
        if (key.compare(whole, Qt::CaseInsensitive) == 0)
            return true;
    for (const auto part : kParts)
        if (key.contains(part, Qt::CaseInsensitive))
            return true;
    return key.endsWith(QLatin1String("_key"), Qt::CaseInsensitive) ||
           key.endsWith(QLatin1String("-key"), Qt::CaseInsensitive);
}

QString LogRedaction::headers(const HeaderMap& headers) {
    QStringList parts;
    parts.reserve(headers.size());
    for (const auto& [name, value] : headers)
        parts.append(name + QStringLiteral(": ") + (isSensitiveHeader(name) ? QString(kMask) : value));
    return u'{' + parts.join(QStringLiteral(", ")) + u'}';
}

// The first piece is always the address. In a later piece, a sensitive header name gets its value
// masked, and a value holding "://", such as a referrer, is redacted as an address. Pieces without
// '=' or with an empty name stay as they are, and text with no '|' is a single piece.
QString LogRedaction::url(const QString& url) {
    QStringList pieces = url.split(u'|');
    pieces.first() = redactAddress(pieces.first());
    for (qsizetype i = 1; i < pieces.size(); ++i) {
        const qsizetype eq = pieces[i].indexOf(u'=');
        if (eq > 0 && isSensitiveHeader(pieces[i].left(eq)))
            pieces[i] = pieces[i].left(eq + 1) + kMask;
        else if (eq > 0 && pieces[i].indexOf(QLatin1String("://"), eq) > 0)
            pieces[i] = pieces[i].left(eq + 1) + redactAddress(pieces[i].mid(eq + 1)); // a referrer
    }
    return pieces.join(u'|');
}

QString LogRedaction::text(const QString& text) {
    // Text with no "://" at all is returned as it was given.
    qsizetype marker = text.indexOf(QLatin1String("://"));
    if (marker < 0)
        return text;
    QString out;
    qsizetype copied = 0;
    while (marker >= 0) {
        qsizetype start = marker;
        // Walks back over scheme characters but never into text already copied. When no scheme
        // character precedes the marker (start == marker), the span is left in place unredacted.
        while (start > copied && isSchemeChar(text[start - 1]))
            --start;
        qsizetype end = marker + 3;
        while (end < text.size() && !endsAddress(text[end]))
            ++end;
        if (start < marker) {
            out += QStringView(text).mid(copied, start - copied);
            out += url(text.mid(start, end - start));
            copied = end;
        }
        // The next search starts after this address, or right after the marker when it was
        // skipped, so the loop always moves forward.
        marker = text.indexOf(QLatin1String("://"), std::max(end, marker + 3));
    }
    out += QStringView(text).mid(copied);
    return out;
}
