/*
 * Validates and repairs UTF-8 one sequence at a time. sequenceLength accepts only well-formed
 * sequences, isValidUtf8 stops at the first one it rejects, and toValidUtf8 replaces each rejected
 * byte with U+FFFD.
 */
#include "utf8.h"

#include <cstdint>

namespace epg_native {

namespace {

// Length of the well-formed sequence at `pos`, or 0 when it is malformed
// (overlong forms, surrogates and code points above U+10FFFF included).
size_t sequenceLength(std::string_view text, size_t pos) {
    const auto byte = [&](size_t i) {
        return static_cast<uint8_t>(text[i]);
    };
    const uint8_t lead = byte(pos);
    if (lead < 0x80) {
        return 1;
    }
    size_t length = 0;
    // The limits apply to the second byte only. After E0 it must be A0..BF, which rules out
    // overlong forms. After ED it must be at most 9F, which excludes surrogates. After F4 it must
    // be at most 8F, which stays within U+10FFFF.
    uint8_t low = 0x80;
    uint8_t high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) {
            low = 0xA0;
        } else if (lead == 0xED) {
            high = 0x9F;
        }
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) {
            low = 0x90;
        } else if (lead == 0xF4) {
            high = 0x8F;
        }
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text counts as malformed.
    if (text.size() - pos < length) {
        return 0;
    }
    if (byte(pos + 1) < low || byte(pos + 1) > high) {
        return 0;
    }
    for (size_t i = 2; i < length; ++i) {
        if ((byte(pos + i) & 0xC0) != 0x80) {
            return 0;
        }
    }
    return length;
}

} // namespace

bool isValidUtf8(std::string_view text) {
    for (size_t pos = 0; pos < text.size();) {
        const size_t length = sequenceLength(text, pos);
        if (length == 0) {
            return false;
        }
        pos += length;
    }
    return true;
}

std::string toValidUtf8(std::string_view text) {
    std::string result;
    result.reserve(text.size());
    for (size_t pos = 0; pos < text.size();) {
        const size_t length = sequenceLength(text, pos);
        if (length == 0) {
            result += "\xEF\xBF\xBD";
            // Only the lead byte is replaced, and the scan resumes at the next byte. For example,
            // C3 followed by 'A' gives U+FFFD then 'A', because 'A' is not a continuation byte.
            ++pos;
        } else {
            result.append(text.substr(pos, length));
            pos += length;
        }
    }
    return result;
}

} // namespace epg_native
