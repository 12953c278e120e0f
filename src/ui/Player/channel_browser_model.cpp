#include "channel_browser_model.h"

#include "guide/epg_provider.h"
#include "player_session.h"

ChannelBrowserModel::ChannelBrowserModel(QObject* parent)
    : QObject(parent) {}

void ChannelBrowserModel::setSession(PlayerSession* session) {
    if (session == m_session)
        return;
    if (m_session)
        disconnect(m_session, nullptr, this, nullptr);
    m_session = session;
    // The columns point into the session's catalog: drop them with it.
    // (The guard is already null when destroyed() arrives.)
    if (session)
        connect(session, &QObject::destroyed, this, [this] {
            m_groups.reset(nullptr, {});
            m_channels.reset(nullptr, {});
            m_selectedGroup = ChannelGroupListModel::kAllChannels;
            Q_EMIT sessionChanged();
            Q_EMIT selectedGroupChanged();
        });
    const ChannelCatalog* catalog = session ? &session->catalog() : nullptr;
    m_groups.reset(catalog, m_selectedGroup);
    Q_EMIT sessionChanged();
    showGroup(m_selectedGroup, true);
}

void ChannelBrowserModel::setGuide(EPGProvider* guide) {
    if (guide == m_guide)
        return;
    m_guide = guide;
    m_channels.setGuide(guide);
    Q_EMIT guideChanged();
}

void ChannelBrowserModel::selectGroup(const QString& key) {
    showGroup(key, false);
}

void ChannelBrowserModel::showGroup(const QString& key, bool refill) {
    const ChannelCatalog* catalog = m_session ? &m_session->catalog() : nullptr;
    QString effective = key;
    if (!catalog || m_groups.rowOf(key) < 0)
        effective = ChannelGroupListModel::kAllChannels;
    if (effective == m_selectedGroup && !refill)
        return;
    m_selectedGroup = effective;
    m_groups.setSelectedKey(effective);
    if (!catalog)
        m_channels.reset(nullptr, {});
    else if (effective == ChannelGroupListModel::kAllChannels)
        m_channels.reset(catalog, catalog->allInGroupOrder());
    else
        m_channels.reset(catalog, catalog->groups()[catalog->groupIndex(effective)].channels);
    Q_EMIT selectedGroupChanged();
}

void ChannelBrowserModel::setPlaying(int channelIndex, int route) {
    if (!m_session || channelIndex < 0 || channelIndex >= m_session->channels().size()) {
        m_channels.setPlaying({}, {}, {});
        return;
    }
    const ChannelWithRoutes& channel = m_session->channels()[channelIndex];
    const auto entry = channel.getRouteByIndex(route);
    m_channels.setPlaying(channel.name, channel.group, entry ? entry->url : QString());
}

QString ChannelBrowserModel::channelName(int channelIndex) const {
    if (!m_session || channelIndex < 0 || channelIndex >= m_session->channels().size())
        return {};
    return m_session->channels()[channelIndex].name;
}

QString ChannelBrowserModel::channelKey(int channelIndex) const {
    if (!m_session || channelIndex < 0 || channelIndex >= m_session->channels().size())
        return {};
    const ChannelWithRoutes& channel = m_session->channels()[channelIndex];
    const QString id = channel.id.trimmed();
    return id.isEmpty() ? channel.name : id;
}

QVariantList ChannelBrowserModel::routesOf(int channelIndex) const {
    QVariantList out;
    if (!m_session || channelIndex < 0 || channelIndex >= m_session->channels().size())
        return out;
    for (const ChannelRoute& route : m_session->channels()[channelIndex].routes) {
        const M3UChannel& entry = route.channel;
        const bool isProtected = entry.streamType == QLatin1String("mpd") &&
                                 entry.licenseType == QStringLiteral("clearkey") &&
                                 entry.licenseKey.has_value();
        out.append(
            QVariantMap{{QStringLiteral("index"), route.index}, {QStringLiteral("locked"), isProtected}});
    }
    return out;
}
