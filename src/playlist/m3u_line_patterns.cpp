#include "m3u_line_patterns.h"

#include <QtAlgorithms>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

using namespace TextSpaces;

namespace {

// Start of the last line terminator at or after `from`, else -1.
qsizetype lastTerminatorFrom(QStringView s, qsizetype from) {
    for (qsizetype i = s.size() - 1; i >= from; --i)
        if (isLineTerminator(s[i].unicode()))
            return i;
    return -1;
}

qsizetype lastTerminatorFrom(QByteArrayView s, qsizetype from) {
    const uchar* const p = bytes(s);
    for (qsizetype i = s.size() - 1; i >= from; --i) {
        if (p[i] == '\n' || p[i] == '\r')
            return i;
        if ((p[i] == 0xA8 || p[i] == 0xA9) && i - 2 >= from && p[i - 1] == 0x80 && p[i - 2] == 0xE2)
            return i - 2;
    }
    return -1;
}

// Just past the last line terminator, else 0.
template <typename View>
qsizetype afterLastTerminator(View s) {
    const qsizetype at = lastTerminatorFrom(s, 0);
    return at < 0 ? 0 : at + terminatorLength(s, at);
}

template <typename View>
bool startsWithLowerAscii(View s, qsizetype at, QLatin1StringView lower) {
    if (s.size() - at < lower.size())
        return false;
    const auto* const u = units(s);
    for (qsizetype i = 0; i < lower.size(); ++i)
        if (asciiLower(u[at + i]) != char16_t(lower[i].unicode()))
            return false;
    return true;
}

// The next comma or line terminator at or after `i`, else `n`.
qsizetype nextCommaOrStop(QStringView line, qsizetype i) {
    const char16_t* const s = line.utf16();
    const qsizetype n = line.size();
#if defined(__SSE2__)
    const __m128i comma = _mm_set1_epi16(u',');
    const __m128i lf = _mm_set1_epi16(u'\n');
    const __m128i cr = _mm_set1_epi16(u'\r');
    const __m128i separators = _mm_set1_epi16(0x2028); // U+2028 and, with the low bit cleared, U+2029
    const __m128i notLowBit = _mm_set1_epi16(~1);
    for (; i + 8 <= n; i += 8) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        const __m128i hits = _mm_or_si128(
            _mm_or_si128(_mm_cmpeq_epi16(v, comma), _mm_cmpeq_epi16(v, lf)),
            _mm_or_si128(_mm_cmpeq_epi16(v, cr), _mm_cmpeq_epi16(_mm_and_si128(v, notLowBit), separators)));
        if (const int mask = _mm_movemask_epi8(hits))
            return i + qCountTrailingZeroBits(quint32(mask)) / 2;
    }
#endif
    while (i < n && s[i] != u',' && !isLineTerminator(s[i]))
        ++i;
    return i;
}

qsizetype nextCommaOrStop(QByteArrayView line, qsizetype i) {
    const uchar* const s = bytes(line);
    const qsizetype n = line.size();
    for (;;) {
#if defined(__SSE2__)
        // Candidates: the comma, LF, CR and the lead byte of U+2028 and U+2029.
        const __m128i comma = _mm_set1_epi8(',');
        const __m128i lf = _mm_set1_epi8('\n');
        const __m128i cr = _mm_set1_epi8('\r');
        const __m128i lead = _mm_set1_epi8(char(0xE2));
        for (; i + 16 <= n; i += 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
            const __m128i hits = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, comma), _mm_cmpeq_epi8(v, lf)),
                                              _mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lead)));
            if (const int mask = _mm_movemask_epi8(hits)) {
                i += qCountTrailingZeroBits(quint32(mask));
                break;
            }
        }
#endif
        while (i < n && s[i] != ',' && s[i] != '\n' && s[i] != '\r' && s[i] != 0xE2)
            ++i;
        if (i >= n || s[i] != 0xE2 || terminatorLength(line, i))
            return i;
        ++i; // another character that starts with E2
    }
}

template <typename View>
std::optional<View> findGuideAddressIn(View line) {
    static constexpr QLatin1StringView kNames[] = {
        QLatin1StringView("x-tvg-url"), QLatin1StringView("url-tvg"), QLatin1StringView("tvg-url")};
    const qsizetype n = line.size();
    const auto* const u = units(line);
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = asciiLower(u[i]);
        // The three names begin with different letters: one candidate at most.
        const QLatin1StringView name = c == u'x'   ? kNames[0]
                                       : c == u'u' ? kNames[1]
                                       : c == u't' ? kNames[2]
                                                   : QLatin1StringView();
        if (name.isEmpty() || !startsWithLowerAscii(line, i, name))
            continue;
        qsizetype j = M3ULinePatterns::skipSpaces(line, i + name.size());
        if (j >= n || u[j] != '=')
            continue;
        j = M3ULinePatterns::skipSpaces(line, j + 1);
        if (j >= n || u[j] != '"')
            continue;
        const qsizetype close = indexOfAscii(line, '"', j + 1);
        if (close < 0)
            return std::nullopt; // no quote follows, so no later match can close either
        if (close > j + 1)
            return line.sliced(j + 1, close - j - 1);
    }
    return std::nullopt;
}

// Start of the character that ends the text.
qsizetype lastCharacter(QStringView s) {
    return s.size() - 1;
}

qsizetype lastCharacter(QByteArrayView s) {
    qsizetype i = s.size() - 1;
    while (i > 0 && (uchar(s[i]) & 0xC0) == 0x80)
        --i;
    return i;
}

// `#EXTINF:(-?\d+)\s*(.*)?,\s*(.+)$`, searched: groups 2 and 3.
//
// `(.*)` is greedy and stops at a line terminator, so the comma is the last
// one before the first terminator after the duration; `(.+)$` then needs a
// character after it and no terminator after the blanks that follow it.
// Should the last comma end the line, the one before it is tried; a comma
// refused for a terminator after it refuses every earlier comma too.
template <typename View>
bool matchInfoIn(View line, View prefix, View* attributes, View* name) {
    const qsizetype n = line.size();
    const auto* const u = units(line);
    // Later starts begin their attribute text further right, so what one scan
    // found still holds for them while their text begins before `stop`; the
    // scans cover disjoint stretches of the line.
    qsizetype stop = -1;      // first terminator at or after the attribute text, else n
    qsizetype lastStop = -2;  // last terminator of the line (-1: none), found once
    qsizetype commas[2] = {}; // last and second-to-last comma before `stop`
    for (qsizetype s = line.startsWith(prefix) ? 0 : line.indexOf(prefix); s >= 0;
         s = line.indexOf(prefix, s + 1)) {
        qsizetype p = s + prefix.size();
        if (p < n && u[p] == '-')
            ++p;
        if (p >= n || !isAsciiDigit(u[p]))
            continue;
        while (p < n && isAsciiDigit(u[p]))
            ++p;
        const qsizetype z = M3ULinePatterns::skipSpaces(line, p);
        if (stop < z) {
            commas[0] = commas[1] = -1;
            for (stop = nextCommaOrStop(line, z); stop < n && u[stop] == ',';
                 stop = nextCommaOrStop(line, stop + 1)) {
                commas[1] = commas[0];
                commas[0] = stop;
            }
        }
        if (lastStop == -2)
            lastStop = lastTerminatorFrom(line, stop);
        for (const qsizetype c : commas) {
            if (c < z)
                break;
            if (c + 1 >= n)
                continue; // `(.+)` needs a character after the comma
            const qsizetype w = M3ULinePatterns::skipSpaces(line, c + 1);
            // `\s*` gives one back when only blanks follow.
            const qsizetype y = w < n ? w : lastCharacter(line);
            if (lastStop >= y)
                break;
            *attributes = line.sliced(z, c - z);
            *name = line.sliced(y);
            return true;
        }
    }
    return false;
}

// `#PREFIX(.+?)=(.+)$`, searched: the name ends at the first "=".
template <typename View>
bool matchOptionIn(View line, View prefix, View* name, View* value) {
    const qsizetype n = line.size();
    // Neither group crosses a terminator, so the match lies after the last one.
    const qsizetype after = afterLastTerminator(line);
    for (qsizetype s = line.startsWith(prefix) ? 0 : line.indexOf(prefix); s >= 0;
         s = line.indexOf(prefix, s + 1)) {
        const qsizetype p = s + prefix.size();
        if (p < after)
            continue;
        const qsizetype e = indexOfAscii(line, '=', p + 1);
        if (e < 0 || e + 1 >= n)
            return false; // later starts find the same "=" or none
        *name = line.sliced(p, e - p);
        *value = line.sliced(e + 1);
        return true;
    }
    return false;
}

} // namespace

std::optional<QStringView> M3ULinePatterns::findGuideAddress(QStringView line) {
    return findGuideAddressIn(line);
}

std::optional<QByteArrayView> M3ULinePatterns::findGuideAddress(QByteArrayView line) {
    return findGuideAddressIn(line);
}

bool M3ULinePatterns::matchInfo(QStringView line, QStringView* attributes, QStringView* name) {
    return matchInfoIn(line, QStringView(u"#EXTINF:"), attributes, name);
}

bool M3ULinePatterns::matchInfo(QByteArrayView line, QByteArrayView* attributes, QByteArrayView* name) {
    return matchInfoIn(line, QByteArrayView("#EXTINF:"), attributes, name);
}

bool M3ULinePatterns::matchOption(QStringView line, QStringView prefix, QStringView* name,
                                  QStringView* value) {
    return matchOptionIn(line, prefix, name, value);
}

bool M3ULinePatterns::matchOption(QByteArrayView line, QByteArrayView prefix, QByteArrayView* name,
                                  QByteArrayView* value) {
    return matchOptionIn(line, prefix, name, value);
}
