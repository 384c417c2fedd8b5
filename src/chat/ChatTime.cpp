/*
 * Turns date-time text into time points and time points into local midnight or an hour-and-minute
 * label. ParseDateTime moves one position through the text with Digits and Expect, checks the
 * ranges, then converts the fields: as local time when no zone follows, otherwise by the given
 * offset. LocalMidnight and HourMinute work in the process's local time zone, so their results
 * depend on it.
 */
#include "chat/ChatTime.h"

#include <cctype>
#include <ctime>

namespace Expo::Chat {

namespace {

// Reads exactly `digits` decimal digits at pos.
bool Digits(std::string_view text, std::size_t& pos, int digits, int& out) {
    // The length is checked first so the loop cannot read past the end. pos and out change only on
    // success.
    if (pos + static_cast<std::size_t>(digits) > text.size()) {
        return false;
    }
    int value = 0;
    for (int i = 0; i < digits; ++i) {
        const char c = text[pos + static_cast<std::size_t>(i)];
        if (!std::isdigit(static_cast<unsigned char>(c))) {
            return false;
        }
        value = value * 10 + (c - '0');
    }
    pos += static_cast<std::size_t>(digits);
    out = value;
    return true;
}

// A mismatch leaves pos alone, so this suits optional characters as well as required ones.
bool Expect(std::string_view text, std::size_t& pos, char c) {
    if (pos < text.size() && text[pos] == c) {
        ++pos;
        return true;
    }
    return false;
}

bool IsLeap(int y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

// m must be 1 to 12, as it indexes the table; ParseDateTime tests the month before calling.
int DaysInMonth(int y, int m) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && IsLeap(y) ? 29 : kDays[m - 1];
}

}  // namespace

std::optional<ChatTimePoint> ParseDateTime(std::string_view text) {
    std::size_t pos = 0;
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    if (!Digits(text, pos, 4, year) || !Expect(text, pos, '-') || !Digits(text, pos, 2, month) ||
        !Expect(text, pos, '-') || !Digits(text, pos, 2, day)) {
        return std::nullopt;
    }
    if (month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month)) {
        return std::nullopt;
    }
    // The time is optional: "2024-03-05" means midnight. Seconds may be left out too.
    if (pos < text.size() && (text[pos] == 'T' || text[pos] == ' ')) {
        ++pos;
        if (!Digits(text, pos, 2, hour) || !Expect(text, pos, ':') || !Digits(text, pos, 2, minute)) {
            return std::nullopt;
        }
        if (Expect(text, pos, ':')) {
            if (!Digits(text, pos, 2, second)) {
                return std::nullopt;
            }
            if (Expect(text, pos, '.')) {
                // The fraction is checked but dropped: "10:15:30.987" counts as 10:15:30. A dot
                // needs at least one digit after it.
                const std::size_t start = pos;
                while (pos < text.size() && std::isdigit(static_cast<unsigned char>(text[pos]))) {
                    ++pos;
                }
                if (pos == start) {
                    return std::nullopt;
                }
            }
        }
        if (hour > 23 || minute > 59 || second > 59) {
            return std::nullopt;
        }
    }
    std::tm fields{};
    // tm counts years from 1900 and months from 0, so March 2024 is 124 and 2.
    fields.tm_year = year - 1900;
    fields.tm_mon = month - 1;
    fields.tm_mday = day;
    fields.tm_hour = hour;
    fields.tm_min = minute;
    fields.tm_sec = second;
    std::time_t seconds = 0;
    if (pos == text.size()) {
        // -1 lets mktime work out whether daylight saving applies on that date.
        fields.tm_isdst = -1;
        seconds = std::mktime(&fields);
    } else {
        int offsetMinutes = 0;
        if (Expect(text, pos, 'Z')) {
            offsetMinutes = 0;
        } else if (text[pos] == '+' || text[pos] == '-') {
            const int sign = text[pos] == '-' ? -1 : 1;
            ++pos;
            int oh = 0, om = 0;
            if (!Digits(text, pos, 2, oh) || !Expect(text, pos, ':') || !Digits(text, pos, 2, om) ||
                oh > 23 || om > 59) {
                return std::nullopt;
            }
            // The sign covers the minutes as well: "-03:30" is -210.
            offsetMinutes = sign * (oh * 60 + om);
        } else {
            return std::nullopt;
        }
        if (pos != text.size()) {
            return std::nullopt;
        }
        // timegm reads the fields as UTC, so the offset is subtracted: 12:00+02:00 becomes 10:00
        // UTC.
        seconds = timegm(&fields) - static_cast<std::time_t>(offsetMinutes) * 60;
    }
    return ChatClock::from_time_t(seconds);
}

ChatTimePoint LocalMidnight(ChatTimePoint t) {
    const std::time_t seconds = ChatClock::to_time_t(t);
    std::tm local{};
    localtime_r(&seconds, &local);
    local.tm_hour = 0;
    local.tm_min = 0;
    local.tm_sec = 0;
    // Midnight can fall on the other side of a clock change from t; keeping t's flag could shift
    // the result by an hour.
    local.tm_isdst = -1;
    return ChatClock::from_time_t(std::mktime(&local));
}

std::string HourMinute(ChatTimePoint t) {
    const std::time_t seconds = ChatClock::to_time_t(t);
    std::tm local{};
    localtime_r(&seconds, &local);
    // Pads to two digits, so 7:05 becomes "07:05".
    auto two = [](int v) { return (v < 10 ? "0" : "") + std::to_string(v); };
    return two(local.tm_hour) + ":" + two(local.tm_min);
}

}  // namespace Expo::Chat
