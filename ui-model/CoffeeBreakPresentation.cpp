#include "ui-model/CoffeeBreakPresentation.h"

#include "core/QuorinPolicy.h"
#include "ui-model/Format.h"
#include "ui-model/WholeNumbers.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

namespace tarnwell::uimodel::CoffeeBreakPresentation {

namespace {

// Longer than any break the schedule allows (120 minutes) by far; beyond it the saved end is not
// a break anybody took, and the sheet shows no countdown.
constexpr double longestCountdown = 1'000'000;

} // namespace

bool onBreak(const DashboardModel& model)
{
    return model.now < model.schedule.breakUntil;
}

std::string message(const DashboardModel& model)
{
    if (onBreak(model)) {
        return "Your agents are resting. New requests wait until the break ends.";
    }
    const double session = core::QuorinPolicy::sessionMinutes(model.activity.metrics(), model.now);
    return "Your agents have worked " + Format::minutes(session) + " without a break. Time for " +
           decimal(fractionDropped(model.schedule.breakLength)) + " minutes off.";
}

std::optional<std::string> countdown(double breakUntil, double at)
{
    const double left = std::ceil(breakUntil - at);
    if (std::isnan(left) || left > longestCountdown) {
        return std::nullopt;
    }
    const std::int64_t seconds = left < 1 ? 0 : fractionDropped(left);
    char text[32];
    std::snprintf(text, sizeof text, "%02lld:%02lld", static_cast<long long>(seconds / 60),
                  static_cast<long long>(seconds % 60));
    return std::string(text);
}

} // namespace tarnwell::uimodel::CoffeeBreakPresentation
