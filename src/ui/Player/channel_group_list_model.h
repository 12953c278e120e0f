#pragma once

#include <QAbstractListModel>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

class ChannelCatalog;
class ChannelMarks;

// The browser's group column: "Favourites" and "Recent" when they hold
// channels, then "All Channels", then the groups in order.
class ChannelGroupListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by ChannelBrowserModel")

public:
    static inline const QString kAllChannels = QStringLiteral("__ALL_CHANNELS__");
    static inline const QString kFavourites = QStringLiteral("__FAVOURITES__");
    static inline const QString kRecent = QStringLiteral("__RECENT__");

    // Labels are made in QML, where they follow the language.
    enum Role { KeyRole = Qt::UserRole + 1, CountRole, SelectedRole };

    using QAbstractListModel::QAbstractListModel;

    void reset(const ChannelCatalog* catalog, const ChannelMarks* marks, const QString& selectedKey);
    // Shows or hides the marked groups and updates their counts.
    void updateMarks();
    void setSelectedKey(const QString& key);
    QString keyAt(int row) const;
    int rowOf(const QString& key) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    QStringList shownMarks() const;

    const ChannelCatalog* m_catalog = nullptr;
    const ChannelMarks* m_marks = nullptr;
    QStringList m_marked; // the marked groups shown, in order
    QString m_selectedKey;
};
