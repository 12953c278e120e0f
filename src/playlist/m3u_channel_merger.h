#pragma once

#include "channel_with_routes.h"

#include <QHash>
#include <QList>

// Merges entries one at a time into channels: entries that share group and
// display name become the numbered routes of one channel. Channels come out
// by group (in order of first appearance), and within a group by name (in
// order of first appearance).
class M3UChannelMerger {
public:
    void add(M3UChannel entry);
    QList<ChannelWithRoutes> takeChannels();

private:
    struct Group {
        QString title;
        qsizetype size = 0;
    };

    qsizetype groupOf(const QString& title);
    // Slot of the channel with this group and name in m_slots, or of the
    // empty slot where it belongs.
    qsizetype findSlot(qint32 group, const QString& name, size_t hash) const;
    void growSlots();

    QHash<QString, qsizetype> m_groupByTitle;
    QList<Group> m_groups;
    qsizetype m_lastGroup = -1; // entries of a group usually come together
    // One list in order of creation, put in group order at the end: per-group
    // lists would each keep spare room.
    QList<ChannelWithRoutes> m_channels;
    QList<qint32> m_groupOf;
    // Open addressing, at most half full: a few bytes per channel where a hash
    // per group costs tens. A slot holds the low half of the channel's hash
    // above its position + 1 (0: empty), so a probe that misses reads no
    // channel.
    QList<quint64> m_slots;
};
