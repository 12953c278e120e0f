#pragma once

#include "mp4decrypt_ffi.h"

#include <QByteArray>

// The two output cells of one library call. Whatever buffer the library left
// in them goes back to it when this object ends, on every path.
class Mp4NativeOutput {
public:
    explicit Mp4NativeOutput(Mp4FreeBufferFn freeBuffer)
        : m_freeBuffer(freeBuffer) {}
    ~Mp4NativeOutput();
    Mp4NativeOutput(const Mp4NativeOutput&) = delete;
    Mp4NativeOutput& operator=(const Mp4NativeOutput&) = delete;

    uint8_t** addressCell() { return &m_address; }
    size_t* lengthCell() { return &m_length; }

    // A copy of the output in application memory; empty when there is none.
    QByteArray copy() const;

private:
    Mp4FreeBufferFn m_freeBuffer;
    uint8_t* m_address = nullptr;
    size_t m_length = 0;
};
