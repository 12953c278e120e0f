/*
 * Links a PlayerSession's catalog to the group list and channel list that the channel browser
 * shows. Choosing a group or changing the search text both lead to showChannels. It either fills
 * the channel list straight from the group's rows or starts an asynchronous search over them. A
 * shared generation counter goes up with each request, session change and destruction, so a search
 * whose generation no longer matches drops its result. Changes to the session's favourites and
 * recents, and guide updates from OnAirTitles, feed back into the same path.
 */
#include "channel_browser_model.h"

#include "channel_search.h"
#include "guide/epg_channel_matcher.h"
#include "guide/epg_provider.h"
#include "on_air_titles.h"
#include "player_session.h"
#include "playlist/background_task.h"

#include <QCoroFuture>
#include <QSet>

ChannelBrowserModel::ChannelBrowserModel(QObject* parent)
    : QObject(parent) {
    // An empty needle means nothing in the list is highlighted yet.
    m_channels.setMarking({}, m_markColor.name());
    // A guide that arrives or moves on changes what a programme search finds.
    connect(&OnAirTitles::instance(), &OnAirTitles::changed, this, [this] {
        // Only a search depends on on-air titles; a plain group listing is left alone.
        if (!m_needle.isEmpty())
            showChannels();
    });
}

ChannelBrowserModel::~ChannelBrowserModel() {
    // Running searches hold their own share of the counter. Bumping it makes them drop their
    // results even though this model is gone.
    ++*m_generation;
}

void ChannelBrowserModel::setSession(PlayerSession* session) {
    if (session == m_session)
        return;
    if (m_session) {
        // Both the old session and its marks are disconnected, so their signals no longer reach
        // this model.
        disconnect(m_session, nullptr, this, nullptr);
        disconnect(&m_session->marks(), nullptr, this, nullptr);
    }
    m_session = session;
    // Invalidates any search begun against the previous session.
    ++*m_generation;
    // The columns point into the session's catalog: drop them with it.
    // (The guard is already null when destroyed() arrives.)
    if (session) {
        connect(session, &QObject::destroyed, this, [this] {
            ++*m_generation;
            // Both lists are emptied and the selection goes back to all channels, so nothing still
            // refers to the destroyed session's data.
            m_groups.reset(nullptr, nullptr, {});
            m_channels.reset(nullptr, {});
            m_channels.setMarks(nullptr);
            m_selectedGroup = ChannelGroupListModel::kAllChannels;
            setSearching(false);
            Q_EMIT sessionChanged();
            Q_EMIT selectedGroupChanged();
        });
        ChannelMarks* marks = &session->marks();
        connect(marks, &ChannelMarks::favouritesChanged, this,
                [this] { marksChanged(ChannelGroupListModel::kFavourites); });
        connect(marks, &ChannelMarks::recentsChanged, this,
                [this] { marksChanged(ChannelGroupListModel::kRecent); });
    }
    const ChannelCatalog* catalog = session ? &session->catalog() : nullptr;
    // The group list keeps the current key. showGroup with refill then falls back to all channels
    // when that key has no row in the new catalog.
    m_groups.reset(catalog, session ? &session->marks() : nullptr, m_selectedGroup);
    m_channels.setMarks(session ? &session->marks() : nullptr);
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

void ChannelBrowserModel::marksChanged(const QString& group) {
    // Counts are updated first, so rowOf below sees whether the marked group still has a row.
    m_groups.updateMarks();
    if (group == ChannelGroupListModel::kFavourites)
        m_channels.updateFavourites();
    // When another group is shown, its channel list does not depend on these marks.
    if (m_selectedGroup != group)
        return;
    // The marked group went empty: its row is gone, so all channels show.
    if (m_groups.rowOf(group) < 0)
        showGroup(ChannelGroupListModel::kAllChannels, false);
    else
        showChannels();
}

void ChannelBrowserModel::selectGroup(const QString& key) {
    showGroup(key, false);
}

void ChannelBrowserModel::showGroup(const QString& key, bool refill) {
    const ChannelCatalog* catalog = m_session ? &m_session->catalog() : nullptr;
    QString effective = key;
    // With no session, or a key that has no row, the browser shows all channels.
    if (!catalog || m_groups.rowOf(key) < 0)
        effective = ChannelGroupListModel::kAllChannels;
    // refill forces a rebuild even when the group is unchanged, as after a session change.
    if (effective == m_selectedGroup && !refill)
        return;
    m_selectedGroup = effective;
    m_groups.setSelectedKey(effective);
    showChannels();
    Q_EMIT selectedGroupChanged();
}

QList<int> ChannelBrowserModel::groupRows() const {
    // Callers only reach this with a session set.
    const ChannelCatalog& catalog = m_session->catalog();
    if (m_selectedGroup == ChannelGroupListModel::kFavourites)
        return m_session->marks().favourites();
    if (m_selectedGroup == ChannelGroupListModel::kRecent)
        return m_session->marks().recents();
    if (m_selectedGroup == ChannelGroupListModel::kAllChannels)
        return catalog.allInGroupOrder();
    const int group = catalog.groupIndex(m_selectedGroup);
    // A group name the catalog does not know gives an empty list.
    return group < 0 ? QList<int>() : catalog.groups()[group].channels;
}

void ChannelBrowserModel::showChannels() {
    // The counter goes up even for a direct fill, so a search still running cannot overwrite this
    // list later.
    const int generation = ++*m_generation;
    if (!m_session) {
        m_channels.reset(nullptr, {});
        setSearching(false);
        return;
    }
    if (m_needle.isEmpty()) {
        m_channels.reset(&m_session->catalog(), groupRows());
        m_channels.setMarking({}, m_markColor.name());
        setSearching(false);
        return;
    }
    setSearching(true);
    search(groupRows(), m_needle, generation);
}

void ChannelBrowserModel::setSearchText(const QString& text) {
    if (text == m_searchText)
        return;
    m_searchText = text;
    Q_EMIT searchTextChanged();
    // Line breaks separate the names in the index; no name holds one.
    QString needle = ChannelSearch::fold(text.trimmed());
    // "news\nhd" becomes "news hd", so a needle can never match across two names in the index.
    needle.replace(u'\n', u' ');
    // The folded needles are compared, so an edit that folds the same, such as an added trailing
    // space, does not search again.
    if (needle == m_needle)
        return;
    m_needle = needle;
    showChannels();
}

QCoro::Task<> ChannelBrowserModel::search(QList<int> rows, QString needle, int generation) {
    QPointer<ChannelBrowserModel> self(this);
    // This copy keeps the counter alive for the background task even if the model is destroyed
    // meanwhile.
    const std::shared_ptr<std::atomic<int>> current = m_generation;
    QFuture<std::shared_ptr<const ChannelSearchIndex>> building = m_session->searchIndex();
    const std::shared_ptr<const ChannelSearchIndex> index = co_await building;
    // Either check failing means a newer request or a destruction came while the index was being
    // built.
    if (!self || current->load() != generation)
        co_return;
    // Titles come from the guide on this thread; the matching does not.
    const QHash<QString, QString> titles = OnAirTitles::snapshot();
    QFuture<QList<int>> searching = runInBackground([index, rows, needle, titles, current, generation] {
        // The matcher also gets the counter and this generation. hits holds one entry per channel
        // index, set where the name matched.
        const std::vector<char> hits = index->matchNames(needle, *current, generation);
        if (hits.empty())
            return QList<int>();
        QSet<QString> keysOnAir;
        // Titles are folded the same way as the needle. A channel is also found when the programme
        // now on its guide key contains the needle.
        for (auto it = titles.cbegin(); it != titles.cend(); ++it)
            if (ChannelSearch::fold(it.value()).contains(needle))
                keysOnAir.insert(it.key());
        QList<int> found;
        for (const int channel : rows)
            if (hits[size_t(channel)] || (!keysOnAir.isEmpty() && keysOnAir.contains(index->keyOf(channel))))
                found.append(channel);
        return found;
    });
    QList<int> found = co_await searching;
    // The session is checked again because it may have been destroyed during the background match.
    if (!self || current->load() != generation || !m_session)
        co_return;
    m_channels.reset(&m_session->catalog(), std::move(found));
    m_channels.setMarking(needle, m_markColor.name());
    setSearching(false);
}

void ChannelBrowserModel::setSearching(bool searching) {
    if (searching == m_searching)
        return;
    m_searching = searching;
    Q_EMIT searchingChanged();
}

void ChannelBrowserModel::setMarkColor(const QColor& color) {
    if (color == m_markColor)
        return;
    m_markColor = color;
    // Highlights only need repainting while a search is active.
    if (!m_needle.isEmpty())
        m_channels.setMarking(m_needle, color.name());
    Q_EMIT markColorChanged();
}

void ChannelBrowserModel::setPlaying(int channelIndex, int route) {
    // An index outside the session's channels clears the playing mark.
    if (!m_session || channelIndex < 0 || channelIndex >= m_session->channels().size()) {
        m_channels.setPlaying({}, {}, {});
        return;
    }
    const ChannelWithRoutes& channel = m_session->channels()[channelIndex];
    const auto entry = channel.getRouteByIndex(route);
    // A route index the channel does not have leaves the URL empty.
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
    return EPGChannelMatcher::playlistChannelKey(m_session->channels()[channelIndex].defaultChannel());
}

bool ChannelBrowserModel::isFavourite(int channelIndex) const {
    return m_session && m_session->marks().isFavourite(channelIndex);
}

void ChannelBrowserModel::setFavourite(int channelIndex, bool favourite) {
    if (m_session)
        m_session->marks().setFavourite(channelIndex, favourite);
}

QVariantList ChannelBrowserModel::routesOf(int channelIndex) const {
    QVariantList out;
    if (!m_session || channelIndex < 0 || channelIndex >= m_session->channels().size())
        return out;
    for (const ChannelRoute& route : m_session->channels()[channelIndex].routes) {
        const M3UChannel& entry = route.channel;
        // A route counts as locked only for an "mpd" stream with a "clearkey" licence and a key
        // present. Any other combination is reported as unlocked.
        const bool isProtected = entry.streamType == QLatin1String("mpd") &&
                                 entry.licenseType == QStringLiteral("clearkey") &&
                                 entry.licenseKey.has_value();
        out.append(
            QVariantMap{{QStringLiteral("index"), route.index}, {QStringLiteral("locked"), isProtected}});
    }
    return out;
}
