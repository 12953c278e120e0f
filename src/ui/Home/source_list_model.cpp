/*
 * Holds the home page's sources for QML. setSources replaces the whole list under one model reset.
 * at() gives bounds-checked access that the controller and the form use to turn a row into a
 * source. data() derives the flags each row shows from the source's optional fields.
 */
#include "source_list_model.h"

void SourceListModel::setSources(QList<M3USource> sources) {
    beginResetModel();
    m_sources = std::move(sources);
    endResetModel();
}

const M3USource* SourceListModel::at(int row) const {
    // Row -1, or one past the end after a reload shrank the list, gives null.
    return row >= 0 && row < m_sources.size() ? &m_sources[row] : nullptr;
}

int SourceListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_sources.size());
}

QVariant SourceListModel::data(const QModelIndex& index, int role) const {
    const M3USource* source = at(index.row());
    if (!source)
        return {};
    switch (role) {
    case NameRole:
        return source->name();
    case TypeIndexRole:
        // The enum's integer value, so QML can pick an icon or label by number.
        return int(source->type());
    case CachedRole:
        return source->cacheTime().has_value();
    case HasEpgRole:
        return source->epgUrl().has_value();
    case HasRequestSettingsRole:
        // A header map that is present but empty does not count as a request setting.
        return source->userAgent().has_value() ||
               (source->customHeaders() && !source->customHeaders()->isEmpty());
    }
    return {};
}

QHash<int, QByteArray> SourceListModel::roleNames() const {
    return {{NameRole, "name"},
            {TypeIndexRole, "typeIndex"},
            {CachedRole, "cached"},
            {HasEpgRole, "hasEpg"},
            {HasRequestSettingsRole, "hasRequestSettings"}};
}
