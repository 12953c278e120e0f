/*
 * Builds call arguments in a buffer managed through a table of three function pointers, so the
 * same writer serves both the C heap and the native library's allocator. Every write funnels into
 * append(), which grows the buffer and keeps length and capacity within int32. Ownership ends
 * either in the destructor or in release(), which nulls the pointer so the destructor has nothing
 * left to free; a moved-from writer is emptied the same way.
 */
#include "wire_writer.h"

#include "shell/app_error.h"

#include <QtEndian>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace bridge {

namespace {

// Requests of zero or less are raised to one byte, so an empty buffer still gets a real pointer
// that the constructor accepts.
uint8_t* heapCreate(int32_t capacity) {
    return static_cast<uint8_t*>(std::malloc(size_t(capacity > 0 ? capacity : 1)));
}
uint8_t* heapResize(uint8_t* buffer, int32_t capacity) {
    return static_cast<uint8_t*>(std::realloc(buffer, size_t(capacity > 0 ? capacity : 1)));
}
void heapDestroy(uint8_t* buffer) {
    std::free(buffer);
}

// Lengths and capacities are stored as int32_t, so no buffer may exceed its maximum.
constexpr qsizetype kMaxBytes = std::numeric_limits<int32_t>::max();

AppError tooLarge() {
    return AppError(QStringLiteral("Argument buffer exceeds 2 GiB"));
}

} // namespace

WireWriter::Allocator WireWriter::heapAllocator() {
    return {heapCreate, heapResize, heapDestroy};
}

WireWriter::WireWriter(Allocator allocator, int32_t initialCapacity)
    : m_allocator(allocator)
    , m_data(allocator.create(initialCapacity))
    , m_capacity(initialCapacity) {
    if (!m_data)
        throw AppError(QStringLiteral("Cannot allocate the argument buffer"));
}

WireWriter::~WireWriter() {
    if (m_data)
        m_allocator.destroy(m_data);
}

WireWriter::WireWriter(WireWriter&& other) noexcept
    : m_allocator(other.m_allocator)
    , m_data(std::exchange(other.m_data, nullptr))
    , m_capacity(std::exchange(other.m_capacity, 0))
    , m_length(std::exchange(other.m_length, 0)) {}

void WireWriter::append(const void* bytes, qsizetype count) {
    // Written as a subtraction so the check itself cannot overflow when count is huge.
    if (count > kMaxBytes - m_length)
        throw tooLarge();
    const qsizetype needed = m_length + count;
    if (needed > m_capacity) {
        // Capacity doubles but never falls below what is needed nor rises above kMaxBytes: with 8
        // of 8 bytes used, appending 4 grows the buffer to 16 and appending 20 grows it to 28.
        const qsizetype grown =
            std::min<qsizetype>(kMaxBytes, std::max<qsizetype>(needed, qsizetype(m_capacity) * 2));
        // m_data is only replaced after a successful resize, so on failure the writer still holds
        // and later frees its old buffer.
        uint8_t* moved = m_allocator.resize(m_data, int32_t(grown));
        if (!moved)
            throw AppError(QStringLiteral("Cannot grow the argument buffer"));
        m_data = moved;
        m_capacity = int32_t(grown);
    }
    // Skips the copy for empty appends, where bytes may be null.
    if (count > 0)
        std::memcpy(m_data + m_length, bytes, size_t(count));
    m_length = int32_t(needed);
}

void WireWriter::writeBool(bool value) {
    const uint8_t byte = value ? 1 : 0;
    append(&byte, 1);
}

void WireWriter::writeInt32(int32_t value) {
    const int32_t le = qToLittleEndian(value);
    append(&le, sizeof le);
}

void WireWriter::writeInt64(int64_t value) {
    const int64_t le = qToLittleEndian(value);
    append(&le, sizeof le);
}

void WireWriter::writeByteList(QByteArrayView bytes) {
    // Checked before the int32 cast of the length, which would otherwise wrap before append could
    // reject anything.
    if (bytes.size() > kMaxBytes)
        throw tooLarge();
    writeInt32(int32_t(bytes.size()));
    append(bytes.data(), bytes.size());
}

void WireWriter::writeText(const QString& text) {
    writeByteList(text.toUtf8());
}

void WireWriter::writeOptionalText(const std::optional<QString>& text) {
    writeBool(text.has_value());
    if (text)
        writeText(*text);
}

void WireWriter::writeTextList(const QStringList& texts) {
    writeInt32(int32_t(texts.size()));
    for (const QString& text : texts)
        writeText(text);
}

void WireWriter::writeChannel(const EpgChannel& channel) {
    writeText(channel.id);
    writeText(channel.displayName);
}

void WireWriter::writeProgramme(const EpgProgramme& programme) {
    writeText(programme.channelId);
    writeText(programme.title);
    writeInt64(programme.startSeconds);
    writeInt64(programme.stopSeconds);
    writeOptionalText(programme.description);
    writeOptionalText(programme.extra1);
    writeOptionalText(programme.extra2);
}

void WireWriter::writeChannelList(const QList<EpgChannel>& channels) {
    writeInt32(int32_t(channels.size()));
    for (const EpgChannel& channel : channels)
        writeChannel(channel);
}

void WireWriter::writeProgrammeList(const QList<EpgProgramme>& programmes) {
    writeInt32(int32_t(programmes.size()));
    for (const EpgProgramme& programme : programmes)
        writeProgramme(programme);
}

QByteArray WireWriter::bytes() const {
    return QByteArray(reinterpret_cast<const char*>(m_data), m_length);
}

WireWriter::Buffer WireWriter::release() {
    return {std::exchange(m_data, nullptr), std::exchange(m_capacity, 0), std::exchange(m_length, 0)};
}

} // namespace bridge
