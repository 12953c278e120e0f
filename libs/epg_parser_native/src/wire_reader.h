#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace epg_native {

// Reads call arguments in the little-endian wire encoding. Every defect
// (truncation, negative or oversized counts, malformed UTF-8) raises a
// GuideError naming the argument.
class WireReader {
public:
    WireReader(const uint8_t* data, size_t size);

    int32_t readI32(std::string_view what);
    std::string readText(std::string_view what);
    std::vector<std::string> readTextList(std::string_view what);
    void expectEnd() const;

private:
    [[noreturn]] static void fail(std::string_view what, std::string_view problem);

    const uint8_t* m_data;
    size_t m_size;
    size_t m_pos = 0;
};

} // namespace epg_native
