#pragma once

#include "epg_data.h"
#include "shell/ordered_map.h"

// One successfully loaded guide with the channel mapping it was loaded for.
struct EPGDataWithSource {
    EPGData epgData;
    OrderedMap<QString> channelMapping;                // playlist channel key -> guide channel id
    OrderedMap<QList<EPGProgram>> programmesByChannel; // guide channel id -> programmes by start time
};
