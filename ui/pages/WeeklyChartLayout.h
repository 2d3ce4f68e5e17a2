#pragma once
// The weekly chart of the Report page as values, before any pixel is drawn: the scale, the axis
// marks, one bar per day with its tone and annotation, the daily-limit rule, the heading's
// average and legend. The widget only maps these to pixels (place()), so every rule of the chart
// is testable without a display.
//
// Figures from the activity file are not trusted to be sane: a day that is NaN, infinite or
// negative is plotted as 0, a huge one is capped, and the number of axis marks is bounded, so a
// hand-edited file can neither freeze the page in an endless loop of marks nor draw a bar outside
// the plot. Real weeks (at most 1440 minutes a day) are never touched by these bounds.

#include "core/QuorinSchedule.h"
#include "ui-model/WeeklyReport.h"

#include <QRectF>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace tarnwell::ui {

struct WeeklyChartLayout
{
    enum class BarTone
    {
        normal,   // the bar colour at half opacity
        today,    // the bar colour, opaque
        overLimit // above the daily limit
    };

    struct Bar
    {
        std::string day;    // "Mon" ... "Sun"
        double minutes = 0; // as reported
        double plotted = 0; // what the bar's height stands for (0 to maximumPlotted)
        BarTone tone = BarTone::normal;
        std::string annotation; // Format::minutes above the bar; empty for a day without minutes
                                // (or with a figure that is not a number)
        std::string label;      // under the bar: the day's name, or "Today"
        bool today = false;
    };

    struct Mark
    {
        double value = 0;
        std::string label;
    };

    // Where each part sits for a given plot rectangle.
    struct Geometry
    {
        std::vector<QRectF> bars; // in day order; height 0 for a day without minutes
        std::vector<double> markY;
        std::optional<double> ruleY;
    };

    // The largest value a bar or the rule can stand for: far above any real day, small enough
    // that the scale stays finite.
    static constexpr double maximumPlotted = 1e9;
    // At most this many axis marks; the step doubles until they fit. A real week has at most 14
    // (a day of 1440 minutes puts the top at 1656, marks every 120).
    static constexpr std::size_t maximumMarks = 15;
    // A bar takes this share of its day's band.
    static constexpr double barShare = 0.6;

    double top = 69;                        // the scale's top: the bars, the limit or 60, plus 15 %
    double step = 60;                       // between axis marks
    std::vector<Mark> marks;                // 0, step, 2 step ... up to top
    std::vector<Bar> bars;                  // Monday first
    std::optional<double> rule;             // the daily limit, when it is on
    std::optional<std::string> average;     // "Average 1h 35m a working day"
    bool legendOverLimit = false;           // the "Over the limit" legend item
    std::optional<std::string> legendLimit; // "Daily limit 4h"
    bool empty = true;                      // no agent time this week: the overlay text shows

    [[nodiscard]] static WeeklyChartLayout make(const uimodel::WeeklyReport& report,
                                                const core::QuorinSchedule& schedule,
                                                std::optional<std::size_t> todayIndex);

    // The bars, marks and rule inside `plot` (y grows downwards; 0 sits on the bottom edge).
    [[nodiscard]] Geometry place(const QRectF& plot) const;
};

} // namespace tarnwell::ui
