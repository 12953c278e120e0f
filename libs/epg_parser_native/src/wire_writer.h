#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace epg_native {

// Appends values in the little-endian wire encoding of the reply messages.
class WireWriter {
public:
    void appendU8(uint8_t value) { m_bytes.push_back(value); }
    void appendBool(bool value) { appendU8(value ? 1 : 0); }
    void appendI32(int32_t value);
    void appendI64(int64_t value);
    void appendText(std::string_view text);
    void appendOptionalText(std::optional<std::string_view> text);

    // Overwrites a value written earlier; used for counts and end times only
    // known later in the stream.
    void patchI32(size_t offset, int32_t value);
    void patchI64(size_t offset, int64_t value);

    size_t size() const { return m_bytes.size(); }
    const std::vector<uint8_t>& bytes() const { return m_bytes; }
    std::vector<uint8_t> takeBytes() { return std::move(m_bytes); }

private:
    void appendLittleEndian(uint64_t value, size_t width);
    void patchLittleEndian(size_t offset, uint64_t value, size_t width);

    std::vector<uint8_t> m_bytes;
};

} // namespace epg_native
