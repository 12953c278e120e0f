#pragma once

#include "shell/ordered_map.h"
#include "text_view_hash.h"

#include <QHash>
#include <QList>
#include <unordered_map>
#include <utility>

// The request headers of the entry being read, in the order their names
// were first set (setting a name again replaces its value in place), and
// the maps handed to the entries: entries with equal headers share one map,
// as a playlist repeats a handful of header sets over thousands of entries.
class M3UHeaderCollector {
public:
    void set(const QString& name, const QString& value);
    bool isEmpty() const { return m_headers.isEmpty(); }
    void clear();

    // The collected headers as a map, shared with earlier equal sets.
    HeaderMap sharedMap();

private:
    static constexpr qsizetype kIndexFrom = 16; // fewer names are searched one by one
    static constexpr size_t kSharedLimit = 4096;

    QList<std::pair<QString, QString>> m_headers;
    QHash<QString, qsizetype> m_index; // by name, once the list is long
    std::unordered_map<QString, HeaderMap, TextViewHash, TextViewEqual> m_shared;
    QString m_key;
};
