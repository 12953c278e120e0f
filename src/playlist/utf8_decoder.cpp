/*
 * Decodes UTF-8 pieces into UTF-16 with a state machine whose pending sequence outlives each call,
 * so a sequence split across pieces is joined. That state is m_needed, m_codePoint and the allowed
 * range for the next continuation byte. decode() and validate() walk the same states, and
 * validate() only counts output units. finish() ends the input. m_offset counts bytes over all
 * calls, so an error names an offset in the whole input, and fail() stores the message for
 * error().
 */
#include "utf8_decoder.h"

#include "ascii_widen.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Always returns nullptr, so decode() can return its result directly and validate() turns it into
// false by comparing with nullptr.
char16_t* Utf8Decoder::fail(qint64 offset) {
    m_error = QStringLiteral("Invalid UTF-8 sequence at byte offset %1").arg(offset);
    return nullptr;
}

char16_t* Utf8Decoder::decode(QByteArrayView bytes, char16_t* out) {
    const auto* p = reinterpret_cast<const uchar*>(bytes.data());
    const auto* const begin = p;
    const auto* const end = p + bytes.size();
    const qint64 base = m_offset;
    m_offset += bytes.size();

    while (p < end) {
        const uchar b = *p;
        if (m_needed == 0) {
            if (b < 0x80) {
                // The returned count moves input and output alike, one unit per ASCII byte.
                const qsizetype n = widenAscii(p, end, out);
                p += n;
                out += n;
                continue;
            }
            // Whole two- and three-byte sequences with the usual continuation
            // range (all but E0 and ED) are decoded at once.
            if (b >= 0xC2 && b <= 0xDF && end - p >= 2 && (p[1] & 0xC0) == 0x80) {
                *out++ = char16_t((b & 0x1F) << 6 | (p[1] & 0x3F));
                // For example C3 A9 gives (0x03 << 6) | 0x29 = U+00E9.
                p += 2;
                continue;
            }
            // E0 and ED go to the slow path because their second byte has a narrower range (A0–BF
            // and 80–9F), which rejects overlong forms and surrogates.
            if (b >= 0xE1 && b <= 0xEF && b != 0xED && end - p >= 3 && (p[1] & 0xC0) == 0x80 &&
                (p[2] & 0xC0) == 0x80) {
                *out++ = char16_t((b & 0x0F) << 12 | (p[1] & 0x3F) << 6 | (p[2] & 0x3F));
                p += 3;
                continue;
            }
            // Slow path: the lead byte is consumed, then the sequence is either kept as pending
            // state or, for leads 80–C1 and F5–FF, rejected at once.
            ++p;
            if (b >= 0xC2 && b <= 0xDF) {
                m_needed = 1;
                m_codePoint = b & 0x1F;
            } else if (b >= 0xE0 && b <= 0xEF) {
                m_lower = b == 0xE0 ? 0xA0 : 0x80;
                m_upper = b == 0xED ? 0x9F : 0xBF;
                m_needed = 2;
                m_codePoint = b & 0x0F;
            } else if (b >= 0xF0 && b <= 0xF4) {
                // After F0 the range rejects overlong four-byte forms, and after F4 anything above
                // U+10FFFF.
                m_lower = b == 0xF0 ? 0x90 : 0x80;
                m_upper = b == 0xF4 ? 0x8F : 0xBF;
                m_needed = 3;
                m_codePoint = b & 0x07;
            } else {
                // p has already moved past the bad lead, hence the -1 in the reported offset.
                if (!m_lenient)
                    return fail(base + (p - 1 - begin));
                *out++ = 0xFFFD;
            }
            continue;
        }
        // Only the first continuation byte is checked against a narrowed range; every later one is
        // checked against 80–BF again.
        if (b < m_lower || b > m_upper) {
            // The malformed sequence ends before this byte, which is read again.
            m_needed = 0;
            m_lower = 0x80;
            m_upper = 0xBF;
            if (!m_lenient)
                return fail(base + (p - begin));
            *out++ = 0xFFFD;
            continue;
        }
        ++p;
        m_lower = 0x80;
        m_upper = 0xBF;
        // Each continuation byte adds six bits to the lead's payload.
        m_codePoint = (m_codePoint << 6) | (b & 0x3F);
        if (--m_needed == 0) {
            // Above U+FFFF a surrogate pair is written, because 0xD7C0 + (cp >> 10) equals 0xD800
            // + ((cp - 0x10000) >> 10). For example U+1F600 gives D83D, then DE00.
            if (m_codePoint < 0x10000) {
                *out++ = char16_t(m_codePoint);
            } else {
                *out++ = char16_t(0xD7C0 + (m_codePoint >> 10));
                *out++ = char16_t(0xDC00 | (m_codePoint & 0x3FF));
            }
        }
    }
    return out;
}

char16_t* Utf8Decoder::finish(char16_t* out) {
    if (m_needed == 0)
        return out;
    // The state is reset before reporting, so any later input starts with no pending sequence.
    m_needed = 0;
    m_lower = 0x80;
    m_upper = 0xBF;
    if (!m_lenient) {
        m_error = QStringLiteral("Truncated UTF-8 sequence at the end of the input");
        return nullptr;
    }
    *out++ = 0xFFFD;
    return out;
}

bool Utf8Decoder::validate(QByteArrayView bytes) {
    const auto* p = reinterpret_cast<const uchar*>(bytes.data());
    const auto* const begin = p;
    const auto* const end = p + bytes.size();
    const qint64 base = m_offset;
    m_offset += bytes.size();
    qint64 units = 0;

    while (p < end) {
        const uchar b = *p;
        if (m_needed == 0) {
            if (b < 0x80) {
                const uchar* const start = p;
#if defined(__SSE2__)
                // Skips 16 bytes at a time while none has its high bit set, and the scalar loop
                // then finishes the ASCII run.
                while (end - p >= 16 &&
                       !_mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p))))
                    p += 16;
#endif
                while (p < end && *p < 0x80)
                    ++p;
                units += p - start;
                continue;
            }
            if (b >= 0xC2 && b <= 0xDF && end - p >= 2 && (p[1] & 0xC0) == 0x80) {
                ++units;
                p += 2;
                continue;
            }
            if (b >= 0xE1 && b <= 0xEF && b != 0xED && end - p >= 3 && (p[1] & 0xC0) == 0x80 &&
                (p[2] & 0xC0) == 0x80) {
                ++units;
                p += 3;
                continue;
            }
            ++p;
            if (b >= 0xC2 && b <= 0xDF) {
                m_needed = 1;
                // Here m_codePoint holds no value, only a marker: nonzero means the finished
                // sequence counts as two UTF-16 units.
                m_codePoint = 0;
            } else if (b >= 0xE0 && b <= 0xEF) {
                m_lower = b == 0xE0 ? 0xA0 : 0x80;
                m_upper = b == 0xED ? 0x9F : 0xBF;
                m_needed = 2;
                m_codePoint = 0;
            } else if (b >= 0xF0 && b <= 0xF4) {
                m_lower = b == 0xF0 ? 0x90 : 0x80;
                m_upper = b == 0xF4 ? 0x8F : 0xBF;
                m_needed = 3;
                m_codePoint = 0x10000; // two units
            } else {
                // Units accepted before the error are still added, so validatedUnits() covers the
                // valid prefix.
                m_units += units;
                return fail(base + (p - 1 - begin)) != nullptr;
            }
            continue;
        }
        if (b < m_lower || b > m_upper) {
            m_needed = 0;
            m_lower = 0x80;
            m_upper = 0xBF;
            m_units += units;
            return fail(base + (p - begin)) != nullptr;
        }
        ++p;
        m_lower = 0x80;
        m_upper = 0xBF;
        if (--m_needed == 0)
            units += m_codePoint ? 2 : 1;
    }
    m_units += units;
    return true;
}
