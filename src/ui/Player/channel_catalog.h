#pragma once

#include "playlist/channel_with_routes.h"

#include <QList>
#include <QString>

// The channels of one source grouped by group title, in playlist order,
// computed once per source and shared by every opening of the browser.
// Groups and the "all channels" order hold indices into the channel list.
class ChannelCatalog {
public:
    struct Group {
        QString title; // "" for entries without a group
        QList<int> channels;
    };

    explicit ChannelCatalog(const QList<ChannelWithRoutes>& channels);

    const QList<ChannelWithRoutes>& channels() const { return m_channels; }
    const QList<Group>& groups() const { return m_groups; }
    // Every channel, group by group in group order.
    const QList<int>& allInGroupOrder() const { return m_all; }
    // -1 when there is no such group.
    int groupIndex(const QString& title) const;

private:
    QList<ChannelWithRoutes> m_channels;
    QList<Group> m_groups;
    QList<int> m_all;
};
