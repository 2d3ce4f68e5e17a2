/*
 * Turns the activity figures of the dashboard model into the weekly report: named days with their
 * minutes and a sum, the place of today among them, and a JSON text of the same week. The
 * constructor and exportJSON each read the model for themselves and share no state, so the export
 * needs no WeeklyReport object. Only todayIndex uses the model's calendar; isoTimestamp splits
 * seconds since 1970 into UTC day and time by plain arithmetic.
 */
#include "ui-model/WeeklyReport.h"

#include "ui-model/SortedJSON.h"
#include "ui-model/WholeNumbers.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>

namespace tarnwell::uimodel {

namespace {

constexpr std::array<std::string_view, 7> dayNames{"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};

std::string padded(std::int64_t value, std::size_t width)
{
    std::string text = decimal(value);
    // Only short text is filled up: 5 at width 2 gives "05", while text already that long stays
    // whole.
    if (text.size() < width) {
        text.insert(0, width - text.size(), '0');
    }
    return text;
}

} // namespace

WeeklyReport::WeeklyReport(const DashboardModel& model) : totals(model.activity.weekTotals)
{
    const std::vector<double>& week = model.activity.week;
    // Stops at the shorter of the two, so a week with fewer than seven figures gives fewer days
    // and no name is read past the end.
    for (std::size_t i = 0; i < week.size() && i < dayNames.size(); ++i) {
        days.push_back(Day{std::string(dayNames[i]), week[i]});
    }
    for (const double minutes : week) {
        total += minutes;
    }
}

std::optional<std::size_t> WeeklyReport::todayIndex(const DashboardModel& model)
{
    // The schedule's numbering (0 = Sunday) turned Monday first.
    const int weekday = model.calendar.localFields(model.now).weekday;
    // Sunday 0 becomes (0 + 6) % 7 = 6 and Monday 1 becomes 0; adding 6 rather than subtracting 1
    // keeps Sunday from going negative.
    const auto index = static_cast<std::size_t>((weekday + 6) % 7);
    if (index >= std::min(model.activity.week.size(), dayNames.size())) {
        return std::nullopt;
    }
    return index;
}

std::string WeeklyReport::isoTimestamp(double seconds)
{
    // 0001-01-01T00:00:00Z to 9999-12-31T23:59:59Z; NaN counts as 1970.
    constexpr double first = -62135596800.0;
    constexpr double last = 253402300799.0;
    // NaN is replaced first because std::clamp would let it through, and the cast below would then
    // be undefined.
    const double clamped = std::isnan(seconds) ? 0.0 : std::clamp(std::floor(seconds), first, last);
    const auto whole = static_cast<std::int64_t>(clamped);
    std::int64_t days = whole / 86400;
    std::int64_t rest = whole % 86400;
    // Division truncates toward zero, so moments before 1970 can leave a negative rest: -1 gives
    // day 0 and rest -1, turned here into day -1 and rest 86399, which is 1969-12-31T23:59:59Z.
    if (rest < 0) {
        rest += 86400;
        days -= 1;
    }
    const core::CivilDate date = core::CivilDate::fromDayNumber(days);
    return padded(date.year, 4) + "-" + padded(date.month, 2) + "-" + padded(date.day, 2) + "T" +
           padded(rest / 3600, 2) + ":" + padded(rest / 60 % 60, 2) + ":" + padded(rest % 60, 2) + "Z";
}

std::string WeeklyReport::exportJSON(const DashboardModel& model)
{
    const ActivitySnapshot& activity = model.activity;
    core::JSONValue::Array minutesByDay;
    double agentMinutes = 0;
    for (const double minutes : activity.week) {
        minutesByDay.push_back(core::JSONValue::number(minutes));
        agentMinutes += minutes;
    }
    const ActivitySnapshot::DaySummary& totals = activity.weekTotals;
    for (const double figure :
         {agentMinutes, totals.breaks, totals.violations, totals.overtimePasses, totals.longest}) {
        // NaN or an infinity has no JSON form: the export fails as a whole rather than write
        // something no reader accepts (agentMinutes also covers every day's figure).
        if (!std::isfinite(figure)) {
            return {};
        }
    }

    core::JSONObject week{
        {"minutesByDay", core::JSONValue(std::move(minutesByDay))},
        {"agentMinutes", core::JSONValue::number(agentMinutes)},
        {"breaks", core::JSONValue::number(totals.breaks)},
        {"overtimeAttemptsTurnedAway", core::JSONValue::number(totals.violations)},
        {"overtimePasses", core::JSONValue::number(totals.overtimePasses)},
        {"longestSessionMinutes", core::JSONValue::number(totals.longest)},
    };
    core::JSONObject report{
        {"generatedAt", core::JSONValue(isoTimestamp(model.now))},
        {"week", core::JSONValue(std::move(week))},
        {"schedule", core::JSONValue(model.schedule.dictionary())},
    };
    return sortedJSONText(core::JSONValue(std::move(report)));
}

} // namespace tarnwell::uimodel
