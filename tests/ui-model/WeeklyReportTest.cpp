/*
 * Pins the weekly report drawn from a dashboard model: the day figures, the index of today, the
 * exported JSON and its timestamp. The fixture tests change the model and then build a
 * WeeklyReport or call its static functions on it. The last two tests need no model: one passes
 * bare seconds to the timestamp function, the other passes parsed JSON to the sorted writer.
 */
#include "ui-model/WeeklyReport.h"

#include "DashboardFixture.h"
#include "core/JSONValue.h"
#include "ui-model/SortedJSON.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace tarnwell::testing {

using namespace tarnwell::uimodel;

namespace {

class WeeklyReportTest : public testing::DashboardFixture
{
};

TEST_F(WeeklyReportTest, DaysRunMondayToSundayWithTotals)
{
    model.activity.week = {10, 20, 30, 40, 50, 60, 70.5};
    // The 999 must not reach report.total, which is the sum of the days: 10 + 20 + 30 + 40 + 50 +
    // 60 + 70.5 = 280.5.
    model.activity.weekTotals = {999, 4, 2, 45, 1};
    const WeeklyReport report(model);
    const std::vector<WeeklyReport::Day> expected{{"Mon", 10}, {"Tue", 20}, {"Wed", 30},  {"Thu", 40},
                                                  {"Fri", 50}, {"Sat", 60}, {"Sun", 70.5}};
    EXPECT_EQ(report.days, expected);
    EXPECT_EQ(report.total, 280.5);
    EXPECT_EQ(report.totals, model.activity.weekTotals);

    // A short week is not padded to seven days: two figures give two days and 5 + 6 = 11.
    model.activity.week = {5, 6};
    EXPECT_EQ(WeeklyReport(model).days.size(), 2u);
    EXPECT_EQ(WeeklyReport(model).total, 11);
}

TEST_F(WeeklyReportTest, TodayIndexFollowsTheSnapshotCalendar)
{
    // Wednesday 10:00 in New York.
    EXPECT_EQ(WeeklyReport::todayIndex(model), 2u);
    // Sunday 23:30 in New York is already Monday in UTC; the snapshot's zone decides.
    model.now = at(2026, 3, 8, 23, 30);
    EXPECT_EQ(WeeklyReport::todayIndex(model), 6u);
    model.now = at(2026, 3, 9, 0, 30);
    EXPECT_EQ(WeeklyReport::todayIndex(model), 0u);
    // Sunday would be index 6, but only indexes 0 and 1 exist now, so there is no today to point
    // at.
    model.activity.week = {1, 2};
    model.now = at(2026, 3, 8, 12, 0);
    EXPECT_EQ(WeeklyReport::todayIndex(model), std::nullopt);
}

TEST_F(WeeklyReportTest, ExportIsSortedIndentedJSONByteForByte)
{
    model.now = 1797343500.75; // 15 December 2026 14:05:00.75 UTC
    model.activity.week = {30, 45.5, 0, 0, 120, 0, 0};
    // The export takes agentMinutes from the days, 30 + 45.5 + 120 = 195.5, so the 999 appears
    // nowhere in the expected text.
    model.activity.weekTotals = {999, 2, 3, 50, 1};
    model.schedule.days = {1, 3, 5};
    model.schedule.breakUntil = 1797340000.5;
    const std::string expected = R"({
  "generatedAt": "2026-12-15T14:05:00Z",
  "schedule": {
    "breakEvery": 120.0,
    "breakLength": 15.0,
    "breakUntil": 1797340000.5,
    "breaksEnabled": true,
    "dailyLimit": 240.0,
    "days": [
      1,
      3,
      5
    ],
    "end": "22:00",
    "limitEnabled": true,
    "notifications": false,
    "paused": false,
    "snoozeUntil": 0.0,
    "start": "09:00",
    "version": 1,
    "workingEnabled": true
  },
  "week": {
    "agentMinutes": 195.5,
    "breaks": 2.0,
    "longestSessionMinutes": 50.0,
    "minutesByDay": [
      30.0,
      45.5,
      0.0,
      0.0,
      120.0,
      0.0,
      0.0
    ],
    "overtimeAttemptsTurnedAway": 3.0,
    "overtimePasses": 1.0
  }
})";
    // The comparison is on raw text, so key order, indentation, the ".0" on whole minutes and the
    // missing final newline all count.
    EXPECT_EQ(WeeklyReport::exportJSON(model), expected);
}

TEST_F(WeeklyReportTest, ExportOfAQuietWeekAndOfFiguresJSONCannotHold)
{
    const core::JSONValue parsed = core::JSON::parse(WeeklyReport::exportJSON(model));
    const core::JSONObject& week = *parsed.objectValue()->object("week");
    EXPECT_EQ(week.number("agentMinutes", -1), 0);
    EXPECT_EQ(*week.get("minutesByDay"), core::JSONValue(core::JSONValue::Array(7, core::JSONValue(0.0))));
    EXPECT_EQ(parsed.objectValue()->object("schedule")->size(), 14u);

    // A schedule that cannot be written becomes {}.
    model.schedule.dailyLimit = std::numeric_limits<double>::infinity();
    // An infinite limit costs only the schedule; the rest of the export still parses.
    EXPECT_EQ(*core::JSON::parse(WeeklyReport::exportJSON(model)).objectValue()->get("schedule"),
              core::JSONValue(core::JSONObject{}));

    // NaN or an infinity among the week's figures: no export at all.
    model.activity.week[3] = std::nan("");
    EXPECT_EQ(WeeklyReport::exportJSON(model), "");
    // Back to a finite figure, so that the infinite longest session alone must empty the export.
    model.activity.week[3] = 0;
    model.activity.weekTotals.longest = -std::numeric_limits<double>::infinity();
    EXPECT_EQ(WeeklyReport::exportJSON(model), "");
}

TEST(WeeklyReportTimestampTest, WholeSecondsInUTC)
{
    const struct
    {
        double seconds;
        const char* text;
    } cases[] = {
        {0, "1970-01-01T00:00:00Z"},
        {-0.5, "1969-12-31T23:59:59Z"},
        {1797343500.999, "2026-12-15T14:05:00Z"},
        {951782400, "2000-02-29T00:00:00Z"},
        {std::nan(""), "1970-01-01T00:00:00Z"},
        {1e300, "9999-12-31T23:59:59Z"},
        {-std::numeric_limits<double>::infinity(), "0001-01-01T00:00:00Z"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Fractions round down, not towards zero: -0.5 lands on the last second of 1969. NaN falls
        // back to the epoch, and values out of range stop at year 1 or year 9999.
        EXPECT_EQ(WeeklyReport::isoTimestamp(c.seconds), c.text);
    }
}

TEST(SortedJSONTest, SortsKeysAtEveryDepthAndKeepsArrayOrder)
{
    const core::JSONValue value = core::JSON::parse(R"({"b":[{"z":1,"a":2}],"a":{"y":"é","x":null}})");
    // Sorting reaches the object inside the array as well, and "é" is written as it is, not as an
    // escape.
    EXPECT_EQ(sortedJSONText(value),
              "{\n  \"a\": {\n    \"x\": null,\n    \"y\": \"é\"\n  },\n  \"b\": [\n    {\n"
              "      \"a\": 2,\n      \"z\": 1\n    }\n  ]\n}");
}

} // namespace

} // namespace tarnwell::testing
