#pragma once
// The policy: whether one agent request is allowed, the message the agent gets when it is not,
// and the status the dashboard and the menu show. Pure functions; the moment and the calendar
// are always passed in. The time phrases are fixed English and never consult the C locale.

#include "core/Calendar.h"
#include "core/QuorinSchedule.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace tarnwell::core {

// Why a request is blocked. Raw strings: "paused", "break", "offShift", "limit", "breakDue".
enum class BlockKind
{
    paused,
    breakTime,
    offShift,
    limit,
    breakDue
};

[[nodiscard]] std::string_view rawValue(BlockKind kind);
[[nodiscard]] std::optional<BlockKind> blockKindFromRaw(std::string_view raw);
// Off shift, limit and break due count as an attempt at overtime; a strike or a running coffee
// break does not.
[[nodiscard]] bool countsAsOvertimeAttempt(BlockKind kind);

struct PolicyDecision
{
    std::optional<BlockKind> kind;      // absent: allowed
    std::optional<std::string> message; // present exactly when kind is
    bool overtime = false;              // allowed only because an overtime pass runs

    [[nodiscard]] bool allowed() const { return !kind.has_value(); }
    friend bool operator==(const PolicyDecision&, const PolicyDecision&) = default;
};

// The agents' status; the raw value is the label.
enum class QuorinStatus
{
    invalid,
    working,
    paused,
    resting,
    overtime,
    offShift,
    dailyLimit,
    breakDue
};

// "Settings need attention", "Working hours", "Agents on strike", "On a coffee break",
// "Overtime pass", "Agents off shift", "Daily limit reached", "A break is due".
[[nodiscard]] std::string_view label(QuorinStatus status);
[[nodiscard]] std::optional<QuorinStatus> statusFromLabel(std::string_view label);

// Activity figures keyed as in "activity.json": "minutes", "sessionMinutes", "lastCheck",
// "lastBreak", "overtimeUntil". A missing key counts as 0.
using ActivityFigures = std::map<std::string, double, std::less<>>;

namespace QuorinPolicy {

// More than this many seconds without a policy check ends the working session.
inline constexpr double idleResetSeconds = 300;

// Where people find the controls the messages point to.
inline constexpr std::string_view menuName = "the Tarnwell menu";

// The decision for one request. Expects a valid schedule (callers validate first).
[[nodiscard]] PolicyDecision evaluate(const QuorinSchedule& schedule, double minutes, double sessionMinutes,
                                      double overtimeUntil, double now, const Calendar& calendar);

// The status for the dashboard and the menu; Invalid when the schedule fails validation.
[[nodiscard]] QuorinStatus status(const QuorinSchedule& schedule, const ActivityFigures& activity, double now,
                                  const Calendar& calendar);

// Minutes of the current session: 0 when "lastCheck" lies more than idleResetSeconds back.
[[nodiscard]] double sessionMinutes(const ActivityFigures& activity, double now);

// "9:05 AM" today, "tomorrow 9:05 AM", else "Wed 9:05 AM" (also for past days).
[[nodiscard]] std::string clock(double moment, double now, const Calendar& calendar);
// "at 9:05 AM", "tomorrow at 9:05 AM", else "Wednesday at 9:05 AM".
[[nodiscard]] std::string when(double moment, double now, const Calendar& calendar);
// "45 min", "1h", "1h 30m"; rounds half to even; negative or non-finite input gives "0 min".
[[nodiscard]] std::string formatMinutes(double minutes);

} // namespace QuorinPolicy

} // namespace tarnwell::core
