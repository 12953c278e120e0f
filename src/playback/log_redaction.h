#pragma once

#include "shell/ordered_map.h"

#include <QString>

// Log texts of request data: credentials (authorisation and cookie headers,
// token-like header names, passwords in addresses) are masked, everything
// else is written as given.
class LogRedaction {
public:
    LogRedaction() = delete;

    // {name: value, name: value}
    static QString headers(const HeaderMap& headers);

    // A route address, possibly with "|name=value" header suffixes.
    static QString url(const QString& url);

    static bool isSensitiveHeader(const QString& name);

    static constexpr QLatin1StringView kMask{"***"};
};
