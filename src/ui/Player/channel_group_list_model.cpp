#include "channel_group_list_model.h"

#include "channel_catalog.h"

void ChannelGroupListModel::reset(const ChannelCatalog* catalog, const QString& selectedKey) {
    beginResetModel();
    m_catalog = catalog;
    m_selectedKey = selectedKey;
    endResetModel();
}

void ChannelGroupListModel::setSelectedKey(const QString& key) {
    const int before = rowOf(m_selectedKey);
    m_selectedKey = key;
    for (int row : {before, rowOf(key)})
        if (row >= 0)
            Q_EMIT dataChanged(index(row), index(row), {SelectedRole});
}

QString ChannelGroupListModel::keyAt(int row) const {
    if (!m_catalog || row < 0 || row > m_catalog->groups().size())
        return {};
    return row == 0 ? kAllChannels : m_catalog->groups()[row - 1].title;
}

int ChannelGroupListModel::rowOf(const QString& key) const {
    if (!m_catalog)
        return -1;
    if (key == kAllChannels)
        return 0;
    const int group = m_catalog->groupIndex(key);
    return group < 0 ? -1 : group + 1;
}

int ChannelGroupListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() || !m_catalog ? 0 : int(m_catalog->groups().size()) + 1;
}

QVariant ChannelGroupListModel::data(const QModelIndex& index, int role) const {
    if (!m_catalog || index.row() < 0 || index.row() >= rowCount())
        return {};
    const QString key = keyAt(index.row());
    switch (role) {
    case KeyRole:
        return key;
    case CountRole:
        return index.row() == 0 ? int(m_catalog->channels().size())
                                : int(m_catalog->groups()[index.row() - 1].channels.size());
    case SelectedRole:
        return key == m_selectedKey;
    }
    return {};
}

QHash<int, QByteArray> ChannelGroupListModel::roleNames() const {
    return {{KeyRole, "groupKey"}, {CountRole, "channelCount"}, {SelectedRole, "selected"}};
}
