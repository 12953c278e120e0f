#pragma once

#include "memory_result.h"

struct SplitTexts {
    static constexpr const char* kName = "SplitMemoryResult";
    // Statuses 3, 4 and 5.
    static constexpr const char* kStatus[] = {"Failed to create output file", "Split process failed",
                                              "No movie found in file (not a valid MP4 or not fragmented)"};
};

// Outcome of one in-memory split through the MP4 library.
using SplitMemoryResult = MemoryResult<SplitTexts>;
