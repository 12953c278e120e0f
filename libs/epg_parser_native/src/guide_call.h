#pragma once

#include "raw_source.h"
#include "wire_writer.h"

#include <cstddef>
#include <cstdint>

namespace epg_native {

// The synchronous core of one call: checks the argument buffer as handed over
// at the boundary, decodes the arguments, does the work and returns the
// complete reply message (kind byte first). Throws only when not even an error
// reply can be allocated.
WireWriter runGuideCall(int32_t function, const uint8_t* buffer, int32_t capacity, int32_t length);

// As runGuideCall, but reads the guide from `source` instead of the file named
// by the arguments (whose path must still be present). For fuzzing and tools.
WireWriter runGuideCallOn(int32_t function, const uint8_t* arguments, size_t length, RawSource& source);

} // namespace epg_native
