#pragma once
// The few locale facts the dashboard's texts need: 12- or 24-hour clock, the AM/PM symbols, the
// weekday and month names and the order of day, month and year. The application fills one from
// the desktop's locale; this layer never asks the C library or the system for them, so every text
// is a pure function of the snapshot it is made from. A default-constructed record is English
// (United States), which is also the fallback for the "C" locale.

#include <array>
#include <string>

namespace tarnwell::uimodel {

// The order of the parts of a date: "Dec 15, 2026", "15 Dec 2026", "2026 Dec 15".
enum class DateOrder
{
    monthDayYear,
    dayMonthYear,
    yearMonthDay
};

struct LocaleInfo
{
    bool uses24HourClock = false;
    std::string amSymbol = "AM";
    std::string pmSymbol = "PM";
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
