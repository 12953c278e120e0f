#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QtQml/qqmlregistration.h>

class ChannelCatalog;
class ChannelMarks;

// The browser's channel column: the channels of the selected group.
class ChannelListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by ChannelBrowserModel")

public:
    enum Role {
        NameRole = Qt::UserRole + 1,
        LogoRole,
        RouteCountRole,
        PlayingRole,
        ChannelIndexRole,
        KeyRole,
        FavouriteRole,
        // The name as styled text with the searched part marked; "" when nothing is marked.
        NameMarkupRole
    };

    using QAbstractListModel::QAbstractListModel;

    // `rows` are indices into the catalog's channels.
    void reset(const ChannelCatalog* catalog, QList<int> rows);
    // The channel now playing, for the highlight: by name, group and route address.
    void setPlaying(const QString& name, const QString& group, const QString& url);
    void setMarks(const ChannelMarks* marks);
    // After a channel was starred or unstarred.
    void updateFavourites();
    // The folded search text to mark in the names ("" for none), in that colour.
    void setMarking(const QString& foldedNeedle, const QString& color);
    const QList<int>& channelRows() const { return m_rows; }
    Q_INVOKABLE int channelIndexAt(int row) const {
        return row >= 0 && row < m_rows.size() ? m_rows[row] : -1;
    }
    int rowOfChannel(int channelIndex) const { return int(m_rows.indexOf(channelIndex)); }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    bool isPlaying(int channelIndex) const;

    const ChannelCatalog* m_catalog = nullptr;
    QList<int> m_rows;
    QString m_playingName, m_playingGroup, m_playingUrl;
    const ChannelMarks* m_marks = nullptr;
    QString m_needle, m_markColor;
};
