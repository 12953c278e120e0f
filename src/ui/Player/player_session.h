#pragma once

#include "channel_catalog.h"
#include "channel_marks.h"
#include "channel_search.h"
#include "playlist/background_task.h"
#include "playlist/channel_with_routes.h"
#include "playlist/m3u_source.h"

#include <QFuture>
#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <memory>
#include <optional>

// What the player page opens with: the source, its merged channels and the
// guide address the playlist declared.
class PlayerSession : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made when a source is opened")
    Q_PROPERTY(QString sourceName READ sourceName CONSTANT)
    Q_PROPERTY(int channelCount READ channelCount CONSTANT)
    Q_PROPERTY(QString epgUrl READ epgUrlText CONSTANT)

public:
    // `catalog`, when given, is the grouping of `channels` made off the
    // interface thread; otherwise it is made on first use.
    PlayerSession(M3USource source, QList<ChannelWithRoutes> channels, std::optional<QString> epgUrl,
                  QObject* parent = nullptr, std::shared_ptr<const ChannelCatalog> catalog = {})
        : QObject(parent)
        , m_source(std::move(source))
        , m_channels(std::move(channels))
        , m_epgUrl(std::move(epgUrl))
        , m_catalog(std::move(catalog)) {}

    // A million channels take long to free: that happens on a worker.
    ~PlayerSession() override {
        // The marks hold the channels too; freed with the children, they would be the last holder.
        delete m_marks;
        m_marks = nullptr;
        // The search index (a folded name per channel) goes the same way.
        runInBackground([channels = std::move(m_channels), catalog = std::move(m_catalog),
                         searchIndex = std::move(m_searchIndex)]() mutable {
            channels = {};
            catalog.reset();
            searchIndex = {};
        });
    }

    const M3USource& source() const { return m_source; }
    const QList<ChannelWithRoutes>& channels() const { return m_channels; }
    // Grouped once, on first use, for every opening of the browser.
    const ChannelCatalog& catalog() const {
        if (!m_catalog)
            m_catalog = std::make_shared<const ChannelCatalog>(m_channels);
        return *m_catalog;
    }
    const std::optional<QString>& epgUrl() const { return m_epgUrl; }
    // Favourite and recent channels, loaded from the database on first use.
    ChannelMarks& marks() const {
        if (!m_marks)
            m_marks = new ChannelMarks(m_source.id(), m_channels, const_cast<PlayerSession*>(this));
        return *m_marks;
    }
    // The names folded for searching, built in the background on first use.
    QFuture<std::shared_ptr<const ChannelSearchIndex>> searchIndex() const;

    QString sourceName() const { return m_source.name(); }
    int channelCount() const { return int(m_channels.size()); }
    QString epgUrlText() const { return m_epgUrl.value_or(QString()); }

private:
    M3USource m_source;
    QList<ChannelWithRoutes> m_channels;
    std::optional<QString> m_epgUrl;
    mutable std::shared_ptr<const ChannelCatalog> m_catalog;
    mutable ChannelMarks* m_marks = nullptr;
    mutable QFuture<std::shared_ptr<const ChannelSearchIndex>> m_searchIndex;
};
