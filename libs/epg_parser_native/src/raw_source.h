#pragma once

#include <cstddef>
#include <cstdint>

namespace epg_native {

// The undecoded bytes of a guide file, read front to back.
class RawSource {
public:
    virtual ~RawSource() = default;
    // Fills up to `capacity` bytes; 0 means the end. Raises GuideError on I/O failure.
    virtual size_t read(uint8_t* destination, size_t capacity) = 0;
};

} // namespace epg_native
