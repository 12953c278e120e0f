#pragma once

// Helpers shared by the MP4 library tests: a check macro, calls through the C
// boundary that return owned copies, and a reader for top-level boxes.

#include "mp4decrypt_ffi.h"

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace mp4test {

inline int g_failures = 0;

#define MP4_CHECK(condition, detail)                                                                         \
    do {                                                                                                     \
        if (!(condition)) {                                                                                  \
            ++mp4test::g_failures;                                                                           \
            std::fprintf(stderr, "%s:%d: CHECK(%s) failed: %s\n", __FILE__, __LINE__, #condition,            \
                         std::string(detail).c_str());                                                       \
        }                                                                                                    \
    } while (false)

using Bytes = std::vector<std::uint8_t>;

struct KeyText {
    std::string keyId;
    std::string key;
};

struct CallResult {
    std::int32_t status = -1;
    Bytes output;
};

// Checks the ownership rules on the way: cells cleared on failure, a
// non-empty buffer on success, given back with mp4_free_buffer.
inline CallResult finish(std::int32_t status, std::uint8_t* output, std::size_t outputSize) {
    CallResult result;
    result.status = status;
    if (status == MP4_STATUS_OK) {
        MP4_CHECK(output != nullptr && outputSize > 0, "success without output");
        if (output != nullptr) {
            result.output.assign(output, output + outputSize);
        }
    } else {
        MP4_CHECK(output == nullptr && outputSize == 0, "failure left output cells set");
        return result;
    }
    mp4_free_buffer(output);
    return result;
}

inline CallResult decrypt(const Bytes& input, const std::vector<KeyText>& keys) {
    std::vector<Mp4DecryptKeyNative> native;
    for (const KeyText& key : keys) {
        native.push_back({key.keyId.c_str(), key.key.c_str()});
    }
    auto* output = reinterpret_cast<std::uint8_t*>(std::uintptr_t{0x1});
    std::size_t outputSize = 99;
    const std::int32_t status = mp4_decrypt_memory(input.data(), input.size(), &output, &outputSize,
                                                   native.empty() ? nullptr : native.data(),
                                                   static_cast<std::int32_t>(native.size()));
    return finish(status, output, outputSize);
}

inline CallResult split(const Bytes& input) {
    auto* output = reinterpret_cast<std::uint8_t*>(std::uintptr_t{0x1});
    std::size_t outputSize = 99;
    const std::int32_t status = mp4_split_memory(input.data(), input.size(), &output, &outputSize, 0);
    return finish(status, output, outputSize);
}

inline Bytes concat(const Bytes& a, const Bytes& b) {
    Bytes joined = a;
    joined.insert(joined.end(), b.begin(), b.end());
    return joined;
}

inline std::string hex(const std::uint8_t* data, std::size_t size) {
    static const char* digits = "0123456789abcdef";
    std::string text;
    for (std::size_t i = 0; i < size; ++i) {
        text += digits[data[i] >> 4];
        text += digits[data[i] & 15];
    }
    return text;
}

inline std::uint32_t load32(const Bytes& bytes, std::size_t at) {
    return (std::uint32_t{bytes[at]} << 24) | (std::uint32_t{bytes[at + 1]} << 16) |
           (std::uint32_t{bytes[at + 2]} << 8) | bytes[at + 3];
}

inline void store32(Bytes& bytes, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        bytes[at + i] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
    }
}

struct BoxSpan {
    std::string type;
    std::size_t offset;
    std::size_t headerSize;
    std::size_t size;
};

// Boxes in [begin, end) (compact sizes only, as the tests write them).
inline std::vector<BoxSpan> boxesIn(const Bytes& bytes, std::size_t begin, std::size_t end) {
    std::vector<BoxSpan> boxes;
    while (begin + 8 <= end) {
        std::size_t size = load32(bytes, begin);
        std::size_t header = 8;
        if (size == 1) {
            size = static_cast<std::size_t>((std::uint64_t{load32(bytes, begin + 8)} << 32) |
                                            load32(bytes, begin + 12));
            header = 16;
        } else if (size == 0) {
            size = end - begin;
        }
        if (size < header || size > end - begin) {
            break;
        }
        boxes.push_back({std::string(bytes.begin() + static_cast<std::ptrdiff_t>(begin + 4),
                                     bytes.begin() + static_cast<std::ptrdiff_t>(begin + 8)),
                         begin, header, size});
        begin += size;
    }
    return boxes;
}

inline std::optional<BoxSpan> findBox(const Bytes& bytes, std::size_t begin, std::size_t end,
                                      const std::string& type) {
    for (const BoxSpan& box : boxesIn(bytes, begin, end)) {
        if (box.type == type) {
            return box;
        }
    }
    return std::nullopt;
}

// The payloads of all top-level mdat boxes, joined.
inline Bytes mdatPayload(const Bytes& bytes) {
    Bytes payload;
    for (const BoxSpan& box : boxesIn(bytes, 0, bytes.size())) {
        if (box.type == "mdat") {
            payload.insert(payload.end(),
                           bytes.begin() + static_cast<std::ptrdiff_t>(box.offset + box.headerSize),
                           bytes.begin() + static_cast<std::ptrdiff_t>(box.offset + box.size));
        }
    }
    return payload;
}

inline Bytes readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void writeFile(const std::string& path, const Bytes& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline int report(const char* name) {
    if (g_failures != 0) {
        std::fprintf(stderr, "%s: %d check(s) failed\n", name, g_failures);
        return 1;
    }
    std::printf("%s: all checks passed\n", name);
    return 0;
}

} // namespace mp4test
