#pragma once

#include <QString>

// A channel the user marked in one source (starred or recently played),
// named the way it survives a refresh of the playlist: by name and group
// title, as channels are merged.
struct ChannelMark {
    QString name;
    QString group;

    friend bool operator==(const ChannelMark&, const ChannelMark&) = default;
};
