#pragma once

#include "playlist/m3u_playlist_reader.h"

#include <QByteArrayView>
#include <memory>
#include <vector>

// M3UChannelMerger for entries kept as UTF-8: the same channels in the same
// order, with all text in a few large blocks instead of a string per field,
// and of each route only its address. Every text is followed by at least
// kPadding readable bytes.
class Utf8ChannelMerger {
public:
    static constexpr size_t kPadding = 16;

    struct Text {
        const char* data = nullptr; // nullptr: absent
        quint32 size = 0;
        QByteArrayView view() const { return QByteArrayView(data, size); }
    };
    struct Channel {
        Text id;
        Text name;
        Text logo;
        qint32 group = 0;
        qint32 firstRoute = -1;
        qint32 lastRoute = -1;
    };
    struct Route {
        Text url;
        qint32 next = -1; // the channel's next route
    };

    void add(const M3UEntryBytes& entry);
    // Settles the last entry; due before order().
    void finish();

    // Channel numbers by group (in order of first appearance), and within a
    // group in order of first appearance.
    std::vector<qint32> order() const;
    const Channel& channel(qint32 i) const { return m_channels[size_t(i)]; }
    Text groupTitle(qint32 group) const { return m_groups[size_t(group)]; }
    // The address of route `i` and the number of the next one, -1 after the last.
    const Route& route(qint32 i) const { return m_routes[size_t(i)]; }

private:
    Text store(QByteArrayView text);
    qint32 groupOf(QByteArrayView title);
    size_t findSlot(qint32 group, QByteArrayView name, size_t hash) const;
    void growSlots();
    void addRoute(qint32 channel, Text url);
    void settlePending();

    struct Pending {
        bool present = false;
        qint32 group = 0;
        size_t hash = 0;
        Text url;
        Text name;
        Text id;
        Text logo;
        // Where the text blocks stood before `name`.
        size_t blocks = 0;
        char* free = nullptr;
        size_t freeSize = 0;
    };
    Pending m_pending;

    static constexpr size_t kBlock = size_t(1) << 20;
    std::vector<std::unique_ptr<char[]>> m_blocks;
    char* m_free = nullptr;
    size_t m_freeSize = 0;

    std::vector<Text> m_groups;
    std::vector<size_t> m_groupSlots; // group + 1 by hash of the title, 0: empty
    qint32 m_lastGroup = -1;
    std::vector<Channel> m_channels;
    qint32 m_lastChannel = -1; // of the last entry
    std::vector<Route> m_routes;
    // Open addressing, at most half full: the low half of the hash above the
    // channel's number + 1 (0: empty).
    std::vector<quint64> m_slots;
};
