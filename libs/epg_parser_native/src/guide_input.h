#pragma once

#include "raw_source.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace epg_native {

// The XML text of a guide: the raw bytes, inflated on the fly when they start
// with the gzip magic 0x1F 0x8B. Holds one chunk at a time.
class GuideInput {
public:
    explicit GuideInput(RawSource& source);
    ~GuideInput();
    GuideInput(const GuideInput&) = delete;
    GuideInput& operator=(const GuideInput&) = delete;

    // Fills up to `capacity` bytes of XML text; 0 means the end. Raises
    // GuideError on I/O failure and on truncated or corrupt gzip data.
    size_t read(char* destination, size_t capacity);

private:
    struct Inflater;

    void refill();
    size_t readCompressed(char* destination, size_t capacity);

    RawSource& m_source;
    std::vector<uint8_t> m_raw;
    size_t m_rawPos = 0;
    size_t m_rawEnd = 0;
    bool m_rawEof = false;
    bool m_detected = false;
    bool m_finished = false;
    std::unique_ptr<Inflater> m_inflater;
};

} // namespace epg_native
