/*
 * Turns a schedule into title and value rows, built once in the constructor and always in the same
 * order, which the row-by-row equality relies on. Each rule's switch is tested before its values,
 * so the stored numbers of a rule that is off never reach the text. The days text comes from a
 * static helper that needs neither locale nor calendar.
 */
#include "ui-model/ScheduleSummary.h"

#include "ui-model/Format.h"
#include "ui-model/WholeNumbers.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace tarnwell::uimodel {

namespace {

// Indexed by day number, so Sunday must stay at 0; the display order comes from mondayFirst.
constexpr std::array<std::string_view, 7> dayNames{"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};

} // namespace

std::string ScheduleSummary::daysText(const std::vector<std::int64_t>& days)
{
    // Monday first: 1, 2, 3, 4, 5, 6, then Sunday 0.
    static constexpr std::array<std::int64_t, 7> mondayFirst{1, 2, 3, 4, 5, 6, 0};
    std::vector<std::int64_t> kept;
    // Walking the fixed order instead of the input sorts, filters and removes repeats in one pass:
    // {3, 1, 1, 9} becomes {1, 3}. Each kept number is therefore a valid index into dayNames.
    for (const std::int64_t day : mondayFirst) {
        if (std::find(days.begin(), days.end(), day) != days.end()) {
            kept.push_back(day);
        }
    }
    if (kept.empty()) {
        return "No days selected";
    }
    // The order is already fixed here, so a plain comparison works however the caller ordered the
    // days.
    if (kept == std::vector<std::int64_t>{1, 2, 3, 4, 5}) {
        return "Weekdays";
    }
    if (kept.size() == 7) {
        return "Every day";
    }
    std::string text;
    for (const std::int64_t day : kept) {
        if (!text.empty()) {
            text += ", ";
        }
        text += dayNames[static_cast<std::size_t>(day)];
    }
    return text;
}

ScheduleSummary::ScheduleSummary(const core::QuorinSchedule& schedule, const LocaleInfo& locale,
                                 const core::Calendar& calendar)
{
    m_rows.push_back({"Hours", schedule.workingEnabled
                                   ? Format::time(schedule.start, locale, calendar) + " – " +
                                         Format::time(schedule.end, locale, calendar)
                                   : "No hours limit"});
    m_rows.push_back({"Days", schedule.workingEnabled ? daysText(schedule.days) : "Every day"});
    m_rows.push_back(
        {"Daily limit", schedule.limitEnabled ? Format::minutes(schedule.dailyLimit) : "No limit"});
    m_rows.push_back({"Breaks", schedule.breaksEnabled
                                    ? decimal(fractionDropped(schedule.breakLength)) + " min every " +
                                          Format::minutes(schedule.breakEvery)
                                    : "Off"});
}

} // namespace tarnwell::uimodel
