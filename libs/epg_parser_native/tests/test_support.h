#pragma once

// Helpers shared by the guide library tests: a check macro, guide fixtures on
// disk, argument encoding through the library's own buffers, synchronous calls
// and reply decoding.

#include "epg_parser_native.h"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>
#include <zlib.h>

namespace epg_test {

inline int g_failures = 0;

#define EPG_CHECK(condition, detail)                                                                         \
    do {                                                                                                     \
        if (!(condition)) {                                                                                  \
            ++epg_test::g_failures;                                                                          \
            std::fprintf(stderr, "%s:%d: CHECK(%s) failed: %s\n", __FILE__, __LINE__, #condition,            \
                         std::string(detail).c_str());                                                       \
        }                                                                                                    \
    } while (false)

// A scratch directory removed when the test ends.
class TempDir {
public:
    TempDir() {
        const auto base = std::filesystem::temp_directory_path();
        for (int attempt = 0;; ++attempt) {
            m_path =
                base / ("epg_native_test_" + std::to_string(std::rand()) + "_" + std::to_string(attempt));
            if (std::filesystem::create_directory(m_path)) {
                break;
            }
        }
    }
    ~TempDir() {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    std::string file(std::string_view name, std::string_view content) const {
        const auto path = m_path / name;
        std::ofstream(path, std::ios::binary)
            .write(content.data(), static_cast<std::streamsize>(content.size()));
        return path.string();
    }
    std::string path(std::string_view name) const { return (m_path / name).string(); }

private:
    std::filesystem::path child(std::string_view name) const {
        return m_path / std::u8string(name.begin(), name.end());
    }

    std::filesystem::path m_path;
};

inline std::string gzip(std::string_view data) {
    z_stream stream{};
    if (deflateInit2(&stream, 6, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        throw std::runtime_error("deflateInit2");
    }
    std::string out(deflateBound(&stream, static_cast<uLong>(data.size())), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

// Encodes call arguments into a buffer of the library, starting at 8 bytes and
// growing as written, the way the application does.
class Arguments {
public:
    Arguments()
        : m_buffer(epg_native_buffer_new(8))
        , m_capacity(8) {}
    ~Arguments() { epg_native_buffer_free(m_buffer); }
    Arguments(const Arguments&) = delete;
    Arguments& operator=(const Arguments&) = delete;

    Arguments& raw(std::string_view bytes) {
        reserve(bytes.size());
        std::memcpy(m_buffer + m_length, bytes.data(), bytes.size());
        m_length += static_cast<int32_t>(bytes.size());
        return *this;
    }
    Arguments& i32(int32_t value) {
        char bytes[4];
        for (int i = 0; i < 4; ++i) {
            bytes[i] = static_cast<char>(static_cast<uint32_t>(value) >> (8 * i));
        }
        return raw(std::string_view(bytes, 4));
    }
    Arguments& text(std::string_view value) { return i32(static_cast<int32_t>(value.size())).raw(value); }
    Arguments& texts(const std::vector<std::string>& values) {
        i32(static_cast<int32_t>(values.size()));
        for (const auto& value : values) {
            text(value);
        }
        return *this;
    }

    // Hands the buffer over; the library owns it from here on.
    uint8_t* release() { return std::exchange(m_buffer, nullptr); }
    int32_t capacity() const { return m_capacity; }
    int32_t length() const { return m_length; }

private:
    void reserve(size_t more) {
        while (static_cast<size_t>(m_capacity - m_length) < more) {
            uint8_t* grown = epg_native_buffer_resize(m_buffer, m_capacity * 2);
            if (grown == nullptr) {
                throw std::bad_alloc();
            }
            m_buffer = grown;
            m_capacity *= 2;
        }
    }

    uint8_t* m_buffer;
    int32_t m_capacity;
    int32_t m_length = 0;
};

// One outstanding call: counts its replies and keeps a copy of the first,
// with the thread it came on.
struct PendingReply {
    std::promise<std::vector<uint8_t>> promise;
    std::atomic<int> replies{0};
    std::thread::id thread;

    static void receive(void* context, const uint8_t* message, int64_t length) {
        auto* self = static_cast<PendingReply*>(context);
        if (self->replies.fetch_add(1) == 0) {
            self->thread = std::this_thread::get_id();
            self->promise.set_value(std::vector<uint8_t>(message, message + length));
        }
    }
};

inline int32_t dispatch(int32_t function, Arguments& arguments, PendingReply& pending) {
    const int32_t capacity = arguments.capacity();
    const int32_t length = arguments.length();
    return epg_native_dispatch(function, arguments.release(), capacity, length, &PendingReply::receive,
                               &pending);
}

inline std::vector<uint8_t> call(int32_t function, Arguments& arguments) {
    PendingReply pending;
    auto reply = pending.promise.get_future();
    if (dispatch(function, arguments, pending) != EPG_NATIVE_DISPATCH_ACCEPTED) {
        throw std::runtime_error("call refused");
    }
    return reply.get();
}

// Reads a reply strictly: any overrun or malformed UTF-8 throws.
class ReplyReader {
public:
    explicit ReplyReader(const std::vector<uint8_t>& bytes)
        : m_bytes(bytes) {}

    uint8_t u8() {
        need(1);
        return m_bytes[m_pos++];
    }
    int64_t integer(size_t width) {
        need(width);
        uint64_t value = 0;
        for (size_t i = 0; i < width; ++i) {
            value |= static_cast<uint64_t>(m_bytes[m_pos + i]) << (8 * i);
        }
        m_pos += width;
        return width == 4 ? static_cast<int32_t>(value) : static_cast<int64_t>(value);
    }
    std::string text() {
        const auto length = integer(4);
        if (length < 0) {
            throw std::runtime_error("negative text length");
        }
        need(static_cast<size_t>(length));
        std::string value(m_bytes.begin() + static_cast<std::ptrdiff_t>(m_pos),
                          m_bytes.begin() + static_cast<std::ptrdiff_t>(m_pos + static_cast<size_t>(length)));
        m_pos += static_cast<size_t>(length);
        return value;
    }
    std::optional<std::string> optionalText() {
        if (u8() == 0) {
            return std::nullopt;
        }
        return text();
    }
    bool atEnd() const { return m_pos == m_bytes.size(); }

private:
    void need(size_t count) const {
        if (m_bytes.size() - m_pos < count) {
            throw std::runtime_error("reply truncated");
        }
    }
    const std::vector<uint8_t>& m_bytes;
    size_t m_pos = 0;
};

struct Channel {
    std::string id;
    std::string displayName;
    bool operator==(const Channel&) const = default;
};

struct Programme {
    std::string channelId;
    std::string title;
    int64_t start = 0;
    int64_t stop = 0;
    std::optional<std::string> description;
    bool operator==(const Programme&) const = default;
};

// Kind byte and, for failures, the message text.
struct Outcome {
    int kind = -1;
    std::string error;
    std::vector<Channel> channels;
    std::vector<Programme> programmes;
};

inline Outcome decode(int32_t function, const std::vector<uint8_t>& bytes) {
    Outcome outcome;
    ReplyReader reader(bytes);
    outcome.kind = reader.u8();
    if (outcome.kind != EPG_NATIVE_REPLY_SUCCESS) {
        outcome.error = reader.text();
    } else {
        const auto count = reader.integer(4);
        for (int64_t i = 0; i < count; ++i) {
            if (function == EPG_NATIVE_FN_PARSE_CHANNELS_ONLY) {
                Channel channel;
                channel.id = reader.text();
                channel.displayName = reader.text();
                outcome.channels.push_back(channel);
            } else {
                Programme programme;
                programme.channelId = reader.text();
                programme.title = reader.text();
                programme.start = reader.integer(8);
                programme.stop = reader.integer(8);
                programme.description = reader.optionalText();
                if (reader.optionalText() || reader.optionalText()) {
                    throw std::runtime_error("extra fields are reserved and must be absent");
                }
                outcome.programmes.push_back(programme);
            }
        }
    }
    if (!reader.atEnd()) {
        throw std::runtime_error("bytes after the reply");
    }
    return outcome;
}

inline Outcome channelsOf(const std::string& path) {
    Arguments arguments;
    arguments.text(path);
    return decode(EPG_NATIVE_FN_PARSE_CHANNELS_ONLY, call(EPG_NATIVE_FN_PARSE_CHANNELS_ONLY, arguments));
}

inline Outcome programmesOf(const std::string& path, const std::vector<std::string>& ids) {
    Arguments arguments;
    arguments.text(path).texts(ids).i32(7);
    return decode(EPG_NATIVE_FN_PARSE_FOR_CHANNELS, call(EPG_NATIVE_FN_PARSE_FOR_CHANNELS, arguments));
}

} // namespace epg_test
