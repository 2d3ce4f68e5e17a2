/*
 * Checks the schedule itself: which settings are accepted, how they are read from and written to
 * JSON, and how its times of day turn into shifts, activity days and the next start. Validation is
 * the common gate. decode() first checks types and then the same rules as validate(), while
 * nextShift() and activityDay() fall back to a plain answer for an invalid schedule. Cases start
 * from a default schedule and change a few fields. Tests that involve wall times set New York time
 * first, since the expected instants and days depend on it.
 */
#include "core/QuorinSchedule.h"

#include "testsupport/ScopedTimeZone.h"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <limits>

namespace tarnwell::testing {

using tarnwell::core::Calendar;
using tarnwell::core::CivilDate;
using tarnwell::core::JSONObject;
using tarnwell::core::JSONValue;
using tarnwell::core::PolicyError;
using tarnwell::core::QuorinSchedule;
using tarnwell::core::ScheduleDecodeError;
using tarnwell::testing::ScopedTimeZone;

namespace {

// The name carried by the PolicyError that validate() throws, or "" when it passes.
std::string failingRule(const QuorinSchedule& schedule)
{
    // Only a PolicyError is turned into a rule name. Another exception type would pass through and
    // fail the test, rather than look like a broken rule.
    try {
        schedule.validate();
        return "";
    } catch (const PolicyError& error) {
        // The full message is checked on each failure, so each refused row also proves that what()
        // is built from the same text that callers get from text().
        EXPECT_EQ(std::string(error.what()), "Invalid Tarnwell setting: " + error.text() + ".");
        return error.text();
    }
}

// A week in December 2026: Sunday the 13th to Saturday the 19th.
constexpr CivilDate sunday{2026, 12, 13};
constexpr CivilDate monday{2026, 12, 14};
constexpr CivilDate tuesday{2026, 12, 15};
constexpr CivilDate wednesday{2026, 12, 16};
constexpr CivilDate friday{2026, 12, 18};
constexpr CivilDate saturday{2026, 12, 19};

// There is no fixture here, so a test must have its ScopedTimeZone in place before calling this.
// The Calendar made inside works in whatever zone is in force then.
double at(const CivilDate& date, int hour, int minute)
{
    return Calendar{}.instant(date, hour, minute);
}

} // namespace

TEST(QuorinSchedule, ValidationNamesTheFirstFailingRule)
{
    const double nan = std::nan("");
    const double infinity = std::numeric_limits<double>::infinity();
    struct Case
    {
        const char* what;
        // Receives a default schedule, which is valid, so the change is the one cause of a
        // failure.
        std::function<void(QuorinSchedule&)> change;
        const char* rule;
    };
    // Rules are checked in a fixed order and the first failure is named, which the rows with two
    // faults show: version comes before hours, and hours before days. Limits and lengths are
    // checked even while their feature is off. The daily limit accepts 1440 but refuses 0.5 and
    // 1440.5, and a break may last 120 minutes but not 121. Days must be 0 to 6 without repeats,
    // in any order, and may be empty. An equal start and end is accepted, as it means a 24-hour
    // shift.
    const Case cases[] = {
        {"defaults", [](QuorinSchedule&) {}, ""},
        {"version 2", [](QuorinSchedule& s) { s.version = 2; }, "version"},
        {"version 0", [](QuorinSchedule& s) { s.version = 0; }, "version"},
        {"version wins over start", [](QuorinSchedule& s) { s.version = 2, s.start = "9:00"; }, "version"},
        {"start 9:00", [](QuorinSchedule& s) { s.start = "9:00"; }, "working hours"},
        {"start 24:00", [](QuorinSchedule& s) { s.start = "24:00"; }, "working hours"},
        {"start 23:60", [](QuorinSchedule& s) { s.start = "23:60"; }, "working hours"},
        {"start with newline", [](QuorinSchedule& s) { s.start = "09:00\n"; }, "working hours"},
        {"end 22:0", [](QuorinSchedule& s) { s.end = "22:0"; }, "working hours"},
        {"end empty", [](QuorinSchedule& s) { s.end = ""; }, "working hours"},
        {"start 23:59", [](QuorinSchedule& s) { s.start = "23:59"; }, ""},
        {"start 00:00", [](QuorinSchedule& s) { s.start = "00:00"; }, ""},
        {"start equals end", [](QuorinSchedule& s) { s.start = s.end = "08:00"; }, ""},
        {"hours before days", [](QuorinSchedule& s) { s.end = "x", s.days = {9}; }, "working hours"},
        {"days repeated",
         [](QuorinSchedule& s) {
             s.days = {1, 1};
         },
         "working days"},
        {"day 7", [](QuorinSchedule& s) { s.days = {7}; }, "working days"},
        {"day -1", [](QuorinSchedule& s) { s.days = {-1}; }, "working days"},
        {"no days", [](QuorinSchedule& s) { s.days = {}; }, ""},
        {"every day", [](QuorinSchedule& s) { s.days = {6, 5, 4, 3, 2, 1, 0}; }, ""},
        {"limit 0 while off", [](QuorinSchedule& s) { s.limitEnabled = false, s.dailyLimit = 0; },
         "daily limit"},
        {"limit 1440", [](QuorinSchedule& s) { s.dailyLimit = 1440; }, ""},
        {"limit 1440.5", [](QuorinSchedule& s) { s.dailyLimit = 1440.5; }, "daily limit"},
        {"limit NaN", [nan](QuorinSchedule& s) { s.dailyLimit = nan; }, "daily limit"},
        {"limit 0.5", [](QuorinSchedule& s) { s.dailyLimit = 0.5; }, "daily limit"},
        {"interval 0", [](QuorinSchedule& s) { s.breakEvery = 0; }, "break interval"},
        {"interval infinite", [infinity](QuorinSchedule& s) { s.breakEvery = infinity; }, "break interval"},
        {"length 121 while off", [](QuorinSchedule& s) { s.breaksEnabled = false, s.breakLength = 121; },
         "break length"},
        {"length 120", [](QuorinSchedule& s) { s.breakLength = 120; }, ""},
        {"break until -1", [](QuorinSchedule& s) { s.breakUntil = -1; }, "break timer"},
        {"break until -0", [](QuorinSchedule& s) { s.breakUntil = -0.0; }, ""},
        {"snooze NaN", [nan](QuorinSchedule& s) { s.snoozeUntil = nan; }, "break timer"},
        {"snooze infinite", [infinity](QuorinSchedule& s) { s.snoozeUntil = infinity; }, "break timer"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new schedule per row keeps one change from leaking into the next.
        QuorinSchedule schedule;
        c.change(schedule);
        EXPECT_EQ(failingRule(schedule), c.rule);
        // isValid() must give the same verdict as validate(), just without the exception.
        EXPECT_EQ(schedule.isValid(), std::string(c.rule).empty());
    }
}

TEST(QuorinSchedule, DecodeLaysKnownKeysOverTheDefaults)
{
    // Missing keys are no error: an empty object yields the default schedule.
    EXPECT_EQ(QuorinSchedule::decode(JSONObject{}), QuorinSchedule{});

    QuorinSchedule expected;
    expected.dailyLimit = 60;
    // An unknown key such as "theme" is ignored, and the fields not named keep their defaults.
    EXPECT_EQ(QuorinSchedule::decode(JSONObject{{"dailyLimit", 60}, {"theme", "dark"}}), expected);

    // Whole numbers may be written with a fraction; durations and moments may be integers.
    const auto decoded = QuorinSchedule::decode(JSONObject{{"version", 1.0},
                                                           {"days", JSONValue::Array{JSONValue(0.0), 6}},
                                                           {"breakUntil", std::int64_t{1797480780}},
                                                           {"start", "22:00"},
                                                           {"end", "06:00"},
                                                           {"paused", true}});
    // 0.0 and 6 arrive as different JSON number types but must end up as the same integer type, in
    // the order given.
    EXPECT_EQ(decoded.days, (std::vector<std::int64_t>{0, 6}));
    EXPECT_EQ(decoded.breakUntil, 1797480780.0);
    EXPECT_EQ(decoded.start, "22:00");
    EXPECT_TRUE(decoded.paused);
}

TEST(QuorinSchedule, DecodeRefusesWrongTypesAndInvalidValues)
{
    struct Case
    {
        const char* what;
        JSONObject object;
        // A row sets one of these two and leaves the other null. The catch blocks use that to tell
        // a value of the wrong type from one that has the right type but breaks a rule.
        const char* wrongKey; // a type error for this key
        const char* rule;     // else the failing rule
    };
    // The border between the two errors is whether the value fits the field's type. A version of
    // 2^63 is one more than a 64-bit integer can hold, so it is a type error. A day of 2^40 does
    // fit and must reach validation unshortened: cut to 32 bits it would become 0, a valid day.
    // Booleans are not taken for numbers, nor 1 for a boolean, and an explicit null is refused
    // rather than read as a missing key.
    const Case cases[] = {
        {"paused as text", {{"paused", "true"}}, "paused", nullptr},
        {"paused as 1", {{"paused", 1}}, "paused", nullptr},
        {"notifications null", {{"notifications", nullptr}}, "notifications", nullptr},
        {"version 1.5", {{"version", 1.5}}, "version", nullptr},
        {"version as text", {{"version", "1"}}, "version", nullptr},
        {"version 2^63", {{"version", 9223372036854775808.0}}, "version", nullptr},
        {"day 1.5", {{"days", JSONValue::Array{JSONValue(1.5)}}}, "days", nullptr},
        {"day as text", {{"days", JSONValue::Array{JSONValue("1")}}}, "days", nullptr},
        {"days as object", {{"days", JSONObject{}}}, "days", nullptr},
        {"start as number", {{"start", 900}}, "start", nullptr},
        {"limit as bool", {{"dailyLimit", true}}, "dailyLimit", nullptr},
        {"limit as text", {{"dailyLimit", "60"}}, "dailyLimit", nullptr},
        {"break until null", {{"breakUntil", nullptr}}, "breakUntil", nullptr},
        // The first wrong field in file order is named, whatever the object's own order.
        {"two wrong", {{"notifications", 1}, {"version", "x"}}, "version", nullptr},
        {"interval 0", {{"breakEvery", 0}}, nullptr, "break interval"},
        {"version 2", {{"version", 2}}, nullptr, "version"},
        {"day 2^40", {{"days", JSONValue::Array{JSONValue(std::int64_t{1} << 40)}}}, nullptr, "working days"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            (void)QuorinSchedule::decode(c.object);
            // Reached only when decode() returned normally, which no row allows.
            ADD_FAILURE() << "decoded";
        } catch (const ScheduleDecodeError& error) {
            // Stops before a null pointer is compared with a string. As an ASSERT it also ends the
            // whole test, so later rows do not run after this kind of failure.
            ASSERT_NE(c.wrongKey, nullptr) << error.what();
            EXPECT_EQ(error.key(), c.wrongKey);
        } catch (const PolicyError& error) {
            ASSERT_NE(c.rule, nullptr) << error.what();
            EXPECT_EQ(error.text(), c.rule);
        }
    }
    try {
        (void)QuorinSchedule::decode(JSONObject{{"paused", "yes"}});
    } catch (const ScheduleDecodeError& error) {
        EXPECT_STREQ(error.what(), "Invalid Tarnwell setting: paused must be a boolean.");
    }
}

TEST(QuorinSchedule, DictionaryIsTheFileFormAndRoundTrips)
{
    const JSONObject file = QuorinSchedule{}.dictionary();
    std::vector<std::string> expectedKeys(QuorinSchedule::keys().begin(), QuorinSchedule::keys().end());
    // Compares the order as well as the names, so the written form keeps the order of keys().
    EXPECT_EQ(file.keys(), expectedKeys);
    ASSERT_EQ(file.size(), 14u);
    EXPECT_TRUE(file.get("version")->isInt());
    EXPECT_TRUE(file.get("days")->arrayValue()->front().isInt());
    // A duration is written as a double even when it is whole, while version and days stay
    // integers. Type checks on the written form can rely on that.
    EXPECT_TRUE(file.get("dailyLimit")->isDouble());
    EXPECT_EQ(*file.get("start")->stringValue(), "09:00");

    QuorinSchedule changed;
    changed.days = {0, 3};
    // The half second checks that moments survive the round trip without being cut to whole
    // seconds.
    changed.breakUntil = 1797480780.5;
    changed.workingEnabled = false;
    EXPECT_EQ(QuorinSchedule::decode(changed.dictionary()), changed);

    // JSON cannot carry a non-finite number; the file form is then empty, never half written.
    QuorinSchedule broken;
    broken.snoozeUntil = std::numeric_limits<double>::infinity();
    // decode() reads an empty object as the defaults, so code that writes this result must check
    // for emptiness first, or the user's settings would turn into defaults on the next read.
    EXPECT_TRUE(broken.dictionary().empty());
}

TEST(QuorinSchedule, MinuteOfTimeText)
{
    struct Case
    {
        const char* text;
        std::int64_t minutes;
    };
    // minute() is far looser than validate(). It splits at the colons, skips empty pieces, and
    // needs exactly two numbers, giving the first times 60 plus the second: "1::2" is 62 and
    // "+1:-2" is 60 - 2 = 58. It sets no range, so "25:99" is 1500 + 99 = 1599. Text it cannot use
    // gives 0, the same as midnight, so the result does not reveal bad input. The last row lands
    // exactly on the largest 64-bit value without overflowing.
    const Case cases[] = {
        {"07:30", 450},
        {"00:00", 0},
        {"23:59", 1439},
        {"25:99", 1599},
        {"9:5", 545},
        {"1::2", 62},
        {":1:2:", 62},
        {"+1:-2", 58},
        {"", 0},
        {"09", 0},
        {"1:2:3", 0},
        {"ab:cd", 0},
        {"1:+", 0},
        {" 1:2", 0},
        {"1:2x", 0},
        // A piece beyond 64 bits is dropped; a product that overflows gives 0.
        {"99999999999999999999:1:2", 62},
        {"9223372036854775807:0", 0},
        {"-9223372036854775808:0", 0},
        {"153722867280912930:7", 9223372036854775807},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(QuorinSchedule::minute(c.text), c.minutes);
    }
}

TEST(QuorinSchedule, ShiftsAndActivityDays)
{
    const ScopedTimeZone zone("America/New_York");
    const Calendar calendar;

    // Ends before it starts, so the shift runs past midnight. The default days stay Monday to
    // Friday and refer to the day on which a shift starts.
    QuorinSchedule overnight;
    overnight.start = "22:00";
    overnight.end = "06:00";
    QuorinSchedule fullDay; // a 24-hour shift starting Monday 09:00
    // An equal start and end makes a shift that ends at the same time on the next day, not an
    // empty one.
    fullDay.start = fullDay.end = "09:00";
    fullDay.days = {1};
    QuorinSchedule office;
    office.start = "09:00";
    office.end = "17:00";
    QuorinSchedule hoursOff = overnight;
    hoursOff.workingEnabled = false;
    QuorinSchedule invalid = overnight;
    // Breaks a rule that has nothing to do with hours, to show that activityDay() looks at the
    // validity of the whole schedule.
    invalid.dailyLimit = 0;

    struct Case
    {
        const char* what;
        // A reference to one of the schedules above, which must therefore outlive the table.
        const QuorinSchedule& schedule;
        CivilDate date;
        int hour;
        int minute;
        bool onShift;
        CivilDate activityDay;
    };
    // Before the end time of an overnight shift, the activity day is the previous date, so work at
    // 03:00 on Tuesday counts to Monday. That holds even if no shift ran: Monday 03:00 is off
    // shift because Sunday is free, yet it still counts to Sunday. On shift, by contrast, needs
    // the starting day to be a working day, which is why Saturday 03:00 is on and Saturday 23:00
    // is off. The start minute belongs to the shift and the end minute does not.
    const Case cases[] = {
        {"overnight, Tuesday 03:00", overnight, tuesday, 3, 0, true, monday},
        {"overnight, Tuesday 05:59", overnight, tuesday, 5, 59, true, monday},
        {"overnight, Tuesday 06:00", overnight, tuesday, 6, 0, false, tuesday},
        {"overnight, Monday 03:00 after a free Sunday", overnight, monday, 3, 0, false, sunday},
        {"overnight, Tuesday 21:59", overnight, tuesday, 21, 59, false, tuesday},
        {"overnight, Tuesday 22:00", overnight, tuesday, 22, 0, true, tuesday},
        {"overnight, Friday 23:00", overnight, friday, 23, 0, true, friday},
        {"overnight, Saturday 03:00", overnight, saturday, 3, 0, true, friday},
        {"overnight, Saturday 23:00", overnight, saturday, 23, 0, false, saturday},
        {"24 hours, Monday 09:00", fullDay, monday, 9, 0, true, monday},
        {"24 hours, Tuesday 08:59", fullDay, tuesday, 8, 59, true, monday},
        {"24 hours, Tuesday 09:00", fullDay, tuesday, 9, 0, false, tuesday},
        {"24 hours, Monday 08:59", fullDay, monday, 8, 59, false, sunday},
        {"office, 08:59", office, wednesday, 8, 59, false, wednesday},
        {"office, 09:00", office, wednesday, 9, 0, true, wednesday},
        {"office, 16:59", office, wednesday, 16, 59, true, wednesday},
        {"office, 17:00", office, wednesday, 17, 0, false, wednesday},
        {"office, Sunday noon", office, sunday, 12, 0, false, sunday},
        // With working hours off or an invalid schedule every moment counts to its own day;
        // isOnShift itself ignores both.
        {"hours off, Tuesday 03:00", hoursOff, tuesday, 3, 0, true, tuesday},
        {"invalid, Tuesday 03:00", invalid, tuesday, 3, 0, true, tuesday},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Half a minute is added so that seconds are covered too: 05:59:30 must still be before a
        // 06:00 end.
        const double moment = at(c.date, c.hour, c.minute) + 30;
        EXPECT_EQ(c.schedule.isOnShift(moment, calendar), c.onShift);
        EXPECT_EQ(c.schedule.activityDay(moment, calendar), c.activityDay);
    }
}

TEST(QuorinSchedule, NextShiftStartsStrictlyLater)
{
    const ScopedTimeZone zone("America/New_York");
    const Calendar calendar;
    QuorinSchedule wednesdays;
    wednesdays.days = {3};
    const CivilDate nextWednesday{2026, 12, 23};

    // With one working day a week the next start can be a full seven days off, so the search has
    // to reach the same weekday again.
    EXPECT_EQ(wednesdays.nextShift(at(wednesday, 10, 0), calendar), at(nextWednesday, 9, 0));
    EXPECT_EQ(wednesdays.nextShift(at(wednesday, 8, 59), calendar), at(wednesday, 9, 0));
    // A shift starting right now is not the next one, so the answer jumps a week. Half a second
    // earlier, as the line below checks, the same start still counts.
    EXPECT_EQ(wednesdays.nextShift(at(wednesday, 9, 0), calendar), at(nextWednesday, 9, 0));
    EXPECT_EQ(wednesdays.nextShift(at(wednesday, 9, 0) - 0.5, calendar), at(wednesday, 9, 0));

    QuorinSchedule office;
    // Friday 23:00 is after that day's shift, and Saturday and Sunday are not working days, which
    // leaves Monday the 21st.
    EXPECT_EQ(office.nextShift(at(friday, 23, 0), calendar), at(CivilDate{2026, 12, 21}, 9, 0));

    QuorinSchedule noDays;
    noDays.days = {};
    // No value is returned when there is nothing to find. The same holds below for hours switched
    // off and for an invalid schedule, two states that isOnShift() ignores.
    EXPECT_FALSE(noDays.nextShift(at(wednesday, 10, 0), calendar));
    QuorinSchedule hoursOff;
    hoursOff.workingEnabled = false;
    EXPECT_FALSE(hoursOff.nextShift(at(wednesday, 10, 0), calendar));
    QuorinSchedule invalid;
    invalid.start = "9:00";
    EXPECT_FALSE(invalid.nextShift(at(wednesday, 10, 0), calendar));
}

TEST(QuorinSchedule, DaylightSavingDays)
{
    const ScopedTimeZone zone("America/New_York");
    const Calendar calendar;
    const CivilDate springForward{2026, 3, 8};
    const CivilDate fallBack{2026, 11, 1};
    // Both change days are Sundays, which the default working days leave out, so without this list
    // no shift would start on them.
    const std::vector<std::int64_t> everyDay{0, 1, 2, 3, 4, 5, 6};

    // A 02:30 start on the day 02:00-02:59 is skipped begins at 03:00 EDT.
    QuorinSchedule early;
    early.days = everyDay;
    early.start = "02:30";
    early.end = "10:00";
    EXPECT_EQ(early.nextShift(at(springForward, 0, 0), calendar), 1772953200.0);
    // Asking from the day before must give the same instant as asking on the day itself.
    EXPECT_EQ(early.nextShift(at(springForward.addingDays(-1), 12, 0), calendar), 1772953200.0);
    // A 01:30 start on the day 01:00-01:59 happens twice begins at the first, in EDT.
    early.start = "01:30";
    EXPECT_EQ(early.nextShift(at(fallBack, 0, 0), calendar), 1793511000.0);
    // An ordinary start after the change keeps its wall time.
    early.start = "09:00";
    // From Saturday noon to 09:00 on Sunday is 20 hours here instead of 21. Adding a fixed number
    // of seconds to the earlier day would land on 10:00.
    EXPECT_EQ(early.nextShift(at(springForward.addingDays(-1), 12, 0), calendar), 1772974800.0);

    // Overnight shifts that end on either change day end by the wall clock.
    struct Case
    {
        const char* what;
        const char* end;
        // Given in raw seconds because a date, hour and minute cannot say which of the two 01:15s
        // on the autumn day is meant.
        double moment;
        bool onShift;
        CivilDate activityDay;
    };
    // Shift membership is read from the wall clock, not from elapsed time. In spring 01:59 is
    // followed by 03:00, so a 02:30 end takes effect one minute later. In autumn a shift ending at
    // 01:30 is over at 01:30 EDT, but 45 minutes later the clock shows 01:15 again and the shift
    // counts as running, with its activity on the previous day. Code that expects one unbroken
    // shift must allow for this.
    const Case cases[] = {
        {"spring: 01:59 EST before a 02:30 end", "02:30", 1772953140, true, {2026, 3, 7}},
        {"spring: 03:00 EDT, past the skipped end", "02:30", 1772953200, false, springForward},
        {"spring: 02:59 EST never exists; 03:00 EDT ends a 03:00 shift", "03:00", 1772953200, false,
         springForward},
        {"fall: 01:29 EDT before a 01:30 end", "01:30", 1793510940, true, {2026, 10, 31}},
        {"fall: 01:30 EDT ends the shift", "01:30", 1793511000, false, fallBack},
        {"fall: 01:15 EST, the repeated hour, reads as before the end",
         "01:30",
         1793513700,
         true,
         {2026, 10, 31}},
        {"fall: 02:00 EST", "02:00", 1793516400, false, fallBack},
    };
    QuorinSchedule night;
    night.days = everyDay;
    night.start = "22:00";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Only the end varies between rows; the start at 22:00 keeps all of these shifts
        // overnight.
        night.end = c.end;
        EXPECT_EQ(night.isOnShift(c.moment, calendar), c.onShift);
        EXPECT_EQ(night.activityDay(c.moment, calendar), c.activityDay);
    }
}

} // namespace tarnwell::testing
