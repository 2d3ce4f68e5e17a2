#pragma once
// The user's schedule as stored in "state.json": working hours on chosen weekdays, the daily
// budget, breaks, the strike switch, a running coffee break, a snoozed break reminder and the
// notification switch. Pure: no files, no clock; the moment and the calendar come from callers.
// Moments are seconds since 1970 as doubles, like the rest of the core.

#include "core/Calendar.h"
#include "core/JSONValue.h"
#include "core/PolicyError.h"

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tarnwell::core {

// A value of the wrong JSON type for a schedule field (a string where a boolean belongs, a
// fraction for the version, null). Distinct from PolicyError, which names a rule that failed.
class ScheduleDecodeError : public std::runtime_error
{
public:
    ScheduleDecodeError(std::string key, std::string_view expected);
    // The field whose value had the wrong type.
    [[nodiscard]] const std::string& key() const { return m_key; }

private:
    std::string m_key;
};

struct QuorinSchedule
{
    std::int64_t version = 1;
    bool workingEnabled = true;
    std::string start = "09:00";                   // "HH:mm"
    std::string end = "22:00";                     // at or before start: the shift runs past midnight
    std::vector<std::int64_t> days{1, 2, 3, 4, 5}; // 0 = Sunday ... 6 = Saturday
    bool limitEnabled = true;
    double dailyLimit = 240; // minutes
    bool breaksEnabled = true;
    double breakEvery = 120; // minutes of unbroken work
    double breakLength = 15; // minutes
    bool paused = false;
    double breakUntil = 0;  // seconds since 1970; 0 = no break running
    double snoozeUntil = 0; // seconds since 1970; 0 = no snooze
    bool notifications = false;

    // The 14 keys of "state.json", in file order.
    static const std::vector<std::string_view>& keys();

    // Field by field; numbers compare numerically (so a NaN never equals itself), days in order.
    friend bool operator==(const QuorinSchedule&, const QuorinSchedule&) = default;

    // The defaults with the known keys of `object` laid over them, then validated. Unknown keys
    // are ignored. Throws ScheduleDecodeError for a value of the wrong type and PolicyError for a
    // rule that fails.
    [[nodiscard]] static QuorinSchedule decode(const JSONObject& object);

    // Throws PolicyError naming the first rule that fails: "version", "working hours",
    // "working days", "daily limit", "break interval", "break length", "break timer".
    void validate() const;
    [[nodiscard]] bool isValid() const;

    // The file form: 14 keys in order, version and days as integers, the other numbers as
    // doubles. Empty when a number is not finite (such a schedule cannot be written).
    [[nodiscard]] JSONObject dictionary() const;

    // The numbers of "h:m" text as everything that reads a clock time takes them: pieces split
    // at ':' (empty ones dropped), each a decimal integer with optional sign; other pieces and
    // pieces beyond 64 bits are dropped.
    [[nodiscard]] static std::vector<std::int64_t> clockPieces(std::string_view text);

    // Minutes after midnight of "h:m" text: exactly two clock pieces give h*60+m, else 0. An
    // overflowing result gives 0.
    [[nodiscard]] static std::int64_t minute(std::string_view text);

    // The civil day a moment's activity counts to: a shift that runs past midnight belongs to
    // the day it started. Working hours off or an invalid schedule: the moment's own day.
    [[nodiscard]] CivilDate activityDay(double moment, const Calendar& calendar) const;

    // Whether the moment lies inside a shift. Ignores workingEnabled and validity; callers check
    // workingEnabled first.
    [[nodiscard]] bool isOnShift(double moment, const Calendar& calendar) const;

    // The first shift start strictly after the moment (a start that falls into a clock change's
    // gap moves to the next existing time, a repeated one takes the first). Absent when the
    // schedule is invalid, working hours are off or no day is selected.
    [[nodiscard]] std::optional<double> nextShift(double after, const Calendar& calendar) const;
};

} // namespace tarnwell::core
