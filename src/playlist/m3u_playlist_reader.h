#pragma once

#include "m3u_channel.h"
#include "m3u_header_collector.h"
#include "text_view_hash.h"

#include <QByteArrayView>
#include <QString>
#include <functional>
#include <optional>
#include <string>
#include <unordered_set>

// An entry as UTF-8 bytes, valid until the sink returns: what a caller that
// writes UTF-8 needs of an entry, without a trip through UTF-16.
struct M3UEntryBytes {
    QByteArrayView id;
    QByteArrayView name;
    QByteArrayView url;
    std::optional<QByteArrayView> logo; // absent when missing or empty
    QByteArrayView group;               // "" when missing or empty
};

// Reads playlist text line by line and hands each finished entry to a sink,
// so a playlist can be parsed while it is still being decoded. Text may come
// in pieces that end anywhere; lines end at "\n".
// Lines are trimmed of Unicode white space and U+FEFF; see M3ULinePatterns
// for how each kind of line is matched.
//
// The text comes either as UTF-16 (append()) or as UTF-8 bytes
// (appendUtf8()), never both to one reader; read as bytes, it gives the
// entries it gives read as the text those bytes encode.
class M3UPlaylistReader {
public:
    using EntrySink = std::function<void(M3UChannel&&)>;
    using BytesSink = std::function<void(const M3UEntryBytes&)>;

    explicit M3UPlaylistReader(EntrySink sink);
    // Entries read from UTF-8 go to `bytesSink` instead, without what it has
    // no room for (stream type, licence, headers).
    M3UPlaylistReader(EntrySink sink, BytesSink bytesSink);

    // Throws AppError for a stream-header property with a malformed percent
    // escape; the reader is then unusable.
    void append(QStringView text);
    // The same for UTF-8 text; malformed bytes give unspecified entries.
    void appendUtf8(QByteArrayView bytes);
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
    // The same read from UTF-8; the buffers keep their room from entry to entry.
    struct PendingBytes {
        bool present = false;
        bool idIsName = false;
        std::string id;
        std::string name;
        std::string logo;
        std::string group;
    };

    template <typename View>
    void readLine(View line);
    template <typename View>
    void readHeader(View line);
    template <typename View>
    void readInfo(View line);
    template <typename View>
    void readProperty(View line);
    template <typename View>
    void readVlcOption(View line);
    template <typename View>
    void readAddress(View line);
    template <typename View>
    void readStreamHeaders(View value);
    template <typename View>
    void readPipeParameters(View text);
    bool hasInfo() const { return m_info || m_bytesInfo.present; }
    // Whether what only M3UChannel holds can be left unread.
    bool bytesOnly() const { return m_utf8 && m_bytesSink; }
    void keepInfo(QStringView id, QStringView name, QStringView logo, QStringView group, bool idIsName);
    void keepInfo(QByteArrayView id, QByteArrayView name, QByteArrayView logo, QByteArrayView group,
                  bool idIsName);
    void finishEntry(QStringView url);
    void finishEntry(QByteArrayView url);
    void fillDetails(M3UChannel& entry);
    void clearPending();
    QString sharedGroup(QStringView group);
    QString sharedGroup(QByteArrayView group);

    EntrySink m_sink;
    BytesSink m_bytesSink;
    bool m_utf8 = false;
    QString m_partial;        // text after the last "\n" seen
    QByteArray m_partialUtf8; // the same for bytes
    std::optional<QString> m_epgUrl;

    std::optional<PendingInfo> m_info;
    PendingBytes m_bytesInfo;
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
    QByteArray m_lastGroupUtf8; // m_lastGroup's bytes, while reading UTF-8
    QString m_scratch;          // where an entry's texts are decoded first
};
