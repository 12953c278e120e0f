#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <QtAlgorithms>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// The two notions of white space playlist text is judged by. They differ:
// U+0085 is trimmed but is no regex space. Both work on UTF-16 code units;
// the functions on QByteArrayView read UTF-8 and give the same answers for
// the same text.
namespace TextSpaces {

// Unicode White_Space plus U+FEFF: what trimming removes.
constexpr bool isTrimSpace(char16_t c) noexcept {
    if (c < 0x100)
        return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0;
    if (c < 0x2000)
        return c == 0x1680;
    return c <= 0x200A || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000 ||
           c == 0xFEFF;
}

// What `\s` matches in a regular expression: white space (Zs and the ASCII
// and BOM extras) and line terminators.
constexpr bool isRegexSpace(char16_t c) noexcept {
    if (c < 0x100)
        return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0xA0;
    if (c < 0x2000)
        return c == 0x1680;
    return c <= 0x200A || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000 ||
           c == 0xFEFF;
}

// What `.` refuses to match.
constexpr bool isLineTerminator(char16_t c) noexcept {
    return c == u'\n' || c == u'\r' || c == 0x2028 || c == 0x2029;
}

constexpr bool isAsciiDigit(char16_t c) noexcept {
    return c >= u'0' && c <= u'9';
}

// `\w`: ASCII letters, digits and the underscore only.
constexpr bool isAsciiWord(char16_t c) noexcept {
    return isAsciiDigit(c) || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_';
}

constexpr char16_t asciiLower(char16_t c) noexcept {
    return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c;
}

inline QStringView trimmed(QStringView text) noexcept {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isTrimSpace(text[begin].unicode()))
        ++begin;
    while (end > begin && isTrimSpace(text[end - 1].unicode()))
        --end;
    return text.sliced(begin, end - begin);
}

// Equal after lower-casing `text`, for a lower-case ASCII name. Lower-casing
// turns no non-ASCII character into an ASCII one except U+212A into "k", and
// the names compared this way have no "k".
inline bool equalsLowerAscii(QStringView text, QLatin1StringView lowerAscii) noexcept {
    if (text.size() != lowerAscii.size())
        return false;
    for (qsizetype i = 0; i < text.size(); ++i)
        if (asciiLower(text[i].unicode()) != char16_t(uchar(lowerAscii[i].toLatin1())))
            return false;
    return true;
}

// --- The same on UTF-8 ------------------------------------------------------

// Length in bytes of the white space character at p (`trim`: isTrimSpace,
// else isRegexSpace), 0 if there is none; `available` bytes are readable.
inline int utf8SpaceLength(const uchar* p, qsizetype available, bool trim) noexcept {
    const uchar c = p[0];
    if (c < 0x80)
        return (c >= 0x09 && c <= 0x0D) || c == 0x20;
    if (c == 0xC2)
        return available >= 2 && (p[1] == 0xA0 || (trim && p[1] == 0x85)) ? 2 : 0;
    if (available < 3)
        return 0;
    switch (c) {
    case 0xE1:
        return p[1] == 0x9A && p[2] == 0x80 ? 3 : 0;
    case 0xE2:
        if (p[1] == 0x80)
            return (p[2] >= 0x80 && p[2] <= 0x8A) || p[2] == 0xA8 || p[2] == 0xA9 || p[2] == 0xAF ? 3 : 0;
        return p[1] == 0x81 && p[2] == 0x9F ? 3 : 0;
    case 0xE3:
        return p[1] == 0x80 && p[2] == 0x80 ? 3 : 0;
    case 0xEF:
        return p[1] == 0xBB && p[2] == 0xBF ? 3 : 0;
    default:
        return 0;
    }
}

// Length of the white space character that ends just before `end`, 0 if none.
inline int utf8SpaceLengthBefore(const uchar* end, qsizetype available, bool trim) noexcept {
    if (available < 1)
        return 0;
    if (end[-1] < 0x80)
        return utf8SpaceLength(end - 1, 1, trim);
    if (available >= 2 && end[-2] == 0xC2)
        return utf8SpaceLength(end - 2, 2, trim);
    return available >= 3 && utf8SpaceLength(end - 3, 3, trim) == 3 ? 3 : 0;
}

inline const uchar* bytes(QByteArrayView text) noexcept {
    return reinterpret_cast<const uchar*>(text.data());
}

// The code units of a text: UTF-16 units or UTF-8 bytes.
inline const char16_t* units(QStringView s) noexcept {
    return s.utf16();
}
inline const uchar* units(QByteArrayView s) noexcept {
    return bytes(s);
}

inline qsizetype indexOfAscii(QStringView s, char c, qsizetype from = 0) noexcept {
    return s.indexOf(QChar(char16_t(c)), from);
}
// Inline: most searches end within a few bytes.
inline qsizetype indexOfAscii(QByteArrayView s, char c, qsizetype from = 0) noexcept {
    const char* const p = s.data();
    const qsizetype n = s.size();
    qsizetype i = from;
#if defined(__SSE2__)
    const __m128i needle = _mm_set1_epi8(c);
    for (; i + 16 <= n; i += 16)
        if (const int mask = _mm_movemask_epi8(
                _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i)), needle)))
            return i + qCountTrailingZeroBits(quint32(mask));
#endif
    for (; i < n; ++i)
        if (p[i] == c)
            return i;
    return -1;
}

// Length of the line terminator at s[i] (see isLineTerminator), 0 if none.
inline int terminatorLength(QStringView s, qsizetype i) noexcept {
    return isLineTerminator(s[i].unicode()) ? 1 : 0;
}
inline int terminatorLength(QByteArrayView s, qsizetype i) noexcept {
    const uchar c = uchar(s[i]);
    if (c == '\n' || c == '\r')
        return 1;
    return c == 0xE2 && s.size() - i >= 3 && uchar(s[i + 1]) == 0x80 &&
                   (uchar(s[i + 2]) == 0xA8 || uchar(s[i + 2]) == 0xA9)
               ? 3
               : 0;
}

// Length of the `\s` character at s[i], 0 if none.
inline int regexSpaceLength(QStringView s, qsizetype i) noexcept {
    return isRegexSpace(s[i].unicode()) ? 1 : 0;
}
inline int regexSpaceLength(QByteArrayView s, qsizetype i) noexcept {
    return utf8SpaceLength(bytes(s) + i, s.size() - i, false);
}

inline QByteArrayView trimmed(QByteArrayView text) noexcept {
    const uchar* const p = bytes(text);
    qsizetype begin = 0;
    qsizetype end = text.size();
    for (int n; begin < end && (n = utf8SpaceLength(p + begin, end - begin, true)) > 0;)
        begin += n;
    for (int n; end > begin && (n = utf8SpaceLengthBefore(p + end, end - begin, true)) > 0;)
        end -= n;
    return text.sliced(begin, end - begin);
}

inline bool equalsLowerAscii(QByteArrayView text, QLatin1StringView lowerAscii) noexcept {
    if (text.size() != lowerAscii.size())
        return false;
    for (qsizetype i = 0; i < text.size(); ++i)
        if (asciiLower(uchar(text[i])) != char16_t(uchar(lowerAscii[i].toLatin1())))
            return false;
    return true;
}

} // namespace TextSpaces
