#include "core/Calendar.h"

#include "testsupport/ScopedTimeZone.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace tarnwell::testing {

using tarnwell::core::Calendar;
using tarnwell::core::CivilDate;
using tarnwell::core::isDay;
using tarnwell::testing::ScopedTimeZone;

TEST(CivilDate, DayNumbersRoundTripAndStepOneDayAtATime)
{
    // Over ±2200 years every day number maps to a valid date and back, and consecutive numbers are
    // consecutive dates: this covers every leap rule, including 1600, 1900 and 2000.
    CivilDate previous = CivilDate::fromDayNumber(-800'001);
    for (std::int64_t n = -800'000; n <= 800'000; ++n) {
        const CivilDate date = CivilDate::fromDayNumber(n);
        ASSERT_TRUE(CivilDate::isValid(date.year, date.month, date.day)) << n;
        ASSERT_EQ(date.dayNumber(), n);
        ASSERT_LT(previous, date);
        ASSERT_EQ(previous.addingDays(1), date);
        previous = date;
    }
}

TEST(CivilDate, KnownDatesAndWeekdays)
{
    struct Case
    {
        CivilDate date;
        std::int64_t dayNumber;
        int weekday;
    };
    const Case cases[] = {
        {{1970, 1, 1}, 0, 4},       {{1969, 12, 31}, -1, 3},   {{2000, 2, 29}, 11016, 2},
        {{2026, 3, 8}, 20520, 0},   {{2026, 11, 1}, 20758, 0}, {{2026, 12, 19}, 20806, 6},
        {{1600, 3, 1}, -135080, 3}, {{1, 1, 1}, -719162, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.date.dayKey());
        EXPECT_EQ(c.date.dayNumber(), c.dayNumber);
        EXPECT_EQ(c.date.weekday(), c.weekday);
        EXPECT_EQ(CivilDate::fromDayNumber(c.dayNumber), c.date);
    }
    EXPECT_EQ((CivilDate{2026, 12, 31}.addingDays(1)), (CivilDate{2027, 1, 1}));
    EXPECT_EQ((CivilDate{2024, 3, 1}.addingDays(-1)), (CivilDate{2024, 2, 29}));
}

TEST(CivilDate, DayKeysAreStrict)
{
    struct Case
    {
        const char* text;
        bool valid;
    };
    const Case cases[] = {
        {"2026-12-17", true},
        {"2024-02-29", true},
        {"2000-02-29", true},
        {"0001-01-01", true},
        {"9999-12-31", true},
        {"2026-02-29", false},
        {"1900-02-29", false},
        {"0000-01-01", false},
        {"+024-01-01", false},
        {"-024-01-01", false},
        {" 024-01-01", false},
        {"2026-2-03", false},
        {"2026-02-3", false},
        {"2026-13-01", false},
        {"2026-00-10", false},
        {"2026-04-31", false},
        {"2026-01-00", false},
        {"2026/01/01", false},
        {"2026-01-01 ", false},
        {"20260101", false},
        {"2026-0a-01", false},
        {"", false},
        {"2026--1-01", false},
        {"2026-+1-01", false},
        // Non-ASCII digits (fullwidth "２") are not digits here.
        {"\xef\xbc\x92"
         "026-01-01",
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(isDay(c.text), c.valid);
        const auto parsed = CivilDate::fromDayKey(c.text);
        ASSERT_EQ(parsed.has_value(), c.valid);
        if (parsed) {
            EXPECT_EQ(parsed->dayKey(), c.text);
        }
    }
    EXPECT_EQ((CivilDate{42, 3, 4}.dayKey()), "0042-03-04");
}

TEST(Calendar, LocalFieldsFollowTheProcessZone)
{
    const ScopedTimeZone zone("America/New_York");
    const Calendar calendar;

    const auto beforeGap = calendar.localFields(1772953199); // 2026-03-08 01:59:59 EST
    EXPECT_EQ(beforeGap.date, (CivilDate{2026, 3, 8}));
    EXPECT_EQ(beforeGap.hour, 1);
    EXPECT_EQ(beforeGap.minute, 59);
    EXPECT_EQ(beforeGap.second, 59);
    EXPECT_EQ(beforeGap.weekday, 0);
    EXPECT_EQ(beforeGap.utcOffsetSeconds, -18000);

    const auto afterGap = calendar.localFields(1772953200.75); // fractions are dropped
    EXPECT_EQ(afterGap.hour, 3);
    EXPECT_EQ(afterGap.minute, 0);
    EXPECT_EQ(afterGap.second, 0);
    EXPECT_EQ(afterGap.utcOffsetSeconds, -14400);
}

TEST(Calendar, FractionsTruncateTowardMinusInfinityAndOddInputsStayDefined)
{
    const ScopedTimeZone zone("UTC");
    const Calendar calendar;
    const auto justBefore = calendar.localFields(-0.5);
    EXPECT_EQ(justBefore.date, (CivilDate{1969, 12, 31}));
    EXPECT_EQ(justBefore.second, 59);

    EXPECT_EQ(calendar.localDate(std::nan("")), (CivilDate{1970, 1, 1}));
    // Beyond the C library's years the fields are still well formed.
    for (const double extreme : {1e300, -1e300, std::numeric_limits<double>::infinity()}) {
        const auto fields = calendar.localFields(extreme);
        EXPECT_TRUE(CivilDate::isValid(fields.date.year, fields.date.month, fields.date.day));
    }
}

TEST(Calendar, InstantResolvesGapsForwardAndRepeatsToTheFirst)
{
    struct Case
    {
        const char* zone;
        CivilDate date;
        int hour;
        int minute;
        double expected;
    };
    const Case cases[] = {
        // Spring forward in New York: 02:00-02:59 do not exist; they give 03:00 EDT.
        {"America/New_York", {2026, 3, 8}, 1, 59, 1772953140},
        {"America/New_York", {2026, 3, 8}, 2, 0, 1772953200},
        {"America/New_York", {2026, 3, 8}, 2, 30, 1772953200},
        {"America/New_York", {2026, 3, 8}, 3, 0, 1772953200},
        {"America/New_York", {2026, 3, 8}, 0, 0, 1772946000},
        // Fall back: 01:00-01:59 happen twice; the first (EDT) wins.
        {"America/New_York", {2026, 11, 1}, 0, 0, 1793505600},
        {"America/New_York", {2026, 11, 1}, 1, 30, 1793511000},
        {"America/New_York", {2026, 11, 1}, 2, 0, 1793516400},
        {"Europe/Berlin", {2026, 3, 29}, 2, 30, 1774746000},
        {"Europe/Berlin", {2026, 10, 25}, 2, 30, 1792888200},
        // Lord Howe Island shifts by half an hour.
        {"Australia/Lord_Howe", {2026, 10, 4}, 2, 10, 1791041400},
        {"Australia/Lord_Howe", {2026, 10, 4}, 2, 30, 1791041400},
        {"Australia/Lord_Howe", {2026, 4, 5}, 1, 45, 1775313900},
        {"Australia/Lord_Howe", {2026, 4, 5}, 2, 0, 1775316600},
        // Samoa skipped the whole of 2011-12-30: any time that day gives midnight of the 31st.
        {"Pacific/Apia", {2011, 12, 30}, 12, 0, 1325239200},
        {"Pacific/Apia", {2011, 12, 29}, 23, 59, 1325239140},
        {"UTC", {2026, 12, 17}, 4, 13, 1797480780},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.zone) + " " + c.date.dayKey() + " " + std::to_string(c.hour) + ":" +
                     std::to_string(c.minute));
        const ScopedTimeZone zone(c.zone);
        EXPECT_EQ(Calendar{}.instant(c.date, c.hour, c.minute), c.expected);
    }
}

TEST(Calendar, InstantInvertsLocalFieldsAcrossTransitionDays)
{
    // Every quarter hour of the days around both New York transitions: resolving the local fields
    // gives the instant back, except the second pass through the repeated hour, which gives the
    // first pass (an hour earlier).
    const ScopedTimeZone zone("America/New_York");
    const Calendar calendar;
    for (const double dayStart : {1772946000.0, 1793505600.0}) {
        for (double t = dayStart - 86400; t < dayStart + 2 * 86400; t += 900) {
            const auto fields = calendar.localFields(t);
            const double back = calendar.instant(fields.date, fields.hour, fields.minute, fields.second);
            const bool secondPass = t >= 1793512800 && t < 1793516400; // 01:00-01:59 EST
            EXPECT_EQ(back, secondPass ? t - 3600 : t) << static_cast<long long>(t);
        }
    }
}

TEST(Calendar, CivilDaysBetweenCountsCalendarDays)
{
    const ScopedTimeZone zone("America/New_York");
    const Calendar calendar;
    // 2026-03-07 23:30 EST to 2026-03-09 00:10 EDT: 24 hours 40 minutes, but two civil days.
    EXPECT_EQ(calendar.civilDaysBetween(1772944200, 1773029400), 2);
    EXPECT_EQ(calendar.civilDaysBetween(1773029400, 1772944200), -2);
    // 23:59 and 00:01 the next day are one day apart.
    EXPECT_EQ(calendar.civilDaysBetween(1797483540, 1797483660), 1);
    EXPECT_EQ(calendar.startOfDay(CivilDate{2026, 3, 8}), 1772946000);
}

} // namespace tarnwell::testing
