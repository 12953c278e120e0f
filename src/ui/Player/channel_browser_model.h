#pragma once

#include "channel_group_list_model.h"
#include "channel_list_model.h"
#include "guide/epg_provider.h"
#include "player_session.h"

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// The channel browser's view: the selected group, the two columns' models
// and the route list of a channel. Holds no state across openings; the page
// hands the last reported state back in.
class ChannelBrowserModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(PlayerSession* session READ session WRITE setSession NOTIFY sessionChanged)
    Q_PROPERTY(QString selectedGroup READ selectedGroup WRITE selectGroup NOTIFY selectedGroupChanged)
    Q_PROPERTY(ChannelGroupListModel* groups READ groups CONSTANT)
    Q_PROPERTY(ChannelListModel* channels READ channels CONSTANT)
    // The programmes shown in the channel rows.
    Q_PROPERTY(EPGProvider* guide READ guide WRITE setGuide NOTIFY guideChanged)

public:
    explicit ChannelBrowserModel(QObject* parent = nullptr);

    PlayerSession* session() const { return m_session; }
    void setSession(PlayerSession* session);
    QString selectedGroup() const { return m_selectedGroup; }
    // An unknown group (for example after the source changed) selects all channels.
    Q_INVOKABLE void selectGroup(const QString& key);
    ChannelGroupListModel* groups() { return &m_groups; }
    ChannelListModel* channels() { return &m_channels; }
    EPGProvider* guide() const { return m_guide; }
    void setGuide(EPGProvider* guide);

    // The highlight: channel index into the session's channels, 1-based route.
    Q_INVOKABLE void setPlaying(int channelIndex, int route);
    Q_INVOKABLE QString channelName(int channelIndex) const;
    // The key the guide knows the channel by: its trimmed id, else its name.
    Q_INVOKABLE QString channelKey(int channelIndex) const;
    // [{ index: 1.., locked: bool }] for the route chooser; locked routes carry a ClearKey key.
    Q_INVOKABLE QVariantList routesOf(int channelIndex) const;

Q_SIGNALS:
    void sessionChanged();
    void selectedGroupChanged();
    void guideChanged();

private:
    void showGroup(const QString& key, bool refill);

    QPointer<PlayerSession> m_session;
    QString m_selectedGroup = ChannelGroupListModel::kAllChannels;
    ChannelGroupListModel m_groups;
    ChannelListModel m_channels;
    QPointer<EPGProvider> m_guide;
};
