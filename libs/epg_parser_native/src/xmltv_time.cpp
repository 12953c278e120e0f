/*
 * Turns XMLTV time stamps into seconds since the Unix epoch. Surrounding spaces are trimmed first.
 * An even run of 4 to 14 digits gives the date and time, and missing parts default to January, the
 * first and midnight. Any text after the digits must be a zone that parseZone accepts. The date
 * goes through a days-from-civil calculation, and the zone offset is then subtracted so the result
 * is UTC.
 */
#include "xmltv_time.h"

namespace epg_native {

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Reads count decimal digits starting at pos with no bounds, digit or overflow checks; every
// caller has already checked that these positions hold digits.
int digits(std::string_view text, size_t pos, size_t count) {
    int value = 0;
    for (size_t i = 0; i < count; ++i) {
        value = value * 10 + (text[pos + i] - '0');
    }
    return value;
}

bool isLeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// month must already be 1 to 12, because kDays is indexed by month - 1; parseXmltvTime checks the
// range before calling.
int daysInMonth(int year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && isLeapYear(year) ? 29 : kDays[month - 1];
}

// Days from 1970-01-01 to the given proleptic Gregorian date.
int64_t daysFromCivil(int64_t year, int64_t month, int64_t day) {
    // Counts years from March so the leap day falls last: for 2024-02-29 the year becomes 2023 and
    // dayOfYear is (153*11+2)/5 + 28 = 365.
    year -= month <= 2 ? 1 : 0;
    // Floors the division toward negative infinity so years before 0 still land in the right
    // 400-year era of 146097 days.
    const int64_t era = (year >= 0 ? year : year - 399) / 400;
    const int64_t yearOfEra = year - era * 400;
    const int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // 719468 is what dayOfEra plus era*146097 gives for 1970-01-01 (era 4, yearOfEra 369,
    // dayOfYear 306), so the epoch maps to 0.
    return era * 146097 + dayOfEra - 719468;
}

// Lowers only ASCII letters of a and compares them with b as given, so b must already be
// lowercase.
bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        const char lower = (a[i] >= 'A' && a[i] <= 'Z') ? static_cast<char>(a[i] - 'A' + 'a') : a[i];
        if (lower != b[i]) {
            return false;
        }
    }
    return true;
}

// Zone offset east of UTC in seconds: "+hhmm", "+hh", "+hh:mm", "UTC", "GMT", "Z".
std::optional<int> parseZone(std::string_view zone) {
    if (equalsIgnoringCase(zone, "utc") || equalsIgnoringCase(zone, "gmt") || equalsIgnoringCase(zone, "z")) {
        return 0;
    }
    // A sign and two hour digits are the minimum, so "+01" alone is accepted as one hour.
    if (zone.size() < 3 || (zone[0] != '+' && zone[0] != '-') || !isDigit(zone[1]) || !isDigit(zone[2])) {
        return std::nullopt;
    }
    const int sign = zone[0] == '-' ? -1 : 1;
    const int hours = digits(zone, 1, 2);
    int minutes = 0;
    std::string_view rest = zone.substr(3);
    // A colon between hours and minutes is allowed, but a trailing one is not: "+01:" fails.
    if (!rest.empty() && rest[0] == ':') {
        rest.remove_prefix(1);
        if (rest.empty()) {
            return std::nullopt;
        }
    }
    if (!rest.empty()) {
        if (rest.size() != 2 || !isDigit(rest[0]) || !isDigit(rest[1])) {
            return std::nullopt;
        }
        minutes = digits(rest, 0, 2);
    }
    // "+2500" fails here, and "-0500" gives -18000.
    if (hours > 23 || minutes > 59) {
        return std::nullopt;
    }
    return sign * (hours * 3600 + minutes * 60);
}

} // namespace

std::optional<int64_t> parseXmltvTime(std::string_view text) {
    while (!text.empty() && isSpace(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && isSpace(text.back())) {
        text.remove_suffix(1);
    }
    size_t count = 0;
    while (count < text.size() && isDigit(text[count])) {
        ++count;
    }
    // Only whole fields are allowed, from 4 digits (year) to 14 (seconds). An odd count such as 13
    // fails, and so does a run longer than 14, such as 20 digits. This also keeps digits() well
    // inside int.
    if (count < 4 || count > 14 || count % 2 != 0) {
        return std::nullopt;
    }
    const int year = digits(text, 0, 4);
    const int month = count >= 6 ? digits(text, 4, 2) : 1;
    const int day = count >= 8 ? digits(text, 6, 2) : 1;
    const int hour = count >= 10 ? digits(text, 8, 2) : 0;
    const int minute = count >= 12 ? digits(text, 10, 2) : 0;
    const int second = count >= 14 ? digits(text, 12, 2) : 0;
    // second may be 60 for a leap second, which simply adds 60 and lands on the next minute's
    // first second.
    if (month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month) || hour > 23 || minute > 59 ||
        second > 60) {
        return std::nullopt;
    }

    // Whatever follows the digits, after leading spaces, is the zone, so "...45+0200" and "...45
    // +0200" parse the same way.
    std::string_view zone = text.substr(count);
    while (!zone.empty() && isSpace(zone.front())) {
        zone.remove_prefix(1);
    }
    int offset = 0;
    if (!zone.empty()) {
        const std::optional<int> parsed = parseZone(zone);
        if (!parsed) {
            return std::nullopt;
        }
        offset = *parsed;
    }
    // Subtracting the offset turns local time into UTC: "20240315123045 +0130" gives 1710505845 -
    // 5400 = 1710500445.
    return daysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second - offset;
}

} // namespace epg_native
