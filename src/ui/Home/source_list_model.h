#pragma once

#include "playlist/m3u_source.h"

#include <QAbstractListModel>
#include <QList>
#include <QtQml/qqmlregistration.h>

// The home page's sources, in the order given (newest first).
class SourceListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by HomeController")

public:
    enum Role { NameRole = Qt::UserRole + 1, TypeIndexRole, CachedRole, HasEpgRole, HasRequestSettingsRole };

    using QAbstractListModel::QAbstractListModel;

    void setSources(QList<M3USource> sources);
    const QList<M3USource>& sources() const { return m_sources; }
    // Null for a row that no longer exists.
    const M3USource* at(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    QList<M3USource> m_sources;
};
