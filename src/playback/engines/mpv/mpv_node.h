#pragma once

#include <QByteArray>
#include <QList>
#include <QStringList>
#include <QVariant>
#include <mpv/client.h>
#include <vector>

// Conversions between mpv's node values and Qt types.
namespace MpvNode {

// Maps become QVariantMap, arrays QVariantList, flags bool, numbers
// qint64/double, strings QString.
QVariant toVariant(const mpv_node& node);

// An array of strings that lives as long as this object; node() points into it.
class StringArray {
public:
    explicit StringArray(const QStringList& items);
    StringArray(const StringArray&) = delete;
    StringArray& operator=(const StringArray&) = delete;

    mpv_node* node() { return &m_node; }

private:
    QList<QByteArray> m_utf8;
    std::vector<mpv_node> m_items;
    mpv_node_list m_list{};
    mpv_node m_node{};
};

} // namespace MpvNode
