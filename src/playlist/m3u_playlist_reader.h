#pragma once

#include "m3u_channel.h"
#include "m3u_header_collector.h"
#include "text_view_hash.h"

#include <QString>
#include <functional>
#include <optional>
#include <unordered_set>

// Reads playlist text line by line and hands each finished entry to a sink,
// so a playlist can be parsed while it is still being decoded. Text may come
// in pieces that end anywhere; lines end at "\n".
// Lines are trimmed of Unicode white space and U+FEFF; see M3ULinePatterns
// for how each kind of line is matched.
class M3UPlaylistReader {
public:
    using EntrySink = std::function<void(M3UChannel&&)>;

    explicit M3UPlaylistReader(EntrySink sink);

    // Throws AppError for a stream-header property with a malformed percent
    // escape; the reader is then unusable.
    void append(QStringView text);
    // Reads what follows the last "\n".
    void finish();

    // The guide address of the last header line that declared one.
    const std::optional<QString>& epgUrl() const { return m_epgUrl; }

private:
    struct PendingInfo {
        QString id;
        QString name;
        QString logo;  // "" when missing
        QString group; // "" when missing
    };

    void readLine(QStringView line);
    void readHeader(QStringView line);
    void readInfo(QStringView line);
    void readProperty(QStringView line);
    void readVlcOption(QStringView line);
    void readAddress(QStringView line);
    void readStreamHeaders(QStringView value);
    void readPipeParameters(QStringView text);
    void clearPending();
    QString sharedGroup(QStringView group);

    EntrySink m_sink;
    QString m_partial; // text after the last "\n" seen
    std::optional<QString> m_epgUrl;

    std::optional<PendingInfo> m_info;
    M3UHeaderCollector m_headers;
    // Of the properties only these three are ever read.
    std::optional<QString> m_licenseKey;
    std::optional<QString> m_licenseType;
    std::optional<QString> m_manifestType;

    // Entries share equal group titles instead of each holding a copy: large
    // playlists repeat a few hundred groups.
    static constexpr size_t kGroupLimit = 1 << 16;
    std::unordered_set<QString, TextViewHash, TextViewEqual> m_groups;
    QString m_lastGroup;
};
