/*
 * Keeps entries in a list for order and a hash from key to list position for lookup; every mutator
 * keeps the two in step, so each key in m_index names its entry's current index. Lookups go
 * through the hash, while iteration and equality go through the list.
 */
#pragma once

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <optional>

// A text-keyed map that keeps insertion order, as request headers and
// user-edited tables must round-trip in the order the user wrote them.
// Replacing a value keeps the key's position.
template <typename V>
class OrderedMap {
public:
    using Entry = QPair<QString, V>;

    // A key already present gets its value replaced in place, so after insert(a, x) a map holding
    // a then b still iterates a then b; a new key goes to the end at index size().
    void insert(const QString& key, const V& value) {
        if (auto it = m_index.constFind(key); it != m_index.constEnd()) {
            m_entries[*it].second = value;
            return;
        }
        m_index.insert(key, m_entries.size());
        m_entries.append({key, value});
    }

    bool remove(const QString& key) {
        const auto it = m_index.constFind(key);
        if (it == m_index.constEnd())
            return false;
        // removeAt shifts every later entry down one, so all positions are recomputed: with a, b,
        // c at 0, 1, 2, removing a leaves b at 0 and c at 1.
        m_entries.removeAt(*it);
        rebuildIndex();
        return true;
    }

    bool contains(const QString& key) const { return m_index.contains(key); }

    std::optional<V> value(const QString& key) const {
        const auto it = m_index.constFind(key);
        if (it == m_index.constEnd())
            return std::nullopt;
        return m_entries[*it].second;
    }

    V value(const QString& key, const V& fallback) const { return value(key).value_or(fallback); }

    QStringList keys() const {
        QStringList out;
        out.reserve(m_entries.size());
        for (const auto& e : m_entries)
            out.append(e.first);
        return out;
    }

    const QList<Entry>& entries() const { return m_entries; }
    qsizetype size() const { return m_entries.size(); }
    bool isEmpty() const { return m_entries.isEmpty(); }
    void clear() {
        m_entries.clear();
        m_index.clear();
    }

    auto begin() const { return m_entries.cbegin(); }
    auto end() const { return m_entries.cend(); }

    // Compares only the ordered entries, so two maps holding the same pairs in a different order
    // are unequal.
    friend bool operator==(const OrderedMap& a, const OrderedMap& b) { return a.m_entries == b.m_entries; }

private:
    void rebuildIndex() {
        m_index.clear();
        for (qsizetype i = 0; i < m_entries.size(); ++i)
            m_index.insert(m_entries[i].first, i);
    }

    QList<Entry> m_entries;
    QHash<QString, qsizetype> m_index;
};

using HeaderMap = OrderedMap<QString>;
using StringListMap = OrderedMap<QStringList>;
