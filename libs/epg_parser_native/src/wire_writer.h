#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>

namespace epg_native {

// Appends values in the little-endian wire encoding of the reply messages.
// Storage grows with realloc: replies run to tens of megabytes, and large
// blocks then grow in place instead of being copied at every doubling.
class WireWriter {
public:
    WireWriter() = default;
    ~WireWriter();
    WireWriter(WireWriter&& other) noexcept;
    WireWriter& operator=(WireWriter&& other) noexcept;
    WireWriter(const WireWriter&) = delete;
    WireWriter& operator=(const WireWriter&) = delete;

    void appendU8(uint8_t value) { append(&value, 1); }
    void appendBool(bool value) { appendU8(value ? 1 : 0); }
    void appendI32(int32_t value);
    void appendI64(int64_t value);
    void appendText(std::string_view text);
    void appendOptionalText(std::optional<std::string_view> text);

    // Overwrites a value written earlier; used for counts and end times only
    // known later in the stream.
    void patchI32(size_t offset, int32_t value);
    void patchI64(size_t offset, int64_t value);

    const uint8_t* data() const { return m_data; }
    size_t size() const { return m_size; }

private:
    // Inline: most values are a few bytes, and a call per value costs more
    // than the copy.
    void append(const void* bytes, size_t count) {
        if (m_capacity - m_size < count) {
            reserveMore(count);
        }
        if (count > 0) {
            std::memcpy(m_data + m_size, bytes, count);
        }
        m_size += count;
    }
    void reserveMore(size_t count);

    uint8_t* m_data = nullptr;
    size_t m_size = 0;
    size_t m_capacity = 0;
};

} // namespace epg_native
