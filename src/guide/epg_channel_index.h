#pragma once

#include "epg_channel.h"
#include "playlist/m3u_channel.h"
#include "shell/ordered_map.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringView>
#include <optional>
#include <vector>

// The guide channels of one guide, prepared for matching many playlist
// channels: every name is normalised and affix-stripped once, and the exact
// steps are hash lookups. Answers are those of walking the guide channels in
// list order at every step; only the cost differs. Immutable once built.
class EPGChannelIndex {
public:
    // `channelMap`: the combined alias table (built-in, then custom).
    EPGChannelIndex(const QList<EPGChannel>& epgChannels, const StringListMap& channelMap);

    // The guide channel id for one playlist channel, or nothing; logs as the matcher does.
    std::optional<QString> find(const M3UChannel& channel) const;

private:
    struct Name {
        QString text; // normalised display name or id
        int first;    // first guide channel carrying it
    };

    int addName(QString text, int channel);
    // First guide channel whose normalised name contains `n` or is contained in
    // it, within the length ratio; -1 when none.
    int byContainment(QStringView n) const;

    QList<EPGChannel> m_channels;
    std::vector<Name> m_names;                // distinct, in order of `first`
    QHash<QStringView, int> m_byName;         // -> index into m_names
    QHash<QString, int> m_byId;               // raw guide id -> first channel
    QHash<QString, int> m_byAlias;            // normalised alias -> channel of its first usable key
    QHash<QString, int> m_byStripped;         // affix-stripped name -> first channel
    QHash<quint32, std::vector<int>> m_pairs; // two-character piece -> names holding it, ascending
    std::vector<bool> m_hasLength;            // some name has this length
};
