#include "channel_search.h"

#include "guide/epg_channel_matcher.h"

#include <algorithm>
#include <functional>

namespace {

bool isMark(char32_t c) {
    const QChar::Category category = QChar::category(c);
    return category == QChar::Mark_NonSpacing || category == QChar::Mark_SpacingCombining ||
           category == QChar::Mark_Enclosing;
}

void appendFolded(char32_t c, QString& out) {
    if (isMark(c))
        return;
    c = QChar::toCaseFolded(c);
    if (QChar::requiresSurrogates(c)) {
        out.append(QChar(QChar::highSurrogate(c)));
        out.append(QChar(QChar::lowSurrogate(c)));
    } else
        out.append(QChar(char16_t(c)));
}

// Appends the folded form of one code point.
void foldCodePoint(char32_t c, QString& out) {
    if (c < 0x80) {
        out.append(QChar(char16_t(c >= u'A' && c <= u'Z' ? c + 32 : c)));
        return;
    }
    if (QChar::decompositionTag(c) == QChar::NoDecomposition) {
        appendFolded(c, out);
        return;
    }
    // Compatibility decomposition turns full-width forms into plain ones and
    // splits accented letters into letter and marks; the marks are dropped.
    const QList<uint> parts = QString::fromUcs4(&c, 1).normalized(QString::NormalizationForm_KD).toUcs4();
    for (const uint part : parts)
        appendFolded(part, out);
}

// Folds text; `origin`, when given, receives for each folded unit the index
// of the text's unit it came from.
QString foldMapped(QStringView text, QList<int>* origin) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype at = i;
        char32_t c = text[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[i], text[i + 1]);
            i += 2;
        } else {
            ++i;
        }
        const qsizetype before = out.size();
        foldCodePoint(c, out);
        if (origin)
            for (qsizetype k = before; k < out.size(); ++k)
                origin->append(int(at));
    }
    return out;
}

} // namespace

QString ChannelSearch::fold(QStringView text) {
    return foldMapped(text, nullptr);
}

std::pair<int, int> ChannelSearch::find(QStringView text, QStringView foldedNeedle) {
    if (foldedNeedle.isEmpty())
        return {-1, -1};
    QList<int> origin;
    const QString folded = foldMapped(text, &origin);
    const qsizetype at = folded.indexOf(foldedNeedle);
    if (at < 0)
        return {-1, -1};
    const qsizetype last = at + foldedNeedle.size() - 1;
    int end = origin[last] + 1;
    // A match ending inside a surrogate pair takes the whole pair.
    if (end < text.size() && text[end].isLowSurrogate())
        ++end;
    // A match that ends inside one character's folded form takes the whole character.
    return {origin[at], end};
}

ChannelSearchIndex::ChannelSearchIndex(const QList<ChannelWithRoutes>& channels) {
    m_starts.reserve(channels.size() + 1);
    m_keys.reserve(channels.size());
    qsizetype total = 0;
    for (const ChannelWithRoutes& channel : channels)
        total += channel.name.size() + 1;
    m_text.reserve(total);
    for (const ChannelWithRoutes& channel : channels) {
        m_starts.push_back(int(m_text.size()));
        m_text.append(ChannelSearch::fold(channel.name));
        m_text.append(u'\n');
        // The key the guide's mapping uses, so on-air titles find their channel.
        m_keys.push_back(EPGChannelMatcher::playlistChannelKey(channel.defaultChannel()));
    }
    m_starts.push_back(int(m_text.size()));
}

std::vector<char> ChannelSearchIndex::matchNames(QStringView foldedNeedle, const std::atomic<int>& generation,
                                                 int wanted) const {
    std::vector<char> hits(size_t(size()), 0);
    if (foldedNeedle.isEmpty())
        return hits;
    const char16_t* begin = reinterpret_cast<const char16_t*>(m_text.utf16());
    const char16_t* end = begin + m_text.size();
    const auto* needle = reinterpret_cast<const char16_t*>(foldedNeedle.utf16());
    const std::boyer_moore_horspool_searcher searcher(needle, needle + foldedNeedle.size());
    const char16_t* at = begin;
    int checks = 0;
    while (at < end) {
        const char16_t* found = std::search(at, end, searcher);
        if (found == end)
            break;
        const int offset = int(found - begin);
        const auto next = std::upper_bound(m_starts.begin(), m_starts.end(), offset);
        const int channel = int(next - m_starts.begin()) - 1;
        hits[size_t(channel)] = 1;
        // One hit per channel is enough: go on from the next name.
        at = begin + *next;
        if ((++checks & 1023) == 0 && generation.load(std::memory_order_relaxed) != wanted)
            return {};
    }
    return hits;
}
