/*
 * Gives the XML reader one byte stream from a raw source, inflating it when it begins with the
 * gzip magic. The first read stages bytes in m_raw to detect the format. Plain input then drains
 * the staged bytes and reads the rest straight into the caller's buffer. Gzip input is always fed
 * through m_raw into zlib, one member after another. m_finished makes end of input sticky; corrupt
 * or truncated gzip data becomes GuideError and zlib memory failures become bad_alloc.
 */
#include "guide_input.h"

#include "guide_error.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <string>
#include <zlib.h>

namespace epg_native {

namespace {

// Size of the staging buffer, used for the detection read and for all compressed input.
constexpr size_t kRawChunk = 256 * 1024;

} // namespace

struct GuideInput::Inflater {
    Inflater() {
        // 16 + MAX_WBITS: gzip wrapper only.
        const int status = inflateInit2(&stream, 16 + MAX_WBITS);
        // Z_MEM_ERROR becomes bad_alloc so it is reported as an unexpected failure rather than a
        // bad file.
        if (status == Z_MEM_ERROR) {
            throw std::bad_alloc();
        }
        if (status != Z_OK) {
            throw GuideError("cannot start gzip decompression");
        }
    }
    ~Inflater() { inflateEnd(&stream); }
    Inflater(const Inflater&) = delete;
    Inflater& operator=(const Inflater&) = delete;

    z_stream stream{};
    // Set when inflate reports the end of a gzip member, so the next pass checks whether another
    // member follows before feeding more input.
    bool memberEnded = false;
};

GuideInput::GuideInput(RawSource& source)
    : m_source(source)
    , m_raw(kRawChunk) {}

GuideInput::~GuideInput() = default;

// Moves unread bytes to the front, then reads into the free tail. For example, with a source that
// yields one byte per read, the first pass leaves m_rawEnd at 1, and the loop reads once more to
// reach the two magic bytes.
void GuideInput::refill() {
    if (m_rawPos < m_rawEnd) {
        std::memmove(m_raw.data(), m_raw.data() + m_rawPos, m_rawEnd - m_rawPos);
    }
    m_rawEnd -= m_rawPos;
    m_rawPos = 0;
    while (!m_rawEof && m_rawEnd < m_raw.size()) {
        const size_t count = m_source.read(m_raw.data() + m_rawEnd, m_raw.size() - m_rawEnd);
        if (count == 0) {
            m_rawEof = true;
        }
        m_rawEnd += count;
        // One read per refill is enough unless we still lack the two magic bytes.
        if (m_rawEnd >= 2) {
            break;
        }
    }
}

size_t GuideInput::read(char* destination, size_t capacity) {
    if (!m_detected) {
        refill();
        m_detected = true;
        if (m_rawEnd >= 2 && m_raw[0] == 0x1F && m_raw[1] == 0x8B) {
            m_inflater = std::make_unique<Inflater>();
        }
    }
    // Detection above still runs for a capacity of 0, so the format is fixed by the first call
    // whatever its size.
    if (m_finished || capacity == 0) {
        return 0;
    }
    if (m_inflater) {
        return readCompressed(destination, capacity);
    }
    if (m_rawPos == m_rawEnd) {
        m_rawPos = m_rawEnd = 0;
        if (m_rawEof) {
            m_finished = true;
            return 0;
        }
        // Large reads go straight to the destination, without the staging copy.
        const size_t count = m_source.read(reinterpret_cast<uint8_t*>(destination), capacity);
        if (count == 0) {
            // A 0 count from the source ends plain input for good; later calls return 0 through
            // m_finished.
            m_rawEof = m_finished = true;
        }
        return count;
    }
    const size_t count = std::min(capacity, m_rawEnd - m_rawPos);
    std::memcpy(destination, m_raw.data() + m_rawPos, count);
    m_rawPos += count;
    return count;
}

size_t GuideInput::readCompressed(char* destination, size_t capacity) {
    z_stream& stream = m_inflater->stream;
    // zlib counts output in uInt, so one call serves at most the uInt maximum even for larger
    // requests.
    const uInt outCapacity = static_cast<uInt>(std::min<size_t>(capacity, std::numeric_limits<uInt>::max()));
    stream.next_out = reinterpret_cast<Bytef*>(destination);
    stream.avail_out = outCapacity;
    // Loops until inflate has produced at least one byte, then returns what it has: a 4096-byte
    // request that yields 100 bytes returns 100, and the caller reads again.
    while (stream.avail_out == outCapacity) {
        if (m_rawPos == m_rawEnd) {
            refill();
        }
        if (m_inflater->memberEnded) {
            // Another gzip member may follow (concatenated files); anything else
            // after a complete member is ignored, as gunzip does.
            if (m_rawPos == m_rawEnd || m_raw[m_rawPos] != 0x1F) {
                m_finished = true;
                break;
            }
            // Reuses the allocated zlib state and starts parsing the next member's gzip header.
            inflateReset(&stream);
            m_inflater->memberEnded = false;
        }
        // Reached when the input ends inside a member, e.g. a compressed file cut in half.
        if (m_rawPos == m_rawEnd) {
            throw GuideError("the gzip data is truncated");
        }
        stream.next_in = m_raw.data() + m_rawPos;
        stream.avail_in = static_cast<uInt>(m_rawEnd - m_rawPos);
        const int status = inflate(&stream, Z_NO_FLUSH);
        // avail_in tells how much of the staged input inflate consumed, which advances m_rawPos.
        m_rawPos = m_rawEnd - stream.avail_in;
        if (status == Z_STREAM_END) {
            m_inflater->memberEnded = true;
        } else if (status == Z_MEM_ERROR) {
            throw std::bad_alloc();
        } else if (status == Z_DATA_ERROR || status == Z_NEED_DICT || status == Z_STREAM_ERROR) {
            throw GuideError(std::string("the gzip data is corrupt (") +
                             (stream.msg != nullptr ? stream.msg : "invalid data") + ")");
        }
    }
    // Yields 0 when the last member ended without further output, which the caller sees as end of
    // input.
    return outCapacity - stream.avail_out;
}

} // namespace epg_native
