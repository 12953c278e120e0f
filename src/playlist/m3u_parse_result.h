#pragma once

#include "channel_with_routes.h"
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

// A source read straight into its channels (entries merged by group and name).
struct M3USourceOpenResult {
    QList<ChannelWithRoutes> channels;
    std::optional<QString> epgUrl;
};
