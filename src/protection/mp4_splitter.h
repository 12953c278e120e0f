#pragma once

#include "split_memory_result.h"

#include <QByteArray>

// Runs the MP4 library's split step in memory: a decrypted initialisation +
// media segment pair gives its media segment. Blocks the calling thread.
class Mp4Splitter {
public:
    Mp4Splitter() = delete;

    // Throws AppError when the library or one of its functions is missing.
    static SplitMemoryResult splitMemory(const QByteArray& input);
};
