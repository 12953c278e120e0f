#pragma once

#include "m3u_channel.h"

// One numbered stream route of a channel (1-based, in playlist order).
struct ChannelRoute {
    int index = 1;
    M3UChannel channel;

    QString toString() const {
        return QStringLiteral("ChannelRoute(index: %1, channel: ").arg(index) + channel.name + u')';
    }
};

// Its members hold only pointers to shared data, never into the record itself:
// lists move it by copying bytes rather than element by element.
Q_DECLARE_TYPEINFO(ChannelRoute, Q_RELOCATABLE_TYPE);
