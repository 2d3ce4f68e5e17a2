#pragma once
// The few locale facts the dashboard's texts need: how the locale writes a short time of day (12-
// or 24-hour clock, one or two hour digits, the separator, the AM/PM symbols and where they go),
// the weekday and month names and the order of day, month and year. The application fills one
// from the desktop's locale; this layer never asks the C library or the system for them, so every
// text is a pure function of the snapshot it is made from. A default-constructed record is
// English (United States), which is also the fallback for the "C" locale.

#include <array>
#include <optional>
#include <string>

namespace tarnwell::uimodel {

// Where a 12-hour clock puts the AM/PM word: "9:05 AM", or "오전 9:05" and "上午9:05".
enum class AmPmPlace
{
    afterTime,
    beforeTime
};

// The order of the parts of a date: "Dec 15, 2026", "15 Dec 2026", "2026 Dec 15".
enum class DateOrder
{
    monthDayYear,
    dayMonthYear,
    yearMonthDay
};

struct LocaleInfo
{
    // The short time of day, for example "h:mm AP" (9:05 AM), "HH:mm" (09:05), "H.mm" (9.05) or
    // "AP h:mm" (오전 9:05):
    bool uses24HourClock = false;
    // The least number of hour digits, 1 ("9:05") or 2 ("09:05"). Absent: the clock's usual
    // form, one digit on a 12-hour clock and two on a 24-hour clock.
    std::optional<int> hourDigits;
    // Between the hour and the minutes.
    std::string timeSeparator = ":";
    // On a 12-hour clock: the words, where they go, and what stands between them and the digits.
    std::string amSymbol = "AM";
    std::string pmSymbol = "PM";
    AmPmPlace amPmPlace = AmPmPlace::afterTime;
    std::string amPmSpacing = " ";
    // Fixed text before and after the whole time ("9:05 ч.").
    std::string timePrefix;
    std::string timeSuffix;
    // Index 0 = Sunday, the schedule's day numbering.
    std::array<std::string, 7> weekdayShort{"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    std::array<std::string, 7> weekdayLong{"Sunday",   "Monday", "Tuesday", "Wednesday",
                                           "Thursday", "Friday", "Saturday"};
    // Index 0 = January.
    std::array<std::string, 12> monthShort{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                           "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::array<std::string, 12> monthLong{"January",   "February", "March",    "April",
                                          "May",       "June",     "July",     "August",
                                          "September", "October",  "November", "December"};
    DateOrder dateOrder = DateOrder::monthDayYear;

    // English (United States): 12-hour clock, "AM"/"PM", month before day.
    [[nodiscard]] static LocaleInfo enUS() { return LocaleInfo{}; }

    friend bool operator==(const LocaleInfo&, const LocaleInfo&) = default;
};

} // namespace tarnwell::uimodel
