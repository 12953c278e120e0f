#pragma once

#include <QString>
#include <QStringView>

// The two notions of white space playlist text is judged by. They differ:
// U+0085 is trimmed but is no regex space. Both work on UTF-16 code units.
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

} // namespace TextSpaces
