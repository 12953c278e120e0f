#pragma once

#include <QByteArray>
#include <QString>
#include <QtEndian>
#include <initializer_list>

// Font files for the tests: name tables built by hand, and a real font from
// the Debian DejaVu package renamed in place so no installed font shares its family.
namespace FontFixtures {

struct NameRecord {
    quint16 platform;
    quint16 encoding;
    quint16 language;
    quint16 nameId;
    QString text;
};

inline void put16(QByteArray& out, quint16 v) {
    out.append(char(v >> 8)).append(char(v & 0xFF));
}
inline void put32(QByteArray& out, quint32 v) {
    put16(out, quint16(v >> 16));
    put16(out, quint16(v & 0xFFFF));
}

// An sfnt header with one "name" table holding `records`.
inline QByteArray withNames(std::initializer_list<NameRecord> records) {
    QByteArray strings;
    QByteArray table;
    put16(table, 0);
    put16(table, quint16(records.size()));
    put16(table, quint16(6 + 12 * records.size()));
    for (const NameRecord& r : records) {
        QByteArray bytes;
        if (r.platform == 3)
            for (QChar c : r.text)
                put16(bytes, c.unicode());
        else
            bytes = r.text.toLatin1();
        put16(table, r.platform);
        put16(table, r.encoding);
        put16(table, r.language);
        put16(table, r.nameId);
        put16(table, quint16(bytes.size()));
        put16(table, quint16(strings.size()));
        strings += bytes;
    }
    table += strings;
    QByteArray font;
    put32(font, 0x00010000);
    put16(font, 1);
    put16(font, 16);
    put16(font, 0);
    put16(font, 0);
    font += "name";
    put32(font, 0);
    put32(font, 12 + 16);
    put32(font, quint32(table.size()));
    return font + table;
}

// Replaces `from` by `to` (same length) in the Latin-1 and UTF-16BE names.
inline QByteArray renamed(QByteArray font, const QString& from, const QString& to) {
    const auto utf16 = [](const QString& s) {
        QByteArray out;
        for (QChar c : s)
            put16(out, c.unicode());
        return out;
    };
    font.replace(from.toLatin1(), to.toLatin1());
    font.replace(utf16(from), utf16(to));
    return font;
}

} // namespace FontFixtures
