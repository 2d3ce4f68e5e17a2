#pragma once
// The weekly report: agent minutes for each day Monday to Sunday, the week's totals, and its JSON
// export ("tarnwell-weekly-report.json").

#include "ui-model/Models.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace tarnwell::uimodel {

struct WeeklyReport
{
    struct Day
    {
        std::string name; // "Mon" ... "Sun", also the identity
        double minutes = 0;
        friend bool operator==(const Day&, const Day&) = default;
    };

    std::vector<Day> days;               // Monday first
    double total = 0;                    // the sum of the week's minutes
    ActivitySnapshot::DaySummary totals; // the activity's week totals

    explicit WeeklyReport(const DashboardModel& model);

    // The default name of the exported file.
    static constexpr const char* exportFileName = "tarnwell-weekly-report.json";

    // The position of today in `days` (Monday 0 ... Sunday 6) by the weekday of the snapshot's now
    // in the snapshot's calendar; absent when days has no such entry.
    [[nodiscard]] static std::optional<std::size_t> todayIndex(const DashboardModel& model);

    // The report as JSON text, indented, keys sorted: "generatedAt" (now in UTC, whole seconds,
    // "2026-12-15T14:05:00Z"), "schedule" (the 14 settings of "state.json", {} when they cannot be
    // written) and "week" (minutesByDay, agentMinutes, breaks, overtimeAttemptsTurnedAway,
    // overtimePasses, longestSessionMinutes). Empty when a week figure is not a finite number,
    // which JSON cannot hold; never throws.
    [[nodiscard]] static std::string exportJSON(const DashboardModel& model);

    // A moment as ISO 8601 UTC with whole seconds and a "Z" (fractions dropped toward the past),
    // years limited to 0001-9999.
    [[nodiscard]] static std::string isoTimestamp(double seconds);
};

} // namespace tarnwell::uimodel
