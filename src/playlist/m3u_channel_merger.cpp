#include "m3u_channel_merger.h"

#include <utility>

void M3UChannelMerger::add(M3UChannel entry) {
    qsizetype g = m_lastGroup;
    // Titles are mostly shared already, so the same data means the same title.
    const auto sameText = [](const QString& a, const QString& b) {
        return (a.constData() == b.constData() && a.size() == b.size()) || a == b;
    };
    if (g < 0 || !sameText(m_groups[g].title, entry.group)) {
        const auto found = m_groupByTitle.constFind(entry.group);
        if (found != m_groupByTitle.constEnd()) {
            g = *found;
        } else {
            g = m_groups.size();
            m_groupByTitle.insert(entry.group, g);
            m_groups.append(Group{entry.group, {}, 0});
        }
        m_lastGroup = g;
    }
    Group& group = m_groups[g];
    // Equal texts are shared rather than kept once per route.
    if (entry.group.constData() != group.title.constData())
        entry.group = group.title;
    const auto found = group.channelByName.constFind(entry.name);
    if (found != group.channelByName.constEnd()) {
        ChannelWithRoutes& channel = m_channels[*found];
        entry.name = channel.name;
        if (entry.id == channel.id)
            entry.id = channel.id;
        if (entry.logo && entry.logo == channel.logo)
            entry.logo = channel.logo;
        channel.routes.append(ChannelRoute{int(channel.routes.size() + 1), std::move(entry)});
        return;
    }
    group.channelByName.insert(entry.name, m_channels.size());
    ++group.size;
    ChannelWithRoutes channel{entry.id, entry.name, group.title, entry.logo, {}};
    channel.routes.reserve(1); // most channels have one route: no room to spare
    channel.routes.append(ChannelRoute{1, std::move(entry)});
    m_channels.append(std::move(channel));
    m_groupOf.append(qint32(g));
}

QList<ChannelWithRoutes> M3UChannelMerger::takeChannels() {
    // Where each channel goes, then the moves in place, cycle by cycle.
    QList<qsizetype> next(m_groups.size());
    qsizetype start = 0;
    for (qsizetype g = 0; g < m_groups.size(); ++g) {
        next[g] = start;
        start += m_groups[g].size;
    }
    QList<qsizetype> target(m_channels.size());
    for (qsizetype i = 0; i < m_channels.size(); ++i)
        target[i] = next[m_groupOf[i]]++;
    for (qsizetype i = 0; i < m_channels.size(); ++i) {
        while (target[i] != i) {
            const qsizetype j = target[i];
            std::swap(m_channels[i], m_channels[j]);
            std::swap(target[i], target[j]);
        }
    }

    QList<ChannelWithRoutes> out = std::move(m_channels);
    m_channels = {};
    m_groupOf = {};
    m_groups = {};
    m_groupByTitle = {};
    m_lastGroup = -1;
    return out;
}
