#pragma once

#include "channel_with_routes.h"
#include "m3u_parse_result.h"
#include "shell/ordered_map.h"

#include <QList>

using ChannelGroups = OrderedMap<QList<ChannelWithRoutes>>;

// Playlist text to entries, entries to channels with routes, channels to
// groups. Stateless.
class M3UParser {
public:
    M3UParser() = delete;

    // Entries in playlist order and the guide address the header declared.
    // Malformed lines are skipped; a stream-header property with a malformed
    // percent escape throws AppError.
    static M3UParseResult parseWithMetadata(QStringView text);

    // Entries sharing group and display name become one channel whose routes
    // are numbered 1, 2, ... in playlist order.
    static QList<ChannelWithRoutes> mergeChannelsToRoutes(const QList<M3UChannel>& entries);

    // Group title to its channels, both in order of first appearance.
    static ChannelGroups groupByCategoryWithRoutes(const QList<ChannelWithRoutes>& channels);
};
