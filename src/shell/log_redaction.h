#pragma once

#include "ordered_map.h"

#include <QString>

// Log texts of request data: credentials are masked, everything else is
// written as given. In addresses that is the password of the user-info, the
// values of password-like query parameters (password, pass, pwd, token, key,
// auth, username and the like), the user and password segments of the
// "/live/USER/PASS/…" path forms and sensitive "|name=value" header suffixes.
class LogRedaction {
public:
    LogRedaction() = delete;

    // {name: value, name: value}
    static QString headers(const HeaderMap& headers);

    // A route address, possibly with "|name=value" header suffixes.
    static QString url(const QString& url);

    // Free text (a log message, an error text): every address in it masked.
    static QString text(const QString& text);

    static bool isSensitiveHeader(const QString& name);
    static bool isSensitiveQueryKey(const QString& key);

    static constexpr QLatin1StringView kMask{"***"};
};
