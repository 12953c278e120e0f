#pragma once

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

class ChannelCatalog;

// The browser's group column: "All Channels" first, then the groups in order.
class ChannelGroupListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by ChannelBrowserModel")

public:
    static inline const QString kAllChannels = QStringLiteral("__ALL_CHANNELS__");

    // Labels are made in QML, where they follow the language.
    enum Role { KeyRole = Qt::UserRole + 1, CountRole, SelectedRole };

    using QAbstractListModel::QAbstractListModel;

    void reset(const ChannelCatalog* catalog, const QString& selectedKey);
    void setSelectedKey(const QString& key);
    QString keyAt(int row) const;
    int rowOf(const QString& key) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    const ChannelCatalog* m_catalog = nullptr;
    QString m_selectedKey;
};
