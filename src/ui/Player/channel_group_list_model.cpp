/*
 * Presents the group column as a flat list of string keys: the shown marked entries first, then
 * the all-channels key, then each catalog group by title. keyAt and rowOf map rows and keys both
 * ways, placing catalog group i at row i + 1 + the marked count. Until reset supplies a catalog,
 * the model has no rows and lookups return an empty key or -1.
 */
#include "channel_group_list_model.h"

#include "channel_catalog.h"
#include "channel_marks.h"

QStringList ChannelGroupListModel::shownMarks() const {
    QStringList out;
    // Marked entries show only while both catalog and marks are set and the list is non-empty.
    // Favourites always comes before Recent.
    if (m_catalog && m_marks) {
        if (!m_marks->favourites().isEmpty())
            out.append(kFavourites);
        if (!m_marks->recents().isEmpty())
            out.append(kRecent);
    }
    return out;
}

void ChannelGroupListModel::reset(const ChannelCatalog* catalog, const ChannelMarks* marks,
                                  const QString& selectedKey) {
    beginResetModel();
    m_catalog = catalog;
    m_marks = marks;
    m_marked = shownMarks();
    m_selectedKey = selectedKey;
    endResetModel();
}

void ChannelGroupListModel::updateMarks() {
    const QStringList wanted = shownMarks();
    // Row by row, so the column keeps its scroll position.
    for (const QString& key : {kFavourites, kRecent}) {
        const qsizetype has = m_marked.indexOf(key);
        const bool want = wanted.contains(key);
        if (want && has < 0) {
            // Favourites goes to row 0, and Recent goes after whatever marked entry remains, so it
            // lands at row 0 or 1.
            const int row = key == kFavourites ? 0 : int(m_marked.size());
            beginInsertRows({}, row, row);
            m_marked.insert(row, key);
            endInsertRows();
        } else if (!want && has >= 0) {
            beginRemoveRows({}, int(has), int(has));
            m_marked.removeAt(has);
            endRemoveRows();
        }
    }
    // The marked rows' counts may change even when no row was added or removed, so every marked
    // row is refreshed.
    if (!m_marked.isEmpty())
        Q_EMIT dataChanged(index(0), index(int(m_marked.size()) - 1), {CountRole});
}

void ChannelGroupListModel::setSelectedKey(const QString& key) {
    // The old row is found before the key changes, so both the previous and the new selection are
    // repainted. A row of -1 (unknown key) is skipped.
    const int before = rowOf(m_selectedKey);
    m_selectedKey = key;
    for (int row : {before, rowOf(key)})
        if (row >= 0)
            Q_EMIT dataChanged(index(row), index(row), {SelectedRole});
}

QString ChannelGroupListModel::keyAt(int row) const {
    if (!m_catalog || row < 0 || row >= rowCount())
        return {};
    if (row < m_marked.size())
        return m_marked[row];
    row -= int(m_marked.size());
    // Example: with only Favourites shown, row 1 is All Channels and row 3 is catalog group 1.
    return row == 0 ? kAllChannels : m_catalog->groups()[row - 1].title;
}

int ChannelGroupListModel::rowOf(const QString& key) const {
    if (!m_catalog)
        return -1;
    if (const qsizetype marked = m_marked.indexOf(key); marked >= 0)
        return int(marked);
    if (key == kAllChannels)
        return int(m_marked.size());
    // A marked key that is not currently shown has no row.
    if (key == kFavourites || key == kRecent)
        return -1;
    const int group = m_catalog->groupIndex(key);
    return group < 0 ? -1 : group + 1 + int(m_marked.size());
}

int ChannelGroupListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() || !m_catalog ? 0 : int(m_catalog->groups().size() + 1 + m_marked.size());
}

QVariant ChannelGroupListModel::data(const QModelIndex& index, int role) const {
    if (!m_catalog || index.row() < 0 || index.row() >= rowCount())
        return {};
    const QString key = keyAt(index.row());
    switch (role) {
    case KeyRole:
        return key;
    case CountRole:
        if (key == kFavourites)
            return int(m_marks->favourites().size());
        if (key == kRecent)
            return int(m_marks->recents().size());
        if (key == kAllChannels)
            return int(m_catalog->channels().size());
        return int(m_catalog->groups()[index.row() - 1 - m_marked.size()].channels.size());
    case SelectedRole:
        return key == m_selectedKey;
    }
    return {};
}

QHash<int, QByteArray> ChannelGroupListModel::roleNames() const {
    return {{KeyRole, "groupKey"}, {CountRole, "channelCount"}, {SelectedRole, "selected"}};
}
