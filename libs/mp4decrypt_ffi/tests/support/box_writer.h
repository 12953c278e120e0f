/*
 * Builds a big-endian byte buffer of nested ISO-style boxes. open pushes the box's start position
 * onto a stack and writes a zero size and the four-character type. close pops the innermost start
 * and patches that size, so every close must pair an earlier open, innermost first. set32 and
 * set64 patch placeholders written earlier, at positions taken from size().
 */
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace mp4test {

// Writes nested boxes; sizes are filled in when a box is closed.
class BoxWriter {
public:
    void open(std::string_view type) {
        m_open.push_back(m_bytes.size());
        // Placeholder size that close overwrites with the full box length, header included.
        u32(0);
        fourcc(type);
    }
    void openFull(std::string_view type, std::uint8_t version, std::uint32_t flags) {
        open(type);
        u8(version);
        u24(flags);
    }
    void close() {
        const std::size_t start = m_open.back();
        m_open.pop_back();
        set32(start, static_cast<std::uint32_t>(m_bytes.size() - start));
    }

    void u8(std::uint8_t value) { m_bytes.push_back(value); }
    void u16(std::uint16_t value) { put(value, 2); }
    void u24(std::uint32_t value) { put(value, 3); }
    void u32(std::uint32_t value) { put(value, 4); }
    void u64(std::uint64_t value) { put(value, 8); }
    // Copies exactly four bytes, so type must hold at least four characters.
    void fourcc(std::string_view type) { bytes({reinterpret_cast<const std::uint8_t*>(type.data()), 4}); }
    void bytes(std::span<const std::uint8_t> data) {
        m_bytes.insert(m_bytes.end(), data.begin(), data.end());
    }
    void zeros(std::size_t count) { m_bytes.insert(m_bytes.end(), count, 0); }

    std::size_t size() const { return m_bytes.size(); }
    void set32(std::size_t at, std::uint32_t value) {
        for (int i = 0; i < 4; ++i) {
            m_bytes[at + i] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
        }
    }
    void set64(std::size_t at, std::uint64_t value) {
        set32(at, static_cast<std::uint32_t>(value >> 32));
        set32(at + 4, static_cast<std::uint32_t>(value));
    }
    std::vector<std::uint8_t>& data() { return m_bytes; }

private:
    // Writes the most significant byte first and drops bits above width bytes, so put(0x01020304,
    // 3) writes 02 03 04.
    void put(std::uint64_t value, int width) {
        for (int i = width - 1; i >= 0; --i) {
            m_bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
        }
    }

    std::vector<std::uint8_t> m_bytes;
    std::vector<std::size_t> m_open;
};

} // namespace mp4test
