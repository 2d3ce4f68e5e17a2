#pragma once
// The day roll-over of "activity.json": which activity day a stored activity belongs to, and the
// new day that follows an earlier one. The engine rolls the file over under its lock before every
// check; the application rolls its copy over in memory the same way, so both show the same day.

#include "core/JSONValue.h"

#include <string>
#include <string_view>

namespace tarnwell::core::activity {

// The activity day for an activity whose current day is `today` (a day key): its own "date" when
// that lies on today or one civil day after it (a clock set back, or a time-zone change, never
// moves the day back), otherwise today. A stored day further ahead is stale (a clock that was far
// off, or a hand edit) and would stop every later roll-over, so it is not kept.
[[nodiscard]] std::string activityDay(const JSONObject& activity, std::string_view today);

// The activity on `day`. An activity dated `day` is returned as it is. Otherwise a new day
// begins: "date" = day; "minutes", "sessionMinutes", "breaks", "violations", "longest",
// "overtimePasses" and "overtimeMinutes" at 0; the old day's minutes and day summary filed under
// its date into "history" and "dayHistory" (each keeping its 60 latest days, in date order); and
// "lastBreak", "pendingBreak", "claude", "codex", "agentEvents", "agentAllowedEvents" and
// "overtimeUntil" carried over as stored. Everything else of the old day is dropped.
[[nodiscard]] JSONObject onDay(JSONObject activity, const std::string& day);

} // namespace tarnwell::core::activity
