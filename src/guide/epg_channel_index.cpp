/*
 * Indexes guide channels so an M3U channel can be matched to a guide id without scanning every
 * channel. The constructor builds lookups by id, by normalised name (display names and ids,
 * deduplicated, each tied to the earliest channel that has it), by name with common affixes
 * removed and by alias, plus name lengths and two-character pieces for containment. find() tries
 * these in a fixed order and returns the first hit. Name indices follow channel order, which
 * byContainment relies on to stop early.
 */
#include "epg_channel_index.h"

#include "epg_channel_matcher.h"
#include "shell/logger_service.h"

#include <algorithm>

namespace {

// True when n is 0.4 to 2.5 times m: with m = 4, n from 2 to 10 passes; m = 0 fails instead of
// dividing by zero.
bool ratioInRange(qsizetype n, qsizetype m) {
    if (m == 0)
        return false;
    const double ratio = double(n) / double(m);
    return ratio >= 0.4 && ratio <= 2.5;
}

// Packs two UTF-16 units into one key; at + 1 must lie inside text.
quint32 pairKey(QStringView text, qsizetype at) {
    return (quint32(text[at].unicode()) << 16) | text[at + 1].unicode();
}

QString quoted(const QString& text) {
    return u'"' + text + u'"';
}

// Earlier entries win: a later one with the same key is ignored.
template <typename Key>
void insertFirst(QHash<Key, int>& hash, const Key& key, int value) {
    if (!hash.contains(key))
        hash.insert(key, value);
}

} // namespace

EPGChannelIndex::EPGChannelIndex(const QList<EPGChannel>& epgChannels, const StringListMap& channelMap)
    : m_channels(epgChannels) {
    m_names.reserve(size_t(epgChannels.size()) * 2);
    m_byName.reserve(epgChannels.size() * 2);
    for (int j = 0; j < int(epgChannels.size()); ++j) {
        const EPGChannel& channel = epgChannels[j];
        insertFirst(m_byId, channel.id, j);
        addName(EPGChannelMatcher::_normalizeChannelName(channel.displayName), j);
        addName(EPGChannelMatcher::_normalizeChannelName(channel.id), j);
    }
    // k rises through the deduplicated names, so each piece's holder list is ascending, and the
    // back check drops a piece repeated within one name.
    for (int k = 0; k < int(m_names.size()); ++k) {
        const Name& name = m_names[size_t(k)];
        insertFirst(m_byStripped, EPGChannelMatcher::_removeCommonAffixes(name.text), name.first);
        const qsizetype length = name.text.size();
        if (size_t(length) >= m_hasLength.size())
            m_hasLength.resize(size_t(length) + 1, false);
        m_hasLength[size_t(length)] = true;
        for (qsizetype i = 0; i + 1 < length; ++i) {
            std::vector<int>& holders = m_pairs[pairKey(name.text, i)];
            if (holders.empty() || holders.back() != k)
                holders.push_back(k);
        }
    }

    // An alias answers with the first table entry, in table order, that lists
    // it and whose key names a guide channel.
    for (const auto& [key, aliases] : channelMap) {
        // Keys are normalised like names; an entry whose key names no guide channel is dropped
        // together with all its aliases.
        const auto target = m_byName.constFind(EPGChannelMatcher::_normalizeChannelName(key));
        if (target == m_byName.constEnd())
            continue;
        const int channel = m_names[size_t(*target)].first;
        for (const QString& alias : aliases)
            insertFirst(m_byAlias, EPGChannelMatcher::_normalizeChannelName(alias), channel);
    }
}

int EPGChannelIndex::addName(QString text, int channel) {
    // A duplicate keeps its first index, so each name stays tied to the earliest channel that has
    // it.
    if (const auto it = m_byName.constFind(text); it != m_byName.constEnd())
        return *it;
    const int k = int(m_names.size());
    m_names.push_back({std::move(text), channel});
    // The view points at the string's heap data, which stays put when the vector grows.
    m_byName.insert(QStringView(m_names.back().text), k);
    return k;
}

std::optional<QString> EPGChannelIndex::find(const M3UChannel& channel) const {
    // A tvg-id equal to the name counts as no id and goes straight to name matching.
    if (!channel.id.isEmpty() && channel.id != channel.name) {
        if (const auto it = m_byId.constFind(channel.id); it != m_byId.constEnd()) {
            const QString& guideId = m_channels[*it].id;
            LoggerService::d(QStringLiteral("EPG Matcher: Matched ") + quoted(channel.name) +
                             QStringLiteral(" by tvg-id ") + quoted(channel.id) + QStringLiteral(" -> EPG ") +
                             quoted(guideId));
            return guideId;
        }
        LoggerService::d(QStringLiteral("EPG Matcher: tvg-id ") + quoted(channel.id) +
                         QStringLiteral(" not found in EPG, falling back to name matching"));
    }

    const QString n = EPGChannelMatcher::_normalizeChannelName(channel.name);
    // A name shorter than two characters could not form even one two-character piece for
    // containment.
    if (n.size() < 2) {
        LoggerService::d(QStringLiteral("EPG Matcher: Skipping channel ") + quoted(channel.name) +
                         QStringLiteral(" (normalized: ") + quoted(n) + QStringLiteral(") - too short"));
        return std::nullopt;
    }

    // Exact name first, then alias, containment, and last the affix-stripped name, which is only
    // tried when stripping changed n.
    if (const auto it = m_byName.constFind(QStringView(n)); it != m_byName.constEnd())
        return m_channels[m_names[size_t(*it)].first].id;
    if (const auto it = m_byAlias.constFind(n); it != m_byAlias.constEnd())
        return m_channels[*it].id;
    if (const int j = byContainment(n); j >= 0)
        return m_channels[j].id;
    const QString stripped = EPGChannelMatcher::_removeCommonAffixes(n);
    if (stripped != n) {
        if (const auto it = m_byStripped.constFind(stripped); it != m_byStripped.constEnd())
            return m_channels[*it].id;
    }
    return std::nullopt;
}

int EPGChannelIndex::byContainment(QStringView n) const {
    const qsizetype length = n.size();
    // best starts one past the last channel, meaning no match yet; each hit lowers it to the
    // earliest owning channel.
    int best = int(m_channels.size());

    // Names inside n: look every substring of a length some name has up.
    for (qsizetype l = std::min<qsizetype>(length, qsizetype(m_hasLength.size()) - 1); l >= 1; --l) {
        // Skips lengths no name has and those outside the ratio to n's length: for a 10-character
        // n, only lengths 4 to 10 are tried.
        if (!m_hasLength[size_t(l)] || !ratioInRange(length, l))
            continue;
        for (qsizetype at = 0; at + l <= length; ++at) {
            if (const auto it = m_byName.constFind(n.mid(at, l)); it != m_byName.constEnd())
                best = std::min(best, m_names[size_t(*it)].first);
        }
    }

    // Names holding n hold each of its two-character pieces: walk the holders
    // of the rarest piece, earliest first, until one is confirmed.
    const std::vector<int>* rarest = nullptr;
    for (qsizetype i = 0; i + 1 < length; ++i) {
        const auto it = m_pairs.constFind(pairKey(n, i));
        // If any piece of n appears in no name, no name can contain n, so the second search is
        // skipped.
        if (it == m_pairs.constEnd()) {
            rarest = nullptr;
            break;
        }
        if (!rarest || it->size() < rarest->size())
            rarest = &*it;
    }
    if (rarest) {
        for (const int k : *rarest) {
            const Name& name = m_names[size_t(k)];
            // Holders are ascending by name index and their channel numbers never decrease, so
            // once one reaches best no later holder can beat it.
            if (name.first >= best)
                break;
            if (name.text.size() >= length && ratioInRange(length, name.text.size()) &&
                QStringView(name.text).contains(n)) {
                best = name.first;
                break;
            }
        }
    }
    return best < int(m_channels.size()) ? best : -1;
}
