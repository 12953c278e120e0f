/*
 * Keeps the favourite and recent channel indices of one source and mirrors each change to the
 * database through a store task that only logs failures. With a source id, the constructor starts
 * load, which fetches the stored favourites and then the recents and resolves them to indices on a
 * background thread. After that, any star, unstar or play actions taken while loading are replayed
 * on top. Without an id, the object counts as loaded at once and writes nothing. A stored mark
 * matches a channel only by name and group together.
 */
#include "channel_marks.h"

#include "playlist/background_task.h"
#include "playlist/database_service.h"
#include "shell/app_error.h"
#include "shell/logger_service.h"

#include <QCoroFuture>
#include <QHash>
#include <QPointer>

namespace {

struct Resolved {
    QList<int> favourites;
    QList<int> recents;
};

// One pass over the channels: the marks name few channels, so only names
// among theirs are compared further.
Resolved resolve(const QList<ChannelWithRoutes>& channels, const QList<ChannelMark>& favourites,
                 const QList<ChannelMark>& recents) {
    // Slots 0 to F-1 are the favourites in order and slots from F on are the recents, so one found
    // array serves both lists.
    QHash<QString, QList<std::pair<QString, int>>> wanted; // name -> (group, slot)
    const auto want = [&](const QList<ChannelMark>& marks, int base) {
        for (int i = 0; i < marks.size(); ++i)
            wanted[marks[i].name].append({marks[i].group, base + i});
    };
    want(favourites, 0);
    want(recents, int(favourites.size()));
    QList<int> found(favourites.size() + recents.size(), -1);
    // The loop is skipped when there are no marks. If two channels share a mark's name and group,
    // the later channel wins because its slot is overwritten.
    for (int c = 0; c < channels.size() && !wanted.isEmpty(); ++c) {
        const auto it = wanted.constFind(channels[c].name);
        if (it == wanted.constEnd())
            continue;
        for (const auto& [group, slot] : *it)
            if (group == channels[c].group)
                found[slot] = c;
    }
    Resolved out;
    for (int i = 0; i < found.size(); ++i)
        if (found[i] >= 0)
            (i < favourites.size() ? out.favourites : out.recents).append(found[i]);
    return out;
}

} // namespace

ChannelMarks::ChannelMarks(std::optional<qint64> sourceId, QList<ChannelWithRoutes> channels, QObject* parent)
    : QObject(parent)
    , m_sourceId(sourceId)
    , m_channels(std::move(channels)) {
    if (m_sourceId)
        load();
    else
        m_loaded = true;
}

ChannelMark ChannelMarks::markOf(int channelIndex) const {
    return {m_channels[channelIndex].name, m_channels[channelIndex].group};
}

QCoro::Task<> ChannelMarks::load() {
    // The object may be destroyed during any await, so the guard is checked before members are
    // touched again.
    QPointer<ChannelMarks> self(this);
    const qint64 sourceId = *m_sourceId;
    Resolved resolved;
    try {
        QCoro::Task<QList<ChannelMark>> favouritesTask = DatabaseService::getFavouriteChannels(sourceId);
        const QList<ChannelMark> favourites = co_await favouritesTask;
        QCoro::Task<QList<ChannelMark>> recentsTask = DatabaseService::getRecentChannels(sourceId);
        const QList<ChannelMark> recents = co_await recentsTask;
        if (!self)
            co_return;
        // The lambda captures copies of the channels and marks, so the background work never reads
        // this object's members.
        const QFuture<Resolved> resolving = runInBackground(
            [channels = m_channels, favourites, recents] { return resolve(channels, favourites, recents); });
        resolved = co_await resolving;
    } catch (const AppError& error) {
        LoggerService::e(QStringLiteral("[ChannelMarks] Failed to load favourite and recent channels"),
                         error.message());
    }
    if (!self)
        co_return;
    m_favourites = resolved.favourites;
    m_favouriteSet = QSet<int>(m_favourites.cbegin(), m_favourites.cend());
    m_recents = resolved.recents;
    m_loaded = true;
    // Replaying after the stored lists are assigned keeps the user's earlier actions from being
    // overwritten, and the pending list is emptied as it is read.
    for (const Pending& p : std::exchange(m_pending, {})) {
        if (p.kind == Pending::played)
            applyPlayed(p.channelIndex);
        else
            applyFavourite(p.channelIndex, p.kind == Pending::star);
    }
    Q_EMIT loaded();
    Q_EMIT favouritesChanged();
    Q_EMIT recentsChanged();
}

QCoro::Task<> ChannelMarks::store(QCoro::Task<> write) {
    try {
        co_await write;
    } catch (const AppError& error) {
        LoggerService::e(QStringLiteral("[ChannelMarks] Failed to store a channel mark"), error.message());
    }
}

void ChannelMarks::setFavourite(int channelIndex, bool favourite) {
    // Out-of-range indices and requests that match the current state are ignored, so no redundant
    // write is issued.
    if (channelIndex < 0 || channelIndex >= m_channels.size() || isFavourite(channelIndex) == favourite)
        return;
    if (m_sourceId)
        store(DatabaseService::setFavouriteChannel(*m_sourceId, markOf(channelIndex), favourite));
    if (!m_loaded) {
        m_pending.append({channelIndex, favourite ? Pending::star : Pending::unstar});
        // Shown at once all the same; the stored ones join it on arrival.
    }
    applyFavourite(channelIndex, favourite);
    Q_EMIT favouritesChanged();
}

void ChannelMarks::applyFavourite(int channelIndex, bool favourite) {
    if (favourite) {
        if (!m_favouriteSet.contains(channelIndex)) {
            m_favouriteSet.insert(channelIndex);
            m_favourites.append(channelIndex);
        }
    } else if (m_favouriteSet.remove(channelIndex)) {
        m_favourites.removeOne(channelIndex);
    }
}

void ChannelMarks::notePlayed(int channelIndex) {
    if (channelIndex < 0 || channelIndex >= m_channels.size())
        return;
    if (m_sourceId)
        store(DatabaseService::addRecentChannel(*m_sourceId, markOf(channelIndex)));
    if (!m_loaded)
        m_pending.append({channelIndex, Pending::played});
    applyPlayed(channelIndex);
    Q_EMIT recentsChanged();
}

void ChannelMarks::applyPlayed(int channelIndex) {
    // Playing moves the channel to the front; for example, replaying the fifth recent makes it
    // first. The list keeps at most kRecentLimit (20) entries.
    m_recents.removeOne(channelIndex);
    m_recents.prepend(channelIndex);
    if (m_recents.size() > kRecentLimit)
        m_recents.resize(kRecentLimit);
}
