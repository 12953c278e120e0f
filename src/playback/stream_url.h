#pragma once

#include "shell/ordered_map.h"

#include <QString>
#include <optional>

// A route URL as an engine opens it: the address, and the request headers that
// the playlist appended to it as "address|name=value|name=value".
struct StreamUrl {
    QString cleanUrl;
    std::optional<HeaderMap> headers; // none rather than empty

    // Splits off the header suffixes. Only pieces of exactly one name=value are
    // kept (a value containing "=" is dropped); referer, user-agent and origin
    // get their usual spelling; a later piece replaces an earlier one.
    static StreamUrl _parseUrl(const QString& url);

    // What to open: the parsed address with `headers` first and the URL's
    // own headers over them (a URL header wins over one of the same name).
    static StreamUrl request(const QString& url, const std::optional<HeaderMap>& headers);
};
