#include "m3u_line_patterns.h"

#include <QtAlgorithms>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

using namespace TextSpaces;

namespace {

qsizetype lastTerminator(QStringView s) {
    for (qsizetype i = s.size() - 1; i >= 0; --i)
        if (isLineTerminator(s[i].unicode()))
            return i;
    return -1;
}

bool startsWithLowerAscii(QStringView s, qsizetype at, QLatin1StringView lower) {
    if (s.size() - at < lower.size())
        return false;
    for (qsizetype i = 0; i < lower.size(); ++i)
        if (asciiLower(s[at + i].unicode()) != char16_t(lower[i].unicode()))
            return false;
    return true;
}

// The next comma or line terminator at or after `i`, else `n`.
qsizetype nextCommaOrStop(const char16_t* s, qsizetype i, qsizetype n) {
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

} // namespace

// `(?:x-tvg-url|url-tvg|tvg-url)\s*=\s*"([^"]+)"`, ignoring case: the first
// group of the leftmost match.
std::optional<QStringView> M3ULinePatterns::findGuideAddress(QStringView line) {
    static constexpr QLatin1StringView kNames[] = {
        QLatin1StringView("x-tvg-url"), QLatin1StringView("url-tvg"), QLatin1StringView("tvg-url")};
    const qsizetype n = line.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = asciiLower(line[i].unicode());
        // The three names begin with different letters: one candidate at most.
        const QLatin1StringView name = c == u'x'   ? kNames[0]
                                       : c == u'u' ? kNames[1]
                                       : c == u't' ? kNames[2]
                                                   : QLatin1StringView();
        if (name.isEmpty() || !startsWithLowerAscii(line, i, name))
            continue;
        qsizetype j = skipSpaces(line, i + name.size());
        if (j >= n || line[j] != u'=')
            continue;
        j = skipSpaces(line, j + 1);
        if (j >= n || line[j] != u'"')
            continue;
        const qsizetype close = line.indexOf(u'"', j + 1);
        if (close < 0)
            return std::nullopt; // no quote follows, so no later match can close either
        if (close > j + 1)
            return line.sliced(j + 1, close - j - 1);
    }
    return std::nullopt;
}

// `#EXTINF:(-?\d+)\s*(.*)?,\s*(.+)$`, searched: groups 2 and 3.
//
// `(.*)` is greedy and stops at a line terminator, so the comma is the last
// one before the first terminator after the duration; `(.+)$` then needs a
// character after it and no terminator after the blanks that follow it.
// Should the last comma end the line, the one before it is tried; a comma
// refused for a terminator after it refuses every earlier comma too.
bool M3ULinePatterns::matchInfo(QStringView line, QStringView* attributes, QStringView* name) {
    static constexpr QStringView kPrefix = u"#EXTINF:";
    const qsizetype n = line.size();
    // Later starts begin their attribute text further right, so what one scan
    // found still holds for them while their text begins before `stop`; the
    // scans cover disjoint stretches of the line.
    qsizetype stop = -1;      // first terminator at or after the attribute text, else n
    qsizetype lastStop = -2;  // last terminator of the line (-1: none), found once
    qsizetype commas[2] = {}; // last and second-to-last comma before `stop`
    for (qsizetype s = line.startsWith(kPrefix) ? 0 : line.indexOf(kPrefix); s >= 0;
         s = line.indexOf(kPrefix, s + 1)) {
        qsizetype p = s + kPrefix.size();
        if (p < n && line[p] == u'-')
            ++p;
        if (p >= n || !isAsciiDigit(line[p].unicode()))
            continue;
        while (p < n && isAsciiDigit(line[p].unicode()))
            ++p;
        const qsizetype z = skipSpaces(line, p);
        if (stop < z) {
            commas[0] = commas[1] = -1;
            for (stop = nextCommaOrStop(line.utf16(), z, n); stop < n && line[stop] == u',';
                 stop = nextCommaOrStop(line.utf16(), stop + 1, n)) {
                commas[1] = commas[0];
                commas[0] = stop;
            }
        }
        if (lastStop == -2) {
            lastStop = n - 1;
            while (lastStop >= stop && !isLineTerminator(line[lastStop].unicode()))
                --lastStop;
            if (lastStop < stop)
                lastStop = -1;
        }
        for (const qsizetype c : commas) {
            if (c < z)
                break;
            if (c + 1 >= n)
                continue; // `(.+)` needs a character after the comma
            const qsizetype w = skipSpaces(line, c + 1);
            const qsizetype y = w < n ? w : n - 1; // `\s*` gives one back when only blanks follow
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
bool M3ULinePatterns::matchOption(QStringView line, QStringView prefix, QStringView* name,
                                  QStringView* value) {
    const qsizetype n = line.size();
    // Neither group crosses a terminator, so the match lies after the last one.
    const qsizetype after = lastTerminator(line) + 1;
    for (qsizetype s = line.startsWith(prefix) ? 0 : line.indexOf(prefix); s >= 0;
         s = line.indexOf(prefix, s + 1)) {
        const qsizetype p = s + prefix.size();
        if (p < after)
            continue;
        const qsizetype e = line.indexOf(u'=', p + 1);
        if (e < 0 || e + 1 >= n)
            return false; // later starts find the same "=" or none
        *name = line.sliced(p, e - p);
        *value = line.sliced(e + 1);
        return true;
    }
    return false;
}
