#pragma once

#include "channel_group_list_model.h"
#include "channel_list_model.h"
#include "guide/epg_provider.h"
#include "player_session.h"

#include <QColor>
#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <atomic>
#include <memory>

// The channel browser's view: the selected group, the search, the two
// columns' models and the route list of a channel. Holds no state across
// openings; the page hands the last reported state back in.
class ChannelBrowserModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(PlayerSession* session READ session WRITE setSession NOTIFY sessionChanged)
    Q_PROPERTY(QString selectedGroup READ selectedGroup WRITE selectGroup NOTIFY selectedGroupChanged)
    Q_PROPERTY(ChannelGroupListModel* groups READ groups CONSTANT)
    Q_PROPERTY(ChannelListModel* channels READ channels CONSTANT)
    // The programmes shown in the channel rows.
    Q_PROPERTY(EPGProvider* guide READ guide WRITE setGuide NOTIFY guideChanged)
    // Filters the selected group's channels by name (and by the programme on
    // air); the search runs off the interface thread.
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY searchTextChanged)
    // Set from typing until the channel column shows that text's results.
    Q_PROPERTY(bool searching READ searching NOTIFY searchingChanged)
    // The colour of the matched part of a name.
    Q_PROPERTY(QColor markColor READ markColor WRITE setMarkColor NOTIFY markColorChanged)

public:
    explicit ChannelBrowserModel(QObject* parent = nullptr);
    ~ChannelBrowserModel() override;

    PlayerSession* session() const { return m_session; }
    void setSession(PlayerSession* session);
    QString selectedGroup() const { return m_selectedGroup; }
    // An unknown group (for example after the source changed) selects all channels.
    Q_INVOKABLE void selectGroup(const QString& key);
    ChannelGroupListModel* groups() { return &m_groups; }
    ChannelListModel* channels() { return &m_channels; }
    EPGProvider* guide() const { return m_guide; }
    void setGuide(EPGProvider* guide);
    QString searchText() const { return m_searchText; }
    void setSearchText(const QString& text);
    bool searching() const { return m_searching; }
    QColor markColor() const { return m_markColor; }
    void setMarkColor(const QColor& color);

    // The highlight: channel index into the session's channels, 1-based route.
    Q_INVOKABLE void setPlaying(int channelIndex, int route);
    Q_INVOKABLE QString channelName(int channelIndex) const;
    // The key the guide knows the channel by: its trimmed id, else its name.
    Q_INVOKABLE QString channelKey(int channelIndex) const;
    // [{ index: 1.., locked: bool }] for the route chooser; locked routes carry a ClearKey key.
    Q_INVOKABLE QVariantList routesOf(int channelIndex) const;
    Q_INVOKABLE bool isFavourite(int channelIndex) const;
    Q_INVOKABLE void setFavourite(int channelIndex, bool favourite);

Q_SIGNALS:
    void sessionChanged();
    void selectedGroupChanged();
    void guideChanged();
    void searchTextChanged();
    void searchingChanged();
    void markColorChanged();

private:
    void showGroup(const QString& key, bool refill);
    void showChannels();
    QList<int> groupRows() const;
    QCoro::Task<> search(QList<int> rows, QString needle, int generation);
    void setSearching(bool searching);
    void marksChanged(const QString& group);

    QPointer<PlayerSession> m_session;
    QString m_selectedGroup = ChannelGroupListModel::kAllChannels;
    ChannelGroupListModel m_groups;
    ChannelListModel m_channels;
    QPointer<EPGProvider> m_guide;
    QString m_searchText;
    QString m_needle; // folded
    QColor m_markColor = QColor(0x3b, 0x82, 0xf6);
    bool m_searching = false;
    // Moves on with every search; a search that sees it move gives up.
    std::shared_ptr<std::atomic<int>> m_generation = std::make_shared<std::atomic<int>>(0);
};
