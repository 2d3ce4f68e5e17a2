/*
 * Maps one dashboard snapshot to everything the status card shows, and holds the texts and symbols
 * of its buttons. The constructor looks at the read warnings first, then asks the policy for a
 * status and fills the fields in the matching switch branch. A branch sets only what its card
 * needs and leaves the rest at the defaults, so an unset primary action means the card has none.
 * Warnings, an invalid status and an unknown status all end in the same attention card.
 */
#include "ui-model/StatusPresentation.h"

#include "core/QuorinPolicy.h"
#include "ui-model/Format.h"
#include "ui-model/WholeNumbers.h"

#include <algorithm>
#include <cmath>

namespace tarnwell::uimodel {

namespace {

// The position in this array is the link to StatusKind: rawValue indexes it by enum value and
// statusKindFromRaw turns the index back into a kind. The order must match the enum, and a new
// kind needs its name here, or rawValue would read past the end.
constexpr std::array<std::string_view, 8> kindNames{"attention", "paused", "onBreak",  "overtime",
                                                    "offShift",  "limit",  "breakDue", "working"};

using Kind = StatusAction::Kind;

} // namespace

std::string_view rawValue(StatusKind kind)
{
    return kindNames[static_cast<std::size_t>(kind)];
}

std::optional<StatusKind> statusKindFromRaw(std::string_view raw)
{
    // The matching index is the enum value, so "onBreak" at index 2 gives StatusKind::onBreak.
    for (std::size_t i = 0; i < kindNames.size(); ++i) {
        if (kindNames[i] == raw) {
            return static_cast<StatusKind>(i);
        }
    }
    return std::nullopt;
}

StatusAction StatusAction::startBreak(std::int64_t minutes)
{
    // The constructor leaves the minutes at 0, so they are set afterwards, exactly as given and
    // without a range check.
    StatusAction action(Kind::startBreak);
    action.m_minutes = minutes;
    return action;
}

std::string StatusAction::title() const
{
    // With no default label, a compiler that checks enum switches can report a kind that was left
    // out. The empty return after the switch covers a value outside the enum.
    switch (m_kind) {
    case Kind::startBreak:
        return "Start " + decimal(m_minutes) + "-min break";
    case Kind::resume:
        return "Resume agents";
    case Kind::pause:
        return "Pause all agents";
    case Kind::endBreak:
        return "End break early";
    case Kind::snooze:
        return "Snooze 5 min";
    case Kind::overtimeMenu:
        return "Overtime pass";
    case Kind::endOvertime:
        return "End overtime now";
    case Kind::resetActivity:
        return "Reset today’s activity";
    case Kind::revealData:
        return "Open data folder";
    case Kind::editSchedule:
        return "Review schedule";
    }
    return {};
}

std::string_view StatusAction::symbol() const
{
    switch (m_kind) {
    case Kind::startBreak:
        return "cup.and.saucer.fill";
    case Kind::resume:
        return "play.fill";
    case Kind::pause:
        return "pause.fill";
    case Kind::endBreak:
        return "forward.end.fill";
    case Kind::snooze:
        return "clock.arrow.circlepath";
    case Kind::overtimeMenu:
        return "timer";
    case Kind::endOvertime:
        return "stop.circle";
    case Kind::resetActivity:
        return "arrow.counterclockwise";
    case Kind::revealData:
        return "folder";
    case Kind::editSchedule:
        return "calendar";
    }
    return {};
}

double StatusPresentation::shiftEnd(const core::QuorinSchedule& schedule, double now,
                                    const core::Calendar& calendar)
{
    // A validated end lies within the day; anything else is kept within what a wall time can hold.
    const std::int64_t minute =
        std::clamp<std::int64_t>(core::QuorinSchedule::minute(schedule.end), -10'000'000, 10'000'000);
    // Minute 1080 splits into hour 18 and minute 0. The clamp above limits the hour to about
    // 166,666 either way, so both casts fit in an int.
    const int hour = static_cast<int>(minute / 60);
    const int minuteOfHour = static_cast<int>(minute % 60);
    const core::CivilDate today = calendar.localDate(now);
    const double end = calendar.instant(today, hour, minuteOfHour, 0);
    // An end equal to now counts as past, so at exactly 18:00 an 18:00 end moves to tomorrow. This
    // also serves shifts over midnight: at 23:00 in a 22:00 to 06:00 shift, today's 06:00 has
    // passed and tomorrow's is returned. Building the moment from the next date, instead of adding
    // 86,400 seconds, keeps the wall time right across a clock change.
    if (end <= now) {
        return calendar.instant(today.addingDays(1), hour, minuteOfHour, 0);
    }
    return end;
}

StatusPresentation::StatusPresentation(const DashboardModel& model)
{
    const core::QuorinSchedule& schedule = model.schedule;
    const ActivitySnapshot& activity = model.activity;
    const double now = model.now;
    const core::Calendar& calendar = model.calendar;
    const LocaleInfo& locale = model.locale;
    // The off-shift and daily-limit cards both use this, and both have separate wording for when
    // there is no next shift.
    const std::optional<double> next = schedule.nextShift(now, calendar);

    // The activity warning wins when both warnings are set. Every other path here, including an
    // invalid status without any warning, gets the settings text and the schedule button.
    const auto attention = [&] {
        kind = StatusKind::attention;
        art = "quorin-strike";
        title = "Needs attention";
        if (model.activityWarning) {
            detail =
                "Tarnwell can’t read today’s activity, so new requests are blocked. Reset it to resume; the "
                "unreadable file is kept as a backup.";
            primary = Kind::resetActivity;
        } else {
            detail = "Your saved settings couldn’t be read, so your agents are paused. Save your schedule "
                     "again to "
                     "replace them safely.";
            primary = Kind::editSchedule;
        }
        secondary = {Kind::revealData};
    };

    // Tested before the policy is asked, so a warning decides the card whatever status the loaded
    // schedule and activity would give.
    if (model.settingsWarning || model.activityWarning) {
        attention();
        return;
    }

    const core::ActivityFigures metrics = activity.metrics();
    switch (core::QuorinPolicy::status(schedule, metrics, now, calendar)) {
    case core::QuorinStatus::invalid:
        attention();
        return;
    case core::QuorinStatus::working: {
        kind = StatusKind::working;
        art = "quorin-working";
        title = "On the clock";
        // The two limits are independent, so their sentences are collected first and joined below;
        // either can be missing without leaving a stray space.
        std::vector<std::string> sentences;
        if (schedule.workingEnabled) {
            sentences.push_back("Shift ends " +
                                Format::clock(shiftEnd(schedule, now, calendar), now, locale, calendar) +
                                ".");
        }
        if (schedule.limitEnabled) {
            // With a limit of 240 and 250 minutes used, the difference is -10 and is shown as 0.
            // NaN is shown as 0 too.
            const double left = schedule.dailyLimit - activity.minutes;
            sentences.push_back(Format::minutes(std::isnan(left) ? 0 : std::max(0.0, left)) +
                                " left in today’s budget.");
        }
        if (sentences.empty()) {
            detail = "No hours or budget limits are set.";
        }
        for (const std::string& sentence : sentences) {
            // This relies on detail still being empty when the loop starts: the first sentence
            // goes in without a space before it.
            detail += detail.empty() ? sentence : " " + sentence;
        }
        // The fraction is dropped, so a length of 7.9 offers a 7-minute break, the same whole
        // number the Breaks row of ScheduleSummary shows.
        primary = StatusAction::startBreak(fractionDropped(schedule.breakLength));
        secondary = {Kind::pause};
        return;
    }
    case core::QuorinStatus::paused:
        kind = StatusKind::paused;
        art = "quorin-strike";
        title = "On strike";
        detail = "You paused your agents. New prompts and tool calls are blocked until you resume.";
        primary = Kind::resume;
        return;
    case core::QuorinStatus::resting:
        kind = StatusKind::onBreak;
        art = "quorin-mascot";
        title = "On a coffee break";
        breakEnds = schedule.breakUntil;
        detail = "Back at " + Format::clock(schedule.breakUntil, now, locale, calendar) +
                 ". New requests wait until the break ends.";
        secondary = {Kind::endBreak};
        return;
    case core::QuorinStatus::overtime:
        kind = StatusKind::overtime;
        art = "quorin-working";
        title = "Overtime pass";
        detail = "Your rules resume at " + Format::clock(activity.overtimeUntil, now, locale, calendar) +
                 ". Passes are listed in your weekly report.";
        secondary = {Kind::endOvertime};
        return;
    case core::QuorinStatus::offShift:
        kind = StatusKind::offShift;
        art = "quorin-offshift";
        title = "Off shift";
        detail =
            next
                ? "Your agents clock back in " + Format::when(*next, now, locale, calendar) +
                      ". Running tasks stop at their next step."
                : "No working days are selected, so your agents stay off duty. Add working days in Schedule.";
        secondary = {Kind::overtimeMenu};
        return;
    case core::QuorinStatus::dailyLimit:
        kind = StatusKind::limit;
        art = "quorin-limit";
        title = "Daily limit reached";
        detail = "Your agents have used today’s " + Format::minutes(schedule.dailyLimit) + ". " +
                 (next ? "They clock back in " + Format::when(*next, now, locale, calendar) + "."
                       : std::string("The limit resets at midnight."));
        secondary = {Kind::overtimeMenu};
        return;
    case core::QuorinStatus::breakDue:
        kind = StatusKind::breakDue;
        art = "quorin-breakdue";
        title = "Break due";
        // The session length comes from the policy, with the same metrics and moment that produced
        // the status, so the text and the decision use the same figures.
        detail = "Your agents have worked " +
                 Format::minutes(core::QuorinPolicy::sessionMinutes(metrics, now)) +
                 " without a break. New requests are blocked until you take one or snooze it.";
        primary = StatusAction::startBreak(fractionDropped(schedule.breakLength));
        secondary = {Kind::snooze};
        return;
    }
    // Every case returns, so this is reached only for a status none of them names. It gives a
    // complete attention card where the defaults alone would leave the texts blank.
    attention();
}

} // namespace tarnwell::uimodel
