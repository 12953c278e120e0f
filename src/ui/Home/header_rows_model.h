#pragma once

#include "shell/ordered_map.h"

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

// The editable header rows of the source dialog.
class HeaderRowsModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by SourceForm")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role { NameRole = Qt::UserRole + 1, ValueRole };

    using QAbstractListModel::QAbstractListModel;

    int count() const { return int(m_rows.size()); }
    Q_INVOKABLE void addRow(const QString& name = {}, const QString& value = {});
    Q_INVOKABLE void removeRow(int row);
    Q_INVOKABLE void setName(int row, const QString& name);
    Q_INVOKABLE void setValue(int row, const QString& value);
    void clear();

    // The rows as headers: names and values trimmed, rows with an empty name
    // or value left out, a later row replacing an earlier one of the same name.
    HeaderMap collect() const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void countChanged();

private:
    QList<QPair<QString, QString>> m_rows;
};
