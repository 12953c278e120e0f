#pragma once

#include "text_spaces.h"

#include <QByteArrayView>
#include <QStringView>
#include <optional>

// The patterns playlist lines are read with, matched by hand with their
// regular-expression meaning: `\s` is Unicode white space plus the line
// terminators, `\w` and `\d` are ASCII, `.` stops at "\n", "\r", U+2028 and
// U+2029, and a pattern is searched for anywhere in the line. Each runs in
// time linear in the line, however it is built.
//
// Every function takes UTF-16 text or UTF-8 bytes; on the bytes of a text it
// finds the bytes of what it finds in the text.
namespace M3ULinePatterns {

template <typename View>
qsizetype skipSpaces(View s, qsizetype i) {
    for (int n; i < s.size() && (n = TextSpaces::regexSpaceLength(s, i)) > 0;)
        i += n;
    return i;
}

// `(?:x-tvg-url|url-tvg|tvg-url)\s*=\s*"([^"]+)"`, ignoring case: group 1.
std::optional<QStringView> findGuideAddress(QStringView line);
std::optional<QByteArrayView> findGuideAddress(QByteArrayView line);

// `#EXTINF:(-?\d+)\s*(.*)?,\s*(.+)$`: groups 2 and 3.
bool matchInfo(QStringView line, QStringView* attributes, QStringView* name);
bool matchInfo(QByteArrayView line, QByteArrayView* attributes, QByteArrayView* name);

// `<prefix>(.+?)=(.+)$`: groups 1 and 2.
bool matchOption(QStringView line, QStringView prefix, QStringView* name, QStringView* value);
bool matchOption(QByteArrayView line, QByteArrayView prefix, QByteArrayView* name, QByteArrayView* value);

// `([\w-]+)\s*=\s*"([^"]*)"`: `f(name, value)` for every match, left to right.
template <typename View, typename F>
void forEachAttributeIn(View text, F&& f) {
    const auto isNameChar = [](auto c) {
        return TextSpaces::isAsciiWord(char16_t(c)) || c == '-';
    };
    const qsizetype n = text.size();
    const auto* const s = TextSpaces::units(text);
    for (qsizetype i = 0; i < n;) {
        if (!isNameChar(s[i])) {
            ++i;
            continue;
        }
        qsizetype j = i + 1;
        while (j < n && isNameChar(s[j]))
            ++j;
        // What follows the run decides for every start inside it alike.
        qsizetype k = skipSpaces(text, j);
        if (k < n && s[k] == '=') {
            k = skipSpaces(text, k + 1);
            if (k < n && s[k] == '"') {
                const qsizetype close = TextSpaces::indexOfAscii(text, '"', k + 1);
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

template <typename F>
void forEachAttribute(QStringView text, F&& f) {
    forEachAttributeIn(text, std::forward<F>(f));
}

template <typename F>
void forEachAttribute(QByteArrayView text, F&& f) {
    forEachAttributeIn(text, std::forward<F>(f));
}

} // namespace M3ULinePatterns
