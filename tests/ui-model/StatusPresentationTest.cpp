/*
 * Builds status cards from prepared dashboard states and compares their kind, picture, texts,
 * buttons and break end with expected values. A table drives the main test: a row's setUp changes
 * a copy of the fixture model, the card is built from that copy, and the results are read from the
 * card. The remaining tests take smaller pieces by themselves: the locale in the detail text, the
 * shift end around clock changes, and the equality, hashing and names of actions and kinds. Times
 * are fixed dates in March and November 2026, which keeps the daylight saving cases repeatable.
 */
#include "ui-model/StatusPresentation.h"

#include "DashboardFixture.h"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <unordered_set>

namespace tarnwell::testing {

using namespace tarnwell::uimodel;

namespace {

using Kind = StatusAction::Kind;

// Adds nothing to the shared fixture but gives these tests their own suite name. GoogleTest does
// not allow TEST and TEST_F in one suite, which is why the plain tests further down use other
// suite names.
class StatusPresentationTest : public testing::DashboardFixture
{
};

struct Row
{
    const char* name;
    // Receives the row's own copy of the model and runs before the card is built. The lambdas
    // capture nothing, so relative times must come from m.now.
    std::function<void(DashboardModel&)> setUp;
    StatusKind kind;
    const char* art;
    const char* title;
    const char* detail;
    // Empty when the card has no main button. A bare Kind converts to an action; one that carries
    // minutes is made with startBreak.
    std::optional<StatusAction> primary;
    std::vector<StatusAction> secondary;
};

// One case for each kind of the card (and each wording of a kind), built from real schedules and
// activity through the policy.
TEST_F(StatusPresentationTest, EveryKindWithItsTextsAndActions)
{
    const std::vector<Row> rows = {
        {"settings warning",
         [](DashboardModel& m) { m.settingsWarning = ""; },
         StatusKind::attention,
         "quorin-strike",
         "Needs attention",
         "Your saved settings couldn’t be read, so your agents are paused. Save your schedule again to "
         "replace them "
         "safely.",
         Kind::editSchedule,
         {Kind::revealData}},
        {"both warnings",
         [](DashboardModel& m) {
             // With both files unreadable the activity problem wins: the text and main button
             // concern the reset, not the schedule.
             m.settingsWarning = "bad";
             m.activityWarning = "bad";
         },
         StatusKind::attention,
         "quorin-strike",
         "Needs attention",
         "Tarnwell can’t read today’s activity, so new requests are blocked. Reset it to resume; the "
         "unreadable "
         "file is kept as a backup.",
         Kind::resetActivity,
         {Kind::revealData}},
        {"invalid schedule without warning",
         [](DashboardModel& m) { m.schedule.version = 2; },
         StatusKind::attention,
         "quorin-strike",
         "Needs attention",
         "Your saved settings couldn’t be read, so your agents are paused. Save your schedule again to "
         "replace them "
         "safely.",
         Kind::editSchedule,
         {Kind::revealData}},
        {"working",
         [](DashboardModel& m) { m.activity.minutes = 95; },
         StatusKind::working,
         "quorin-working",
         "On the clock",
         "Shift ends 10:00 PM. 2h 25m left in today’s budget.",
         StatusAction::startBreak(15),
         {Kind::pause}},
        {"working, hours only",
         [](DashboardModel& m) {
             // Without a limit the budget sentence disappears and the shift end stands alone. The
             // fractional break length is cut, not rounded: 10.9 gives a 10-minute break.
             m.schedule.limitEnabled = false;
             m.schedule.breakLength = 10.9;
         },
         StatusKind::working,
         "quorin-working",
         "On the clock",
         "Shift ends 10:00 PM.",
         StatusAction::startBreak(10),
         {Kind::pause}},
        {"working, no limits",
         [](DashboardModel& m) {
             // With both rules off there is neither an end time nor a budget to report, so a
             // sentence of its own takes their place.
             m.schedule.limitEnabled = false;
             m.schedule.workingEnabled = false;
         },
         StatusKind::working,
         "quorin-working",
         "On the clock",
         "No hours or budget limits are set.",
         StatusAction::startBreak(15),
         {Kind::pause}},
        {"working, minutes not a number",
         [](DashboardModel& m) {
             m.schedule.workingEnabled = false;
             // NaN must neither count as reaching the limit nor leak into the text: the card stays
             // on working and shows 0m left. Hours are off here, so the budget sentence is all
             // that remains.
             m.activity.minutes = std::nan("");
         },
         StatusKind::working,
         "quorin-working",
         "On the clock",
         "0m left in today’s budget.",
         StatusAction::startBreak(15),
         {Kind::pause}},
        {"overnight shift at 23:00",
         [](DashboardModel& m) {
             // An end earlier than the start means the shift crosses midnight. At 23:00 on March 4
             // that day's 06:00 has passed, so the end is 06:00 on March 5 and the text says
             // tomorrow.
             m.schedule.start = "22:00";
             m.schedule.end = "06:00";
             m.schedule.limitEnabled = false;
             m.now = DashboardFixture::at(2026, 3, 4, 23, 0);
         },
         StatusKind::working,
         "quorin-working",
         "On the clock",
         "Shift ends tomorrow 6:00 AM.",
         StatusAction::startBreak(15),
         {Kind::pause}},
        {"paused",
         [](DashboardModel& m) { m.schedule.paused = true; },
         StatusKind::paused,
         "quorin-strike",
         "On strike",
         "You paused your agents. New prompts and tool calls are blocked until you resume.",
         Kind::resume,
         {}},
        {"coffee break",
         [](DashboardModel& m) { m.schedule.breakUntil = m.now + 600; },
         StatusKind::onBreak,
         "quorin-mascot",
         "On a coffee break",
         "Back at 10:10 AM. New requests wait until the break ends.",
         std::nullopt,
         {Kind::endBreak}},
        {"overtime",
         [](DashboardModel& m) {
             // 23:00 lies after the default 22:00 end, so the pass is what keeps the agents
             // working. It runs 75 minutes, past midnight, which brings the word tomorrow into the
             // text.
             m.now = DashboardFixture::at(2026, 3, 4, 23, 0);
             m.activity.overtimeUntil = DashboardFixture::at(2026, 3, 5, 0, 15);
         },
         StatusKind::overtime,
         "quorin-working",
         "Overtime pass",
         "Your rules resume at tomorrow 12:15 AM. Passes are listed in your weekly report.",
         std::nullopt,
         {Kind::endOvertime}},
        {"off shift",
         [](DashboardModel& m) { m.now = DashboardFixture::at(2026, 3, 6, 23, 0); },
         StatusKind::offShift,
         "quorin-offshift",
         "Off shift",
         "Your agents clock back in Monday at 9:00 AM. Running tasks stop at their next step.",
         std::nullopt,
         {Kind::overtimeMenu}},
        {"off shift, no days",
         [](DashboardModel& m) { m.schedule.days = {}; },
         StatusKind::offShift,
         "quorin-offshift",
         "Off shift",
         "No working days are selected, so your agents stay off duty. Add working days in Schedule.",
         std::nullopt,
         {Kind::overtimeMenu}},
        {"daily limit",
         [](DashboardModel& m) { m.activity.minutes = 240; },
         StatusKind::limit,
         "quorin-limit",
         "Daily limit reached",
         "Your agents have used today’s 4h. They clock back in tomorrow at 9:00 AM.",
         std::nullopt,
         {Kind::overtimeMenu}},
        {"daily limit, hours off",
         [](DashboardModel& m) {
             // With hours off there is no next shift to name, so the text gives the midnight reset
             // instead. It quotes the limit of 90 minutes as 1h 30m, not the 95 minutes used.
             m.schedule.workingEnabled = false;
             m.schedule.dailyLimit = 90;
             m.activity.minutes = 95;
         },
         StatusKind::limit,
         "quorin-limit",
         "Daily limit reached",
         "Your agents have used today’s 1h 30m. The limit resets at midnight.",
         std::nullopt,
         {Kind::overtimeMenu}},
        {"break due",
         [](DashboardModel& m) {
             // 125 minutes of unbroken work become 2h 5m in the text. The daily total is not
             // touched, so the session length is what selects this card.
             m.activity.sessionMinutes = 125;
             m.activity.lastCheck = m.now - 10;
         },
         StatusKind::breakDue,
         "quorin-breakdue",
         "Break due",
         "Your agents have worked 2h 5m without a break. New requests are blocked until you take one or "
         "snooze it.",
         StatusAction::startBreak(15),
         {Kind::snooze}},
    };

    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A fresh copy for each row keeps one row's changes out of the next; the fixture's model
        // stays as it was.
        DashboardModel snapshot = model;
        row.setUp(snapshot);
        const StatusPresentation card(snapshot);
        EXPECT_EQ(card.kind, row.kind);
        EXPECT_EQ(card.art, row.art);
        EXPECT_EQ(card.title, row.title);
        EXPECT_EQ(card.detail, row.detail);
        EXPECT_EQ(card.primary, row.primary);
        EXPECT_EQ(card.secondary, row.secondary);
        // The break end is filled for a break alone. The overtime row has an end time too, yet
        // must leave this field empty.
        if (row.kind == StatusKind::onBreak) {
            EXPECT_EQ(card.breakEnds, snapshot.schedule.breakUntil);
        } else {
            EXPECT_EQ(card.breakEnds, std::nullopt);
        }
    }
}

TEST_F(StatusPresentationTest, DetailUsesTheSnapshotLocale)
{
    // The locale turns 10:00 PM into 22:00 and changes nothing else: the sentence stays English
    // and the budget is still 240 - 95 = 145 minutes, shown as 2h 25m.
    model.locale = testing::germanLocale();
    model.activity.minutes = 95;
    EXPECT_EQ(StatusPresentation(model).detail, "Shift ends 22:00. 2h 25m left in today’s budget.");
}

TEST_F(StatusPresentationTest, ShiftEndMovesToTheNextDayAtOrAfterTheEnd)
{
    core::QuorinSchedule schedule;
    schedule.end = "10:00";
    const double tenToday = DashboardFixture::at(2026, 3, 4, 10, 0);
    // The result is strictly later than the given time. One second before 10:00 the end is
    // today's; at exactly 10:00 it is already tomorrow's, so a shift never ends at the moment
    // asked about.
    EXPECT_EQ(StatusPresentation::shiftEnd(schedule, tenToday - 1, model.calendar), tenToday);
    EXPECT_EQ(StatusPresentation::shiftEnd(schedule, tenToday, model.calendar),
              DashboardFixture::at(2026, 3, 5, 10, 0));

    // An end inside the spring-forward gap gives the first moment after it, 03:00 EDT.
    schedule.end = "02:30";
    const double gapEnd =
        StatusPresentation::shiftEnd(schedule, DashboardFixture::at(2026, 3, 8, 1, 0), model.calendar);
    // The local fields are checked as well as the absolute time, so a result that kept the minutes
    // and landed on 03:30 would fail here.
    EXPECT_EQ(model.calendar.localFields(gapEnd).hour, 3);
    EXPECT_EQ(model.calendar.localFields(gapEnd).minute, 0);
    EXPECT_EQ(gapEnd, DashboardFixture::at(2026, 3, 8, 3, 0));

    // On the fall-back day 01:30 happens twice; the first (EDT) is the end.
    schedule.end = "01:30";
    const double repeated =
        StatusPresentation::shiftEnd(schedule, DashboardFixture::at(2026, 11, 1, 0, 0), model.calendar);
    // Both 01:30s have the same hour and minute, so the offset is what tells them apart: four
    // hours behind UTC for the first, five for the second.
    EXPECT_EQ(model.calendar.localFields(repeated).utcOffsetSeconds, -4 * 3600);
    // After the first 01:30 has passed, the end is tomorrow's, 25 hours later than the first.
    EXPECT_EQ(StatusPresentation::shiftEnd(schedule, repeated, model.calendar), repeated + 25 * 3600);
}

TEST(StatusActionTest, TitlesSymbolsAndEquality)
{
    EXPECT_EQ(StatusAction::startBreak(10).title(), "Start 10-min break");
    // The title prints the minutes as given; it does not clamp a negative number.
    EXPECT_EQ(StatusAction::startBreak(-3).title(), "Start -3-min break");
    EXPECT_EQ(StatusAction::startBreak(10).symbol(), "cup.and.saucer.fill");
    EXPECT_EQ(StatusAction(Kind::resetActivity).title(), "Reset today’s activity");
    EXPECT_EQ(StatusAction(Kind::editSchedule).symbol(), "calendar");
    EXPECT_EQ(StatusAction::startBreak(5), StatusAction::startBreak(5));
    // The minutes take part in equality, so two breaks of different length are different actions.
    EXPECT_NE(StatusAction::startBreak(5), StatusAction::startBreak(10));
    EXPECT_NE(StatusAction(Kind::pause), StatusAction(Kind::resume));

    // Equal actions must also hash alike for the set to merge them: the two 5-minute breaks become
    // one entry, which leaves three of the four.
    const std::unordered_set<StatusAction> set{StatusAction::startBreak(5), StatusAction::startBreak(5),
                                               StatusAction::startBreak(10), Kind::snooze};
    EXPECT_EQ(set.size(), 3u);
}

TEST(StatusKindTest, RawValuesAreTheCaseNames)
{
    EXPECT_EQ(statusKindFromRaw("onBreak"), StatusKind::onBreak);
    // Matching is case-sensitive, and an unknown name gives no value instead of a default kind.
    EXPECT_EQ(statusKindFromRaw("OnBreak"), std::nullopt);
    EXPECT_EQ(rawValue(StatusKind::breakDue), "breakDue");
    // The order counts, since arrays compare element by element. The outer parentheses keep the
    // commas from splitting the macro's arguments.
    EXPECT_EQ(StatusPresentation::overtimeChoices, (std::array<int, 3>{15, 30, 60}));
}

} // namespace

} // namespace tarnwell::testing
