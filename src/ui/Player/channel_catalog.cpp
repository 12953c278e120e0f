#include "channel_catalog.h"

#include <QHash>

ChannelCatalog::ChannelCatalog(const QList<ChannelWithRoutes>& channels)
    : m_channels(channels) {
    QHash<QString, int> byTitle;
    for (int i = 0; i < m_channels.size(); ++i) {
        const QString& title = m_channels[i].group;
        auto it = byTitle.constFind(title);
        if (it == byTitle.constEnd()) {
            it = byTitle.insert(title, int(m_groups.size()));
            m_groups.append({title, {}});
        }
        m_groups[*it].channels.append(i);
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
