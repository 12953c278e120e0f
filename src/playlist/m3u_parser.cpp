/*
 * Runs playlist handling in three stages. A reader is fed the whole text at once and appends each
 * entry to a list. A merger then folds those entries into channels with routes, and a final pass
 * buckets the channels by group title in order of first appearance.
 */
#include "m3u_parser.h"

#include "m3u_channel_merger.h"
#include "m3u_playlist_reader.h"

M3UParseResult M3UParser::parseWithMetadata(QStringView text) {
    M3UParseResult result;
    M3UPlaylistReader reader([&](M3UChannel&& entry) { result.channels.append(std::move(entry)); });
    reader.append(text);
    // Without finish() a last entry whose address line has no trailing "\n" would never be read.
    reader.finish();
    result.epgUrl = reader.epgUrl();
    return result;
}

QList<ChannelWithRoutes> M3UParser::mergeChannelsToRoutes(const QList<M3UChannel>& entries) {
    M3UChannelMerger merger;
    for (const M3UChannel& entry : entries)
        merger.add(entry);
    return merger.takeChannels();
}

ChannelGroups M3UParser::groupByCategoryWithRoutes(const QList<ChannelWithRoutes>& channels) {
    QHash<QString, qsizetype> indexByGroup;
    QList<std::pair<QString, QList<ChannelWithRoutes>>> groups;
    for (const ChannelWithRoutes& channel : channels) {
        auto found = indexByGroup.constFind(channel.group);
        if (found == indexByGroup.constEnd()) {
            // The hash maps each title to its bucket's position in `groups`, so a title seen again
            // appends to the same bucket, while the list keeps first-appearance order for the
            // OrderedMap.
            found = indexByGroup.insert(channel.group, groups.size());
            groups.append({channel.group, {}});
        }
        groups[*found].second.append(channel);
    }
    ChannelGroups out;
    for (const auto& [group, members] : std::as_const(groups))
        out.insert(group, members);
    return out;
}
