#include "m3u_line_patterns.h"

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
    const qsizetype lastStop = lastTerminator(line);
    // From one start to the next the attribute text begins further right, so
    // the terminator and the two commas found for an earlier start still hold.
    qsizetype stop = -1;
    qsizetype commas[2] = {-1, -1}; // last and second-to-last before `stop`
    for (qsizetype s = line.indexOf(kPrefix); s >= 0; s = line.indexOf(kPrefix, s + 1)) {
        qsizetype p = s + kPrefix.size();
        if (p < n && line[p] == u'-')
            ++p;
        if (p >= n || !isAsciiDigit(line[p].unicode()))
            continue;
        while (p < n && isAsciiDigit(line[p].unicode()))
            ++p;
        const qsizetype z = skipSpaces(line, p);
        if (stop < z) {
            stop = z;
            while (stop < n && !isLineTerminator(line[stop].unicode()))
                ++stop;
            const QStringView region = line.sliced(z, stop - z);
            const qsizetype last = region.lastIndexOf(u',');
            const qsizetype before = last > 0 ? region.first(last).lastIndexOf(u',') : -1;
            commas[0] = last < 0 ? -1 : z + last;
            commas[1] = before < 0 ? -1 : z + before;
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
    for (qsizetype s = line.indexOf(prefix); s >= 0; s = line.indexOf(prefix, s + 1)) {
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
