// The per-event check against a scratch data folder and a clock moved by hand.

#include "EngineTestSupport.h"
#include "engine/Engine.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>

namespace tarnwell::testing {

using namespace tarnwell::engine;

namespace {

using core::JSONObject;
using core::JSONValue;
using testing::layout;
using testing::mondayTen;
using testing::parseObject;
using testing::readText;

// Each test lays down state and activity files, moves the clock, runs a check and then looks at
// the returned message and at what landed in activity.json. Checks build on each other through
// that file: the stored time and outcome of the last check decide whether the gap up to the next
// one is counted. The order of calls within a test is therefore part of its meaning, and inserting
// a check changes the numbers after it.
class EngineCheck : public testing::EngineFolderTest
{
protected:
    // Sets the fixture's clock and passes no moment, so the engine takes the time from that clock.
    // The clock stays at `t` afterwards.
    std::optional<std::string> checkAt(double t, const char* agent = "claude",
                                       std::optional<std::string_view> event = "PreToolUse")
    {
        clock = t;
        return engine->check(agent, event, std::nullopt);
    }
    // The fallback of -1 keeps a missing key from passing as an expected 0.
    double number(const char* key) { return activity().number(key, -1); }
};

TEST_F(EngineCheck, FirstCheckWritesAFreshDayExactly)
{
    // Here the moment is handed over directly and the fixture's clock is left alone.
    EXPECT_EQ(engine->check("claude", "UserPromptSubmit", momentFromEpochSeconds(mondayTen)), std::nullopt);

    // Compared as text, so key order, spacing and the form of numbers are part of the expectation,
    // not just the values.
    EXPECT_EQ(readText(root / "activity.json"),
              readText(std::filesystem::path(TW_TEST_DATA_DIR) / "engine/check/first-check.activity.json"));
    struct stat info
    {
    };
    ASSERT_EQ(::stat((root / "activity.json").c_str(), &info), 0);
    // The mask keeps the permission and special bits and drops the file type. The day's record
    // must be readable and writable by its owner alone.
    EXPECT_EQ(info.st_mode & 07777, 0600U);
}

TEST_F(EngineCheck, CountsTheGapAfterAnAllowedCheckOfAnyAgent)
{
    ASSERT_EQ(checkAt(mondayTen), std::nullopt);
    // 120 s after the claude check. The gap counts although another agent asks, because the day's
    // minutes are shared between agents.
    ASSERT_EQ(checkAt(mondayTen + 120, "codex", "UserPromptSubmit"), std::nullopt);
    EXPECT_DOUBLE_EQ(number("minutes"), 2);
    EXPECT_DOUBLE_EQ(number("sessionMinutes"), 2);
    EXPECT_DOUBLE_EQ(number("longest"), 2);
    // Counted minutes are stored as a floating-point number even when they are whole, as with this
    // 2.
    EXPECT_TRUE(activity().get("minutes")->isDouble());

    ASSERT_EQ(checkAt(mondayTen + 420), std::nullopt); // exactly 300 s later: counted
    EXPECT_DOUBLE_EQ(number("minutes"), 7);
    EXPECT_DOUBLE_EQ(number("longest"), 7);

    // 721 - 420 = 301, one second past the longest gap that still counts as work.
    ASSERT_EQ(checkAt(mondayTen + 721), std::nullopt); // 301 s later: nothing, a new session
    EXPECT_DOUBLE_EQ(number("minutes"), 7);
    // A new session starts at the integer 0. The comparison goes through layout() because number()
    // gives a double and would hide the form.
    EXPECT_EQ(layout(JSONObject{{"s", *activity().get("sessionMinutes")}}), layout(JSONObject{{"s", 0}}));
    EXPECT_DOUBLE_EQ(number("longest"), 7);
    // The time of the day's first allowed check survives the start of a new session.
    EXPECT_DOUBLE_EQ(number("firstAllowed"), mondayTen);

    // 781 - 721 = 60 s, so one minute joins both the day (7 + 1 = 8) and the new session (0 + 1).
    // The longest session stays at 7 because 1 does not exceed it.
    ASSERT_EQ(checkAt(mondayTen + 781), std::nullopt);
    EXPECT_DOUBLE_EQ(number("minutes"), 8);
    EXPECT_DOUBLE_EQ(number("sessionMinutes"), 1);
    EXPECT_DOUBLE_EQ(number("longest"), 7);

    // A clock that went back counts nothing.
    ASSERT_EQ(checkAt(mondayTen + 700), std::nullopt);
    // 700 - 781 gives a gap of -81 s. It must neither add to the minutes nor take any away.
    EXPECT_DOUBLE_EQ(number("minutes"), 8);
}

TEST_F(EngineCheck, TheFirstCheckOfANewDayCountsNothing)
{
    ASSERT_EQ(checkAt(mondayTen), std::nullopt);
    ASSERT_EQ(checkAt(mondayTen + 60), std::nullopt);
    // Tuesday 10:00: the roll-over drops "lastCheck"; the gap is never counted.
    ASSERT_EQ(checkAt(mondayTen + 86400), std::nullopt);
    const JSONObject day = activity();
    EXPECT_EQ(*day.get("date"), JSONValue("2026-12-15"));
    EXPECT_DOUBLE_EQ(day.number("minutes", -1), 0);
    // Monday's two checks were 60 s apart, so its total of 1 minute moves to the history under
    // Monday's date while Tuesday starts at 0.
    EXPECT_DOUBLE_EQ(day.object("history")->number("2026-12-14", -1), 1);
    EXPECT_DOUBLE_EQ(day.number("firstAllowed", -1), mondayTen + 86400);
}

TEST_F(EngineCheck, CrossingTheDailyLimitBlocksThatCheckAndCountsAViolation)
{
    // One minute below the default limit of 240, with the last check allowed at 10:00. The gap up
    // to the next check is therefore counted and can cross the limit.
    writeActivity(R"({"date": "2026-12-14", "minutes": 239, "lastCheck": 1797242400, "lastAllowed": true,
                      "violations": 2})");
    // 90 s add 1.5 minutes: 239 + 1.5 = 240.5. The gap is added before the decision, so this very
    // check is the one that gets blocked.
    const std::optional<std::string> message = checkAt(mondayTen + 90);
    ASSERT_TRUE(message.has_value());
    // rfind with position 0 can match only at the start, so this tests a prefix and leaves the
    // rest of the message open.
    EXPECT_EQ(message->rfind("Daily limit reached. Your agents have used today’s 4h. ", 0), 0U) << *message;
    EXPECT_DOUBLE_EQ(number("minutes"), 240.5);
    // The whole record is compared, which also shows what a blocked check leaves out: there is no
    // "firstAllowed" and no "agentAllowedEvents", while "agentEvents" still notes the attempt.
    EXPECT_EQ(layout(activity()), layout(parseObject(R"({"date": "2026-12-14", "minutes": 240.5,
        "lastCheck": 1797242490.0, "lastAllowed": false, "violations": 3, "pendingBreak": 0,
        "sessionMinutes": 1.5, "longest": 1.5, "claude": true,
        "agentEvents": {"claude": {"PreToolUse": 1797242490.0}}})")));

    // The blocked check's gap is not counted; the block stays and counts again.
    ASSERT_TRUE(checkAt(mondayTen + 150).has_value());
    // "lastAllowed" is now false, so the 60 s since the blocked check add nothing.
    EXPECT_DOUBLE_EQ(number("minutes"), 240.5);
    EXPECT_DOUBLE_EQ(number("violations"), 4);
    EXPECT_FALSE(activity().contains("agentAllowedEvents"));
}

TEST_F(EngineCheck, StrikeAndCoffeeBreakBlockWithoutAViolation)
{
    struct Case
    {
        // The break ends at 1797243000, 600 s after mondayTen, which the message has to show as
        // 10:10 AM.
        const char* state;
        const char* messageStart;
    };
    const Case cases[] = {
        {R"({"paused": true})", "On strike. You paused your agents."},
        {R"({"breakUntil": 1797243000})", "Coffee break until 10:10 AM."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        writeState(c.state);
        // The last allowed check lies 60 s before mondayTen, so one minute is due at the moment of
        // the block.
        writeActivity(
            R"({"date": "2026-12-14", "violations": 1.0, "lastAllowed": true, "lastCheck": 1797242340})");
        const std::optional<std::string> message = checkAt(mondayTen);
        ASSERT_TRUE(message.has_value());
        EXPECT_EQ(message->rfind(c.messageStart, 0), 0U) << *message;
        // Being stopped by the user's own pause or break is no violation: the count keeps both its
        // value and its stored form of 1.0.
        EXPECT_EQ(*activity().get("violations"), JSONValue(1.0));
        EXPECT_EQ(*activity().get("lastAllowed"), JSONValue(false));
        EXPECT_DOUBLE_EQ(number("minutes"), 1); // counted before the decision
    }
}

TEST_F(EngineCheck, OffShiftViolationsKeepTheirNumberForm)
{
    // With no working days selected, the check is off shift at whatever hour it runs, so every
    // case below is blocked for the same reason.
    writeState(R"({"days": []})");
    struct Case
    {
        const char* stored;
        JSONValue violations;
    };
    // A count at the bound stays there, so the file stays readable instead of locking every later
    // check out.
    const Case cases[] = {
        {R"({"date": "2026-12-14"})", JSONValue(1)},
        {R"({"date": "2026-12-14", "violations": 2.5})", JSONValue(3.5)},
        {R"({"date": "2026-12-14", "violations": 999999999999})", JSONValue(std::int64_t{1000000000000})},
        {R"({"date": "2026-12-14", "violations": 1000000000000})", JSONValue(std::int64_t{1000000000000})},
        {R"({"date": "2026-12-14", "violations": 1e12})", JSONValue(1e12)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        writeActivity(c.stored);
        const std::optional<std::string> message = checkAt(mondayTen);
        ASSERT_TRUE(message.has_value());
        EXPECT_EQ(*message,
                  "Off shift. No working days are selected, so your agents stay off duty. Add working "
                  "days in Tarnwell’s Schedule.");
        // Compared through layout() so that an integer and a floating-point number of equal value
        // are told apart.
        EXPECT_EQ(layout(JSONObject{{"v", *activity().get("violations")}}),
                  layout(JSONObject{{"v", c.violations}}));
        // This second check has to read the file the first one wrote, which shows that the stored
        // count is still accepted.
        EXPECT_NO_THROW(checkAt(mondayTen + 1));
    }
}

TEST_F(EngineCheck, AnOvertimePassAllowsOffShiftAndRecordsTheAllowedEvent)
{
    clock = mondayTen + 13 * 3600; // 23:00, after the default 22:00 end
    // Blocked as off shift. This gives the single violation expected at the end and shows that a
    // blocked check records no allowed event.
    ASSERT_TRUE(engine->check("codex", "PreToolUse", std::nullopt).has_value());
    ASSERT_FALSE(activity().contains("agentAllowedEvents"));

    (void)engine->grantOvertime(30, std::nullopt);
    EXPECT_EQ(engine->check("codex", "PreToolUse", std::nullopt), std::nullopt);
    // The time of the allowed event is kept per agent and per event name.
    EXPECT_DOUBLE_EQ(activity().object("agentAllowedEvents")->object("codex")->number("PreToolUse", 0),
                     clock);
    // Still 1 from the blocked check: the allowed one neither adds to the count nor resets it.
    EXPECT_DOUBLE_EQ(number("violations"), 1);
}

TEST_F(EngineCheck, WithoutAnEventOnlyTheAgentFlagIsSet)
{
    // A check without an event name is valid. It has nothing to file under an event, so both event
    // tables stay absent.
    ASSERT_EQ(checkAt(mondayTen, "codex", std::nullopt), std::nullopt);
    const JSONObject day = activity();
    EXPECT_EQ(*day.get("codex"), JSONValue(true));
    EXPECT_FALSE(day.contains("agentEvents"));
    EXPECT_FALSE(day.contains("agentAllowedEvents"));
}

TEST_F(EngineCheck, BadFilesAndUnknownNamesChangeNothing)
{
    // Unknown names are refused before the lock is even taken: nothing is created.
    for (auto [agent, event] : {std::pair<const char*, const char*>{"gemini", "PreToolUse"},
                                {"claude", "Stop"},
                                {"", "PreToolUse"},
                                {"Claude", "PreToolUse"}}) {
        SCOPED_TRACE(std::string(agent) + " " + event);
        try {
            (void)engine->check(agent, event, std::nullopt);
            ADD_FAILURE() << "accepted";
        } catch (const EngineError& error) {
            EXPECT_EQ(error.kind(), "ValueError");
        }
        // Holds only while nothing has been written yet, so this loop must stay ahead of the
        // writeActivity() call below.
        EXPECT_FALSE(std::filesystem::exists(root));
    }

    const std::string stored = R"({"date": "2026-12-14", "minutes": 3})";
    writeActivity(stored);
    struct Case
    {
        const char* state;
        const char* kind;
        // A null message means that just the kind of the error is compared.
        const char* message;
    };
    const Case cases[] = {
        {R"({"dailyLimit": 0})", "ValueError", "Invalid dailyLimit"},
        {R"([1])", "ValueError", "Expected a JSON object"},
        {R"({"paused": )", "JSONDecodeError", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        writeState(c.state);
        try {
            (void)checkAt(mondayTen);
            ADD_FAILURE() << "accepted";
        } catch (const EngineError& error) {
            EXPECT_EQ(error.kind(), c.kind);
            if (c.message != nullptr) {
                EXPECT_EQ(error.message(), c.message);
            }
        }
        // Unreadable or invalid settings must end the check before the day is saved, so the stored
        // text is the same to the byte.
        EXPECT_EQ(readText(root / "activity.json"), stored);
    }

    // The settings are valid again, so the error can come only from the activity file: an event
    // name that check() refuses as an argument is refused in stored data too.
    writeState("{}");
    writeActivity(R"({"date": "2026-12-14", "agentEvents": {"claude": {"Stop": 1}}})");
    try {
        (void)checkAt(mondayTen);
        ADD_FAILURE() << "accepted";
    } catch (const EngineError& error) {
        EXPECT_EQ(error.message(), "Invalid agent event");
    }
}

TEST_F(EngineCheck, SnapshotReadsWithoutWriting)
{
    const TarnwellEngine::Snapshot empty = engine->snapshot(momentFromEpochSeconds(mondayTen));
    // Without any files the snapshot shows the default settings and a day that carries today's
    // date.
    EXPECT_EQ(layout(empty.state), layout(TarnwellEngine::defaults()));
    EXPECT_EQ(*empty.activity.get("date"), JSONValue("2026-12-14"));
    EXPECT_EQ(empty.reason, std::nullopt);
    EXPECT_FALSE(std::filesystem::exists(root / "activity.json"));

    // 250 minutes are above the default limit of 240, so the snapshot has to give the reason that
    // a check would block with.
    writeActivity(R"({"date": "2026-12-14", "minutes": 250})");
    const TarnwellEngine::Snapshot limited = engine->snapshot(momentFromEpochSeconds(mondayTen));
    ASSERT_TRUE(limited.reason.has_value());
    EXPECT_EQ(limited.reason->rfind("Daily limit reached.", 0), 0U);
    // Neither the missing keys nor the outcome are written back: looking at the day does not
    // change it.
    EXPECT_EQ(readText(root / "activity.json"), R"({"date": "2026-12-14", "minutes": 250})");
}

} // namespace

} // namespace tarnwell::testing
