// libFuzzer target: argument decoding and guide reading, plain and gzip.
// Checks that every reply is well-formed, that its texts are valid UTF-8 and
// that function 2 returns only the channels asked for.
//
// First input byte picks the mode, the rest is:
//   0: an argument buffer (function 1, 2 or another number) for a small fixed guide
//   1: a guide file for function 1
//   2: a guide file for function 2
//   3: a guide file, gzip-compressed here, for function 2, whole and truncated

#include "guide_call.h"
#include "memory_source.h"
#include "utf8.h"

#include <string>
#include <string_view>
#include <vector>
#include <zlib.h>

using namespace epg_native;

namespace {

// The three ids sent as channelIds in every function 2 call. checkReply accepts no other channel
// in a successful programme reply, so a programme from any other channel traps.
const std::vector<std::string> kWantedIds = {"a", "b", "c"};

// Traps instead of returning, so libFuzzer records a broken expectation as a crash; unlike assert,
// it is not compiled out in release builds.
void check(bool condition) {
    if (!condition) {
        __builtin_trap();
    }
}

// A cursor over one reply message that traps on any read past the end. A reply shorter than its
// own counts and lengths claim therefore fails just like a wrong value.
class ReplyCheck {
public:
    ReplyCheck(const uint8_t* data, size_t size)
        : m_data(data)
        , m_size(size) {}

    uint8_t u8() {
        check(m_pos < m_size);
        return m_data[m_pos++];
    }
    int64_t integer(size_t width) {
        check(m_size - m_pos >= width);
        uint64_t value = 0;
        for (size_t i = 0; i < width; ++i) {
            // Assembles the bytes little-endian.
            value |= static_cast<uint64_t>(m_data[m_pos + i]) << (8 * i);
        }
        m_pos += width;
        // Width 4 is sign-extended through int32_t, so a negative count or length stays negative:
        // bytes FF FF FF FF give -1, not 4294967295.
        return width == 4 ? static_cast<int32_t>(value) : static_cast<int64_t>(value);
    }
    std::string_view text() {
        const int64_t length = integer(4);
        // Each text must fit in the remaining bytes and must be valid UTF-8, the two rules every
        // reply text has to keep.
        check(length >= 0 && static_cast<uint64_t>(length) <= m_size - m_pos);
        const std::string_view value(reinterpret_cast<const char*>(m_data + m_pos),
                                     static_cast<size_t>(length));
        m_pos += static_cast<size_t>(length);
        check(isValidUtf8(value));
        return value;
    }
    bool atEnd() const { return m_pos == m_size; }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_pos = 0;
};

// Walks the whole reply in the layout of the public header. An error kind carries one non-empty
// text. Success carries a list whose elements are two texts for function 1, or the seven programme
// fields for function 2.
void checkReply(int32_t function, const WireWriter& reply) {
    ReplyCheck reader(reply.data(), reply.size());
    const uint8_t kind = reader.u8();
    if (kind != 0) {
        check(kind == 1 || kind == 3);
        check(!reader.text().empty());
    } else {
        const int64_t count = reader.integer(4);
        check(count >= 0);
        for (int64_t i = 0; i < count; ++i) {
            if (function == 1) {
                reader.text();
                reader.text();
                continue;
            }
            const std::string_view channel = reader.text();
            check(channel == "a" || channel == "b" || channel == "c");
            reader.text();
            reader.integer(8);
            reader.integer(8);
            // The description is optional: a bool, then a text only when the bool is non-zero.
            if (reader.u8() != 0) {
                reader.text();
            }
            // extra1 and extra2 must both be reported absent. && reads the second byte only when
            // the first is 0; any other first byte traps anyway.
            check(reader.u8() == 0 && reader.u8() == 0);
        }
    }
    // Trailing bytes after the last element trap, so a reply must contain exactly its own fields.
    check(reader.atEnd());
}

// Builds the argument buffer the library expects: the path "fuzz.xml", which runGuideCallOn never
// opens but still requires to be non-empty, then for function 2 the three ids and a dayHint of 7.
std::vector<uint8_t> arguments(int32_t function) {
    WireWriter out;
    out.appendText("fuzz.xml");
    if (function == 2) {
        out.appendI32(static_cast<int32_t>(kWantedIds.size()));
        for (const auto& id : kWantedIds) {
            out.appendText(id);
        }
        out.appendI32(7);
    }
    return std::vector<uint8_t>(out.data(), out.data() + out.size());
}

void readGuide(int32_t function, const uint8_t* data, size_t size) {
    // Built once per process, since these arguments never change between inputs.
    static const std::vector<uint8_t> channelArguments = arguments(1);
    static const std::vector<uint8_t> programmeArguments = arguments(2);
    const auto& args = function == 1 ? channelArguments : programmeArguments;
    MemorySource source(data, size);
    checkReply(function, runGuideCallOn(function, args.data(), args.size(), source));
}

std::string gzip(const uint8_t* data, size_t size) {
    z_stream stream{};
    // Level 1 with the gzip wrapper (16 + MAX_WBITS) produces data that GuideInput recognises by
    // its 1F 8B magic.
    deflateInit2(&stream, 1, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    // deflateBound sizes the buffer so the single Z_FINISH call has room for all the output;
    // total_out then trims the string to what was written.
    std::string out(deflateBound(&stream, static_cast<uLong>(size)), '\0');
    stream.next_in = const_cast<Bytef*>(data);
    stream.avail_in = static_cast<uInt>(size);
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) {
        return 0;
    }
    // Only the low two bits choose the mode; the higher bits stay free to pick a function in mode
    // 0.
    const uint8_t mode = data[0] & 3;
    ++data;
    --size;
    switch (mode) {
    case 0: {
        // A fixed one-channel guide, so in mode 0 the input bytes exercise argument decoding only.
        static const std::string guide =
            "<tv><channel id=\"a\"><display-name>A</display-name></channel>"
            "<programme channel=\"a\" start=\"20240101000000 +0000\"><title>T</title>"
            "</programme></tv>";
        // data[-1] is the mode byte again, since data was advanced past it. For example, 0x08
        // gives mode 0 with function (0x08 >> 2) % 4 = 2, and 0x0C gives function 3.
        const int32_t function = (data[-1] >> 2) % 4; // 0 and 3 are unknown numbers
        MemorySource source(reinterpret_cast<const uint8_t*>(guide.data()), guide.size());
        checkReply(function, runGuideCallOn(function, data, size, source));
        break;
    }
    case 1:
    case 2:
        readGuide(mode, data, size);
        break;
    default: {
        const std::string compressed = gzip(data, size);
        const auto* bytes = reinterpret_cast<const uint8_t*>(compressed.data());
        readGuide(2, bytes, compressed.size());
        // Reading only half of the compressed bytes cuts the stream (40 bytes are read as 20),
        // exercising the truncated-gzip path; the reply must still be well-formed.
        readGuide(2, bytes, compressed.size() / 2);
        break;
    }
    }
    return 0;
}
