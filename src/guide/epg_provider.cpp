/*
 * EPGProvider loads the guides of a playlist source. It collects the guide addresses, and for each
 * one it downloads the file, reads its channel list and matches the playlist channels on a pool
 * thread. It then parses only the matched channels' programmes, groups them by channel on a pool
 * thread and appends the result to m_epgDataList. After every await, a generation counter, a
 * cancel flag and a QPointer let a stale, cancelled or orphaned load stop before it touches the
 * fields. Lookups walk the loaded guides in load order. A 30-second timer refreshes cached current
 * programmes and emits changed when a title differs.
 */
#include "epg_provider.h"

#include "epg_channel_matcher.h"
#include "epg_parser.h"
#include "epg_service.h"
#include "guide_clock.h"
#include "native_epg_service.h"
#include "playlist/background_task.h"
#include "shell/logger_service.h"
#include "shell/settings_service.h"

#include <QCoroFuture>
#include <QPointer>
#include <QScopeGuard>
#include <QSet>
#include <algorithm>
#include <exception>
#include <utility>

namespace {

// The exception text is read in the local 8-bit encoding.
QString describe(const std::exception& error) {
    return QString::fromLocal8Bit(error.what());
}

// Runs on a pool thread: a large guide holds hundreds of thousands of programmes.
OrderedMap<QList<EPGProgram>> groupByChannel(const QList<EPGProgram>& programmes) {
    // Groups keep the order in which each channel id first appears. Each group is sorted by start
    // instant, and the stable sort keeps guide order among equal starts.
    OrderedMap<QList<EPGProgram>> groups;
    QHash<QString, QList<EPGProgram>> byId;
    QStringList order;
    for (const EPGProgram& p : programmes) {
        auto it = byId.find(p.channelId());
        if (it == byId.end()) {
            order.append(p.channelId());
            it = byId.insert(p.channelId(), {});
        }
        it->append(p);
    }
    for (const QString& id : order) {
        QList<EPGProgram>& list = byId[id];
        std::stable_sort(list.begin(), list.end(),
                         [](const EPGProgram& a, const EPGProgram& b) { return a.startMs() < b.startMs(); });
        groups.insert(id, list);
    }
    return groups;
}

// Expects a list sorted by start and stops at the first programme starting after now. Its strict
// bounds match isLiveAt. When programmes overlap, the earliest-starting live one wins.
std::optional<EPGProgram> currentIn(const QList<EPGProgram>& sorted, qint64 nowMs) {
    for (const EPGProgram& p : sorted) {
        if (p.startMs() > nowMs)
            break;
        if (p.startMs() < nowMs && p.endMs() > nowMs)
            return p;
    }
    return std::nullopt;
}

// Frees guides on a pool thread: half a million programmes take the
// interface thread well over a frame to free.
void releaseGuides(QList<EPGDataWithSource> guides) {
    // An empty list holds nothing worth moving to a pool thread.
    if (!guides.isEmpty())
        releaseInBackground(std::move(guides));
}

// Lets the refresh compare programmes by title; two empty values compare equal.
std::optional<QString> titleOf(const std::optional<EPGProgram>& p) {
    return p ? std::optional<QString>(p->title()) : std::nullopt;
}

} // namespace

EPGProvider::EPGProvider(QObject* parent)
    : QObject(parent) {
    // The timer is only started once a load succeeds, through _startProgressUpdate.
    m_progressTimer.setInterval(30'000);
    connect(&m_progressTimer, &QTimer::timeout, this, &EPGProvider::_updateCurrentProgrammes);
}

EPGProvider::~EPGProvider() = default;

// Order of precedence: the playlist header's address, then the source's own, then the global
// setting with the global headers and user agent. Missing or empty addresses are skipped, and
// duplicate addresses are kept.
QList<EPGProvider::GuideSource> EPGProvider::collectGuideSources(const M3USource& source,
                                                                 const std::optional<QString>& headerEpgUrl) {
    QList<GuideSource> sources;
    const auto add = [&](const std::optional<QString>& url, std::optional<HeaderMap> headers,
                         std::optional<QString> userAgent) {
        if (url && !url->isEmpty())
            sources.append(GuideSource{*url, std::move(headers), std::move(userAgent)});
    };
    add(headerEpgUrl, source.customHeaders(), source.userAgent());
    add(source.epgUrl(), source.customHeaders(), source.userAgent());
    add(SettingsService::getGlobalEPGUrl(), SettingsService::getGlobalEPGHeaders(),
        SettingsService::getGlobalEPGUserAgent());
    return sources;
}

QCoro::Task<> EPGProvider::loadEPG(M3USource source, QList<M3UChannel> m3uChannels,
                                   std::optional<QString> headerEpgUrl) {
    // The playlist's entries may be a million: this load may hold the last reference.
    const auto dropEntries = qScopeGuard([&m3uChannels] { releaseInBackground(std::move(m3uChannels)); });
    const QList<GuideSource> sources = collectGuideSources(source, headerEpgUrl);
    // With nothing to load, the old guides and cache are dropped and the provider reports not
    // loaded. It still records the source as current.
    if (sources.isEmpty()) {
        LoggerService::d(QStringLiteral("EPG Provider: No EPG URL configured for source ") + source.name());
        m_progressTimer.stop();
        m_currentProgrammes.clear();
        releaseGuides(std::exchange(m_epgDataList, {}));
        m_isLoading = false;
        m_isLoaded = false;
        m_currentSource = source;
        ++m_generation; // a load still running must not fill the fields again
        Q_EMIT changed();
        co_return;
    }
    // A repeat request for the source already loading is ignored. A different source goes ahead,
    // and its new generation makes the running load stop at its next check.
    if (m_isLoading && m_currentSource && m_currentSource->id() == source.id()) {
        LoggerService::d(QStringLiteral("EPG Provider: Already loading EPG for ") + source.name());
        co_return;
    }

    const int n = int(sources.size());
    LoggerService::i(QStringLiteral("EPG Provider: Loading ") + QString::number(n) +
                     QStringLiteral(" EPG sources for ") + source.name());
    m_isLoading = true;
    m_currentSource = source;
    m_isCancelled = false;
    m_currentProgrammes.clear();
    releaseGuides(std::exchange(m_epgDataList, {}));
    // A later load takes the fields over; this one must then leave them alone.
    const quint64 generation = ++m_generation;
    Q_EMIT changed();

    // Read once per load and shared by every guide source of this load.
    const StringListMap customMapping = SettingsService::getCustomEPGMapping();
    LoggerService::d(QStringLiteral("EPG Provider: Loaded ") + QString::number(customMapping.size()) +
                     QStringLiteral(" custom EPG mappings"));

    // The provider may be destroyed during any await. stopped checks the pointer before reading
    // any member.
    QPointer<EPGProvider> self(this);
    const auto stopped = [&](const char* when) {
        if (!self)
            return true;
        if (m_generation != generation) {
            LoggerService::d(QStringLiteral("EPG Provider: Load for ") + source.name() +
                             QStringLiteral(" superseded by a newer load"));
            return true;
        }
        // Only the current load acknowledges a cancel; it is the one that clears m_isLoading.
        if (!m_isCancelled)
            return false;
        LoggerService::d(QStringLiteral("EPG Provider: Loading cancelled") + QLatin1String(when));
        m_isLoading = false;
        return true;
    };

    int successCount = 0;
    for (int i = 1; i <= n; ++i) {
        const GuideSource& guide = sources[i - 1];
        if (stopped(""))
            co_return;
        LoggerService::i(QStringLiteral("EPG Provider: Loading EPG source ") + QString::number(i) + u'/' +
                         QString::number(n) + QStringLiteral(": ") + guide.url);
        try {
            std::optional<HeaderMap> headers = guide.headers;
            // An empty header map is passed as no headers at all.
            if (headers && headers->isEmpty())
                headers.reset();
            auto download = EPGService::downloadAndCacheEPG2(guide.url, headers, guide.userAgent);
            const QString path = co_await download;
            if (stopped(" after download"))
                co_return;
            LoggerService::d(QStringLiteral("EPG Provider: Downloaded EPG file to ") + path);

            LoggerService::d(QStringLiteral("EPG Provider: Parsing channels only using Native..."));
            auto listing = NativeEpgService::parseChannelsOnly(path);
            QList<EPGChannel> epgChannels = co_await listing;
            if (stopped(" after channel parsing"))
                co_return;
            LoggerService::d(QStringLiteral("EPG Provider: Native parsed ") +
                             QString::number(epgChannels.size()) + QStringLiteral(" channels"));
            LoggerService::d(QStringLiteral("EPG Provider: Matching channels in background..."));

            QFuture<EPGMatchResult> matching = EPGChannelMatcher::matchChannelsInBackground(
                EPGMatchRequest{m3uChannels, std::move(epgChannels), customMapping});
            const EPGMatchResult match = co_await matching;
            if (stopped(" after matching"))
                co_return;
            const int matched = match.stats.matchedChannels;
            const int total = match.stats.totalChannels;
            const double percent = total == 0 ? 0.0 : double(matched) / double(total) * 100.0;
            LoggerService::i(QStringLiteral("EPG Provider: Matched ") + QString::number(matched) + u'/' +
                             QString::number(total) + QStringLiteral(" channels (") +
                             QString::number(percent, 'f', 1) + QStringLiteral("%)"));

            // Distinct guide ids in mapping order, so the programme parse reads only the matched
            // channels.
            QStringList ids;
            QSet<QString> seen;
            for (const auto& entry : match.mapping)
                if (!seen.contains(entry.second)) {
                    seen.insert(entry.second);
                    ids.append(entry.second);
                }
            // A guide with no matched channels is skipped without counting as a success or a
            // failure.
            if (ids.isEmpty()) {
                LoggerService::w(
                    QStringLiteral("EPG Provider: No matched channels, skipping programme parsing"));
                continue;
            }

            LoggerService::d(QStringLiteral("EPG Provider: Parsing ") + QString::number(ids.size()) +
                             QStringLiteral(" matched channels using Native..."));
            auto parsing = NativeEpgService::parseEPGForChannels(path, ids);
            QList<EPGProgram> programmes = co_await parsing;
            if (stopped(" after programme parsing"))
                co_return;
            LoggerService::d(QStringLiteral("EPG Provider: Native parsed ") +
                             QString::number(programmes.size()) + QStringLiteral(" programmes"));

            QFuture<OrderedMap<QList<EPGProgram>>> grouping =
                runInBackground([programmes] { return groupByChannel(programmes); });
            OrderedMap<QList<EPGProgram>> groups = co_await grouping;
            // There is no cancel check here: a cancel that arrives during grouping is seen by the
            // next stopped call, after this guide is stored.
            if (!self || m_generation != generation)
                co_return;
            m_epgDataList.append(
                EPGDataWithSource{EPGData{std::move(programmes)}, match.mapping, std::move(groups)});
            ++successCount;
            LoggerService::i(QStringLiteral("EPG Provider: Successfully loaded EPG source ") +
                             QString::number(i) + QStringLiteral(": ") + guide.url);
        } catch (const std::exception& error) {
            if (!self)
                co_return;
            LoggerService::w(QStringLiteral("EPG Provider: Failed to load EPG source ") + QString::number(i) +
                             QStringLiteral(" (") + guide.url + QStringLiteral("): ") + describe(error));
            LoggerService::d(QStringLiteral("Stack trace: at EPGProvider::loadEPG"));
        }
    }
    // A last check so a superseded or cancelled load cannot publish its result.
    if (stopped(""))
        co_return;

    // One loaded guide is enough to count the whole load as loaded.
    if (successCount > 0) {
        LoggerService::i(QStringLiteral("EPG Provider: Successfully loaded ") +
                         QString::number(successCount) + u'/' + QString::number(n) +
                         QStringLiteral(" EPG sources"));
        m_isLoading = false;
        m_isLoaded = true;
        Q_EMIT changed();
        _startProgressUpdate();
    } else {
        LoggerService::e(QStringLiteral("EPG Provider: All EPG sources failed"));
        m_isLoading = false;
        m_isLoaded = false;
        Q_EMIT changed();
    }
}

// Only sets flags; the running load notices at its next check. Because m_isLoading is now false, a
// new load of the same source can start at once.
void EPGProvider::cancelEPGLoading() {
    if (!m_isLoading)
        return;
    LoggerService::d(QStringLiteral("EPG Provider: Cancelling EPG loading..."));
    m_isCancelled = true;
    m_isLoading = false;
}

// The first guide that maps the key and has a live programme wins. A guide that maps the key but
// has nothing live falls through to the next guide.
std::optional<EPGProgram> EPGProvider::findCurrent(const QString& channelKey) const {
    const qint64 nowMs = GuideClock::now().toMSecsSinceEpoch();
    for (const EPGDataWithSource& guide : m_epgDataList) {
        const std::optional<QString> id = guide.channelMapping.value(channelKey);
        if (!id)
            continue;
        const std::optional<QList<EPGProgram>> list = guide.programmesByChannel.value(*id);
        if (!list || list->isEmpty())
            continue;
        if (std::optional<EPGProgram> found = currentIn(*list, nowMs))
            return found;
    }
    return std::nullopt;
}

// A cached programme is returned only while it is live. Otherwise the lookup is redone and stored,
// even when nothing is found, and that key is then kept fresh by the timer.
std::optional<EPGProgram> EPGProvider::getCurrentProgramme(const QString& channelKey) {
    if (!m_isLoaded || m_epgDataList.isEmpty() || channelKey.trimmed().isEmpty())
        return std::nullopt;
    if (const auto it = m_currentProgrammes.constFind(channelKey); it != m_currentProgrammes.constEnd())
        if (*it && (*it)->isLive())
            return *it;
    std::optional<EPGProgram> found = findCurrent(channelKey);
    m_currentProgrammes.insert(channelKey, found);
    return found;
}

// Each key is reported once, from the first guide that maps it. findCurrent searches every guide,
// so the title may come from a later guide. Nothing is cached here.
QHash<QString, QString> EPGProvider::currentTitles() const {
    QHash<QString, QString> out;
    if (!m_isLoaded)
        return out;
    for (const EPGDataWithSource& guide : m_epgDataList)
        for (const auto& [key, id] : guide.channelMapping)
            if (!out.contains(key))
                if (const std::optional<EPGProgram> programme = findCurrent(key))
                    out.insert(key, programme->title());
    return out;
}

// The first guide that maps the key and has programmes on that day answers.
QList<EPGProgram> EPGProvider::getProgrammesForDate(const QString& channelKey, const QDateTime& date) const {
    if (!m_isLoaded)
        return {};
    for (const EPGDataWithSource& guide : m_epgDataList) {
        const std::optional<QString> id = guide.channelMapping.value(channelKey);
        if (!id)
            continue;
        // The channel's own list holds everything the day filter would keep.
        const QList<EPGProgram> own = guide.programmesByChannel.value(*id, {});
        QList<EPGProgram> day = EPGParser::getProgrammesForDate(*id, date, own);
        if (!day.isEmpty())
            return day;
    }
    return {};
}

// Days come from the local start dates of the first guide that has any programmes for the key.
// They are returned as local midnights in ascending order.
QList<QDateTime> EPGProvider::getAvailableDates(const QString& channelKey) const {
    if (!m_isLoaded)
        return {};
    for (const EPGDataWithSource& guide : m_epgDataList) {
        const std::optional<QString> id = guide.channelMapping.value(channelKey);
        if (!id)
            continue;
        const QList<EPGProgram> own = guide.programmesByChannel.value(*id, {});
        QSet<QDate> days;
        for (const EPGProgram& p : own)
            days.insert(p.startTime().date());
        if (days.isEmpty())
            continue;
        QList<QDate> sorted(days.begin(), days.end());
        std::sort(sorted.begin(), sorted.end());
        QList<QDateTime> midnights;
        midnights.reserve(sorted.size());
        for (const QDate& d : sorted)
            midnights.append(QDateTime(d, QTime(0, 0), Qt::LocalTime));
        return midnights;
    }
    return {};
}

// Refreshes at once, and restarting the timer puts the next tick a full interval later.
void EPGProvider::_startProgressUpdate() {
    m_progressTimer.stop();
    _updateCurrentProgrammes();
    m_progressTimer.start();
}

// Only keys already cached are refreshed. A new programme with the same title keeps the old entry;
// getCurrentProgramme recomputes it once it is no longer live.
void EPGProvider::_updateCurrentProgrammes() {
    if (!m_isLoaded || m_epgDataList.isEmpty())
        return;
    bool anyChanged = false;
    const QStringList keys = m_currentProgrammes.keys();
    for (const QString& key : keys) {
        std::optional<EPGProgram> now = findCurrent(key);
        if (titleOf(now) != titleOf(m_currentProgrammes.value(key))) {
            m_currentProgrammes.insert(key, std::move(now));
            anyChanged = true;
        }
    }
    if (anyChanged)
        Q_EMIT changed();
}

// Raising the generation makes any running load stop before it touches the fields again.
void EPGProvider::setLoadedForTesting(QList<EPGDataWithSource> guides) {
    ++m_generation;
    m_currentProgrammes.clear();
    releaseGuides(std::exchange(m_epgDataList, std::move(guides)));
    m_isLoading = false;
    m_isLoaded = !m_epgDataList.isEmpty();
    Q_EMIT changed();
    if (m_isLoaded)
        _startProgressUpdate();
    else
        m_progressTimer.stop();
}

// Stops the timer and disconnects every receiver of changed. A running load is not cancelled.
void EPGProvider::dispose() {
    m_progressTimer.stop();
    disconnect(this, &EPGProvider::changed, nullptr, nullptr);
}
