/*
 * Decides which guide channel id belongs to each playlist channel, using a built-in alias table
 * and a custom table read from the settings. Every match call first builds an EPGChannelIndex from
 * the guide channels and the combined alias table, then asks it about each playlist channel. The
 * static overloads take an index that is already built, so one guide can serve several passes.
 * Background matching moves the request to a pool thread and builds a fresh matcher there, so the
 * process-wide instance is never read or changed off the interface thread.
 */
#include "epg_channel_matcher.h"

#include "epg_channel_index.h"
#include "shell/logger_service.h"
#include "shell/settings_service.h"

#include <QtConcurrent/QtConcurrentRun>
#include <array>

namespace {

// Keeps ASCII letters, digits, the underscore and the CJK Unified Ideographs block U+4E00..U+9FFF.
// Spaces, punctuation, full-width letters and ideographs outside that block all fail the test.
bool isKeptCharacter(char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_' ||
           (c >= 0x4E00 && c <= 0x9FFF);
}

} // namespace

// Each key maps to the alternative spellings a guide or playlist may use for that channel. The
// lists mix traditional and simplified forms, with and without quality tags.
EPGChannelMatcher::EPGChannelMatcher() {
    m_builtInMapping.insert(QStringLiteral("翡翠台"),
                            {QStringLiteral("高清翡翠台"), QStringLiteral("翡翠台 4K"),
                             QStringLiteral("翡翠台"), QStringLiteral("TVB翡翠台")});
    m_builtInMapping.insert(QStringLiteral("中視主頻"),
                            {QStringLiteral("中視"), QStringLiteral("中视"), QStringLiteral("中视主频")});
    m_builtInMapping.insert(
        QStringLiteral("amc電影台"),
        {QStringLiteral("AMC电影台"), QStringLiteral("AMC電影台"), QStringLiteral("amc电影台")});
    m_builtInMapping.insert(QStringLiteral("Asian Food Network亞洲美食頻道"),
                            {QStringLiteral("亚洲美食频道"), QStringLiteral("亞洲美食頻道"),
                             QStringLiteral("Asian Food Network")});
}

// A function-local static, so it is built once on first call and that first initialisation is
// thread-safe. Later use is still limited to the interface thread, as the header states.
EPGChannelMatcher& EPGChannelMatcher::instance() {
    static EPGChannelMatcher matcher;
    return matcher;
}

// Replaces the whole custom table rather than merging into it, so entries removed from the
// settings disappear here too.
void EPGChannelMatcher::loadCustomMapping() {
    m_customMapping = SettingsService::getCustomEPGMapping();
    LoggerService::d(QStringLiteral("Loaded ") + QString::number(m_customMapping.size()) +
                     QStringLiteral(" custom EPG mappings"));
}

// Starts from a copy of the built-in table and inserts each custom entry over it. Per the header,
// a custom key equal to a built-in one keeps the built-in position but takes the custom alias
// list.
StringListMap EPGChannelMatcher::_channelMap() const {
    StringListMap combined = m_builtInMapping;
    for (const auto& [key, aliases] : m_customMapping)
        combined.insert(key, aliases);
    return combined;
}

// For example, "CCTV-1 HD" becomes "cctv-1 hd" when lower-cased and then "cctv1hd" after the
// filter. A name made only of dropped characters normalises to an empty string.
QString EPGChannelMatcher::_normalizeChannelName(const QString& name) {
    // Lower-casing first: a few characters (the Kelvin sign, dotted capital I)
    // become ASCII letters. Whitespace needs no step of its own, as the filter
    // drops it with everything else outside [A-Za-z0-9_] and U+4E00..U+9FFF.
    const QString lower = name.toLower();
    QString out;
    out.reserve(lower.size());
    for (const QChar c : lower) {
        if (isKeptCharacter(c.unicode()))
            out.append(c);
    }
    return out;
}

// Removes at most one prefix and at most one suffix, taking the first match in array order. For
// example, "hdjadetv" loses "hd" and then "tv", leaving "jade". "foxchannelhd" loses only the
// trailing "hd", giving "foxchannel", because the loop stops after one suffix. An input that is
// exactly "hd" becomes empty.
QString EPGChannelMatcher::_removeCommonAffixes(const QString& name) {
    static const std::array<QString, 4> prefixes = {QStringLiteral("hd"), QStringLiteral("高清"),
                                                    QStringLiteral("4k"), QStringLiteral("uhd")};
    static const std::array<QString, 8> suffixes = {
        QStringLiteral("台"),      QStringLiteral("頻道"), QStringLiteral("频道"), QStringLiteral("tv"),
        QStringLiteral("channel"), QStringLiteral("hd"),   QStringLiteral("高清"), QStringLiteral("4k")};
    QStringView rest(name);
    for (const QString& prefix : prefixes) {
        if (rest.startsWith(prefix)) {
            rest = rest.mid(prefix.size());
            break;
        }
    }
    for (const QString& suffix : suffixes) {
        if (rest.endsWith(suffix)) {
            rest.chop(suffix.size());
            break;
        }
    }
    // Trimming only matters for input that was not normalised first, since normalised names hold
    // no whitespace.
    return rest.trimmed().toString();
}

// Uses the same id-else-name rule as createChannelMapping. The name is returned untrimmed.
QString EPGChannelMatcher::playlistChannelKey(const M3UChannel& channel) {
    const QString id = channel.id.trimmed();
    return id.isEmpty() ? channel.name : id;
}

// Builds a whole index for a single lookup. When many channels are looked up against one guide,
// the index overloads avoid rebuilding it.
std::optional<QString> EPGChannelMatcher::findEPGChannelId(const M3UChannel& channel,
                                                           const QList<EPGChannel>& epgChannels) const {
    return EPGChannelIndex(epgChannels, _channelMap()).find(channel);
}

OrderedMap<QString> EPGChannelMatcher::createChannelMapping(const QList<M3UChannel>& m3uChannels,
                                                            const QList<EPGChannel>& epgChannels) const {
    return createChannelMapping(m3uChannels, EPGChannelIndex(epgChannels, _channelMap()));
}

EPGMatchingStats EPGChannelMatcher::getMatchingStats(const QList<M3UChannel>& m3uChannels,
                                                     const QList<EPGChannel>& epgChannels) const {
    return getMatchingStats(m3uChannels, EPGChannelIndex(epgChannels, _channelMap()));
}

// The key is the trimmed id, or the name when the id is blank. Channels whose id and name are both
// blank are skipped and never reach the index. Channels the index cannot place are left out of the
// mapping.
OrderedMap<QString> EPGChannelMatcher::createChannelMapping(const QList<M3UChannel>& m3uChannels,
                                                            const EPGChannelIndex& index) {
    OrderedMap<QString> mapping;
    for (const M3UChannel& channel : m3uChannels) {
        QString key = channel.id.trimmed();
        if (key.isEmpty()) {
            LoggerService::d(QStringLiteral("EPG Matcher: Channel \"") + channel.name +
                             QStringLiteral("\" has empty ID, using name as key"));
            key = channel.name;
        }
        // A whitespace-only name passes the emptiness test above but not this one.
        if (key.trimmed().isEmpty()) {
            LoggerService::d(QStringLiteral("EPG Matcher: Skipping channel - both ID and name are empty"));
            continue;
        }
        if (const auto guideId = index.find(channel))
            mapping.insert(key, *guideId);
    }
    LoggerService::d(QStringLiteral("EPG Matcher: Mapped ") + QString::number(mapping.size()) + u'/' +
                     QString::number(m3uChannels.size()) + QStringLiteral(" channels"));
    return mapping;
}

// Counts every playlist channel, including the blank ones that createChannelMapping skips. Each
// channel counts on its own, so several entries with the same key each add to the matched count.
EPGMatchingStats EPGChannelMatcher::getMatchingStats(const QList<M3UChannel>& m3uChannels,
                                                     const EPGChannelIndex& index) {
    EPGMatchingStats stats;
    stats.totalChannels = int(m3uChannels.size());
    for (const M3UChannel& channel : m3uChannels) {
        if (index.find(channel))
            ++stats.matchedChannels;
    }
    return stats;
}

// The local matcher has the built-in aliases from its constructor. It gets custom aliases only
// when the request carries some, so an empty request table means built-in aliases alone.
EPGMatchResult EPGChannelMatcher::_matchChannelsInWorker(const EPGMatchRequest& message) {
    EPGChannelMatcher matcher;
    if (!message.customMapping.isEmpty())
        matcher.setCustomMapping(message.customMapping);
    // One prepared guide serves both passes.
    const EPGChannelIndex index(message.epgChannels, matcher._channelMap());
    EPGMatchResult result;
    result.mapping = createChannelMapping(message.m3uChannels, index);
    result.stats = getMatchingStats(message.m3uChannels, index);
    return result;
}

// The request is moved into the lambda, so the pool thread works on its own request and not on the
// caller's. QtConcurrent::run uses the global thread pool.
QFuture<EPGMatchResult> EPGChannelMatcher::matchChannelsInBackground(EPGMatchRequest message) {
    return QtConcurrent::run([message = std::move(message)] { return _matchChannelsInWorker(message); });
}
