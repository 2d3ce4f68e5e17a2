#include "ui-model/Badge.h"

#include "ui-model/WholeNumbers.h"

#include <algorithm>
#include <map>

namespace tarnwell::uimodel {

const std::array<std::pair<std::string_view, std::string_view>, 8> Badge::catalog{{
    {"Law-Abiding Employer", "A recorded shift with no overtime attempts."},
    {"7-Day Streak", "Seven scheduled shifts in a row with activity and no overtime attempts."},
    {"Break Buddy", "Complete a timed break."},
    {"No Overtime", "Recorded activity with no overtime attempts in retained history."},
    {"Early Bird", "An accepted request before 10 AM local time."},
    {"Weekend Off", "Weekends left out of your schedule, with no weekend work."},
    {"Rest Regular", "Complete three timed breaks."},
    {"Quorin Leader", "Earn every other quorin badge."},
}};

std::string Badge::art() const
{
    return "pin-" + decimal(id + 1);
}

std::vector<Badge> Badge::all(const DashboardModel& model)
{
    const ActivitySnapshot& activity = model.activity;
    const core::QuorinSchedule& schedule = model.schedule;
    const auto scheduled = [&schedule](int weekday) {
        return std::find(schedule.days.begin(), schedule.days.end(), weekday) != schedule.days.end();
    };

    // Today is the activity day: the one the activity file names, else the day the current moment
    // counts to (a shift that runs past midnight belongs to the day it started).
    const std::optional<core::CivilDate> namedDay =
        activity.date ? core::CivilDate::fromDayKey(*activity.date) : std::nullopt;
    const core::CivilDate today = namedDay ? *namedDay : schedule.activityDay(model.now, model.calendar);

    // 1. The history with today's figures under today's key, replacing any entry there.
    std::map<std::string, ActivitySnapshot::DaySummary> history = activity.dayHistory;
    ActivitySnapshot::DaySummary todays;
    todays.minutes = activity.minutes;
    todays.breaks = activity.breaks;
    todays.violations = activity.violations;
    history[activity.date ? *activity.date : today.dayKey()] = todays;

    // 2. Totals over the whole history.
    ActivitySnapshot::DaySummary totals;
    for (const auto& [key, day] : history) {
        totals.minutes += day.minutes;
        totals.breaks += day.breaks;
        totals.violations += day.violations;
    }

    // 3. The streak of scheduled days with activity and nothing turned away, over today and the 59
    // days before it. Unscheduled days neither count nor break it.
    int streak = 0;
    core::CivilDate cursor = today;
    for (int step = 0; step < 60 && streak < 7; ++step, cursor = cursor.addingDays(-1)) {
        if (!scheduled(cursor.weekday())) {
            continue;
        }
        const auto entry = history.find(cursor.dayKey());
        if (entry == history.end() || !(entry->second.minutes > 0) || entry->second.violations != 0) {
            break;
        }
        ++streak;
    }

    // 4. Any day of the history on a weekend with activity. Keys that are not days are skipped.
    const bool weekendWork = std::any_of(history.begin(), history.end(), [](const auto& item) {
        const std::optional<core::CivilDate> day = core::CivilDate::fromDayKey(item.first);
        return day && item.second.minutes > 0 && (day->weekday() == 0 || day->weekday() == 6);
    });

    // 5. An accepted request before 10 AM in the snapshot's calendar.
    const bool earlyStart =
        activity.firstAllowed && model.calendar.localFields(*activity.firstAllowed).hour < 10;

    std::array<bool, 8> earned{};
    earned[0] = activity.minutes > 0 && activity.violations == 0;
    earned[1] = streak >= 7;
    earned[2] = totals.breaks >= 1;
    earned[3] = totals.minutes > 0 && totals.violations == 0;
    earned[4] = earlyStart;
    earned[5] = !scheduled(0) && !scheduled(6) && totals.minutes > 0 && !weekendWork;
    earned[6] = totals.breaks >= 3;
    earned[7] = std::all_of(earned.begin(), earned.begin() + 7, [](bool flag) { return flag; });

    std::vector<Badge> badges;
    badges.reserve(catalog.size());
    for (std::size_t i = 0; i < catalog.size(); ++i) {
        badges.push_back(Badge{static_cast<int>(i), std::string(catalog[i].first),
                               std::string(catalog[i].second), earned[i]});
    }
    return badges;
}

} // namespace tarnwell::uimodel
