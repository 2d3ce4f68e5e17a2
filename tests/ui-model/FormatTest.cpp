/*
 * Checks the texts that the dashboard shows for durations, times, dates and schedules against
 * fixed expected strings. The formatting functions take the locale and calendar as arguments, and
 * the ones that name a day relative to today also take the current moment, so nothing here depends
 * on the real clock. The fixture sets the time zone to New York, and the summary tests build on
 * the same fixture, since their rows contain formatted times. Most tests are tables whose odd rows
 * pin the handling of malformed, extreme or missing input.
 */
#include "ui-model/Format.h"

#include "LocaleFixtures.h"
#include "testsupport/ScopedTimeZone.h"
#include "ui-model/SchedulePresets.h"
#include "ui-model/ScheduleSummary.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace tarnwell::testing {

using namespace tarnwell::uimodel;

namespace {

using core::Calendar;
using core::CivilDate;
using testing::ScopedTimeZone;

class FormatTest : public ::testing::Test
{
protected:
    // Declared first, so the zone is in place before the other members are built and is released
    // after them.
    ScopedTimeZone zone{"America/New_York"};
    Calendar calendar;
    LocaleInfo us = LocaleInfo::enUS();
    LocaleInfo german = testing::germanLocale();

    // Turns a New York wall time into the moment in seconds that the formatting functions take.
    double at(int year, int month, int day, int hour, int minute) const
    {
        return calendar.instant(CivilDate{year, month, day}, hour, minute);
    }
};

TEST_F(FormatTest, MinutesRoundHalfAwayFromZeroAndNeverGoNegative)
{
    // Rounding comes before the split into hours: 59.5 becomes 60 and reads "1h", with zero
    // minutes left out, and 119.5 reads "2h" rather than "1h 60m". Negative values and those that
    // are not finite give "0m". The finite 1e300 is instead capped at the largest 64-bit integer,
    // 9223372036854775807, which is 153722867280912930 hours and 7 minutes.
    constexpr double infinity = std::numeric_limits<double>::infinity();
    const struct
    {
        double value;
        const char* text;
    } cases[] = {
        {59.4, "59m"},
        {59.5, "1h"},
        {60, "1h"},
        {61, "1h 1m"},
        {0, "0m"},
        {-5, "0m"},
        {1439, "23h 59m"},
        {125, "2h 5m"},
        {0.5, "1m"},
        {0.4, "0m"},
        {-0.5, "0m"},
        {119.5, "2h"},
        {95, "1h 35m"},
        {std::nan(""), "0m"},
        {infinity, "0m"},
        {-infinity, "0m"},
        {1e300, "153722867280912930h 7m"},
        {-1e300, "0m"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(Format::minutes(c.value), c.text);
    }
}

TEST_F(FormatTest, ClockAndWhenNameTheDayRelativeToNow)
{
    // Saturday 7 March 2026, 22:00, the evening before the spring-forward change.
    const double now = at(2026, 3, 7, 22, 0);
    // The day is left out for today, is "tomorrow" for the next day and otherwise a weekday name,
    // also for the past: Friday the 6th is not called yesterday. A week ahead reads just "Sat".
    // Weekday names and times follow the locale, while "tomorrow" and "at" stay English. NaN reads
    // as the moment zero, 19:00 in New York, with no day.
    const struct
    {
        double moment;
        const char* clockUS;
        const char* whenUS;
        const char* clockGerman;
        const char* whenGerman;
    } cases[] = {
        {at(2026, 3, 7, 23, 30), "11:30 PM", "at 11:30 PM", "23:30", "at 23:30"},
        {at(2026, 3, 7, 9, 5), "9:05 AM", "at 9:05 AM", "09:05", "at 09:05"},
        {at(2026, 3, 8, 0, 1), "tomorrow 12:01 AM", "tomorrow at 12:01 AM", "tomorrow 00:01",
         "tomorrow at 00:01"},
        // 02:30 does not exist that night: the calendar gives 03:00 EDT.
        {at(2026, 3, 8, 2, 30), "tomorrow 3:00 AM", "tomorrow at 3:00 AM", "tomorrow 03:00",
         "tomorrow at 03:00"},
        {at(2026, 3, 9, 9, 0), "Mon 9:00 AM", "Monday at 9:00 AM", "Mo. 09:00", "Montag at 09:00"},
        {at(2026, 3, 6, 12, 0), "Fri 12:00 PM", "Friday at 12:00 PM", "Fr. 12:00", "Freitag at 12:00"},
        {at(2026, 3, 14, 22, 0), "Sat 10:00 PM", "Saturday at 10:00 PM", "Sa. 22:00", "Samstag at 22:00"},
        {std::nan(""), "7:00 PM", "at 7:00 PM", "19:00", "at 19:00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.clockUS);
        EXPECT_EQ(Format::clock(c.moment, now, us, calendar), c.clockUS);
        EXPECT_EQ(Format::when(c.moment, now, us, calendar), c.whenUS);
        EXPECT_EQ(Format::clock(c.moment, now, german, calendar), c.clockGerman);
        EXPECT_EQ(Format::when(c.moment, now, german, calendar), c.whenGerman);
    }
}

TEST_F(FormatTest, ClockAt2359CountsTheNextMinuteAsTomorrow)
{
    const double now = at(2026, 6, 1, 23, 59);
    // 120 seconds after 23:59 is 00:01 on the next date, so tomorrow is decided by the date and
    // not by the time that has passed.
    EXPECT_EQ(Format::clock(now + 120, now, us, calendar), "tomorrow 12:01 AM");
    EXPECT_EQ(Format::clock(now, now, us, calendar), "11:59 PM");
}

TEST_F(FormatTest, TimeOfScheduleTextOrTheTextUnchanged)
{
    // The text is split at colons, and empty or non-numeric parts are dropped; exactly two numbers
    // must remain. "9:ab:30" therefore gives 9:30, while "9" and "09:00:00" come back unchanged.
    // The numbers are not range-checked but added up: "25:99" is 1599 minutes, less a day of 1440
    // is 159, or 2:39, and "+9:-30" is 540 - 30 = 510, or 8:30. Hours too large to convert also
    // leave the text as it was.
    const struct
    {
        const char* text;
        const char* us;
        const char* german;
    } cases[] = {
        {"09:00", "9:00 AM", "09:00"},
        {"00:00", "12:00 AM", "00:00"},
        {"12:30", "12:30 PM", "12:30"},
        {"22:05", "10:05 PM", "22:05"},
        {"25:99", "2:39 AM", "02:39"},
        {"+9:-30", "8:30 AM", "08:30"},
        {"::9::15", "9:15 AM", "09:15"},
        {"9", "9", "9"},
        {"09:00:00", "09:00:00", "09:00:00"},
        {"", "", ""},
        {"ab:cd", "ab:cd", "ab:cd"},
        {"9:ab:30", "9:30 AM", "09:30"},
        {"99999999999999999999:00", "99999999999999999999:00", "99999999999999999999:00"},
        {"2000000000:00", "2000000000:00", "2000000000:00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Format::time(c.text, us, calendar), c.us);
        EXPECT_EQ(Format::time(c.text, german, calendar), c.german);
    }
}

TEST_F(FormatTest, TimesFollowTheLocalesOwnPattern)
{
    // Starts from the US locale and replaces just the time fields, so the day and month names stay
    // English in the cases below.
    const auto locale = [](bool hours24, std::optional<int> digits, std::string separator, std::string am,
                           std::string pm, AmPmPlace place, std::string spacing, std::string suffix = "") {
        LocaleInfo info = LocaleInfo::enUS();
        info.uses24HourClock = hours24;
        info.hourDigits = digits;
        info.timeSeparator = std::move(separator);
        info.amSymbol = std::move(am);
        info.pmSymbol = std::move(pm);
        info.amPmPlace = place;
        info.amPmSpacing = std::move(spacing);
        info.timeSuffix = std::move(suffix);
        return info;
    };
    constexpr auto after = AmPmPlace::afterTime;
    constexpr auto before = AmPmPlace::beforeTime;
    const struct
    {
        const char* pattern;
        LocaleInfo locale;
        // The order must match the texts array below, because the two are paired by index.
        const char* times[4]; // 09:05, 00:00, 12:30, 21:05
    } cases[] = {
        {"h:mm AP", LocaleInfo::enUS(), {"9:05 AM", "12:00 AM", "12:30 PM", "9:05 PM"}},
        {"HH:mm", locale(true, 2, ":", "AM", "PM", after, " "), {"09:05", "00:00", "12:30", "21:05"}},
        {"H:mm", locale(true, 1, ":", "AM", "PM", after, " "), {"9:05", "0:00", "12:30", "21:05"}},
        {"H.mm", locale(true, 1, ".", "ap.", "ip.", after, " "), {"9.05", "0.00", "12.30", "21.05"}},
        {"HH.mm", locale(true, 2, ".", "AM", "PM", after, " "), {"09.05", "00.00", "12.30", "21.05"}},
        {"hh:mm AP",
         locale(false, 2, ":", "AM", "PM", after, " "),
         {"09:05 AM", "12:00 AM", "12:30 PM", "09:05 PM"}},
        {"AP h:mm",
         locale(false, 1, ":", "오전", "오후", before, " "),
         {"오전 9:05", "오전 12:00", "오후 12:30", "오후 9:05"}},
        {"APh:mm",
         locale(false, 1, ":", "上午", "下午", before, ""),
         {"上午9:05", "上午12:00", "下午12:30", "下午9:05"}},
        {"h:mm AP (dotted)",
         locale(false, 1, ":", "A. M.", "P. M.", after, " "),
         {"9:05 A. M.", "12:00 A. M.", "12:30 P. M.", "9:05 P. M."}},
        {"H:mm 'ч'.",
         locale(true, 1, ":", "AM", "PM", after, " ", " ч."),
         {"9:05 ч.", "0:00 ч.", "12:30 ч.", "21:05 ч."}},
        {"h:mm without words", locale(false, 1, ":", "", "", after, " "), {"9:05", "12:00", "12:30", "9:05"}},
        // Only the clock is set: the usual digits of that clock.
        {"24-hour, digits unset",
         locale(true, std::nullopt, ":", "AM", "PM", after, " "),
         {"09:05", "00:00", "12:30", "21:05"}},
    };
    const char* texts[4] = {"09:05", "00:00", "12:30", "21:05"};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pattern);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(Format::time(texts[i], c.locale, calendar), c.times[i]);
        }
    }

    // The day words and names go around the locale's time unchanged.
    const LocaleInfo korean = cases[6].locale;
    const double now = at(2026, 6, 1, 8, 0);
    EXPECT_EQ(Format::clock(at(2026, 6, 2, 21, 5), now, korean, calendar), "tomorrow 오후 9:05");
    EXPECT_EQ(Format::when(at(2026, 6, 1, 9, 5), now, korean, calendar), "at 오전 9:05");
    EXPECT_EQ(Format::relativeDateTime(at(2026, 6, 1, 9, 5), now, cases[3].locale, calendar),
              "Today at 9.05");
}

TEST_F(FormatTest, TimestampUsesTheGivenCalendarZone)
{
    // 15 December 2026 14:05 UTC is 9:05 AM in New York.
    const double moment = 1797343500;
    EXPECT_EQ(Format::timestamp(moment, us, calendar), "Dec 15, 9:05 AM");
    EXPECT_EQ(Format::timestamp(moment, german, calendar), "15 Dez., 09:05");
    {
        // The calendar object was built under New York time and is reused here unchanged. It must
        // follow the zone in force at the time of the call, not the one at its construction.
        ScopedTimeZone utc{"UTC"};
        EXPECT_EQ(Format::timestamp(moment, us, calendar), "Dec 15, 2:05 PM");
    }
    // Zero, negative values and NaN stand for something that has not happened and must not be
    // shown as a date around 1970.
    for (const double never : {0.0, -1.0, std::nan(""), -std::numeric_limits<double>::infinity()}) {
        SCOPED_TRACE(never);
        EXPECT_EQ(Format::timestamp(never, us, calendar), "Not yet");
    }
}

TEST_F(FormatTest, RelativeDateTimeAndMediumDate)
{
    // The words follow calendar dates, not spans of 24 hours: 21:00 the evening before is just 13
    // hours back and already "Yesterday". Two weeks back, the full date takes over.
    const double now = at(2026, 12, 15, 10, 0);
    EXPECT_EQ(Format::relativeDateTime(at(2026, 12, 15, 8, 0), now, us, calendar), "Today at 8:00 AM");
    EXPECT_EQ(Format::relativeDateTime(at(2026, 12, 16, 9, 0), now, us, calendar), "Tomorrow at 9:00 AM");
    EXPECT_EQ(Format::relativeDateTime(at(2026, 12, 14, 21, 0), now, german, calendar), "Yesterday at 21:00");
    EXPECT_EQ(Format::relativeDateTime(at(2026, 12, 1, 9, 0), now, us, calendar), "Dec 1, 2026 at 9:00 AM");
    EXPECT_EQ(Format::mediumDate(now, us, calendar), "Dec 15, 2026");
    EXPECT_EQ(Format::mediumDate(now, german, calendar), "15 Dez. 2026");
    LocaleInfo yearFirst = us;
    // The order changes where the parts go; the month is still written as a name and not as a
    // number.
    yearFirst.dateOrder = DateOrder::yearMonthDay;
    EXPECT_EQ(Format::mediumDate(now, yearFirst, calendar), "2026 Dec 15");
}

TEST(SchedulePresetsTest, OptionsAddTheCurrentValueWhenItIsNoPreset)
{
    using V = std::vector<std::int64_t>;
    // The current value is rounded first and then put in its sorted place if it is missing: 90.4
    // adds 90, and 480.5 adds 481. 4.5 rounds to 5, which is already a preset, so nothing is
    // duplicated. NaN adds 0, and 1e300 is capped at the largest 64-bit integer.
    EXPECT_EQ(SchedulePresets::options(SchedulePresets::dailyLimit, 240), (V{60, 120, 240, 360, 480}));
    EXPECT_EQ(SchedulePresets::options(SchedulePresets::dailyLimit, 90.4), (V{60, 90, 120, 240, 360, 480}));
    EXPECT_EQ(SchedulePresets::options(SchedulePresets::dailyLimit, 480.5), (V{60, 120, 240, 360, 480, 481}));
    EXPECT_EQ(SchedulePresets::options(SchedulePresets::breakLength, 4.5), (V{5, 10, 15, 30}));
    EXPECT_EQ(SchedulePresets::options(SchedulePresets::breakEvery, std::nan("")), (V{0, 30, 60, 120, 180}));
    EXPECT_EQ(SchedulePresets::options(SchedulePresets::breakEvery, 1e300),
              (V{30, 60, 120, 180, std::numeric_limits<std::int64_t>::max()}));
}

TEST(SchedulePresetsTest, BalancedKeepsTheUsersSwitchesAndTimers)
{
    core::QuorinSchedule schedule;
    // Two kinds of field are set here: the hours, limit and break settings that the preset
    // overwrites, and the version, pause, timers and notifications that it must carry over.
    schedule.version = 3;
    schedule.workingEnabled = false;
    schedule.days = {0, 6};
    schedule.limitEnabled = false;
    schedule.breaksEnabled = false;
    schedule.paused = true;
    schedule.breakUntil = 1700000000.5;
    schedule.snoozeUntil = 1700000300;
    schedule.notifications = true;

    // Starting from a copy means that a field not assigned below is expected to come through
    // unchanged. The three switches are turned on even though the user had them off.
    core::QuorinSchedule expected = schedule;
    expected.workingEnabled = true;
    expected.start = "09:00";
    expected.end = "18:00";
    expected.days = {1, 2, 3, 4, 5};
    expected.limitEnabled = true;
    expected.dailyLimit = 240;
    expected.breaksEnabled = true;
    expected.breakEvery = 60;
    expected.breakLength = 10;
    EXPECT_EQ(SchedulePresets::balanced(schedule), expected);
}

class ScheduleSummaryTest : public FormatTest
{
protected:
    std::vector<ScheduleSummary::Row> rows(const core::QuorinSchedule& schedule, const LocaleInfo& locale)
    {
        // The calendar comes from the fixture, so the times in the rows are those of the fixture's
        // zone.
        return ScheduleSummary(schedule, locale, calendar).rows();
    }
};

TEST_F(ScheduleSummaryTest, FourRowsInOrder)
{
    core::QuorinSchedule schedule = SchedulePresets::balanced({});
    using Rows = std::vector<ScheduleSummary::Row>;
    // The break length is given in plain minutes, while the interval uses the hour form, so 60
    // reads "1h". Callers may rely on the order of the rows, as the index lookups below do.
    EXPECT_EQ(rows(schedule, us), (Rows{{"Hours", "9:00 AM – 6:00 PM"},
                                        {"Days", "Weekdays"},
                                        {"Daily limit", "4h"},
                                        {"Breaks", "10 min every 1h"}}));
    EXPECT_EQ(rows(schedule, german)[0].value, "09:00 – 18:00");

    // With working hours off, the chosen days have no effect: the row says "Every day" although
    // Sunday alone is selected.
    schedule.workingEnabled = false;
    schedule.days = {0};
    schedule.limitEnabled = false;
    schedule.breaksEnabled = false;
    EXPECT_EQ(rows(schedule, us), (Rows{{"Hours", "No hours limit"},
                                        {"Days", "Every day"},
                                        {"Daily limit", "No limit"},
                                        {"Breaks", "Off"}}));

    schedule = {};
    // "9" is no complete time, so it is shown as typed beside the formatted start.
    schedule.end = "9";
    schedule.dailyLimit = 95;
    // The break length is cut down to whole minutes, 7.9 to 7, and not rounded up as the duration
    // format would do.
    schedule.breakLength = 7.9;
    schedule.breakEvery = 90;
    const Rows summary = rows(schedule, us);
    EXPECT_EQ(summary[0].value, "9:00 AM – 9");
    EXPECT_EQ(summary[2].value, "1h 35m");
    EXPECT_EQ(summary[3].value, "7 min every 1h 30m");
}

TEST(ScheduleSummaryDaysTest, DaysTextWalksMondayFirst)
{
    // Days count from 0 for Sunday to 6 for Saturday. Order and duplicates do not matter and other
    // numbers are ignored, so {1, 1, 2, 3, 4, 5, 5, 9} is still "Weekdays". Names are listed from
    // Monday on, which puts Sunday last: {0, 6} reads "Sat, Sun".
    const struct
    {
        std::vector<std::int64_t> days;
        const char* text;
    } cases[] = {
        {{}, "No days selected"},
        {{7, -1, 99}, "No days selected"},
        {{5, 4, 3, 2, 1}, "Weekdays"},
        {{1, 1, 2, 3, 4, 5, 5, 9}, "Weekdays"},
        {{0, 1, 2, 3, 4, 5, 6}, "Every day"},
        {{0, 6}, "Sat, Sun"},
        {{3, 1}, "Mon, Wed"},
        {{1, 2, 3, 4, 5, 6}, "Mon, Tue, Wed, Thu, Fri, Sat"},
        {{0}, "Sun"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ScheduleSummary::daysText(c.days), c.text);
    }
}

TEST_F(ScheduleSummaryTest, EqualityComparesRowByRow)
{
    core::QuorinSchedule schedule;
    EXPECT_EQ(ScheduleSummary(schedule, us, calendar), ScheduleSummary(schedule, us, calendar));
    core::QuorinSchedule other = schedule;
    // Changes the daily limit row alone, which must be enough to make the summaries differ.
    other.dailyLimit = 120;
    EXPECT_NE(ScheduleSummary(schedule, us, calendar), ScheduleSummary(other, us, calendar));
    // The schedule is the same, but the rows hold finished text: "9:00 AM" and "09:00" differ, so
    // a change of locale counts as a change of the summary.
    EXPECT_NE(ScheduleSummary(schedule, us, calendar), ScheduleSummary(schedule, german, calendar));
}

} // namespace

} // namespace tarnwell::testing
