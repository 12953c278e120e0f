/*
 * Merges playlist entries given as UTF-8 bytes into channels keyed by group and name, each channel
 * keeping a linked list of its URLs as routes. Texts are copied into append-only blocks. Group
 * titles are interned through their own table, and channels through m_slots, whose entries pack a
 * hash tag with the channel index plus one, zero meaning empty. Each add() leaves a new-looking
 * entry pending until the next add() or finish(), which settles it as a new channel or an extra
 * route.
 */
#include "utf8_channel_merger.h"

#include <QHashFunctions>
#include <cstring>
#include <utility>

namespace {

// Equality without a call for the short texts compared most.
bool same(QByteArrayView a, QByteArrayView b) {
    const qsizetype n = a.size();
    if (n != b.size())
        return false;
    const char* x = a.data();
    const char* y = b.data();
    qsizetype i = 0;
    // Eight bytes at a time through memcpy, avoiding alignment and aliasing problems; the rest
    // byte by byte.
    for (; i + 8 <= n; i += 8) {
        quint64 u, v;
        std::memcpy(&u, x + i, 8);
        std::memcpy(&v, y + i, 8);
        if (u != v)
            return false;
    }
    for (; i < n; ++i)
        if (x[i] != y[i])
            return false;
    return true;
}

size_t textHash(QByteArrayView text) {
    return qHashBits(text.data(), size_t(text.size()));
}

size_t channelHash(qint32 group, QByteArrayView name) {
    // The group is multiplied in, so one name under two groups hashes differently.
    return textHash(name) ^ (size_t(group) * 0x9E3779B97F4A7C15ull);
}

} // namespace

Utf8ChannelMerger::Text Utf8ChannelMerger::store(QByteArrayView text) {
    const size_t size = size_t(text.size());
    // A text that does not fit the rest of the block starts a new block, large enough even for a
    // text over kBlock; the old block's remainder stays unused.
    if (size > m_freeSize) {
        const size_t block = std::max(kBlock, size);
        // Zeroed padding: JSON writing may read ahead of the last text.
        m_blocks.push_back(std::make_unique_for_overwrite<char[]>(block + kPadding));
        std::memset(m_blocks.back().get() + block, 0, kPadding);
        m_free = m_blocks.back().get();
        m_freeSize = block;
    }
    Text stored{m_free, quint32(size)};
    if (size)
        std::memcpy(m_free, text.data(), size);
    m_free += size;
    m_freeSize -= size;
    return stored;
}

qint32 Utf8ChannelMerger::groupOf(QByteArrayView title) {
    // Entries of one group mostly come together, so the last group is tried before hashing.
    if (m_lastGroup >= 0 && same(m_groups[size_t(m_lastGroup)].view(), title))
        return m_lastGroup;
    // Slots hold the group index plus one, zero meaning empty; the table is a power of two of at
    // least 64, rebuilt at half full, so probing always meets an empty slot.
    if (m_groups.size() * 2 >= m_groupSlots.size()) {
        std::vector<size_t> table(std::max<size_t>(64, m_groupSlots.size() * 2), 0);
        for (size_t g = 0; g < m_groups.size(); ++g) {
            size_t slot = textHash(m_groups[g].view()) & (table.size() - 1);
            while (table[slot])
                slot = (slot + 1) & (table.size() - 1);
            table[slot] = g + 1;
        }
        m_groupSlots = std::move(table);
    }
    const size_t mask = m_groupSlots.size() - 1;
    size_t slot = textHash(title) & mask;
    for (; m_groupSlots[slot]; slot = (slot + 1) & mask)
        if (same(m_groups[m_groupSlots[slot] - 1].view(), title))
            return m_lastGroup = qint32(m_groupSlots[slot] - 1);
    m_groups.push_back(store(title));
    m_groupSlots[slot] = m_groups.size();
    return m_lastGroup = qint32(m_groups.size() - 1);
}

size_t Utf8ChannelMerger::findSlot(qint32 group, QByteArrayView name, size_t hash) const {
    const size_t mask = m_slots.size() - 1;
    const quint32 tag = quint32(hash);
    // The tag is compared first, so most other channels are passed without reading their record;
    // settlePending keeps the table at most half full, so an empty slot ends the search.
    for (size_t slot = hash & mask;; slot = (slot + 1) & mask) {
        const quint64 entry = m_slots[slot];
        if (!entry)
            return slot;
        if (quint32(entry >> 32) == tag) {
            const Channel& channel = m_channels[quint32(entry) - 1];
            if (channel.group == group && same(channel.name.view(), name))
                return slot;
        }
    }
}

// The kept low half of each hash picks the same slot as the whole hash: the
// table never reaches 2^32 slots.
void Utf8ChannelMerger::growSlots() {
    const std::vector<quint64> old =
        std::exchange(m_slots, std::vector<quint64>(std::max<size_t>(64, m_slots.size() * 2), 0));
    const size_t mask = m_slots.size() - 1;
    for (const quint64 entry : old) {
        if (!entry)
            continue;
        size_t slot = size_t(entry >> 32) & mask;
        while (m_slots[slot])
            slot = (slot + 1) & mask;
        m_slots[slot] = entry;
    }
}

void Utf8ChannelMerger::addRoute(qint32 channel, Text url) {
    const qint32 route = qint32(m_routes.size());
    m_routes.push_back(Route{url, -1});
    Channel& owner = m_channels[size_t(channel)];
    // Linking through the owner's last route keeps its routes in the order they were added.
    m_routes[size_t(owner.lastRoute)].next = route;
    owner.lastRoute = route;
    m_lastChannel = channel;
}

// An entry waits in m_pending for the next one, so its slot can be fetched
// from memory meanwhile: a table of many channels is mostly out of cache.
void Utf8ChannelMerger::add(const M3UEntryBytes& entry) {
    // First, as it may take back text at the end of the blocks.
    settlePending();
    const qint32 group = groupOf(entry.group);
    const size_t hash = channelHash(group, entry.name);
    if (!m_slots.empty())
        __builtin_prefetch(&m_slots[hash & (m_slots.size() - 1)]);
    // Routes of a channel mostly follow each other: no search for those.
    if (m_lastChannel >= 0) {
        const Channel& last = m_channels[size_t(m_lastChannel)];
        if (last.group == group && same(last.name.view(), entry.name))
            return addRoute(m_lastChannel, store(entry.url));
    }
    Pending& pending = m_pending;
    pending.present = true;
    pending.group = group;
    pending.hash = hash;
    pending.url = store(entry.url);
    // What only a new channel keeps is stored last, to be taken back otherwise.
    pending.blocks = m_blocks.size();
    pending.free = m_free;
    pending.freeSize = m_freeSize;
    pending.name = store(entry.name);
    // When the id views the very bytes of the name, the stored name is shared instead of copied.
    pending.id = entry.id.data() == entry.name.data() && entry.id.size() == entry.name.size()
                     ? pending.name
                     : store(entry.id);
    pending.logo = entry.logo ? store(*entry.logo) : Text();
}

void Utf8ChannelMerger::settlePending() {
    Pending& pending = m_pending;
    if (!pending.present)
        return;
    pending.present = false;
    if (m_channels.size() * 2 >= m_slots.size())
        growSlots();
    const size_t slot = findSlot(pending.group, pending.name.view(), pending.hash);
    if (const quint64 taken = m_slots[slot]) {
        // The name, id and logo are taken back only if no block was started since the snapshot;
        // otherwise their space stays unused.
        if (m_blocks.size() == pending.blocks) {
            m_free = pending.free;
            m_freeSize = pending.freeSize;
        }
        return addRoute(qint32(quint32(taken) - 1), pending.url);
    }
    const qint32 route = qint32(m_routes.size());
    m_routes.push_back(Route{pending.url, -1});
    m_lastChannel = qint32(m_channels.size());
    // The low 32 bits of the hash go in the high half as the tag, and the channel index plus one
    // in the low half.
    m_slots[slot] = quint64(quint32(pending.hash)) << 32 | quint32(m_channels.size() + 1);
    Channel channel;
    channel.name = pending.name;
    channel.id = pending.id;
    channel.logo = pending.logo;
    channel.group = pending.group;
    channel.firstRoute = channel.lastRoute = route;
    m_channels.push_back(channel);
}

void Utf8ChannelMerger::finish() {
    // Without this, the last pending entry would be neither a channel nor a route.
    settlePending();
}

std::vector<qint32> Utf8ChannelMerger::order() const {
    // Counting sort: next[g + 1] counts group g, the running sum turns next[g] into where group g
    // starts, and placement keeps each group's channels in order of addition. Example: channel
    // groups 1, 0, 1 give counts 0, 1, 2, starts 0, 1, 3 and out 1, 0, 2.
    std::vector<qint32> next(m_groups.size() + 1, 0);
    for (const Channel& channel : m_channels)
        ++next[size_t(channel.group) + 1];
    for (size_t g = 1; g < next.size(); ++g)
        next[g] += next[g - 1];
    std::vector<qint32> out(m_channels.size());
    for (size_t i = 0; i < m_channels.size(); ++i)
        out[size_t(next[size_t(m_channels[i].group)]++)] = qint32(i);
    return out;
}
