/*
 * Serves a caller-owned byte range through RawSource by copying from a cursor that only moves
 * forward; the bytes must stay alive while the source is read.
 */
#pragma once

#include "raw_source.h"

#include <algorithm>
#include <cstring>

namespace epg_native {

// Guide bytes already in memory (fuzzing, tools).
class MemorySource : public RawSource {
public:
    MemorySource(const uint8_t* data, size_t size)
        : m_data(data)
        , m_size(size) {}

    size_t read(uint8_t* destination, size_t capacity) override {
        // At the end of the range the count is 0, which reports the end on this call and on every
        // later one.
        const size_t count = std::min(capacity, m_size - m_pos);
        if (count > 0) {
            std::memcpy(destination, m_data + m_pos, count);
        }
        m_pos += count;
        return count;
    }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_pos = 0;
};

} // namespace epg_native
