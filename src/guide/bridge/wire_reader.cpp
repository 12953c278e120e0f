/*
 * Decodes values from a reply byte view by advancing a single offset, and every read goes through
 * take(), so no value can run past the end. Texts are length-prefixed UTF-8 validated as a whole,
 * and optional texts carry a one-byte flag. Lists start with an int32 count that is checked
 * against the bytes left before anything is reserved. Channel and programme records are read field
 * by field in the order the writer emits them.
 */
#include "wire_reader.h"

#include "shell/app_error.h"

#include <QStringDecoder>
#include <QVarLengthArray>
#include <QtEndian>

namespace bridge {

// The negative check catches counts read from the reply; the offset only moves after the bounds
// check, so a failed read leaves the reader where it was.
const char* WireReader::take(qsizetype count) {
    if (count < 0 || count > remaining())
        throw AppError(
            QStringLiteral("Malformed native reply: value of %1 bytes at offset %2 runs past the end "
                           "(%3 bytes)")
                .arg(count)
                .arg(m_at)
                .arg(m_bytes.size()));
    const char* at = m_bytes.data() + m_at;
    m_at += count;
    return at;
}

bool WireReader::readBool() {
    return *take(1) != 0;
}

int32_t WireReader::readInt32() {
    return qFromLittleEndian<int32_t>(take(4));
}

int64_t WireReader::readInt64() {
    return qFromLittleEndian<int64_t>(take(8));
}

QByteArrayView WireReader::readByteList() {
    const int32_t count = readInt32();
    if (count < 0)
        throw AppError(QStringLiteral("Malformed native reply: negative byte count %1").arg(count));
    return QByteArrayView(take(count), count);
}

QString WireReader::readText() {
    return decodeText(readByteList());
}

QString WireReader::decodeText(QByteArrayView bytes) {
    // Keeps a leading byte-order mark as a character, like every other one.
    QStringDecoder decoder(QStringDecoder::Utf8,
                           QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        throw AppError(QStringLiteral("Malformed native reply: invalid UTF-8 in a text"));
    return text;
}

QByteArrayView WireReader::readUtf8() {
    const QByteArrayView bytes = readByteList();
    QStringDecoder decoder(QStringDecoder::Utf8,
                           QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    // The decoded text goes into throwaway scratch only to run the same validation as decodeText;
    // up to 1024 characters stay on the stack, and the caller gets the original bytes.
    QVarLengthArray<QChar, 1024> scratch(decoder.requiredSpace(bytes.size()));
    decoder.appendToBuffer(scratch.data(), bytes);
    if (decoder.hasError())
        throw AppError(QStringLiteral("Malformed native reply: invalid UTF-8 in a text"));
    return bytes;
}

std::optional<QString> WireReader::readOptionalText() {
    if (!readBool())
        return std::nullopt;
    return readText();
}

int32_t WireReader::readCount(qsizetype minimumElementBytes) {
    const int32_t count = readInt32();
    // Multiplying by the smallest element size keeps a corrupt count from reserving a huge list:
    // 1000 channels need at least 8000 bytes, so with 100 left the read fails before reserve().
    if (count < 0 || qsizetype(count) * minimumElementBytes > remaining())
        throw AppError(QStringLiteral("Malformed native reply: list of %1 elements in %2 bytes")
                           .arg(count)
                           .arg(remaining()));
    return count;
}

QStringList WireReader::readTextList() {
    // Each text takes at least its four-byte length.
    const int32_t count = readCount(4);
    QStringList out;
    out.reserve(count);
    for (int32_t i = 0; i < count; ++i)
        out.append(readText());
    return out;
}

EpgChannel WireReader::readChannel() {
    EpgChannel channel;
    channel.id = readText();
    channel.displayName = readText();
    return channel;
}

EpgProgramme WireReader::readProgramme() {
    // Field order must match WireWriter::writeProgramme; two empty texts (4 + 4), two times (8 +
    // 8) and three absent flags (1 + 1 + 1) give the 27-byte minimum.
    EpgProgramme p;
    p.channelId = readText();
    p.title = readText();
    p.startSeconds = readInt64();
    p.stopSeconds = readInt64();
    p.description = readOptionalText();
    p.extra1 = readOptionalText();
    p.extra2 = readOptionalText();
    return p;
}

QList<EpgChannel> WireReader::readChannelList() {
    const int32_t count = readCount(kMinChannelBytes);
    QList<EpgChannel> out;
    out.reserve(count);
    for (int32_t i = 0; i < count; ++i)
        out.append(readChannel());
    return out;
}

QList<EpgProgramme> WireReader::readProgrammeList() {
    const int32_t count = readCount(kMinProgrammeBytes);
    QList<EpgProgramme> out;
    out.reserve(count);
    for (int32_t i = 0; i < count; ++i)
        out.append(readProgramme());
    return out;
}

} // namespace bridge
