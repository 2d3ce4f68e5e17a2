// The change texts and the refresh's decisions: schedule change sentences, hook tampering, engine
// migrations and the overtime warning.

#include "ui-model/Upkeep.h"

#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <vector>

namespace tarnwell::testing {

using namespace tarnwell::uimodel;

using namespace tarnwell;

namespace {

// One row of the schedule table: two edits and the phrases expected from comparing their results.
struct ScheduleCase
{
    const char* name;
    // Each applied to a default schedule.
    std::function<void(core::QuorinSchedule&)> before;
    // Starts from a fresh default schedule, not from the result of before. A setting that should
    // stay the same on both sides must therefore be made in both functions.
    std::function<void(core::QuorinSchedule&)> after;
    // Compared in order and in full, so a missing, extra or moved phrase fails. An empty list
    // means that nothing worth reporting changed.
    std::vector<std::string> phrases;
};

// Leaves the default schedule as it is. A real function is needed because calling an empty
// std::function throws.
void nothing(core::QuorinSchedule&) {}

} // namespace

// Walks through the settings one by one and then changes them together. A different version number
// alone yields no phrase.
TEST(ScheduleChangeTest, PhrasesInOrderWithTheNewValues)
{
    const ScheduleCase cases[] = {
        {"identical rewrite", nothing, nothing, {}},
        {"version alone", nothing, [](auto& s) { s.version = 2; }, {}},
        {"paused", nothing, [](auto& s) { s.paused = true; }, {"agents paused"}},
        {"resumed", [](auto& s) { s.paused = true; }, nothing, {"agents resumed"}},
        {"end moved while on",
         nothing,
         [](auto& s) { s.end = "18:00"; },
         {"working hours changed to 9:00 AM – 6:00 PM"}},
        {"hours off while times change",
         nothing,
         [](auto& s) {
             // Switching the hours off hides the new start time: the phrase for the switch
             // replaces the one for the times.
             s.workingEnabled = false;
             s.start = "08:00";
         },
         {"working hours turned off"}},
        {"hours on",
         [](auto& s) { s.workingEnabled = false; },
         nothing,
         {"working hours turned on (9:00 AM – 10:00 PM)"}},
        {"times change while off",
         [](auto& s) { s.workingEnabled = false; },
         [](auto& s) {
             // Repeated from before, since otherwise the default would read as hours being turned
             // on. With hours off on both sides, a new start time is not reported.
             s.workingEnabled = false;
             s.start = "07:00";
         },
         {}},
        {"weekend instead of weekdays",
         nothing,
         [](auto& s) {
             // Day 0 is Sunday and 6 is Saturday, but phrases list the week from Monday, so Sunday
             // comes last.
             s.days = {0, 6};
         },
         {"working days changed to Sat, Sun"}},
        {"all days removed", nothing, [](auto& s) { s.days = {}; }, {"all working days removed"}},
        {"same days in another order with a repeat",
         nothing,
         [](auto& s) { s.days = {5, 4, 3, 2, 1, 1}; },
         {}},
        {"days change while hours are off",
         [](auto& s) { s.workingEnabled = false; },
         [](auto& s) {
             // Unlike the times, the days are compared even while hours are off. The 9 is no
             // weekday and drops out, which leaves Mon.
             s.workingEnabled = false;
             s.days = {1, 9};
         },
         {"working days changed to Mon"}},
        {"limit on", [](auto& s) { s.limitEnabled = false; }, nothing, {"daily limit turned on (4h)"}},
        {"limit changed", nothing, [](auto& s) { s.dailyLimit = 90; }, {"daily limit changed to 1h 30m"}},
        {"limit off while value changes",
         nothing,
         [](auto& s) {
             // As with the hours, turning the limit off is reported and the new value of 60 is
             // not.
             s.limitEnabled = false;
             s.dailyLimit = 60;
         },
         {"daily limit turned off"}},
        {"breaks off", nothing, [](auto& s) { s.breaksEnabled = false; }, {"break reminders turned off"}},
        {"breaks changed",
         nothing,
         [](auto& s) {
             // Length and interval share one phrase even when both change. The length is cut from
             // 10.9 to 10, and 60 minutes are written as 1h.
             s.breakLength = 10.9;
             s.breakEvery = 60;
         },
         {"breaks changed to 10 min every 1h"}},
        {"break started", nothing, [](auto& s) { s.breakUntil = 500; }, {"break timer changed"}},
        {"break ended",
         [](auto& s) { s.breakUntil = 500; },
         [](auto& s) { s.breakUntil = 400; },
         {"break ended"}},
        {"snooze cleared", [](auto& s) { s.snoozeUntil = 500; }, nothing, {"break reminder snoozed"}},
        {"notifications on", nothing, [](auto& s) { s.notifications = true; }, {"notifications turned on"}},
        {"everything at once",
         [](auto& s) {
             // Notifications are off by default, so they must be turned on here for the later
             // change to off to show.
             s.breaksEnabled = true;
             s.notifications = true;
         },
         [](auto& s) {
             // One change in each of eight groups gives eight phrases and fixes their order.
             // Breaks stay enabled on both sides, so the new interval is reported as a change,
             // with the untouched length of 15 beside it.
             s.paused = true;
             s.start = "10:30";
             s.days = {1, 2, 3};
             s.limitEnabled = false;
             s.breakEvery = 45;
             s.breakUntil = 10;
             s.snoozeUntil = 20;
             s.notifications = false;
         },
         {"agents paused", "working hours changed to 10:30 AM – 10:00 PM",
          "working days changed to Mon, Tue, Wed", "daily limit turned off",
          "breaks changed to 15 min every 45m", "break timer changed", "break reminder snoozed",
          "notifications turned off"}},
    };
    const core::Calendar calendar;
    for (const ScheduleCase& c : cases) {
        SCOPED_TRACE(c.name);
        core::QuorinSchedule before;
        core::QuorinSchedule after;
        // The edits work on separate objects, so neither can affect the other side of the
        // comparison.
        c.before(before);
        c.after(after);
        EXPECT_EQ(ScheduleChange::summary(before, after, LocaleInfo::enUS(), calendar), c.phrases);
    }
}

TEST(ScheduleChangeTest, DayNamesAndTimesFollowTheLocale)
{
    LocaleInfo german;
    // The 24-hour clock also pads the hour, so the default start reads 09:00 instead of 9:00 AM.
    german.uses24HourClock = true;
    // The names are indexed from Sunday, matching the day numbers, although the output starts with
    // Monday: {0, 6, 3} becomes Mi., Sa., So.
    german.weekdayShort = {"So.", "Mo.", "Di.", "Mi.", "Do.", "Fr.", "Sa."};
    core::QuorinSchedule before;
    core::QuorinSchedule after;
    after.days = {0, 6, 3};
    after.end = "18:00";
    EXPECT_EQ(ScheduleChange::summary(before, after, german, core::Calendar{}),
              (std::vector<std::string>{"working hours changed to 09:00 – 18:00",
                                        "working days changed to Mi., Sa., So."}));
}

TEST(ScheduleChangeTest, HandEditedBreakLengthNeverStopsTheProgram)
{
    // Converting any of these values straight to an integer is undefined behavior in C++, so the
    // length has to be checked before it is shortened to whole minutes.
    for (const double length :
         {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
          -std::numeric_limits<double>::infinity(), 1e300}) {
        core::QuorinSchedule after;
        after.breakLength = length;
        const auto phrases =
            ScheduleChange::summary(core::QuorinSchedule{}, after, LocaleInfo::enUS(), core::Calendar{});
        // Must stop the test on failure, because the next line reads the first phrase and would
        // run past an empty list.
        ASSERT_EQ(phrases.size(), 1u);
        // Searching backward from position 0 can match only at the start, so this is a prefix
        // test. The number shown for such a length is left open.
        EXPECT_EQ(phrases[0].rfind("breaks changed to ", 0), 0u) << phrases[0];
    }
}

// The first letter is raised and a full stop added. Phrases are joined with semicolons, since a
// list of days already contains commas.
TEST(ScheduleChangeTest, Sentences)
{
    EXPECT_EQ(ScheduleChange::sentence({}), "Schedule file rewritten with the same settings.");
    EXPECT_EQ(ScheduleChange::sentence({"agents paused"}), "Agents paused.");
    EXPECT_EQ(ScheduleChange::sentence({"agents paused", "daily limit turned off"}),
              "Agents paused; daily limit turned off.");
    EXPECT_EQ(ScheduleChange::sentence({"working days changed to Sat, Sun", "break reminder snoozed"}),
              "Working days changed to Sat, Sun; break reminder snoozed.");
}

TEST(HookTamperTest, OnlyUnexplainedLossesAreReported)
{
    // The first argument names the agents whose hooks are expected to be there; the last names
    // those to leave out of the report.
    const std::set<AgentID> both{AgentID::claude, AgentID::codex};
    const std::set<AgentID> none;

    EXPECT_TRUE(HookTamper::changes(both, IntegrationInfo{}, none).empty()); // no scan yet

    IntegrationInfo latest;
    AgentInfo changed;
    // A changed hook and a missing one get different wording. Claude carries the flag, while Codex
    // has no entry and is judged as a default AgentInfo, which counts as removed.
    changed.hooksChanged = true;
    latest.agents = std::map<AgentID, AgentInfo>{{AgentID::claude, changed}}; // codex missing: all defaults
    EXPECT_EQ(
        HookTamper::changes(both, latest, none),
        (std::vector<HookTamper::Change>{{AgentID::claude, "Claude Code hooks were changed outside Tarnwell"},
                                         {AgentID::codex, "Codex hooks were removed outside Tarnwell"}}));
    // Claude's flag is still set, but naming it in the last argument silences it without hiding
    // Codex.
    EXPECT_EQ(
        HookTamper::changes(both, latest, {AgentID::claude}),
        (std::vector<HookTamper::Change>{{AgentID::codex, "Codex hooks were removed outside Tarnwell"}}));
    // An agent that was not expected cannot lose its hooks, so the same scan reports nothing.
    EXPECT_TRUE(HookTamper::changes(none, latest, none).empty());

    struct Case
    {
        const char* name;
        std::function<void(AgentInfo&)> change;
    };
    // A default AgentInfo would be reported as removed, so each of these fields has to suppress
    // the report by itself.
    const Case explained[] = {
        {"still installed", [](AgentInfo& info) { info.installed = true; }},
        {"engine error, even empty", [](AgentInfo& info) { info.error = ""; }},
        {"runtime missing", [](AgentInfo& info) { info.runtimeMissing = true; }},
        {"engine outdated", [](AgentInfo& info) { info.engineOutdated = true; }},
    };
    for (const Case& c : explained) {
        SCOPED_TRACE(c.name);
        IntegrationInfo one;
        AgentInfo info;
        c.change(info);
        one.agents = std::map<AgentID, AgentInfo>{{AgentID::claude, info}};
        EXPECT_TRUE(HookTamper::changes({AgentID::claude}, one, none).empty());
    }
}

TEST(EngineMigrationTest, AgentsToMigrate)
{
    IntegrationInfo integration;
    integration.agents =
        std::map<AgentID, AgentInfo>{{AgentID::claude, AgentInfo{}}, {AgentID::codex, AgentInfo{}}};
    // Both agents are marked outdated first, so in the table the engine identifiers alone decide
    // the result.
    integration.agents->at(AgentID::claude).engineOutdated = true;
    integration.agents->at(AgentID::codex).engineOutdated = true;

    struct Case
    {
        const char* name;
        std::optional<std::string> engineId;
        std::optional<std::string> lastMigrated;
        std::vector<AgentID> expected;
    };
    // Migration needs an identifier that differs from the last one migrated. With "abc" on both
    // sides nothing is returned even though both agents are outdated, so the same engine is not
    // tried again; having no earlier identifier counts as different.
    const Case cases[] = {
        {"no engine identifier", std::nullopt, std::nullopt, {}},
        {"empty engine identifier", "", std::nullopt, {}},
        {"empty identifier, also last time", "", "", {}},
        {"same engine as last time", "abc", "abc", {}},
        {"new engine", "def", "abc", {AgentID::claude, AgentID::codex}},
        {"never migrated", "abc", std::nullopt, {AgentID::claude, AgentID::codex}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        integration.engineId = c.engineId;
        EXPECT_EQ(EngineMigration::agents(integration, c.lastMigrated), c.expected);
    }

    integration.engineId = "def";
    // A new engine is not enough: Claude is now up to date and drops out, which leaves Codex.
    integration.agents->at(AgentID::claude).engineOutdated = false;
    EXPECT_EQ(EngineMigration::agents(integration, "abc"), std::vector<AgentID>{AgentID::codex});
    // Without a scan there are no agents to choose from, so even a new engine gives an empty list.
    integration.agents.reset();
    EXPECT_TRUE(EngineMigration::agents(integration, "abc").empty());
}

TEST(EngineMigrationTest, FollowUpTexts)
{
    EXPECT_EQ(
        EngineMigration::followUp(AgentID::claude),
        "Hooks updated. Restart Claude Code, then send a prompt that uses a tool to confirm protection.");
    // Codex needs the extra trust step in its text. The apostrophe is the curly one, written as an
    // escape; a straight one would not match.
    EXPECT_EQ(EngineMigration::followUp(AgentID::codex),
              "Hooks updated. Restart Codex, open /hooks, and trust both Tarnwell hooks. Then send a prompt "
              "that uses a "
              "local tool to confirm protection. Cloud sessions aren\u2019t covered.");
}

TEST(OvertimeWarningTest, DueInTheLastFiveMinutesOnce)
{
    const double now = 1'000'000;
    struct Case
    {
        double remaining;
        // Holds the end time of the pass last warned about, not the time of the warning. Zero
        // matches none of the ends used here.
        double warnedFor;
        bool due;
    };
    // The window includes 300 seconds and excludes 0: 300.5 is too early, 0.001 is still due, and
    // an ended pass is not. A warning for now + 100 does not cover a pass ending at now + 200, so
    // an extended pass warns again.
    const Case cases[] = {
        {300.5, 0, false},      {300, 0, true},          {1, 0, true}, {0.001, 0, true}, {0, 0, false},
        {-10, 0, false},        {300, now + 300, false}, // already warned for this end
        {200, now + 100, true},                          // warned for an earlier pass
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.remaining);
        EXPECT_EQ(OvertimeWarning::isDue(now + c.remaining, now, c.warnedFor), c.due);
    }
    // An end that is not a number must never trigger the warning.
    EXPECT_FALSE(OvertimeWarning::isDue(std::numeric_limits<double>::quiet_NaN(), now, 0));
    EXPECT_EQ(OvertimeWarning::lead, 300);
}

} // namespace tarnwell::testing
