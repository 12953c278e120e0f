/*
 * Serialises values for the reply writer. Each value becomes little-endian bytes appended to a
 * buffer from realloc that starts at 4096 bytes and doubles as needed. Patch calls overwrite
 * fixed-width values at offsets recorded earlier. The buffer is released with free to match
 * realloc.
 */
#include "wire_writer.h"

#include "guide_error.h"

#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <utility>

namespace epg_native {

namespace {

template <typename Unsigned>
void storeLittleEndian(uint8_t* destination, Unsigned value) {
    for (size_t i = 0; i < sizeof(Unsigned); ++i) {
        // Byte i holds bits 8i to 8i+7, so 0x01020304 is stored as 04 03 02 01.
        destination[i] = static_cast<uint8_t>(value >> (8 * i));
    }
}

} // namespace

WireWriter::~WireWriter() {
    std::free(m_data);
}

WireWriter::WireWriter(WireWriter&& other) noexcept
    : m_data(std::exchange(other.m_data, nullptr))
    , m_size(std::exchange(other.m_size, 0))
    , m_capacity(std::exchange(other.m_capacity, 0)) {}

WireWriter& WireWriter::operator=(WireWriter&& other) noexcept {
    // Without this check, a self-move would free the buffer it then keeps.
    if (this != &other) {
        std::free(m_data);
        m_data = std::exchange(other.m_data, nullptr);
        m_size = std::exchange(other.m_size, 0);
        m_capacity = std::exchange(other.m_capacity, 0);
    }
    return *this;
}

void WireWriter::appendI32(int32_t value) {
    uint8_t bytes[4];
    storeLittleEndian(bytes, static_cast<uint32_t>(value));
    append(bytes, sizeof bytes);
}

void WireWriter::appendI64(int64_t value) {
    uint8_t bytes[8];
    storeLittleEndian(bytes, static_cast<uint64_t>(value));
    append(bytes, sizeof bytes);
}

void WireWriter::appendText(std::string_view text) {
    // The length goes into an i32 prefix, so it must fit in one.
    if (text.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max())) {
        throw GuideError("a text of the guide is longer than 2 GiB");
    }
    appendI32(static_cast<int32_t>(text.size()));
    append(text.data(), text.size());
}

void WireWriter::appendOptionalText(std::optional<std::string_view> text) {
    appendBool(text.has_value());
    if (text) {
        appendText(*text);
    }
}

void WireWriter::patchI32(size_t offset, int32_t value) {
    // `offset` must be a size() taken just before a value of the same width was appended, so that
    // all four bytes lie inside the buffer.
    storeLittleEndian(m_data + offset, static_cast<uint32_t>(value));
}

void WireWriter::patchI64(size_t offset, int64_t value) {
    storeLittleEndian(m_data + offset, static_cast<uint64_t>(value));
}

void WireWriter::reserveMore(size_t count) {
    // Keeps m_size + count below half of SIZE_MAX, so the doubling below cannot overflow.
    if (count > std::numeric_limits<size_t>::max() / 2 - m_size) {
        throw std::bad_alloc();
    }
    size_t capacity = m_capacity < 4096 ? 4096 : m_capacity;
    // For example, with capacity 4096, size 4000 and count 200, one doubling gives 8192.
    while (capacity - m_size < count) {
        capacity *= 2;
    }
    void* grown = std::realloc(m_data, capacity);
    if (grown == nullptr) {
        throw std::bad_alloc();
    }
    m_data = static_cast<uint8_t*>(grown);
    m_capacity = capacity;
}

} // namespace epg_native
