/*
 * Checks the weekly chart's arithmetic without drawing anything. Each layout test feeds minutes, a
 * limit and a today index through one helper, which fills a model and calls
 * WeeklyChartLayout::make; the resulting scale, marks, tones and texts are then compared with
 * worked values. Two tests go a step further and call place, which turns those minutes into
 * rectangles and heights inside a given plot. The today index is passed in by hand, so its
 * derivation from the model's clock has a test of its own.
 */
#include "ui/pages/WeeklyChartLayout.h"

#include "testsupport/qt/UiFixture.h"

#include <gtest/gtest.h>
#include <limits>

namespace tarnwell::testing {

using namespace tarnwell::ui;

namespace {

using Tone = WeeklyChartLayout::BarTone;

// NaN makes every ordering comparison false and is not even equal to itself, so a plain comparison
// or std::max can let it slip through a clamp. That is why it is tested apart from the infinities.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

// Everything but the week and the limit comes from the base model. The default today of 2 is
// Wednesday, counting from Monday as 0. It goes straight to make, so a test can move today, or
// pass nullopt for none, without touching the model's clock.
WeeklyChartLayout layoutOf(const std::vector<double>& week, bool limitEnabled, double limit,
                           std::optional<std::size_t> today = 2)
{
    uimodel::DashboardModel model = testing::baseModel();
    model.activity.week = week;
    model.schedule.limitEnabled = limitEnabled;
    model.schedule.dailyLimit = limit;
    return WeeklyChartLayout::make(uimodel::WeeklyReport(model), model.schedule, today);
}

std::vector<double> markValues(const WeeklyChartLayout& layout)
{
    std::vector<double> values;
    values.reserve(layout.marks.size());
    for (const auto& mark : layout.marks) {
        values.push_back(mark.value);
    }
    return values;
}

std::vector<Tone> tones(const WeeklyChartLayout& layout)
{
    std::vector<Tone> result;
    result.reserve(layout.bars.size());
    for (const auto& bar : layout.bars) {
        result.push_back(bar.tone);
    }
    return result;
}

TEST(WeeklyChartLayoutTest, ScaleMarksRuleLegendAndTones)
{
    const Tone n = Tone::normal;
    const Tone t = Tone::today;
    const Tone o = Tone::overLimit;
    const struct
    {
        const char* name;
        std::vector<double> week;
        bool limitEnabled;
        double limit;
        // The top is 1.15 times the largest of 60, the highest day and, when enabled, the limit.
        // An empty week gives 60 * 1.15 = 69; a 90-minute limit over it gives 103.5; 500 minutes
        // against 240 give 575.
        double top;
        // Marks start at 0 and stay below the top, 60 minutes apart up to a top of 345. At 575 an
        // hourly step would need ten marks, so the step doubles and the last mark is 480.
        std::vector<double> marks;
        std::optional<double> rule;
        bool overLimitItem;
        std::optional<std::string> limitItem;
        // A day is over only when strictly above an enabled limit, and being over wins over being
        // today: 300 on Wednesday against 240 gives o, not t.
        std::vector<Tone> tones;
        // The mean leaves out days without minutes: 30 + 200 + 95 = 325 over three days is 108.3,
        // shown as 1h 48m. With no worked day there is nothing to divide by, hence nullopt.
        std::optional<std::string> average;
    } cases[] = {
        {"an empty week without a limit",
         {0, 0, 0, 0, 0, 0, 0},
         false,
         240,
         69,
         {0, 60},
         std::nullopt,
         false,
         std::nullopt,
         {n, n, t, n, n, n, n},
         std::nullopt},
        {"limit 240, no day above it",
         {30, 200, 95, 0, 0, 0, 0},
         true,
         240,
         276,
         {0, 60, 120, 180, 240},
         240,
         false,
         "Daily limit 4h",
         {n, n, t, n, n, n, n},
         "Average 1h 48m a working day"},
        {"a day exactly at the limit is not over it",
         {240, 0, 0, 0, 0, 0, 0},
         true,
         240,
         276,
         {0, 60, 120, 180, 240},
         240,
         false,
         "Daily limit 4h",
         {n, n, t, n, n, n, n},
         "Average 4h a working day"},
        {"500 against 240: marks every 120",
         {500, 0, 10, 0, 0, 0, 0},
         true,
         240,
         575,
         {0, 120, 240, 360, 480},
         240,
         true,
         "Daily limit 4h",
         {o, n, t, n, n, n, n},
         "Average 4h 15m a working day"},
        {"today above the limit takes the over-limit colour",
         {0, 0, 300, 0, 0, 0, 0},
         true,
         240,
         345,
         {0, 60, 120, 180, 240, 300},
         240,
         true,
         "Daily limit 4h",
         {n, n, o, n, n, n, n},
         "Average 5h a working day"},
        {"limit off: no rule, no legend, never over",
         {500, 300, 0, 0, 0, 0, 0},
         false,
         240,
         575,
         {0, 120, 240, 360, 480},
         std::nullopt,
         false,
         std::nullopt,
         {n, n, t, n, n, n, n},
         "Average 6h 40m a working day"},
        {"a 90-minute limit over an empty week",
         {0, 0, 0, 0, 0, 0, 0},
         true,
         90,
         103.5,
         {0, 60},
         90,
         false,
         "Daily limit 1h 30m",
         {n, n, t, n, n, n, n},
         std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const WeeklyChartLayout layout = layoutOf(c.week, c.limitEnabled, c.limit);
        EXPECT_DOUBLE_EQ(layout.top, c.top);
        EXPECT_EQ(markValues(layout), c.marks);
        EXPECT_EQ(layout.rule, c.rule);
        EXPECT_EQ(layout.legendOverLimit, c.overLimitItem);
        EXPECT_EQ(layout.legendLimit, c.limitItem);
        EXPECT_EQ(tones(layout), c.tones);
        EXPECT_EQ(layout.average, c.average);
    }
}

TEST(WeeklyChartLayoutTest, DayLabelsAnnotationsAndTheEmptyNote)
{
    const WeeklyChartLayout week = layoutOf({95, 0, 60, 0, 0, 0, 125.5}, true, 240, 6);
    std::vector<std::string> labels;
    std::vector<std::string> annotations;
    for (const auto& bar : week.bars) {
        labels.push_back(bar.label);
        annotations.push_back(bar.annotation);
    }
    // Sunday is the last bar; a day without minutes has no annotation.
    EXPECT_EQ(labels, (std::vector<std::string>{"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Today"}));
    // Minutes are rounded to whole ones before formatting, so 125.5 becomes 126 and reads 2h 6m.
    // An exact hour drops its minutes part.
    EXPECT_EQ(annotations, (std::vector<std::string>{"1h 35m", "", "1h", "", "", "", "2h 6m"}));
    EXPECT_EQ(week.bars[6].tone, Tone::today);
    EXPECT_FALSE(week.empty);
    EXPECT_EQ(week.marks.front().label, "0m");
    EXPECT_EQ(week.marks.back().label, "4h");

    // The limit is on here, so emptiness depends on the minutes alone and not on whether a rule is
    // drawn.
    EXPECT_TRUE(layoutOf(std::vector<double>(7, 0.0), true, 240).empty);
    // No day is today when the snapshot's day is outside the week.
    for (const auto& bar : layoutOf({1, 2, 3, 4, 5, 6, 7}, false, 240, std::nullopt).bars) {
        // The loop may run over a temporary layout because bars is named directly as its data
        // member, which keeps the whole object alive. Behind a function returning a reference, it
        // could dangle before C++23.
        EXPECT_NE(bar.tone, Tone::today);
        EXPECT_NE(bar.label, "Today");
    }
}

TEST(WeeklyChartLayoutTest, TodayFollowsTheSnapshotsWeekday)
{
    uimodel::DashboardModel model = testing::baseModel(); // Wednesday 4 March 2026
    EXPECT_EQ(uimodel::WeeklyReport::todayIndex(model), 2u);
    model.now = testing::at(2026, 3, 8, 23, 30); // Sunday
    // Sunday is the last index, not the first; 35 minutes later, past midnight, it wraps to 0.
    EXPECT_EQ(uimodel::WeeklyReport::todayIndex(model), 6u);
    model.now = testing::at(2026, 3, 9, 0, 5); // Monday
    EXPECT_EQ(uimodel::WeeklyReport::todayIndex(model), 0u);
}

// A hand-edited activity file can hold anything; the chart must stay drawable and bounded.
TEST(WeeklyChartLayoutTest, AbsurdFiguresStayInsideThePlot)
{
    const struct
    {
        const char* name;
        std::vector<double> week;
        double limit;
    } cases[] = {
        {"astronomic minutes", {1e300, 1e12, 5, 0, 0, 0, 0}, 240},
        {"largest double", {std::numeric_limits<double>::max(), 0, 0, 0, 0, 0, 0}, 240},
        {"not numbers", {nan, inf, -inf, 30, 0, 0, 0}, 240},
        {"negative minutes", {-500, -1, 0, 0, 0, 0, 0}, 240},
        {"an absurd limit", {30, 0, 0, 0, 0, 0, 0}, 1e308},
        {"a limit that is not a number", {30, 0, 0, 0, 0, 0, 0}, nan},
        {"just beyond a real day", {2100, 0, 0, 0, 0, 0, 0}, 240},
    };
    // The plot's origin is off zero, so a placement that forgets to add the left or top offset
    // falls outside the bounds below.
    const QRectF plot(40, 8, 700, 200);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const WeeklyChartLayout layout = layoutOf(c.week, true, c.limit);
        EXPECT_TRUE(std::isfinite(layout.top));
        EXPECT_GT(layout.top, 0);
        EXPECT_GE(layout.marks.size(), 2u);
        // With a fixed step, a week of 1e300 minutes would ask for an endless list of marks; this
        // bound makes the layout limit them whatever the input.
        EXPECT_LE(layout.marks.size(), WeeklyChartLayout::maximumMarks);
        const auto geometry = layout.place(plot);
        ASSERT_EQ(geometry.bars.size(), 7u);
        for (const QRectF& bar : geometry.bars) {
            // These comparisons also catch NaN, since it fails each of them.
            EXPECT_GE(bar.top(), plot.top());
            EXPECT_LE(bar.bottom(), plot.bottom() + 1e-9);
            EXPECT_GE(bar.height(), 0);
        }
        for (const double y : geometry.markY) {
            // The 1e-9 slack absorbs rounding when minutes are scaled to plot coordinates.
            EXPECT_TRUE(plot.top() - 1e-9 <= y && y <= plot.bottom() + 1e-9) << y;
        }
        if (geometry.ruleY) {
            EXPECT_TRUE(plot.top() <= *geometry.ruleY && *geometry.ruleY <= plot.bottom());
        }
    }
    // Figures that are not numbers are plotted as nothing and get no annotation; the limit that is
    // not a number draws no rule and no legend.
    const WeeklyChartLayout odd = layoutOf({nan, inf, -inf, 30, 0, 0, 0}, true, nan);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(odd.bars[i].plotted, 0);
        EXPECT_EQ(odd.bars[i].annotation, "");
    }
    EXPECT_EQ(odd.rule, std::nullopt);
    EXPECT_EQ(odd.legendLimit, std::nullopt);
}

TEST(WeeklyChartLayoutTest, PlacesBarsInTheirBandsFromTheBottom)
{
    // The highest day, 138, sets the top at 138 * 1.15 = 158.7. The plot is twice that high, so
    // one minute is two units: 138 becomes 276 and 69 becomes 138.
    const WeeklyChartLayout layout = layoutOf({138, 0, 69, 0, 0, 0, 0}, false, 240); // top 158.7
    const QRectF plot(0, 0, 700, 317.4);
    const auto geometry = layout.place(plot);
    // A band is 100 wide; the bar takes 60 of it, centred.
    EXPECT_DOUBLE_EQ(geometry.bars[0].left(), 20);
    EXPECT_DOUBLE_EQ(geometry.bars[0].width(), 60);
    // Band 2 starts at 200, plus the margin of 20 on each side of a bar.
    EXPECT_DOUBLE_EQ(geometry.bars[2].left(), 220);
    EXPECT_NEAR(geometry.bars[0].height(), 276, 1e-9);
    EXPECT_NEAR(geometry.bars[2].height(), 138, 1e-9);
    EXPECT_DOUBLE_EQ(geometry.bars[1].height(), 0);
    // Mark 0 lies on the bottom edge, as y grows downwards.
    EXPECT_DOUBLE_EQ(geometry.markY.front(), plot.bottom());
    EXPECT_EQ(geometry.ruleY, std::nullopt);
}

} // namespace

} // namespace tarnwell::testing
