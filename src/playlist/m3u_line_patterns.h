#pragma once

#include "text_spaces.h"

#include <QStringView>
#include <optional>

// The patterns playlist lines are read with, matched by hand with their
// regular-expression meaning: `\s` is Unicode white space plus the line
// terminators, `\w` and `\d` are ASCII, `.` stops at "\n", "\r", U+2028 and
// U+2029, and a pattern is searched for anywhere in the line. Each runs in
// time linear in the line, however it is built.
namespace M3ULinePatterns {

inline qsizetype skipSpaces(QStringView s, qsizetype i) {
    while (i < s.size() && TextSpaces::isRegexSpace(s[i].unicode()))
        ++i;
    return i;
}

// `(?:x-tvg-url|url-tvg|tvg-url)\s*=\s*"([^"]+)"`, ignoring case: group 1.
std::optional<QStringView> findGuideAddress(QStringView line);

// `#EXTINF:(-?\d+)\s*(.*)?,\s*(.+)$`: groups 2 and 3.
bool matchInfo(QStringView line, QStringView* attributes, QStringView* name);

// `<prefix>(.+?)=(.+)$`: groups 1 and 2.
bool matchOption(QStringView line, QStringView prefix, QStringView* name, QStringView* value);

// `([\w-]+)\s*=\s*"([^"]*)"`: `f(name, value)` for every match, left to right.
template <typename F>
void forEachAttribute(QStringView text, F&& f) {
    const auto isNameChar = [](QChar c) {
        return TextSpaces::isAsciiWord(c.unicode()) || c == u'-';
    };
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n;) {
        if (!isNameChar(text[i])) {
            ++i;
            continue;
        }
        qsizetype j = i + 1;
        while (j < n && isNameChar(text[j]))
            ++j;
        // What follows the run decides for every start inside it alike.
        qsizetype k = skipSpaces(text, j);
        if (k < n && text[k] == u'=') {
            k = skipSpaces(text, k + 1);
            if (k < n && text[k] == u'"') {
                const qsizetype close = text.indexOf(u'"', k + 1);
                if (close >= 0) {
                    f(text.sliced(i, j - i), text.sliced(k + 1, close - k - 1));
                    i = close + 1;
                    continue;
                }
            }
        }
        i = j;
    }
}

} // namespace M3ULinePatterns
