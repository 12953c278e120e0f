#pragma once

#include "playlist/channel_mark.h"
#include "playlist/channel_with_routes.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QSet>
#include <optional>

// The favourite and recently played channels of the open source, as indices
// into its channels. Changes show at once and are stored in the database in
// the background; a source without an id (never stored) keeps them in memory.
// Channels the stored marks name but the playlist no longer holds are kept
// in the database and come back with the channel. UI thread only.
class ChannelMarks : public QObject {
    Q_OBJECT

public:
    static constexpr int kRecentLimit = 20;

    ChannelMarks(std::optional<qint64> sourceId, QList<ChannelWithRoutes> channels,
                 QObject* parent = nullptr);

    // In the order they were starred.
    const QList<int>& favourites() const { return m_favourites; }
    // Newest first.
    const QList<int>& recents() const { return m_recents; }
    bool isFavourite(int channelIndex) const { return m_favouriteSet.contains(channelIndex); }
    // True once the stored marks have arrived (at once without a database).
    bool isLoaded() const { return m_loaded; }

    void setFavourite(int channelIndex, bool favourite);
    void notePlayed(int channelIndex);

Q_SIGNALS:
    void favouritesChanged();
    void recentsChanged();
    void loaded();

private:
    QCoro::Task<> load();
    QCoro::Task<> store(QCoro::Task<> write);
    void applyFavourite(int channelIndex, bool favourite);
    void applyPlayed(int channelIndex);
    ChannelMark markOf(int channelIndex) const;

    std::optional<qint64> m_sourceId;
    QList<ChannelWithRoutes> m_channels;
    QList<int> m_favourites;
    QSet<int> m_favouriteSet;
    QList<int> m_recents;
    bool m_loaded = false;
    // What the user did before the stored marks arrived, replayed on top of them.
    struct Pending {
        int channelIndex;
        enum { star, unstar, played } kind;
    };
    QList<Pending> m_pending;
};
