/*
 * Converts mpv_node trees into nested QVariant values by recursion. It also builds a string-array
 * node whose element pointers refer to UTF-8 copies owned by the StringArray object itself.
 */
#include "mpv_node.h"

#include <QVariantMap>

namespace MpvNode {

// Each nested array or map recurses into its values. Formats not listed, such as MPV_FORMAT_NONE,
// become an invalid QVariant.
QVariant toVariant(const mpv_node& node) {
    switch (node.format) {
    case MPV_FORMAT_STRING:
        return QString::fromUtf8(node.u.string);
    case MPV_FORMAT_FLAG:
        return node.u.flag != 0;
    case MPV_FORMAT_INT64:
        return qint64(node.u.int64);
    case MPV_FORMAT_DOUBLE:
        return node.u.double_;
    case MPV_FORMAT_NODE_ARRAY: {
        QVariantList list;
        for (int i = 0; i < node.u.list->num; ++i)
            list.append(toVariant(node.u.list->values[i]));
        return list;
    }
    // QVariantMap::insert overwrites on a repeated key, so the last value for a key wins.
    case MPV_FORMAT_NODE_MAP: {
        QVariantMap map;
        for (int i = 0; i < node.u.list->num; ++i)
            map.insert(QString::fromUtf8(node.u.list->keys[i]), toVariant(node.u.list->values[i]));
        return map;
    }
    default:
        return {};
    }
}

// All UTF-8 copies are made before any pointer is taken. m_items is sized once, so the vector
// never reallocates afterwards. The node's pointers all point into members, which is why copying
// is deleted.
StringArray::StringArray(const QStringList& items) {
    m_utf8.reserve(items.size());
    for (const QString& item : items)
        m_utf8.append(item.toUtf8());
    m_items.resize(std::size_t(m_utf8.size()));
    for (qsizetype i = 0; i < m_utf8.size(); ++i) {
        m_items[std::size_t(i)].format = MPV_FORMAT_STRING;
        m_items[std::size_t(i)].u.string = m_utf8[i].data();
    }
    m_list.num = int(m_items.size());
    m_list.values = m_items.data();
    m_node.format = MPV_FORMAT_NODE_ARRAY;
    m_node.u.list = &m_list;
}

} // namespace MpvNode
