/*
 * Decodes call arguments from a borrowed buffer with a cursor that only moves forward. Each length
 * is checked against the bytes left before anything is read, and every defect throws GuideError
 * through fail. expectEnd confirms that the arguments used up the buffer exactly.
 */
#include "wire_reader.h"

#include "guide_error.h"
#include "utf8.h"

namespace epg_native {

WireReader::WireReader(const uint8_t* data, size_t size)
    : m_data(data)
    , m_size(size) {}

int32_t WireReader::readI32(std::string_view what) {
    // m_pos never passes m_size, so this subtraction cannot wrap.
    if (m_size - m_pos < 4) {
        fail(what, "is truncated");
    }
    uint32_t value = 0;
    for (size_t i = 0; i < 4; ++i) {
        // Byte 0 is the least significant. For example, 01 00 00 00 gives 1, and FF FF FF FF gives
        // -1 after the cast.
        value |= static_cast<uint32_t>(m_data[m_pos + i]) << (8 * i);
    }
    m_pos += 4;
    return static_cast<int32_t>(value);
}

std::string WireReader::readText(std::string_view what) {
    const int32_t length = readI32(what);
    if (length < 0) {
        fail(what, "has a negative length (" + std::to_string(length) + ")");
    }
    // The cursor is already past the 4-byte length, so the text may take only what is left.
    if (static_cast<size_t>(length) > m_size - m_pos) {
        fail(what, "is truncated (" + std::to_string(length) + " bytes announced, " +
                       std::to_string(m_size - m_pos) + " left)");
    }
    std::string text(reinterpret_cast<const char*>(m_data + m_pos), static_cast<size_t>(length));
    m_pos += static_cast<size_t>(length);
    if (!isValidUtf8(text)) {
        fail(what, "is not valid UTF-8");
    }
    return text;
}

std::vector<std::string> WireReader::readTextList(std::string_view what) {
    const int32_t count = readI32(what);
    if (count < 0) {
        fail(what, "has a negative element count (" + std::to_string(count) + ")");
    }
    // Each element takes at least its 4-byte length: reject absurd counts
    // before reserving anything.
    if (static_cast<size_t>(count) > (m_size - m_pos) / 4) {
        fail(what, "is truncated (" + std::to_string(count) + " elements announced)");
    }
    std::vector<std::string> items;
    items.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        // Messages name the failing element by its index, for example `what` followed by " element
        // 0".
        items.push_back(readText(std::string(what) + " element " + std::to_string(i)));
    }
    return items;
}

void WireReader::expectEnd() const {
    if (m_pos != m_size) {
        throw GuideError("Invalid call arguments: " + std::to_string(m_size - m_pos) +
                         " unexpected bytes after the last argument");
    }
}

void WireReader::fail(std::string_view what, std::string_view problem) {
    throw GuideError("Invalid call arguments: " + std::string(what) + " " + std::string(problem));
}

} // namespace epg_native
