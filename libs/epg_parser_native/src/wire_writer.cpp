#include "wire_writer.h"

#include "guide_error.h"

#include <limits>

namespace epg_native {

void WireWriter::appendI32(int32_t value) {
    appendLittleEndian(static_cast<uint32_t>(value), 4);
}

void WireWriter::appendI64(int64_t value) {
    appendLittleEndian(static_cast<uint64_t>(value), 8);
}

void WireWriter::appendText(std::string_view text) {
    if (text.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max())) {
        throw GuideError("a text of the guide is longer than 2 GiB");
    }
    appendI32(static_cast<int32_t>(text.size()));
    m_bytes.insert(m_bytes.end(), text.begin(), text.end());
}

void WireWriter::appendOptionalText(std::optional<std::string_view> text) {
    appendBool(text.has_value());
    if (text) {
        appendText(*text);
    }
}

void WireWriter::patchI32(size_t offset, int32_t value) {
    patchLittleEndian(offset, static_cast<uint32_t>(value), 4);
}

void WireWriter::patchI64(size_t offset, int64_t value) {
    patchLittleEndian(offset, static_cast<uint64_t>(value), 8);
}

void WireWriter::appendLittleEndian(uint64_t value, size_t width) {
    for (size_t i = 0; i < width; ++i) {
        m_bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
    }
}

void WireWriter::patchLittleEndian(size_t offset, uint64_t value, size_t width) {
    for (size_t i = 0; i < width; ++i) {
        m_bytes[offset + i] = static_cast<uint8_t>(value >> (8 * i));
    }
}

} // namespace epg_native
