#pragma once

#include "epg_data_with_source.h"
#include "epg_program.h"
#include "playlist/m3u_channel.h"
#include "playlist/m3u_source.h"
#include "shell/ordered_map.h"

#include <QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QTimer>
#include <optional>

// The loaded programme guide of the source being played, shared by every
// screen. Downloads, library parsing, matching and grouping run off the
// interface thread; the state below is only touched on it. A load never
// fails: a guide that cannot be had is logged and skipped.
class EPGProvider : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY changed)
    Q_PROPERTY(bool isLoaded READ isLoaded NOTIFY changed)

public:
    // One guide to fetch, with the request headers that go with it.
    struct GuideSource {
        QString url;
        std::optional<HeaderMap> headers;
        std::optional<QString> userAgent;
    };

    explicit EPGProvider(QObject* parent = nullptr);
    ~EPGProvider() override;

    bool isLoading() const { return m_isLoading; }
    bool isLoaded() const { return m_isLoaded; }
    const QList<EPGDataWithSource>& epgDataList() const { return m_epgDataList; }
    const std::optional<M3USource>& currentSource() const { return m_currentSource; }

    QCoro::Task<> loadEPG(M3USource source, QList<M3UChannel> m3uChannels,
                          std::optional<QString> headerEpgUrl);
    void cancelEPGLoading();

    std::optional<EPGProgram> getCurrentProgramme(const QString& channelKey);
    // The title on air of every matched channel, by channel key (for searching).
    QHash<QString, QString> currentTitles() const;
    QList<EPGProgram> getProgrammesForDate(const QString& channelKey, const QDateTime& date) const;
    QList<QDateTime> getAvailableDates(const QString& channelKey) const;

    void dispose();

    // Loaded guides without a download, for benchmarks of the screens.
    void setLoadedForTesting(QList<EPGDataWithSource> guides);

    // Header guide, then the source's, then the global one; empty URLs left out.
    static QList<GuideSource> collectGuideSources(const M3USource& source,
                                                  const std::optional<QString>& headerEpgUrl);

Q_SIGNALS:
    // Listeners re-read whatever they show.
    void changed();

private:
    void _startProgressUpdate();
    void _updateCurrentProgrammes();
    std::optional<EPGProgram> findCurrent(const QString& channelKey) const;

    QList<EPGDataWithSource> m_epgDataList;
    std::optional<M3USource> m_currentSource;
    // Keys some screen asked for; nothing stored means "no programme on air".
    QHash<QString, std::optional<EPGProgram>> m_currentProgrammes;
    bool m_isLoading = false;
    bool m_isLoaded = false;
    bool m_isCancelled = false;
    quint64 m_generation = 0;
    QTimer m_progressTimer;
};
