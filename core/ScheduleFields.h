#pragma once
// The schedule's keys in "state.json", what each holds, the range it must lie in and the name
// the application gives a broken rule: one table that the application's decoder and validation
// and the engine's validation all read, so the rules are written once. The defaults are
// QuorinSchedule's own initial values (TarnwellEngine::defaults is made from them).

#include "core/QuorinSchedule.h"

#include <array>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tarnwell::core::schedule {

// What a key holds.
enum class Holds
{
    version,   // a whole number that must be 1
    flag,      // a boolean
    clockTime, // "HH:MM", 00:00 to 23:59
    dayList,   // whole numbers 0 (Sunday) to 6, none twice
    minutes,   // a finite number of minutes within the field's range
    moment,    // seconds since 1970, finite and not negative
};

// Where the value lives in a QuorinSchedule.
using Member =
    std::variant<std::int64_t QuorinSchedule::*, bool QuorinSchedule::*, std::string QuorinSchedule::*,
                 std::vector<std::int64_t> QuorinSchedule::*, double QuorinSchedule::*>;

struct Field
{
    std::string_view key;
    Holds holds;
    Member member;
    double low = 0; // numbers and days: the inclusive range
    double high = 0;
    std::string_view rule; // the application's name of the rule ("daily limit"); flags have none
};

inline constexpr double anyMoment = std::numeric_limits<double>::max();

// The 14 keys, in file order.
inline constexpr std::array<Field, 14> fields{{
    {"version", Holds::version, &QuorinSchedule::version, 1, 1, "version"},
    {"workingEnabled", Holds::flag, &QuorinSchedule::workingEnabled, 0, 0, ""},
    {"start", Holds::clockTime, &QuorinSchedule::start, 0, 0, "working hours"},
    {"end", Holds::clockTime, &QuorinSchedule::end, 0, 0, "working hours"},
    {"days", Holds::dayList, &QuorinSchedule::days, 0, 6, "working days"},
    {"limitEnabled", Holds::flag, &QuorinSchedule::limitEnabled, 0, 0, ""},
    {"dailyLimit", Holds::minutes, &QuorinSchedule::dailyLimit, 1, 1440, "daily limit"},
    {"breaksEnabled", Holds::flag, &QuorinSchedule::breaksEnabled, 0, 0, ""},
    {"breakEvery", Holds::minutes, &QuorinSchedule::breakEvery, 1, 1440, "break interval"},
    {"breakLength", Holds::minutes, &QuorinSchedule::breakLength, 1, 120, "break length"},
    {"paused", Holds::flag, &QuorinSchedule::paused, 0, 0, ""},
    {"breakUntil", Holds::moment, &QuorinSchedule::breakUntil, 0, anyMoment, "break timer"},
    {"snoozeUntil", Holds::moment, &QuorinSchedule::snoozeUntil, 0, anyMoment, "break timer"},
    {"notifications", Holds::flag, &QuorinSchedule::notifications, 0, 0, ""},
}};

// "HH:MM" with hour 00-23 and minute 00-59, two ASCII digits each, nothing before or after.
[[nodiscard]] bool isClockTime(std::string_view text);

// Every day within the field's range (0...6) and none twice; an empty list passes.
[[nodiscard]] bool isDayList(const std::vector<std::int64_t>& days);

// Whether a number lies in the field's inclusive range (NaN and infinities never do).
[[nodiscard]] bool inRange(const Field& field, double value);

} // namespace tarnwell::core::schedule
