#pragma once

#include "channel_route.h"

#include <QList>
#include <optional>

// A channel as the user sees it: the entries sharing one group and name.
struct ChannelWithRoutes {
    QString id; // of the first entry
    QString name;
    QString group;
    std::optional<QString> logo; // of the first entry
    QList<ChannelRoute> routes;  // never empty

    const M3UChannel& defaultChannel() const { return routes.first().channel; }

    std::optional<M3UChannel> getRouteByIndex(int index) const {
        for (const ChannelRoute& route : routes)
            if (route.index == index)
                return route.channel;
        return std::nullopt;
    }

    QString toString() const {
        return QStringLiteral("ChannelWithRoutes(id: ") + id + QStringLiteral(", name: ") + name +
               QStringLiteral(", group: ") + group + QStringLiteral(", routes: %1)").arg(routes.size());
    }
};

// Its members hold only pointers to shared data, never into the record itself:
// lists move it by copying bytes rather than element by element.
Q_DECLARE_TYPEINFO(ChannelWithRoutes, Q_RELOCATABLE_TYPE);
