#include "m3u_channel_merger.h"

#include <utility>

namespace {

// Titles are mostly shared already, so the same data means the same text.
bool sameText(const QString& a, const QString& b) {
    return (a.constData() == b.constData() && a.size() == b.size()) || a == b;
}

size_t channelHash(qint32 group, const QString& name) {
    return qHash(name) ^ (size_t(group) * 0x9E3779B97F4A7C15ull);
}

} // namespace

qsizetype M3UChannelMerger::groupOf(const QString& title) {
    if (m_lastGroup >= 0 && sameText(m_groups[m_lastGroup].title, title))
        return m_lastGroup;
    const auto found = m_groupByTitle.constFind(title);
    if (found != m_groupByTitle.constEnd())
        return m_lastGroup = *found;
    m_groupByTitle.insert(title, m_groups.size());
    m_groups.append(Group{title, 0});
    return m_lastGroup = m_groups.size() - 1;
}

qsizetype M3UChannelMerger::findSlot(qint32 group, const QString& name, size_t hash) const {
    const qsizetype mask = m_slots.size() - 1;
    for (qsizetype slot = qsizetype(hash) & mask;; slot = (slot + 1) & mask) {
        const qint32 channel = m_slots[slot];
        if (channel < 0 || (m_hashOf[channel] == quint32(hash) && m_groupOf[channel] == group &&
                            sameText(m_channels[channel].name, name)))
            return slot;
    }
}

void M3UChannelMerger::growSlots() {
    m_slots = QList<qint32>(std::max<qsizetype>(64, m_slots.size() * 2), -1);
    const qsizetype mask = m_slots.size() - 1;
    // The kept low half of each hash picks the same slot as the whole hash:
    // the table never reaches 2^32 slots.
    for (qint32 channel = 0; channel < qint32(m_channels.size()); ++channel) {
        qsizetype slot = qsizetype(m_hashOf[channel]) & mask;
        while (m_slots[slot] >= 0)
            slot = (slot + 1) & mask;
        m_slots[slot] = channel;
    }
}

void M3UChannelMerger::add(M3UChannel entry) {
    const qint32 g = qint32(groupOf(entry.group));
    Group& group = m_groups[g];
    // Equal texts are shared rather than kept once per route.
    if (entry.group.constData() != group.title.constData())
        entry.group = group.title;

    if (m_channels.size() * 2 >= m_slots.size())
        growSlots();
    const size_t hash = channelHash(g, entry.name);
    const qsizetype slot = findSlot(g, entry.name, hash);
    if (const qint32 found = m_slots[slot]; found >= 0) {
        ChannelWithRoutes& channel = m_channels[found];
        entry.name = channel.name;
        if (entry.id == channel.id)
            entry.id = channel.id;
        if (entry.logo && entry.logo == channel.logo)
            entry.logo = channel.logo;
        QList<ChannelRoute>& routes = channel.routes;
        // Exact room for the usual few routes, doubling beyond.
        if (routes.size() == routes.capacity())
            routes.reserve(routes.size() < 4 ? routes.size() + 1 : routes.size() * 2);
        routes.append(ChannelRoute{int(routes.size() + 1), std::move(entry)});
        return;
    }
    m_slots[slot] = qint32(m_channels.size());
    m_groupOf.append(g);
    m_hashOf.append(quint32(hash));
    ++group.size;
    ChannelWithRoutes channel{entry.id, entry.name, group.title, entry.logo, {}};
    channel.routes.reserve(1);
    channel.routes.append(ChannelRoute{1, std::move(entry)});
    m_channels.append(std::move(channel));
}

QList<ChannelWithRoutes> M3UChannelMerger::takeChannels() {
    m_slots = {};
    m_hashOf = {};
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
