#pragma once

#include "playlist/channel_with_routes.h"

#include <QList>
#include <QString>
#include <QStringView>
#include <atomic>
#include <utility>
#include <vector>

// Searching channel names the way users type them: case, accents and
// full-width forms do not matter ("ＣＣＴＶ", "Télé" and "tele" all match).
namespace ChannelSearch {

// The text folded for comparison.
QString fold(QStringView text);
// The [start, end) range of text whose folded form holds the folded needle
// first; {-1, -1} when it does not.
std::pair<int, int> find(QStringView text, QStringView foldedNeedle);

} // namespace ChannelSearch

// The folded names of one source's channels in one buffer, built once off the
// interface thread and then shared read-only by every search.
class ChannelSearchIndex {
public:
    explicit ChannelSearchIndex(const QList<ChannelWithRoutes>& channels);

    int size() const { return int(m_starts.size()) - 1; }
    // One flag per channel: its folded name holds the folded needle. Gives up
    // (returning an empty list) once `generation` moves past `wanted`.
    std::vector<char> matchNames(QStringView foldedNeedle, const std::atomic<int>& generation,
                                 int wanted) const;
    // The guide's key of a channel: its id, or its name without one.
    const QString& keyOf(int channelIndex) const { return m_keys[channelIndex]; }

private:
    QString m_text; // folded names, each followed by '\n'
    std::vector<int> m_starts;
    std::vector<QString> m_keys;
};
