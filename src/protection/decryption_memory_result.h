#pragma once

#include "memory_result.h"

struct DecryptionTexts {
    static constexpr const char* kName = "DecryptionMemoryResult";
    // Statuses 3, 4 and 5.
    static constexpr const char* kStatus[] = {"Failed to open output file", "Decryption process failed",
                                              "Invalid decryption key format"};
};

// Outcome of one in-memory decryption through the MP4 library.
using DecryptionMemoryResult = MemoryResult<DecryptionTexts>;
