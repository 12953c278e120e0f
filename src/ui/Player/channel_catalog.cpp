/*
 * Builds the grouped view of one source's channels in a single pass. Each channel joins the group
 * named by its title, and groups are numbered in the order their titles first appear. The flat
 * all-channels order is the groups' index lists laid end to end. groupIndex finds a group by
 * comparing titles one by one.
 */
#include "channel_catalog.h"

#include <QHash>

ChannelCatalog::ChannelCatalog(const QList<ChannelWithRoutes>& channels)
    : m_channels(channels) {
    QHash<QString, int> byTitle;
    // The parser hands out one shared string per group title, so most
    // look-ups are settled by the string's address without hashing its text.
    QHash<const QChar*, int> byAddress;
    const QChar* lastAddress = nullptr;
    int last = -1;
    for (int i = 0; i < m_channels.size(); ++i) {
        const QString& title = channels[i].group;
        const QChar* address = title.constData();
        // Consecutive channels whose title has the same address reuse the previous group and skip
        // both look-ups.
        int group = last;
        if (address != lastAddress) {
            if (auto known = byAddress.constFind(address); known != byAddress.constEnd()) {
                group = *known;
            } else {
                auto it = byTitle.constFind(title);
                if (it == byTitle.constEnd()) {
                    // A new title gets the next group slot; for example, the third distinct title
                    // becomes group 2.
                    it = byTitle.insert(title, int(m_groups.size()));
                    m_groups.append({title, {}});
                }
                group = *it;
                byAddress.insert(address, group);
            }
            lastAddress = address;
            last = group;
        }
        m_groups[group].channels.append(i);
    }
    m_all.reserve(m_channels.size());
    for (const Group& group : m_groups)
        m_all.append(group.channels);
}

int ChannelCatalog::groupIndex(const QString& title) const {
    for (int i = 0; i < m_groups.size(); ++i)
        if (m_groups[i].title == title)
            return i;
    return -1;
}
