/*
 * Checks which of the eight badges a dashboard snapshot earns. The tests start from a week that
 * earns all of them and change one thing at a time, so a flag that turns false points at the rule
 * that was touched. Badge::all() returns the badges in id order, and the tests rely on that by
 * using positions as ids. Today's figures sit directly in the activity while earlier days sit in
 * dayHistory, and the last two tests cover how these are joined into one run of days.
 */
#include "ui-model/Badge.h"

#include "DashboardFixture.h"

#include <functional>
#include <gtest/gtest.h>

namespace tarnwell::testing {

using namespace tarnwell::uimodel;

namespace {

using testing::DashboardFixture;

class BadgeTest : public DashboardFixture
{
protected:
    BadgeTest() { model = perfectWeek(); }

    // Wednesday 4 March 2026: today and the six scheduled days before it (Monday to Friday, the
    // weekend between them unscheduled) all have activity and nothing turned away; three breaks in
    // all; the first request today was allowed at 09:30.
    static DashboardModel perfectWeek()
    {
        // The first three numbers of a history entry are minutes, breaks and turned-away requests.
        DashboardModel m;
        m.now = at(2026, 3, 4, 10, 0);
        m.activity.date = "2026-03-04";
        m.activity.minutes = 30;
        m.activity.breaks = 1;
        m.activity.firstAllowed = at(2026, 3, 4, 9, 30);
        for (const char* day : {"2026-02-24", "2026-02-25", "2026-02-26", "2026-02-27", "2026-03-02"}) {
            m.activity.dayHistory[day] = {60, 0, 0, 40, 0};
        }
        // Two breaks here and one today make the three in all; the table lowers this entry to
        // reach one and none.
        m.activity.dayHistory["2026-03-03"] = {60, 2, 0, 40, 0};
        return m;
    }

    // The flags in badge order, so that one comparison covers all eight and shows side effects on
    // badges the case did not aim at.
    static std::vector<bool> earned(const DashboardModel& m)
    {
        std::vector<bool> flags;
        for (const Badge& badge : Badge::all(m)) {
            flags.push_back(badge.earned);
        }
        return flags;
    }
};

TEST_F(BadgeTest, CatalogOrderNamesAndArt)
{
    const std::vector<Badge> badges = Badge::all(model);
    ASSERT_EQ(badges.size(), 8u);
    for (std::size_t i = 0; i < badges.size(); ++i) {
        // Ids count from 0 but the art names from 1, so id 7 is drawn with "pin-8".
        EXPECT_EQ(badges[i].id, static_cast<int>(i));
    }
    EXPECT_EQ(badges[0].art(), "pin-1");
    EXPECT_EQ(badges[7].art(), "pin-8");
    EXPECT_EQ(badges[0].name, "Law-Abiding Employer");
    EXPECT_EQ(badges[1].criteria, "Seven scheduled shifts in a row with activity and no overtime attempts.");
    EXPECT_EQ(badges[7].name, "Quorin Leader");
    EXPECT_EQ(badges[7].criteria, "Earn every other quorin badge.");
}

// Badge 7 needs the other seven, so it is false in every row where any of them is. The fresh
// install row shows that having no turned-away requests and no weekend work earns nothing without
// activity.
TEST_F(BadgeTest, EachCriterionAtItsBoundary)
{
    using Flags = std::vector<bool>;
    const struct
    {
        const char* name;
        std::function<void(DashboardModel&)> change;
        Flags expected;
    } cases[] = {
        {"perfect week", [](DashboardModel&) {}, Flags(8, true)},
        {"fresh install", [](DashboardModel& m) { m.activity = ActivitySnapshot{}; }, Flags(8, false)},
        {"today scheduled without minutes yet",
         [](DashboardModel& m) { m.activity.minutes = 0; },
         {false, false, true, true, true, true, true, false}},
        {"a scheduled day missing ends the streak",
         [](DashboardModel& m) { m.activity.dayHistory.erase("2026-03-02"); },
         {true, false, true, true, true, true, true, false}},
        {"one turned-away request today",
         [](DashboardModel& m) { m.activity.violations = 1; },
         {false, false, true, false, true, true, true, false}},
        {"one turned-away request in the history",
         [](DashboardModel& m) {
             // A Saturday far outside the streak: it costs badge 3, which looks at the whole
             // history, but not the streak. Its zero minutes keep it from counting as weekend
             // work.
             m.activity.dayHistory["2026-01-10"] = {0, 0, 1, 0, 0};
         },
         {true, true, true, false, true, true, true, false}},
        {"a turned-away request on the eighth scheduled day back still keeps the streak",
         [](DashboardModel& m) {
             // Counting today as the first, the seven scheduled days reach back to Tuesday 24
             // February; this Monday is the eighth.
             m.activity.dayHistory["2026-02-23"] = {10, 0, 1, 0, 0};
         },
         {true, true, true, false, true, true, true, false}},
        {"one break in all",
         [](DashboardModel& m) { m.activity.dayHistory["2026-03-03"].breaks = 0; },
         {true, true, true, true, true, true, false, false}},
        {"no break",
         [](DashboardModel& m) {
             m.activity.dayHistory["2026-03-03"].breaks = 0;
             m.activity.breaks = 0;
         },
         {true, true, false, true, true, true, false, false}},
        {"first allowed at 09:59 local",
         [](DashboardModel& m) { m.activity.firstAllowed = at(2026, 3, 4, 9, 59); }, Flags(8, true)},
        {"first allowed at 10:00 local",
         [](DashboardModel& m) { m.activity.firstAllowed = at(2026, 3, 4, 10, 0); },
         {true, true, true, true, false, true, true, false}},
        {"no first allowed request",
         [](DashboardModel& m) { m.activity.firstAllowed.reset(); },
         {true, true, true, true, false, true, true, false}},
        {"Saturday scheduled",
         [](DashboardModel& m) {
             m.schedule.days = {1, 2, 3, 4, 5, 6};
             // Saturday now belongs to the streak, which runs over 25 to 28 February and 2 to 4
             // March. Without minutes here badge 1 would be lost too.
             m.activity.dayHistory["2026-02-28"] = {60, 0, 0, 0, 0};
         },
         {true, true, true, true, true, false, true, false}},
        {"weekend work in the history",
         [](DashboardModel& m) {
             // A Sunday. Half a minute is enough, so minutes must not be rounded down before the
             // test for weekend work.
             m.activity.dayHistory["2026-03-01"] = {0.5, 0, 0, 0, 0};
         },
         {true, true, true, true, true, false, true, false}},
        {"a weekend day without minutes is no weekend work",
         [](DashboardModel& m) {
             m.activity.dayHistory["2026-03-01"] = {0, 1, 0, 0, 0};
         },
         Flags(8, true)},
        {"keys that are not days are skipped for the weekend",
         [](DashboardModel& m) {
             m.activity.dayHistory["someday"] = {30, 0, 0, 0, 0};
         },
         Flags(8, true)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DashboardModel m = perfectWeek();
        c.change(m);
        EXPECT_EQ(earned(m), c.expected);
    }
}

TEST_F(BadgeTest, TodayReplacesTheHistoryEntryOfTheActivityDay)
{
    // A stale history entry for today with a turned-away request is replaced by today's figures.
    model.activity.dayHistory["2026-03-04"] = {5, 0, 3, 0, 0};
    // Badge 3 fails on any turned-away request in the history, so adding the stale 3 to today's 0
    // would lose it.
    EXPECT_TRUE(Badge::all(model)[3].earned);

    // Without an activity date today's figures count for the day of now.
    model.activity.date.reset();
    // The stale entry is still in the history; the streak holds only if today's figures replace it
    // under the date taken from now.
    EXPECT_TRUE(Badge::all(model)[1].earned);
}

TEST_F(BadgeTest, StreakHoldsInTheEarlyHoursOfAnOvernightShift)
{
    // A 22:00-06:00 shift: at 01:00 on Thursday the activity still belongs to Wednesday's shift.
    model.schedule.start = "22:00";
    model.schedule.end = "06:00";
    model.now = at(2026, 3, 5, 1, 0);
    model.activity.firstAllowed = at(2026, 3, 4, 22, 5);
    EXPECT_TRUE(Badge::all(model)[1].earned);
    model.activity.date.reset();
    // With no activity date the day must come from the schedule. Taking Thursday's calendar date
    // would leave Wednesday without an entry, and the streak would end after one day.
    EXPECT_TRUE(Badge::all(model)[1].earned);
}

} // namespace

} // namespace tarnwell::testing
