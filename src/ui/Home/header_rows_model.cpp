/*
 * Keeps the source dialog's header rows as an ordered list of name/value pairs for a QML repeater.
 * Adding, removing and clearing go through the model's insert, remove and reset notifications,
 * each followed by countChanged. Edits to an existing row change the stored text without any
 * signal. collect turns the rows into a HeaderMap when the form is stored.
 */
#include "header_rows_model.h"

void HeaderRowsModel::addRow(const QString& name, const QString& value) {
    // The new row goes after the last, so its first and last index are both the current size.
    beginInsertRows({}, int(m_rows.size()), int(m_rows.size()));
    m_rows.append({name, value});
    endInsertRows();
    Q_EMIT countChanged();
}

void HeaderRowsModel::removeRow(int row) {
    // An index that is out of range is ignored without a signal.
    if (row < 0 || row >= m_rows.size())
        return;
    beginRemoveRows({}, row, row);
    m_rows.removeAt(row);
    endRemoveRows();
    Q_EMIT countChanged();
}

// Edits come from the row's own field: the model updates silently so the
// field keeps its cursor.
void HeaderRowsModel::setName(int row, const QString& name) {
    // No dataChanged is emitted. data() still returns the new text to the next reader.
    if (row >= 0 && row < m_rows.size())
        m_rows[row].first = name;
}

void HeaderRowsModel::setValue(int row, const QString& value) {
    if (row >= 0 && row < m_rows.size())
        m_rows[row].second = value;
}

void HeaderRowsModel::clear() {
    beginResetModel();
    m_rows.clear();
    endResetModel();
    Q_EMIT countChanged();
}

HeaderMap HeaderRowsModel::collect() const {
    HeaderMap headers;
    for (const auto& [name, value] : m_rows) {
        const QString n = name.trimmed();
        const QString v = value.trimmed();
        // Trimming comes first, so a row of "  X-Key " and " " is dropped because its value is
        // empty.
        if (!n.isEmpty() && !v.isEmpty())
            headers.insert(n, v);
    }
    return headers;
}

int HeaderRowsModel::rowCount(const QModelIndex& parent) const {
    // A flat list: a valid parent has no children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant HeaderRowsModel::data(const QModelIndex& index, int role) const {
    if (index.row() < 0 || index.row() >= m_rows.size())
        return {};
    const auto& row = m_rows[index.row()];
    return role == NameRole ? row.first : role == ValueRole ? row.second : QVariant();
}

QHash<int, QByteArray> HeaderRowsModel::roleNames() const {
    return {{NameRole, "headerName"}, {ValueRole, "headerValue"}};
}
