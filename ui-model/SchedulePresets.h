#pragma once
// The choices the schedule editor offers for the daily limit and the breaks, and the one-click
// balanced schedule.

#include "core/QuorinSchedule.h"

#include <cstdint>
#include <vector>

namespace tarnwell::uimodel::SchedulePresets {

// Whole minutes, ascending.
inline const std::vector<std::int64_t> dailyLimit{60, 120, 240, 360, 480};
inline const std::vector<std::int64_t> breakEvery{30, 60, 120, 180};
inline const std::vector<std::int64_t> breakLength{5, 10, 15, 30};

// The presets, plus the current value rounded half away from zero when it is not one of them
// (then sorted ascending), so the editor can always show what is saved. Values beyond 64 bits
// saturate and NaN counts as 0.
[[nodiscard]] std::vector<std::int64_t> options(const std::vector<std::int64_t>& presets, double including);

// A copy with working hours 09:00-18:00 Monday to Friday, a 240-minute daily limit and a 10-minute
// break every 60 minutes, all switched on; version, paused, the break and snooze timers and the
// notification switch are kept.
[[nodiscard]] core::QuorinSchedule balanced(const core::QuorinSchedule& from);

} // namespace tarnwell::uimodel::SchedulePresets
