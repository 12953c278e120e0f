/*
 * Merges playlist entries into channels keyed by group index and display name. groupOf() maps a
 * title to an index through a hash, with the last group as a shortcut. Channels are kept in
 * creation order beside a parallel group list, and an open-addressed table of 64-bit slots finds
 * the channel for each new entry. takeChannels() reorders the channels by group in place and
 * empties every structure.
 */
#include "m3u_channel_merger.h"

#include <utility>

namespace {

// Titles are mostly shared already, so the same data means the same text.
bool sameText(const QString& a, const QString& b) {
    // Comparing data pointers first skips the character comparison when both strings share one
    // buffer.
    return (a.constData() == b.constData() && a.size() == b.size()) || a == b;
}

size_t channelHash(qint32 group, const QString& name) {
    return qHash(name) ^ (size_t(group) * 0x9E3779B97F4A7C15ull);
}

} // namespace

qsizetype M3UChannelMerger::groupOf(const QString& title) {
    // Consecutive entries of one group are answered here without a hash lookup.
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
    const quint32 tag = quint32(hash);
    // Linear probing: add() grows the table before calling this so it stays under half full, which
    // means an empty slot ends every search.
    for (qsizetype slot = qsizetype(hash) & mask;; slot = (slot + 1) & mask) {
        const quint64 entry = m_slots[slot];
        if (!entry)
            return slot;
        // Only slots whose tag equals the low half of the hash are checked against a channel.
        if (quint32(entry >> 32) == tag) {
            // Positions are stored plus one, so that 0 can mark an empty slot.
            const qint32 channel = qint32(quint32(entry)) - 1;
            if (m_groupOf[channel] == group && sameText(m_channels[channel].name, name))
                return slot;
        }
    }
}

// The kept low half of each hash picks the same slot as the whole hash: the
// table never reaches 2^32 slots.
void M3UChannelMerger::growSlots() {
    const QList<quint64> old =
        std::exchange(m_slots, QList<quint64>(std::max<qsizetype>(64, m_slots.size() * 2), 0));
    const qsizetype mask = m_slots.size() - 1;
    quint64* const table = m_slots.data();
    for (const quint64 entry : old) {
        if (!entry)
            continue;
        // The slot comes from the stored tag alone: tag 0x1234 in a 128-slot table starts at
        // 0x1234 & 127 = 0x34.
        qsizetype slot = qsizetype(entry >> 32) & mask;
        while (table[slot])
            slot = (slot + 1) & mask;
        table[slot] = entry;
    }
}

void M3UChannelMerger::add(M3UChannel entry) {
    const qint32 g = qint32(groupOf(entry.group));
    Group& group = m_groups[g];
    // Equal texts are shared rather than kept once per route.
    if (entry.group.constData() != group.title.constData())
        entry.group = group.title;

    // The first add() creates 64 slots, and each growth doubles the table.
    if (m_channels.size() * 2 >= m_slots.size())
        growSlots();
    const size_t hash = channelHash(g, entry.name);
    const qsizetype slot = findSlot(g, entry.name, hash);
    if (const quint64 taken = m_slots[slot]) {
        ChannelWithRoutes& channel = m_channels[qint32(quint32(taken)) - 1];
        // A matching name shares the channel's stored text, while id and logo share it only when
        // they are equal.
        entry.name = channel.name;
        if (entry.id == channel.id)
            entry.id = channel.id;
        if (entry.logo && entry.logo == channel.logo)
            entry.logo = channel.logo;
        QList<ChannelRoute>& routes = channel.routes;
        // Exact room for the usual few routes, doubling beyond. Moved by
        // hand: QList::reserve() copies the routes, a count change per text.
        if (routes.size() == routes.capacity()) {
            QList<ChannelRoute> grown;
            grown.reserve(routes.size() < 4 ? routes.size() + 1 : routes.size() * 2);
            for (ChannelRoute& route : routes)
                grown.append(std::move(route));
            routes = std::move(grown);
        }
        // Route numbers start at 1 and follow arrival order.
        routes.append(ChannelRoute{int(routes.size() + 1), std::move(entry)});
        return;
    }
    // A new channel stores the hash's low half as its tag in the high half, and its position plus
    // one in the low half.
    m_slots[slot] = quint64(quint32(hash)) << 32 | quint32(m_channels.size() + 1);
    m_groupOf.append(g);
    ++group.size;
    ChannelWithRoutes channel{entry.id, entry.name, group.title, entry.logo, {}};
    channel.routes.reserve(1);
    channel.routes.append(ChannelRoute{1, std::move(entry)});
    m_channels.append(std::move(channel));
}

QList<ChannelWithRoutes> M3UChannelMerger::takeChannels() {
    m_slots = {};
    // Where each channel goes, then the moves in place, cycle by cycle.
    QList<qsizetype> next(m_groups.size());
    qsizetype start = 0;
    // Prefix sums give each group's first position: group sizes 3, 1 and 2 give starts 0, 3 and 4.
    for (qsizetype g = 0; g < m_groups.size(); ++g) {
        next[g] = start;
        start += m_groups[g].size;
    }
    QList<qsizetype> target(m_channels.size());
    for (qsizetype i = 0; i < m_channels.size(); ++i)
        target[i] = next[m_groupOf[i]]++;
    for (qsizetype i = 0; i < m_channels.size(); ++i) {
        // Each swap puts the channel at j in its final place, so the loop makes at most one swap
        // per channel in all.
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
