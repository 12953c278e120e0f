/*
 * Builds JSON text in one fixed buffer of kRoom bytes and hands it to the stdio stream whenever
 * reserve() finds it past kSpill or too full for the next piece, so output of any length uses the
 * same buffer. Every value and container goes through beforeValue(), which adds the comma from the
 * innermost flag in m_hasElements, skips it right after a key, and emits a pending line break.
 * Strings are escaped straight into the buffer: UTF-16 by escape(), UTF-8 by the checking
 * escapeUtf8() or the unchecked well-formed and padded variants. Long strings go in slices of
 * kSlice units, so one reserve always fits. Write errors are kept in m_failed and reported by
 * flush().
 */
#include "json_stream_writer.h"

#include <QChar>
#include <QtAlgorithms>
#include <algorithm>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

JsonStreamWriter::JsonStreamWriter(std::FILE* out)
    : m_out(out)
    , m_data(new char[kRoom]) {}

// The result is dropped here; a caller that needs the status calls flush() itself first.
JsonStreamWriter::~JsonStreamWriter() {
    flush();
}

// A short write marks the stream failed, and the buffer is emptied either way: later output goes
// on, but the lost bytes are not retried.
void JsonStreamWriter::spill() {
    if (m_size && std::fwrite(m_data.get(), 1, m_size, m_out) != m_size)
        m_failed = true;
    m_size = 0;
}

bool JsonStreamWriter::flush() {
    // A break still pending at the end becomes the final newline.
    if (m_breakPending)
        raw("\n", 1);
    m_breakPending = false;
    spill();
    // Checked as well, so an error seen only when the stream writes its own buffer still counts.
    if (std::fflush(m_out) != 0)
        m_failed = true;
    return !m_failed;
}

void JsonStreamWriter::raw(const char* text, size_t size) {
    // size may be at most kRoom, which is what a spill leaves free.
    reserve(size);
    std::memcpy(m_data.get() + m_size, text, size);
    m_size += size;
}

void JsonStreamWriter::key(QStringView name) {
    beforeValue();
    string(name);
    raw(":", 1);
    // The next beforeValue() then skips the comma, as name and value form one member.
    m_afterKey = true;
}

void JsonStreamWriter::value(QStringView text) {
    beforeValue();
    string(text);
}

bool JsonStreamWriter::utf8Value(QByteArrayView text) {
    const auto* const begin = reinterpret_cast<const unsigned char*>(text.data());
    const auto* const end = begin + text.size();
    // The whole text is checked before anything is written, because the writing pass may spill
    // earlier slices to the stream, where they cannot be taken back; scratch only receives the
    // check's discarded output.
    if (text.size() > kSlice) {
        // Checked whole first, then written in slices that end between sequences.
        std::unique_ptr<char[]> scratch(new char[size_t(kSlice) * 6]);
        for (const unsigned char* p = begin; p < end;) {
            const unsigned char* stop = std::min(p + kSlice, end);
            // Backs up over at most three continuation bytes so the slice ends before a lead byte;
            // example: when byte 4096 is the third byte of a four-byte sequence starting at 4094,
            // stop moves back to 4094. The kSlice - 4 limit stops a malformed run from shrinking
            // the slice further, and escapeUtf8 rejects that run.
            while (stop < end && (*stop & 0xC0) == 0x80 && stop - p > kSlice - 4)
                --stop;
            if (!escapeUtf8(p, stop, scratch.get()))
                return false;
            p = stop;
        }
        beforeValue();
        raw("\"", 1);
        for (const unsigned char* p = begin; p < end;) {
            const unsigned char* stop = std::min(p + kSlice, end);
            // The same cuts as in the checking pass, so every slice is known to be valid and the
            // result needs no test.
            while (stop < end && (*stop & 0xC0) == 0x80 && stop - p > kSlice - 4)
                --stop;
            reserve(size_t(stop - p) * 6);
            m_size = size_t(escapeUtf8(p, stop, m_data.get() + m_size) - m_data.get());
            p = stop;
        }
        raw("\"", 1);
        return true;
    }
    // Reserved before the snapshot, with 4 bytes for a comma, a line break and two quotes, so
    // beforeValue() below cannot spill and restoring m_size really removes what it wrote.
    reserve(size_t(text.size()) * 6 + 4);
    // What beforeValue() changes, put back when the text is refused.
    const size_t size = m_size;
    const bool afterKey = m_afterKey;
    const bool breakPending = m_breakPending;
    // beforeValue() changes only the innermost container's flag.
    const char hadElements = m_hasElements.empty() ? 0 : m_hasElements.back();
    beforeValue();
    char* out = m_data.get() + m_size;
    *out++ = '"';
    out = escapeUtf8(begin, end, out);
    if (!out) {
        // escapeUtf8 may have written part of the text past the old size; resetting m_size
        // discards it.
        m_size = size;
        m_afterKey = afterKey;
        m_breakPending = breakPending;
        if (!m_hasElements.empty())
            m_hasElements.back() = hadElements;
        return false;
    }
    *out++ = '"';
    m_size = size_t(out - m_data.get());
    return true;
}

void JsonStreamWriter::wellFormedUtf8Value(QByteArrayView text) {
    beforeValue();
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* const end = p + text.size();
    reserve(2);
    m_data[m_size++] = '"';
    // Bytes are escaped one by one, so slices may end inside a sequence.
    while (p < end) {
        const qsizetype size = std::min<qsizetype>(kSlice, end - p);
        // At most six bytes out per byte in, so a kSlice slice fits after any spill.
        reserve(size_t(size) * 6 + 1);
        m_size = size_t(escapeWellFormedUtf8(p, p + size, m_data.get() + m_size) - m_data.get());
        p += size;
    }
    reserve(1);
    m_data[m_size++] = '"';
}

void JsonStreamWriter::paddedUtf8Value(QByteArrayView text) {
    beforeValue();
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* const end = p + text.size();
    reserve(2);
    m_data[m_size++] = '"';
    while (p < end) {
        const qsizetype size = std::min<qsizetype>(kSlice, end - p);
        // kReadAhead more, because escapePaddedUtf8 stores 16 bytes at a time and may write that
        // far past what it returns; each slice reads into the next slice, and the last one into
        // the caller's padding.
        reserve(size_t(size) * 6 + size_t(kReadAhead) + 1);
        m_size = size_t(escapePaddedUtf8(p, p + size, m_data.get() + m_size) - m_data.get());
        p += size;
    }
    reserve(1);
    m_data[m_size++] = '"';
}

void JsonStreamWriter::value(const std::optional<QString>& text) {
    if (text)
        value(QStringView(*text));
    else
        null();
}

void JsonStreamWriter::value(qint64 number) {
    beforeValue();
    // Holds the 19 digits of the largest magnitude and the sign.
    char digits[24];
    char* const end = digits + sizeof digits;
    char* at = end;
    // In unsigned arithmetic, so the most negative number has a magnitude too.
    unsigned long long magnitude =
        number < 0 ? 0ull - static_cast<unsigned long long>(number) : static_cast<unsigned long long>(number);
    // Digits come out lowest first and are written backwards from the end, and do/while makes zero
    // give "0". Example: -405 gives 5, 0, 4, then '-', leaving "-405".
    do {
        *--at = char('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude);
    if (number < 0)
        *--at = '-';
    raw(at, size_t(end - at));
}

void JsonStreamWriter::value(bool flag) {
    beforeValue();
    flag ? raw("true", 4) : raw("false", 5);
}

void JsonStreamWriter::null() {
    beforeValue();
    raw("null", 4);
}

void JsonStreamWriter::lineBreak() {
    // Only marks the break, which goes out after the comma at the next element, before the next
    // bracket, or at flush(); one set between a key and its value waits until the element or
    // bracket after that value.
    m_breakPending = true;
}

void JsonStreamWriter::string(QStringView text) {
    if (text.size() <= kSlice) {
        // Six bytes per UTF-16 unit plus the two quotes.
        reserve(size_t(text.size()) * 6 + 2);
        char* out = m_data.get() + m_size;
        *out++ = '"';
        out = escape(text, out);
        *out++ = '"';
        m_size = size_t(out - m_data.get());
        return;
    }
    raw("\"", 1);
    // In slices, so a huge string never needs a huge buffer.
    for (qsizetype at = 0; at < text.size();) {
        qsizetype size = std::min(kSlice, text.size() - at);
        if (at + size < text.size() && QChar::isHighSurrogate(text[at + size - 1].unicode()))
            ++size; // keep a pair together
        reserve(size_t(size) * 6);
        m_size = size_t(escape(text.sliced(at, size), m_data.get() + m_size) - m_data.get());
        at += size;
    }
    raw("\"", 1);
}

// At most 6 bytes (a \u escape) per unit.
char* JsonStreamWriter::escape(QStringView text, char* out) {
    static const char kHex[] = "0123456789abcdef";
    const char16_t* p = text.utf16();
    const char16_t* const end = p + text.size();
    while (p < end) {
#if defined(__SSE2__)
        // Sixteen, then eight printable ASCII units that need no escaping go
        // out as they are.
        const __m128i below = _mm_set1_epi16(0x20);
        const __m128i above = _mm_set1_epi16(0x7E);
        const __m128i quote = _mm_set1_epi16(u'"');
        const __m128i backslash = _mm_set1_epi16(u'\\');
        // A lane is set for a unit that must take the scalar path: below 0x20, above 0x7E, a quote
        // or a backslash; the signed compare also flags units from 0x8000.
        const auto plain = [&](__m128i v) {
            return _mm_or_si128(_mm_or_si128(_mm_cmplt_epi16(v, below), _mm_cmpgt_epi16(v, above)),
                                _mm_or_si128(_mm_cmpeq_epi16(v, quote), _mm_cmpeq_epi16(v, backslash)));
        };
        // Only a run with no flagged unit is copied, narrowed by packus, which is exact as each
        // unit is at most 0x7E; otherwise the scalar code takes the next unit and the vector loops
        // resume.
        while (end - p >= 16) {
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 8));
            if (_mm_movemask_epi8(_mm_or_si128(plain(a), plain(b))))
                break;
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(a, b));
            out += 16;
            p += 16;
        }
        // The same test for eight units; storel writes only the low eight packed bytes.
        while (end - p >= 8) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            const __m128i outside = _mm_or_si128(_mm_cmplt_epi16(v, _mm_set1_epi16(0x20)),
                                                 _mm_cmpgt_epi16(v, _mm_set1_epi16(0x7E)));
            const __m128i special = _mm_or_si128(_mm_cmpeq_epi16(v, _mm_set1_epi16(u'"')),
                                                 _mm_cmpeq_epi16(v, _mm_set1_epi16(u'\\')));
            if (_mm_movemask_epi8(_mm_or_si128(outside, special)))
                break;
            _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(v, v));
            out += 8;
            p += 8;
        }
        if (p == end)
            break;
#endif
        const char16_t c = *p++;
        // 0x7F goes out unchanged here, though the vector test sent it to this path.
        if (c < 0x80) {
            if (c >= 0x20 && c != u'"' && c != u'\\') {
                *out++ = char(c);
                continue;
            }
            *out++ = '\\';
            switch (c) {
            case u'"':
                *out++ = '"';
                break;
            case u'\\':
                *out++ = '\\';
                break;
            case u'\n':
                *out++ = 'n';
                break;
            case u'\r':
                *out++ = 'r';
                break;
            case u'\t':
                *out++ = 't';
                break;
            default:
                *out++ = 'u';
                *out++ = '0';
                *out++ = '0';
                *out++ = kHex[c >> 4];
                *out++ = kHex[c & 0xF];
            }
        } else if (c < 0x800) {
            *out++ = char(0xC0 | (c >> 6));
            *out++ = char(0x80 | (c & 0x3F));
        } else if (QChar::isHighSurrogate(c) && p < end && QChar::isLowSurrogate(*p)) {
            // A valid pair becomes one four-byte sequence; example: D83D DE00 gives U+1F600,
            // written F0 9F 98 80.
            const char32_t u = QChar::surrogateToUcs4(c, *p++);
            *out++ = char(0xF0 | (u >> 18));
            *out++ = char(0x80 | ((u >> 12) & 0x3F));
            *out++ = char(0x80 | ((u >> 6) & 0x3F));
            *out++ = char(0x80 | (u & 0x3F));
        } else if (QChar::isSurrogate(c)) {
            *out++ = '\\';
            *out++ = 'u';
            for (int shift = 12; shift >= 0; shift -= 4)
                *out++ = kHex[(c >> shift) & 0xF];
        } else {
            *out++ = char(0xE0 | (c >> 12));
            *out++ = char(0x80 | ((c >> 6) & 0x3F));
            *out++ = char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// The same escapes as escape() gives for the decoded text; well-formed
// sequences are copied as they are. nullptr at a malformed sequence
// (overlong forms, surrogates and values above U+10FFFF included).
char* JsonStreamWriter::escapeUtf8(const unsigned char* p, const unsigned char* end, char* out) {
    static const char kHex[] = "0123456789abcdef";
    while (p < end) {
#if defined(__SSE2__)
        // Sixteen printable ASCII bytes that need no escaping go out as they are
        // (bytes from 0x80 compare below 0x20 as signed).
        while (end - p >= 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            const __m128i special = _mm_or_si128(
                _mm_cmplt_epi8(v, _mm_set1_epi8(0x20)),
                _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('"')), _mm_cmpeq_epi8(v, _mm_set1_epi8('\\'))));
            if (_mm_movemask_epi8(special))
                break;
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out), v);
            out += 16;
            p += 16;
        }
        if (p == end)
            break;
#endif
        const unsigned char c = *p++;
        if (c < 0x80) {
            if (c >= 0x20 && c != '"' && c != '\\') {
                *out++ = char(c);
                continue;
            }
            *out++ = '\\';
            switch (c) {
            case '"':
                *out++ = '"';
                break;
            case '\\':
                *out++ = '\\';
                break;
            case '\n':
                *out++ = 'n';
                break;
            case '\r':
                *out++ = 'r';
                break;
            case '\t':
                *out++ = 't';
                break;
            default:
                *out++ = 'u';
                *out++ = '0';
                *out++ = '0';
                *out++ = kHex[c >> 4];
                *out++ = kHex[c & 0xF];
            }
            continue;
        }
        // The lead byte sets the length and the allowed range of the next byte: C0 and C1 would
        // begin overlong forms; E0 needs A0 to BF; ED needs 80 to 9F, excluding surrogates; F0
        // needs 90 to BF; F4 needs 80 to 8F, staying at or below U+10FFFF; F5 upward or a stray
        // continuation byte fails at once.
        int needed;
        unsigned char lower = 0x80;
        unsigned char upper = 0xBF;
        if (c >= 0xC2 && c <= 0xDF) {
            needed = 1;
        } else if (c >= 0xE0 && c <= 0xEF) {
            needed = 2;
            lower = c == 0xE0 ? 0xA0 : 0x80;
            upper = c == 0xED ? 0x9F : 0xBF;
        } else if (c >= 0xF0 && c <= 0xF4) {
            needed = 3;
            lower = c == 0xF0 ? 0x90 : 0x80;
            upper = c == 0xF4 ? 0x8F : 0xBF;
        } else {
            return nullptr;
        }
        // A sequence cut off by the end fails too; example: E2 82 as the last two bytes, with two
        // bytes needed and one left.
        if (end - p < needed || p[0] < lower || p[0] > upper)
            return nullptr;
        // Bytes after the second only need the plain continuation form.
        for (int i = 1; i < needed; ++i)
            if ((p[i] & 0xC0) != 0x80)
                return nullptr;
        *out++ = char(c);
        for (int i = 0; i < needed; ++i)
            *out++ = char(p[i]);
        p += needed;
    }
    return out;
}

// The bytes of an escape for a byte below 0x20, a quote or a backslash.
static char* escapeByte(unsigned char c, char* out) {
    // The same escapes escape() and escapeUtf8() give for these bytes.
    static const char kHex[] = "0123456789abcdef";
    *out++ = '\\';
    switch (c) {
    case '"':
        *out++ = '"';
        break;
    case '\\':
        *out++ = '\\';
        break;
    case '\n':
        *out++ = 'n';
        break;
    case '\r':
        *out++ = 'r';
        break;
    case '\t':
        *out++ = 't';
        break;
    default:
        *out++ = 'u';
        *out++ = '0';
        *out++ = '0';
        *out++ = kHex[c >> 4];
        *out++ = kHex[c & 0xF];
    }
    return out;
}

// escapeWellFormedUtf8() reading up to kReadAhead bytes past `end`; writes
// up to kReadAhead bytes past what it returns.
char* JsonStreamWriter::escapePaddedUtf8(const unsigned char* p, const unsigned char* end, char* out) {
#if defined(__SSE2__)
    const __m128i controls = _mm_set1_epi8(0x1F);
    const __m128i quote = _mm_set1_epi8('"');
    const __m128i backslash = _mm_set1_epi8('\\');
    while (p < end) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        // min_epu8(v, 0x1F) equals v exactly for bytes up to 0x1F taken as unsigned, so unlike the
        // signed test in escapeUtf8(), bytes from 0x80 are not flagged.
        const __m128i special =
            _mm_or_si128(_mm_cmpeq_epi8(_mm_min_epu8(v, controls), v),
                         _mm_or_si128(_mm_cmpeq_epi8(v, quote), _mm_cmpeq_epi8(v, backslash)));
        // All 16 bytes are stored before the test; the plain ones stay, and an escape or later
        // output overwrites the rest.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), v);
        const qsizetype left = end - p;
        quint32 mask = quint32(_mm_movemask_epi8(special));
        // Lanes past end hold read-ahead bytes of any value and must not cause an escape; example:
        // left = 5 keeps mask bits 0 to 4.
        if (left < 16)
            mask &= (1u << left) - 1;
        if (!mask) {
            const qsizetype n = std::min<qsizetype>(16, left);
            out += n;
            p += n;
            continue;
        }
        const int plain = qCountTrailingZeroBits(mask);
        // The escape starts where the flagged byte was stored and overwrites it; the plain bytes
        // before it are already in place.
        out = escapeByte(p[plain], out + plain);
        p += plain + 1;
    }
    return out;
#else
    // Without SSE2, nothing is read or written past the slice.
    return escapeWellFormedUtf8(p, end, out);
#endif
}

// escapeUtf8() without the checks: every byte from 0x80 is part of a
// well-formed sequence and goes out as it is.
char* JsonStreamWriter::escapeWellFormedUtf8(const unsigned char* p, const unsigned char* end, char* out) {
    while (p < end) {
#if defined(__SSE2__)
        const __m128i controls = _mm_set1_epi8(0x1F);
        while (end - p >= 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            const __m128i special = _mm_or_si128(
                _mm_cmpeq_epi8(_mm_min_epu8(v, controls), v),
                _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('"')), _mm_cmpeq_epi8(v, _mm_set1_epi8('\\'))));
            // Stored before the test: when a flagged byte is found, only the plain bytes before it
            // are counted, and the scalar code below escapes it from out onwards.
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out), v);
            if (const int mask = _mm_movemask_epi8(special)) {
                const int plain = qCountTrailingZeroBits(quint32(mask));
                out += plain;
                p += plain;
                break;
            }
            out += 16;
            p += 16;
        }
        if (p == end)
            break;
#endif
        const unsigned char c = *p++;
        // Bytes from 0x80 pass unchanged; only controls, quotes and backslashes are escaped.
        if (c >= 0x20 && c != '"' && c != '\\') {
            *out++ = char(c);
            continue;
        }
        out = escapeByte(c, out);
    }
    return out;
}
