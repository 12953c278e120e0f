/*
 * Collects one entry's headers, searching the names one by one below kIndexFrom and through a name
 * index built on demand beyond that. sharedMap() hands out maps shared between equal header sets,
 * keyed by a length-prefixed encoding of the list.
 */
#include "m3u_header_collector.h"

void M3UHeaderCollector::set(const QString& name, const QString& value) {
    if (m_headers.size() < kIndexFrom) {
        for (auto& [existing, old] : m_headers) {
            if (existing == name) {
                old = value;
                return;
            }
        }
    } else {
        // The index is built on the first set() once 16 names exist, from the names collected so
        // far.
        if (m_index.isEmpty())
            for (qsizetype i = 0; i < m_headers.size(); ++i)
                m_index.insert(m_headers[i].first, i);
        if (const auto found = m_index.constFind(name); found != m_index.constEnd()) {
            m_headers[*found].second = value;
            return;
        }
        m_index.insert(name, m_headers.size());
    }
    m_headers.append({name, value});
}

void M3UHeaderCollector::clear() {
    m_headers.resize(0);
    m_index.clear();
}

HeaderMap M3UHeaderCollector::sharedMap() {
    // Each text with its length in front: no two sets give the same key.
    m_key.resize(0);
    const auto add = [this](const QString& text) {
        const quint32 size = quint32(text.size());
        m_key += QChar(char16_t(size & 0xFFFF));
        m_key += QChar(char16_t(size >> 16));
        m_key += text;
    };
    for (const auto& [name, value] : std::as_const(m_headers)) {
        add(name);
        add(value);
    }
    if (const auto found = m_shared.find(QStringView(m_key)); found != m_shared.end())
        return found->second;

    HeaderMap map;
    for (const auto& [name, value] : std::as_const(m_headers))
        map.insert(name, value);
    // Past kSharedLimit sets, new maps are still returned but no longer remembered.
    if (m_shared.size() < kSharedLimit)
        m_shared.emplace(m_key, map);
    return map;
}
