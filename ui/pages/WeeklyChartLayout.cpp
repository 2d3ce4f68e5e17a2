/*
 * Turns a weekly report and a schedule into a chart measured in minutes, and maps that chart to
 * pixels. make() bounds the figures, picks tones and texts, and derives the scale from the largest
 * value it has to show. place() is a plain linear map on that scale. Plotted values, the limit and
 * the marks are at most top, which is what keeps them inside the plot.
 */
#include "ui/pages/WeeklyChartLayout.h"

#include "ui-model/Format.h"

#include <algorithm>
#include <cmath>

namespace tarnwell::ui {

namespace {

// A figure as the chart may draw it: NaN, infinities and negatives as 0, huge values capped.
double plottable(double minutes)
{
    // NaN fails every ordered comparison, so the test for zero or less would not catch it alone.
    if (!std::isfinite(minutes) || minutes <= 0) {
        return 0;
    }
    return std::min(minutes, WeeklyChartLayout::maximumPlotted);
}

} // namespace

WeeklyChartLayout WeeklyChartLayout::make(const uimodel::WeeklyReport& report,
                                          const core::QuorinSchedule& schedule,
                                          std::optional<std::size_t> todayIndex)
{
    WeeklyChartLayout layout;
    std::optional<double> limit;
    // A limit that is not finite counts as no limit. A negative one becomes 0, so any day with
    // time is over it.
    if (schedule.limitEnabled && std::isfinite(schedule.dailyLimit)) {
        limit = std::clamp(schedule.dailyLimit, 0.0, maximumPlotted);
    }
    layout.rule = limit;

    double largest = 0;
    std::size_t activeDays = 0;
    for (std::size_t i = 0; i < report.days.size(); ++i) {
        const uimodel::WeeklyReport::Day& day = report.days[i];
        Bar bar;
        bar.day = day.name;
        bar.minutes = day.minutes;
        bar.plotted = plottable(day.minutes);
        bar.today = todayIndex && *todayIndex == i;
        bar.label = bar.today ? "Today" : day.name;
        // NaN fails this test; infinity passes it, and the inner check keeps it away from
        // Format::minutes.
        if (day.minutes > 0) {
            ++activeDays;
            if (std::isfinite(day.minutes)) {
                bar.annotation = uimodel::Format::minutes(day.minutes);
            }
        }
        // A day exactly at the limit is not over it.
        if (limit && day.minutes > *limit) {
            // Being over the limit wins over being today, so such a bar changes colour but keeps
            // its "Today" label. The reported minutes are compared, not the capped ones.
            bar.tone = BarTone::overLimit;
            layout.legendOverLimit = true;
        } else if (bar.today) {
            bar.tone = BarTone::today;
        }
        largest = std::max(largest, bar.plotted);
        layout.bars.push_back(std::move(bar));
    }

    // The extra 15 % leaves room above the tallest bar for its annotation: 400 minutes give a top
    // of 460, so that bar takes about 87 % of the height.
    layout.top = std::max({60.0, largest, limit.value_or(0.0)}) * 1.15;
    layout.step = layout.top > 480 ? 120 : 60;
    // The left side is the number of marks, counting the one at 0. For a top of 2300, a step of
    // 120 gives 19 + 1 = 20, too many; 240 gives 9 + 1 = 10 and ends the loop.
    while (std::floor(layout.top / layout.step) + 1 > static_cast<double>(maximumMarks)) {
        layout.step *= 2;
    }
    for (double value = 0; value <= layout.top; value += layout.step) {
        layout.marks.push_back(Mark{value, uimodel::Format::minutes(value)});
    }

    layout.empty = report.total == 0;
    // Only days with time count as working days: 300 minutes over 3 such days average 100. The
    // test also prevents a division by zero.
    if (activeDays > 0) {
        layout.average = "Average " +
                         uimodel::Format::minutes(report.total / static_cast<double>(activeDays)) +
                         " a working day";
    }
    if (limit) {
        layout.legendLimit = "Daily limit " + uimodel::Format::minutes(*limit);
    } else {
        layout.legendOverLimit = false;
    }
    return layout;
}

WeeklyChartLayout::Geometry WeeklyChartLayout::place(const QRectF& plot) const
{
    Geometry geometry;
    // make() never sets top below 69, so the division is defined. With a bottom of 217, a height
    // of 209 and a top of 460, 230 minutes land at 217 - 104.5 = 112.5.
    const auto y = [&](double value) { return plot.bottom() - value / top * plot.height(); };
    const double band = bars.empty() ? 0 : plot.width() / static_cast<double>(bars.size());
    for (std::size_t i = 0; i < bars.size(); ++i) {
        // The bar is centred in its band: a band of 100 gives a width of 60 with 20 free on both
        // sides.
        const double width = band * barShare;
        const double left = plot.left() + band * static_cast<double>(i) + (band - width) / 2;
        const double barTop = y(bars[i].plotted);
        geometry.bars.emplace_back(left, barTop, width, plot.bottom() - barTop);
    }
    for (const Mark& mark : marks) {
        geometry.markY.push_back(y(mark.value));
    }
    if (rule) {
        geometry.ruleY = y(*rule);
    }
    return geometry;
}

} // namespace tarnwell::ui
