#pragma once
// The dashboard's short phrases for times and durations, in the user's locale and in the
// snapshot's calendar: "9:05 AM" or "09:05", "tomorrow 9:05 AM", "Wed 9:05 AM", "2h 5m".
// Deliberately separate from the engine's fixed-English phrases (QuorinPolicy::clock and
// formatMinutes), which read "45 min" and round halves to even. Pure: moments are seconds since
// 1970, and the clock, zone and locale always come from the caller, never from the system.

#include "core/Calendar.h"
#include "ui-model/LocaleInfo.h"

#include <string>
#include <string_view>

namespace tarnwell::uimodel::Format {

// The time of day of a moment in the calendar's zone, as the locale writes a short time: "9:05 AM",
// "09:05", "9.05", "오전 9:05".
[[nodiscard]] std::string timeOfDay(double moment, const LocaleInfo& locale, const core::Calendar& calendar);

// A date and time for lists ("Dec 15, 9:05 AM", or "15 Dec, 09:05" where the day comes first);
// "Not yet" when seconds is not above 0 (NaN included): such a value means the event has not
// happened.
[[nodiscard]] std::string timestamp(double seconds, const LocaleInfo& locale, const core::Calendar& calendar);

// The time of day alone when the moment is on now's day (or the day distance cannot be worked
// out), "tomorrow " + time on the next day, else the short weekday + " " + time (also for past
// days).
[[nodiscard]] std::string clock(double moment, double now, const LocaleInfo& locale,
                                const core::Calendar& calendar);

// The phrase that follows "clock back in": "at 9:05 AM", "tomorrow at 9:05 AM", else the full
// weekday + " at 9:05 AM".
[[nodiscard]] std::string when(double moment, double now, const LocaleInfo& locale,
                               const core::Calendar& calendar);

// A duration: rounded half away from zero, below 1 shown as "0m"; "45m", "2h", "2h 5m". A value
// that is not finite prints "0m"; a value beyond 64 bits saturates.
[[nodiscard]] std::string minutes(double value);

// A schedule time ("09:00") as the locale's time of day, on 1 January 2026 in the calendar's zone
// (out-of-range hours and minutes roll over: "25:99" is 2:39 AM the next day). Text that is not
// exactly two integers separated by colons comes back unchanged, so a malformed saved time is
// shown rather than hidden.
[[nodiscard]] std::string time(std::string_view text, const LocaleInfo& locale,
                               const core::Calendar& calendar);

// An abbreviated date in the locale's order: "Dec 15, 2026", "15 Dec 2026" or "2026 Dec 15".
[[nodiscard]] std::string mediumDate(double moment, const LocaleInfo& locale, const core::Calendar& calendar);

// A moment relative to now in English day words: "Today at 9:05 AM", "Tomorrow at 9:05 AM",
// "Yesterday at 9:05 AM", otherwise the medium date + " at " + the time.
[[nodiscard]] std::string relativeDateTime(double moment, double now, const LocaleInfo& locale,
                                           const core::Calendar& calendar);

} // namespace tarnwell::uimodel::Format
