#pragma once
// What the coffee-break sheet shows for a snapshot: whether a break is running, the sentence under
// the title and the countdown. Pure; nothing here fails, whatever the saved numbers hold.

#include "ui-model/Models.h"

#include <optional>
#include <string>

namespace tarnwell::uimodel::CoffeeBreakPresentation {

// The text of the toast after the user snoozed the break reminder.
inline constexpr const char* snoozedToast = "Break reminder snoozed for 5 minutes.";

// A break runs while the snapshot's moment lies strictly before the saved break end (so an end of
// 0, or one equal to now, is no break).
[[nodiscard]] bool onBreak(const DashboardModel& model);

// During a break: "Your agents are resting. New requests wait until the break ends." Otherwise how
// long the agents have worked without a break (the policy's session time, "0m" once the last check
// is older than five minutes) and the break length in whole minutes, the fraction dropped.
[[nodiscard]] std::string message(const DashboardModel& model);

// The time left until `breakUntil` at the moment `at`, rounded up to whole seconds and never below
// zero, as minutes and seconds of at least two digits each: "01:02", "15:00", "125:00". No value
// when the time left is not a number or too large to be a break (over 1,000,000 seconds), so a
// hand-edited break end cannot fill the sheet with digits.
[[nodiscard]] std::optional<std::string> countdown(double breakUntil, double at);

} // namespace tarnwell::uimodel::CoffeeBreakPresentation
