#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QPointer>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

class ChannelCatalog;
class EPGProvider;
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
        ProgrammeTitleRole,
        ProgrammeProgressRole,
        FavouriteRole,
        // The name as styled text with the searched part marked; "" when nothing is marked.
        NameMarkupRole
    };

    explicit ChannelListModel(QObject* parent = nullptr);

    // Where the rows' programmes come from; null shows none.
    void setGuide(EPGProvider* guide);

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
    // Re-reads the programme roles; rows whose text is unchanged are not redrawn.
    void refreshProgrammes();

    const ChannelCatalog* m_catalog = nullptr;
    QList<int> m_rows;
    QString m_playingName, m_playingGroup, m_playingUrl;
    QPointer<EPGProvider> m_guide;
    // One timer for the whole list keeps the progress bars moving and
    // replaces programmes that ended.
    QTimer m_programmeTimer;
    const ChannelMarks* m_marks = nullptr;
    QString m_needle, m_markColor;
};
