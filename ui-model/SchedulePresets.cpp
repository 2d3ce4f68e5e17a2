/*
 * Builds what the schedule editor works from: a choice list sure to hold the saved value, and a
 * balanced schedule laid over a copy of the current one, so fields not assigned here carry over.
 */
#include "ui-model/SchedulePresets.h"

#include "ui-model/WholeNumbers.h"

#include <algorithm>

namespace tarnwell::uimodel::SchedulePresets {

std::vector<std::int64_t> options(const std::vector<std::int64_t>& presets, double including)
{
    // Membership is tested on the rounded value: with presets 30, 60, 120, 180, an input of 59.6
    // becomes 60 and returns them unchanged, while 45 gives 30, 45, 60, 120, 180.
    const std::int64_t value = roundedHalfAwayFromZero(including);
    if (std::find(presets.begin(), presets.end(), value) != presets.end()) {
        return presets;
    }
    std::vector<std::int64_t> result = presets;
    result.push_back(value);
    std::sort(result.begin(), result.end());
    return result;
}

core::QuorinSchedule balanced(const core::QuorinSchedule& from)
{
    core::QuorinSchedule schedule = from;
    schedule.workingEnabled = true;
    schedule.start = "09:00";
    schedule.end = "18:00";
    schedule.days = {1, 2, 3, 4, 5};
    schedule.limitEnabled = true;
    schedule.dailyLimit = 240;
    schedule.breaksEnabled = true;
    schedule.breakEvery = 60;
    schedule.breakLength = 10;
    return schedule;
}

} // namespace tarnwell::uimodel::SchedulePresets
