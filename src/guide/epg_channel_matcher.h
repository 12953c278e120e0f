#pragma once

#include "epg_channel.h"
#include "epg_match_request.h"
#include "epg_match_result.h"
#include "epg_matching_stats.h"
#include "playlist/m3u_channel.h"
#include "shell/ordered_map.h"

#include <QFuture>
#include <QList>
#include <optional>

class EPGChannelIndex;

// Decides which guide channel carries each playlist channel's programmes: by
// guide id, normalised name, alias tables, containment, then stripped affixes.
class EPGChannelMatcher {
public:
    EPGChannelMatcher();

    // The process-wide matcher of the settings page; UI thread only.
    static EPGChannelMatcher& instance();

    StringListMap builtInMapping() const { return m_builtInMapping; }
    const StringListMap& customMapping() const { return m_customMapping; }
    void setCustomMapping(StringListMap mapping) { m_customMapping = std::move(mapping); }
    // Reads "custom_epg_mapping" through the settings.
    void loadCustomMapping();

    // Built-in table in its order, custom entries replacing equal keys in place.
    StringListMap _channelMap() const;

    std::optional<QString> findEPGChannelId(const M3UChannel& channel,
                                            const QList<EPGChannel>& epgChannels) const;
    OrderedMap<QString> createChannelMapping(const QList<M3UChannel>& m3uChannels,
                                             const QList<EPGChannel>& epgChannels) const;
    EPGMatchingStats getMatchingStats(const QList<M3UChannel>& m3uChannels,
                                      const QList<EPGChannel>& epgChannels) const;

    // The same against a prepared guide, for matching many lists against one guide.
    static OrderedMap<QString> createChannelMapping(const QList<M3UChannel>& m3uChannels,
                                                    const EPGChannelIndex& index);
    static EPGMatchingStats getMatchingStats(const QList<M3UChannel>& m3uChannels,
                                             const EPGChannelIndex& index);

    static QString _normalizeChannelName(const QString& name);
    static QString _removeCommonAffixes(const QString& name);

    // The trimmed guide id, or the name when that is empty.
    static QString playlistChannelKey(const M3UChannel& channel);

    // Mapping and statistics with a fresh matcher; runs on a worker thread.
    static EPGMatchResult _matchChannelsInWorker(const EPGMatchRequest& message);
    // Runs _matchChannelsInWorker on a pool thread with its own copy of the request.
    static QFuture<EPGMatchResult> matchChannelsInBackground(EPGMatchRequest message);

private:
    StringListMap m_builtInMapping;
    StringListMap m_customMapping;
};
