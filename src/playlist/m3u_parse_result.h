#pragma once

#include "m3u_channel.h"

#include <QList>
#include <optional>

// Entries in playlist order and the guide address the header declared.
struct M3UParseResult {
    QList<M3UChannel> channels;
    std::optional<QString> epgUrl;
};

// What the source service returns after loading a source.
struct M3USourceLoadResult {
    QList<M3UChannel> channels;
    std::optional<QString> epgUrl;
};
