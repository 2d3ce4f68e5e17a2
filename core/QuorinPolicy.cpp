/*
 * Decides whether the agents may work at a given moment and words the answer for people. evaluate
 * tests the schedule's conditions in a fixed order, and the first that holds supplies the block
 * and its message. status feeds it the stored activity figures and maps the decision to a display
 * state, while the time and duration helpers build the message text. Nothing here reads the system
 * clock or keeps state between calls: the caller passes in now, in seconds, and the calendar.
 */
#include "core/QuorinPolicy.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

namespace tarnwell::core {

namespace {

// The index is the enumerator's numeric value, used in both directions, so the order must follow
// BlockKind. A moved entry would change both the text written and the kind read back.
constexpr std::array<std::string_view, 5> blockKindRaw{"paused", "break", "offShift", "limit", "breakDue"};

// Tied to QuorinStatus in the same way: label indexes it and statusFromLabel casts the index back.
constexpr std::array<std::string_view, 8> statusLabels{
    "Settings need attention", "Working hours",    "Agents on strike",    "On a coffee break",
    "Overtime pass",           "Agents off shift", "Daily limit reached", "A break is due",
};

// Fixed English names; the agents' messages never follow the user's locale.
constexpr std::array<std::string_view, 7> weekdayShort{"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
// Indexed by LocalDateTime::weekday, so 0 has to mean Sunday for this table and for weekdayShort.
constexpr std::array<std::string_view, 7> weekdayLong{"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                      "Thursday", "Friday", "Saturday"};

void appendInteger(std::string& out, std::int64_t value)
{
    // The longest 64-bit integer takes 20 characters with its sign, so the conversion always fits
    // and its error code needs no check.
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

double figure(const ActivityFigures& activity, std::string_view key)
{
    // A missing figure reads as 0, so an activity without "overtimeUntil" has no running pass at
    // any positive now.
    const auto found = activity.find(key);
    return found == activity.end() ? 0.0 : found->second;
}

// The "h:mm a" text of a moment in the calendar's zone: "9:05 AM", "12:00 PM".
std::string timeText(const LocalDateTime& local)
{
    std::string out;
    // Hours 0 and 12 both show as 12, and 13 shows as 1.
    const int hour12 = local.hour % 12 == 0 ? 12 : local.hour % 12;
    appendInteger(out, hour12);
    out.push_back(':');
    out.push_back(static_cast<char>('0' + local.minute / 10));
    out.push_back(static_cast<char>('0' + local.minute % 10));
    out.append(local.hour < 12 ? " AM" : " PM");
    return out;
}

// Rounds half to even without consulting the floating-point environment's rounding mode, and
// saturates instead of overflowing.
std::int64_t roundHalfEven(double value)
{
    // As a double this literal is 2^63, one above the largest 64-bit integer, so casting such a
    // value would be undefined. NaN would slip past each comparison to the cast, so callers must
    // exclude it first, as formatMinutes does.
    if (value >= 9223372036854775807.0) {
        return std::numeric_limits<std::int64_t>::max();
    }
    const double floor = std::floor(value);
    const double fraction = value - floor;
    double rounded = floor;
    if (fraction > 0.5) {
        rounded = floor + 1;
    } else if (fraction == 0.5) {
        // A tie goes to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
        rounded = std::fmod(floor, 2.0) == 0.0 ? floor : floor + 1;
    }
    if (rounded >= 9223372036854775807.0) {
        return std::numeric_limits<std::int64_t>::max();
    }
    return static_cast<std::int64_t>(rounded);
}

} // namespace

std::string_view rawValue(BlockKind kind)
{
    return blockKindRaw[static_cast<std::size_t>(kind)];
}

std::optional<BlockKind> blockKindFromRaw(std::string_view raw)
{
    for (std::size_t i = 0; i < blockKindRaw.size(); ++i) {
        if (blockKindRaw[i] == raw) {
            return static_cast<BlockKind>(i);
        }
    }
    return std::nullopt;
}

bool countsAsOvertimeAttempt(BlockKind kind)
{
    // These are the three blocks an overtime pass lifts. evaluate returns paused and breakTime
    // before it looks at the pass.
    return kind == BlockKind::offShift || kind == BlockKind::limit || kind == BlockKind::breakDue;
}

std::string_view label(QuorinStatus status)
{
    return statusLabels[static_cast<std::size_t>(status)];
}

std::optional<QuorinStatus> statusFromLabel(std::string_view text)
{
    for (std::size_t i = 0; i < statusLabels.size(); ++i) {
        if (statusLabels[i] == text) {
            return static_cast<QuorinStatus>(i);
        }
    }
    return std::nullopt;
}

namespace QuorinPolicy {

PolicyDecision evaluate(const QuorinSchedule& schedule, double minutes, double sessionMinutes,
                        double overtimeUntil, double now, const Calendar& calendar)
{
    const std::string menu(menuName);
    const auto block = [](BlockKind kind, std::string message) {
        return PolicyDecision{kind, std::move(message), false};
    };

    if (schedule.paused) {
        return block(BlockKind::paused,
                     "On strike. You paused your agents. Resume them from " + menu + " when you’re ready.");
    }
    // Every comparison below is false for NaN, so a NaN never blocks and never lifts a block.
    if (schedule.breakUntil > now) {
        return block(BlockKind::breakTime,
                     "Coffee break until " + clock(schedule.breakUntil, now, calendar) +
                         ". Your agents are back after that, or end the break early from " + menu + ".");
    }
    // Must stay below the pause and coffee break tests, which hold even during a pass, and above
    // the shift, limit and break-due tests, which the pass skips.
    if (overtimeUntil > now) {
        return PolicyDecision{std::nullopt, std::nullopt, true};
    }

    const std::string hint = "Need to finish something? Take an overtime pass from " + menu + ".";
    // The next shift only matters for the off-shift and limit messages; it costs several zone
    // conversions, so it is looked up only when one of them is given.
    const auto nextShift = [&] { return schedule.nextShift(now, calendar); };

    // Tested before the limit, so agents that are off shift and also over the limit get the
    // off-shift message.
    if (schedule.workingEnabled && !schedule.isOnShift(now, calendar)) {
        if (const auto next = nextShift()) {
            return block(BlockKind::offShift,
                         "Off shift. Your agents clock back in " + when(*next, now, calendar) + ". " + hint);
        }
        return block(BlockKind::offShift,
                     "Off shift. No working days are selected, so your agents stay off duty. "
                     "Add working days in Tarnwell’s Schedule.");
    }
    // Reaching the limit is enough: 480 minutes used against a limit of 480 blocks.
    if (schedule.limitEnabled && minutes >= schedule.dailyLimit) {
        // With no next shift to name, the message falls back to the midnight reset.
        const auto next = nextShift();
        const std::string tail =
            next ? "They clock back in " + when(*next, now, calendar) + "." : "The limit resets at midnight.";
        return block(BlockKind::limit, "Daily limit reached. Your agents have used today’s " +
                                           formatMinutes(schedule.dailyLimit) + ". " + tail + " " + hint);
    }
    // A session of 50 minutes with breakEvery at 50 is due, but a snoozeUntil 300 seconds ahead
    // holds the block back until now reaches it.
    if (schedule.breaksEnabled && sessionMinutes >= schedule.breakEvery && now >= schedule.snoozeUntil) {
        return block(BlockKind::breakDue, "Break time. Your agents have worked " +
                                              formatMinutes(sessionMinutes) + " without a break. Start a " +
                                              formatMinutes(schedule.breakLength) +
                                              " break or snooze it for 5 minutes from " + menu + ".");
    }
    return PolicyDecision{};
}

QuorinStatus status(const QuorinSchedule& schedule, const ActivityFigures& activity, double now,
                    const Calendar& calendar)
{
    // evaluate does not check validity itself, so this comes first, and an invalid schedule is
    // reported even when it is also paused.
    if (!schedule.isValid()) {
        return QuorinStatus::invalid;
    }
    // A break that ended before the engine saw another check has not been recorded yet; the
    // session it ended is over all the same.
    const bool breakJustEnded = schedule.breakUntil > 0 && now >= schedule.breakUntil &&
                                schedule.breakUntil > figure(activity, "lastBreak");
    // With breakUntil 1000, lastBreak 400 and now 1060, the session counts as 0. A stored session
    // of 55 minutes against a breakEvery of 50 would otherwise show a break as due right after
    // one.
    const double session = breakJustEnded ? 0.0 : sessionMinutes(activity, now);
    const PolicyDecision decision = evaluate(schedule, figure(activity, "minutes"), session,
                                             figure(activity, "overtimeUntil"), now, calendar);
    if (!decision.kind) {
        return decision.overtime ? QuorinStatus::overtime : QuorinStatus::working;
    }
    switch (*decision.kind) {
    case BlockKind::paused:
        return QuorinStatus::paused;
    case BlockKind::breakTime:
        return QuorinStatus::resting;
    case BlockKind::offShift:
        return QuorinStatus::offShift;
    case BlockKind::limit:
        return QuorinStatus::dailyLimit;
    case BlockKind::breakDue:
        return QuorinStatus::breakDue;
    }
    // Reached only by a value outside the enumerators handled above.
    return QuorinStatus::working;
}

double sessionMinutes(const ActivityFigures& activity, double now)
{
    const auto lastCheck = activity.find("lastCheck");
    // The gap must exceed idleResetSeconds; a gap of exactly that length keeps the session.
    // Without a "lastCheck" the stored session is used as it is.
    if (lastCheck != activity.end() && now - lastCheck->second > idleResetSeconds) {
        return 0;
    }
    return figure(activity, "sessionMinutes");
}

std::string clock(double moment, double now, const Calendar& calendar)
{
    const LocalDateTime local = calendar.localFields(moment);
    std::string time = timeText(local);
    const std::int64_t days = calendar.civilDaysBetween(now, moment);
    if (days == 0) {
        return time;
    }
    if (days == 1) {
        return "tomorrow " + time;
    }
    // Any other day difference, including a moment on an earlier day, gets the weekday of the
    // moment itself, as in "Thu 9:05 AM".
    return std::string(weekdayShort[static_cast<std::size_t>(local.weekday)]) + " " + time;
}

// Works like clock but adds "at" and spells the weekday in full, so the result reads on after
// "clock back in": "tomorrow at 9:05 AM".
std::string when(double moment, double now, const Calendar& calendar)
{
    const LocalDateTime local = calendar.localFields(moment);
    const std::string time = timeText(local);
    const std::int64_t days = calendar.civilDaysBetween(now, moment);
    if (days == 0) {
        return "at " + time;
    }
    if (days == 1) {
        return "tomorrow at " + time;
    }
    return std::string(weekdayLong[static_cast<std::size_t>(local.weekday)]) + " at " + time;
}

std::string formatMinutes(double minutes)
{
    // Negative and non-finite durations have no sensible text; they read as nothing spent.
    if (!std::isfinite(minutes) || minutes < 0) {
        return "0 min";
    }
    // Rounding comes before the split into hours, so 59.5 becomes 60 and reads "1h" instead of "60
    // min".
    const std::int64_t m = roundHalfEven(minutes);
    std::string out;
    if (m < 60) {
        appendInteger(out, m);
        out.append(" min");
        return out;
    }
    appendInteger(out, m / 60);
    out.push_back('h');
    // Whole hours drop the minutes part: 120 gives "2h", while 90.5 rounds to 90 and gives "1h
    // 30m".
    if (m % 60 != 0) {
        out.push_back(' ');
        appendInteger(out, m % 60);
        out.push_back('m');
    }
    return out;
}

} // namespace QuorinPolicy

} // namespace tarnwell::core
