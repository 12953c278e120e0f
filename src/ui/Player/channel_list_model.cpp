/*
 * Serves the channel column. Each row maps through m_rows to a catalog channel index, and data
 * reads that channel's name, logo, routes, playing highlight, favourite flag, current guide
 * programme and search marking. The setters for the playing channel, marks and marking store their
 * inputs and report every row changed for just their role instead of resetting. reset replaces the
 * catalog and rows wholesale. Programme roles are refreshed when the guide reports a change and
 * every 30 seconds while a loaded guide is set.
 */
#include "channel_list_model.h"

#include "channel_catalog.h"
#include "channel_marks.h"
#include "channel_search.h"
#include "guide/epg_channel_matcher.h"
#include "guide/epg_provider.h"

namespace {

QString guideKey(const ChannelWithRoutes& channel) {
    return EPGChannelMatcher::playlistChannelKey(channel.defaultChannel());
}

} // namespace

ChannelListModel::ChannelListModel(QObject* parent)
    : QAbstractListModel(parent) {
    m_programmeTimer.setInterval(30'000);
    connect(&m_programmeTimer, &QTimer::timeout, this, &ChannelListModel::refreshProgrammes);
}

void ChannelListModel::setGuide(EPGProvider* guide) {
    if (guide == m_guide)
        return;
    // Dropping every connection from the old guide stops its changed signal from refreshing this
    // list.
    if (m_guide)
        disconnect(m_guide, nullptr, this, nullptr);
    m_guide = guide;
    if (guide)
        connect(guide, &EPGProvider::changed, this, &ChannelListModel::refreshProgrammes);
    refreshProgrammes();
}

void ChannelListModel::refreshProgrammes() {
    // The timer runs only while a loaded guide is set, because without one the programme roles
    // read empty and never need ticking.
    if (m_guide && m_guide->isLoaded())
        m_programmeTimer.start();
    else
        m_programmeTimer.stop();
    if (!m_rows.isEmpty())
        Q_EMIT dataChanged(index(0), index(int(m_rows.size()) - 1),
                           {ProgrammeTitleRole, ProgrammeProgressRole});
}

void ChannelListModel::reset(const ChannelCatalog* catalog, QList<int> rows) {
    beginResetModel();
    m_catalog = catalog;
    m_rows = std::move(rows);
    endResetModel();
}

void ChannelListModel::setPlaying(const QString& name, const QString& group, const QString& url) {
    m_playingName = name;
    m_playingGroup = group;
    m_playingUrl = url;
    if (!m_rows.isEmpty())
        Q_EMIT dataChanged(index(0), index(int(m_rows.size()) - 1), {PlayingRole});
}

void ChannelListModel::setMarks(const ChannelMarks* marks) {
    m_marks = marks;
    updateFavourites();
}

void ChannelListModel::updateFavourites() {
    // The view only looks at the rows it shows.
    if (!m_rows.isEmpty())
        Q_EMIT dataChanged(index(0), index(int(m_rows.size()) - 1), {FavouriteRole});
}

void ChannelListModel::setMarking(const QString& foldedNeedle, const QString& color) {
    // An unchanged needle and colour emit nothing, so repeated calls do not redraw the view.
    if (foldedNeedle == m_needle && color == m_markColor)
        return;
    m_needle = foldedNeedle;
    m_markColor = color;
    if (!m_rows.isEmpty())
        Q_EMIT dataChanged(index(0), index(int(m_rows.size()) - 1), {NameMarkupRole});
}

bool ChannelListModel::isPlaying(int channelIndex) const {
    // An empty URL means nothing is playing. A channel matches when its name and group agree and
    // any one of its routes has the playing URL, so it is highlighted whichever route plays.
    if (m_playingUrl.isEmpty())
        return false;
    const ChannelWithRoutes& channel = m_catalog->channels()[channelIndex];
    if (channel.name != m_playingName || channel.group != m_playingGroup)
        return false;
    for (const ChannelRoute& route : channel.routes)
        if (route.channel.url == m_playingUrl)
            return true;
    return false;
}

int ChannelListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant ChannelListModel::data(const QModelIndex& index, int role) const {
    const int channelIndex = channelIndexAt(index.row());
    // Rows outside m_rows map to -1 and yield an invalid QVariant.
    if (!m_catalog || channelIndex < 0)
        return {};
    const ChannelWithRoutes& channel = m_catalog->channels()[channelIndex];
    switch (role) {
    case NameRole:
        return channel.name;
    case LogoRole:
        return channel.logo.value_or(QString());
    case RouteCountRole:
        return int(channel.routes.size());
    case PlayingRole:
        return isPlaying(channelIndex);
    case ChannelIndexRole:
        return channelIndex;
    case KeyRole: // the guide looks channels up by this
        return guideKey(channel);
    case ProgrammeTitleRole:
    case ProgrammeProgressRole: {
        const std::optional<EPGProgram> programme =
            m_guide ? m_guide->getCurrentProgramme(guideKey(channel)) : std::nullopt;
        if (role == ProgrammeTitleRole)
            return programme ? programme->title() : QString();
        return programme ? programme->progress() : 0;
    }
    case FavouriteRole:
        return m_marks && m_marks->isFavourite(channelIndex);
    case NameMarkupRole: {
        const auto [start, end] = ChannelSearch::find(channel.name, m_needle);
        if (start < 0)
            return QString();
        // Each of the three parts is escaped separately so only the inserted tags are markup.
        // Example: name "News 24" with start 5 and end 7 gives "News ", then "24" marked, then "".
        return channel.name.left(start).toHtmlEscaped() + QStringLiteral("<b><font color=\"") + m_markColor +
               QStringLiteral("\">") + channel.name.mid(start, end - start).toHtmlEscaped() +
               QStringLiteral("</font></b>") + channel.name.mid(end).toHtmlEscaped();
    }
    }
    return {};
}

QHash<int, QByteArray> ChannelListModel::roleNames() const {
    return {{NameRole, "name"},
            {LogoRole, "logo"},
            {RouteCountRole, "routeCount"},
            {PlayingRole, "playing"},
            {ChannelIndexRole, "channelIndex"},
            {KeyRole, "channelKey"},
            {ProgrammeTitleRole, "programmeTitle"},
            {ProgrammeProgressRole, "programmeProgress"},
            {FavouriteRole, "favourite"},
            {NameMarkupRole, "nameMarkup"}};
}
