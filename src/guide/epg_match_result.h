#pragma once

#include "epg_matching_stats.h"
#include "shell/ordered_map.h"

struct EPGMatchResult {
    OrderedMap<QString> mapping; // playlist channel key -> guide channel id, in first-set order
    EPGMatchingStats stats;
};
