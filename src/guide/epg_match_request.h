#pragma once

#include "epg_channel.h"
#include "playlist/m3u_channel.h"
#include "shell/ordered_map.h"

#include <QList>

// What the background matcher receives; copied into the worker.
struct EPGMatchRequest {
    QList<M3UChannel> m3uChannels;
    QList<EPGChannel> epgChannels;
    StringListMap customMapping; // empty: the built-in aliases only
};
