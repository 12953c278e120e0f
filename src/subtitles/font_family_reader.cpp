/*
 * Walks the big-endian sfnt structures: first the table directory to find the name table, then its
 * name records, ranking each family-name record and decoding the best one. Every access goes
 * through Bytes, which checks bounds first, so truncated or inconsistent offsets throw AppError
 * instead of reading past the data.
 */
#include "font_family_reader.h"

#include "shell/app_error.h"

#include <QStringDecoder>
#include <cstring>

namespace {

class Bytes {
public:
    explicit Bytes(const QByteArray& data)
        : m_data(data) {}

    quint16 u16(qint64 at) const {
        require(at, 2);
        // Big-endian: bytes 0x01 0x02 give 258.
        return quint16(byte(at) << 8 | byte(at + 1));
    }
    quint32 u32(qint64 at) const {
        require(at, 4);
        return quint32(byte(at)) << 24 | quint32(byte(at + 1)) << 16 | quint32(byte(at + 2)) << 8 |
               byte(at + 3);
    }
    QByteArrayView slice(qint64 at, qint64 length) const {
        require(at, length);
        return QByteArrayView(m_data).sliced(at, length);
    }

private:
    // Casting to quint8 keeps a negative char from sign-extending into the upper bits during the
    // shifts.
    quint8 byte(qint64 at) const { return quint8(m_data[at]); }
    void require(qint64 at, qint64 length) const {
        // Written as at > size - length so that at + length cannot overflow; with 10 bytes, at 8
        // and length 4 fails because 8 > 6.
        if (at < 0 || length < 0 || at > m_data.size() - length)
            throw AppError(
                QStringLiteral("RangeError: %1 bytes at offset %2 are outside the file of %3 bytes")
                    .arg(length)
                    .arg(at)
                    .arg(m_data.size()));
    }

    // Holds a reference, so a Bytes must not outlive the array it wraps.
    const QByteArray& m_data;
};

} // namespace

std::optional<QString> FontFamilyReader::read(const QByteArray& font) {
    const Bytes bytes(font);
    const quint16 tableCount = bytes.u16(4);
    qint64 nameOffset = -1;
    for (qint64 i = 0; i < tableCount; ++i) {
        // The file header is 12 bytes and each table record is 16, with the tag first and the
        // table offset at byte 8 of the record.
        const qint64 record = 12 + 16 * i;
        if (std::memcmp(bytes.slice(record, 4).data(), "name", 4) == 0) {
            nameOffset = bytes.u32(record + 8);
            break;
        }
    }
    if (nameOffset <= 0)
        return std::nullopt;

    const quint16 count = bytes.u16(nameOffset + 2);
    const qint64 storage = nameOffset + bytes.u16(nameOffset + 4);
    std::optional<QString> best;
    int bestRank = -1;
    for (qint64 i = 0; i < count; ++i) {
        const qint64 record = nameOffset + 6 + 12 * i;
        const quint16 platform = bytes.u16(record);
        const quint16 encoding = bytes.u16(record + 2);
        const quint16 language = bytes.u16(record + 4);
        const quint16 nameId = bytes.u16(record + 6);
        const quint16 length = bytes.u16(record + 8);
        const quint16 offset = bytes.u16(record + 10);
        if (nameId != 1)
            continue;
        if (platform == 3 && encoding == 1) {
            // Replacing needs a strictly greater rank, so among equal ranks the first record wins;
            // records en-US then zh-CN end with the zh-CN name.
            const int rank = language == 0x0804 ? 2 : language == 0x0409 ? 1 : 0;
            if (rank > bestRank) {
                QStringDecoder utf16(QStringDecoder::Utf16BE, QStringDecoder::Flag::Stateless);
                best = QString(utf16.decode(bytes.slice(storage + offset, length)));
                bestRank = rank;
            }
        } else if (platform == 1 && !best) {
            best = QString::fromLatin1(bytes.slice(storage + offset, length));
            bestRank = 0;
        }
    }
    if (!best)
        return std::nullopt;
    return best->trimmed();
}
