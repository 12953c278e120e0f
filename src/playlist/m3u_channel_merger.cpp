#include "m3u_channel_merger.h"

void M3UChannelMerger::add(M3UChannel entry) {
    qsizetype g = m_lastGroup;
    if (g < 0 || m_groups[g].title != entry.group) {
        const auto found = m_groupByTitle.constFind(entry.group);
        if (found != m_groupByTitle.constEnd()) {
            g = *found;
        } else {
            g = m_groups.size();
            m_groupByTitle.insert(entry.group, g);
            m_groups.append(Group{entry.group, {}, {}});
        }
        m_lastGroup = g;
    }
    Group& group = m_groups[g];
    const auto found = group.channelByName.constFind(entry.name);
    if (found != group.channelByName.constEnd()) {
        QList<ChannelRoute>& routes = group.channels[*found].routes;
        routes.append(ChannelRoute{int(routes.size() + 1), std::move(entry)});
        return;
    }
    group.channelByName.insert(entry.name, group.channels.size());
    ChannelWithRoutes channel{entry.id, entry.name, group.title, entry.logo, {}};
    channel.routes.append(ChannelRoute{1, std::move(entry)});
    group.channels.append(std::move(channel));
}

QList<ChannelWithRoutes> M3UChannelMerger::takeChannels() {
    qsizetype total = 0;
    for (const Group& group : std::as_const(m_groups))
        total += group.channels.size();
    QList<ChannelWithRoutes> out;
    out.reserve(total);
    for (Group& group : m_groups)
        for (ChannelWithRoutes& channel : group.channels)
            out.append(std::move(channel));
    m_groups.clear();
    m_groupByTitle.clear();
    m_lastGroup = -1;
    return out;
}
