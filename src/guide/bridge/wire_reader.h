#pragma once

#include "epg_channel.h"
#include "epg_programme.h"

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

namespace bridge {

// Reads the guide library's little-endian encoding from a byte view (which
// must outlive the reader). Throws AppError on a value that runs past the end,
// a negative count, or malformed UTF-8 in a text.
class WireReader {
public:
    explicit WireReader(QByteArrayView bytes)
        : m_bytes(bytes) {}

    bool readBool();
    int32_t readInt32();
    int64_t readInt64();
    // A view into the read bytes.
    QByteArrayView readByteList();
    QString readText();
    // A text's UTF-8 bytes (a view into the read bytes), checked as readText
    // checks them but not decoded.
    QByteArrayView readUtf8();
    // The text of encoded UTF-8 bytes, as readText() gives it.
    static QString decodeText(QByteArrayView bytes);
    std::optional<QString> readOptionalText();
    QStringList readTextList();
    // A list's element count, checked against the bytes left (each element
    // takes at least `minimumElementBytes`).
    int32_t readCount(qsizetype minimumElementBytes);
    EpgChannel readChannel();
    EpgProgramme readProgramme();
    QList<EpgChannel> readChannelList();
    QList<EpgProgramme> readProgrammeList();

    qsizetype remaining() const { return m_bytes.size() - m_at; }
    bool atEnd() const { return remaining() == 0; }

    // Smallest encodings of one record, for readCount.
    static constexpr qsizetype kMinChannelBytes = 8;
    static constexpr qsizetype kMinProgrammeBytes = 27;

private:
    const char* take(qsizetype count);

    QByteArrayView m_bytes;
    qsizetype m_at = 0;
};

} // namespace bridge
