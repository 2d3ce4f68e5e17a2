// Overtime passes and setting an unreadable activity file aside.

#include "EngineTestSupport.h"
#include "engine/Engine.h"

#include <cstdint>
#include <filesystem>
#include <gtest/gtest.h>
#include <limits>
#include <string>

namespace tarnwell::testing {

using namespace tarnwell::engine;

namespace {

using core::JSONObject;
using core::JSONValue;
using testing::layout;
using testing::mondayTen;
using testing::readText;

// Checks grantOvertime and resetActivity on an engine with a real data folder and a clock that is
// just a number moved by hand. The tests write activity.json, set the clock, call the engine and
// read the file back, so what they assert is the stored result. refusalOf turns an OvertimeRefused
// into its text; another kind of exception passes through it to the test. Steps within a test
// share one file and one clock, so their order matters: passes and minutes add up from call to
// call.
class EngineOvertime : public testing::EngineFolderTest
{
protected:
    // The text of the refusal, or "" when the pass was granted.
    std::string refusalOf(std::int64_t minutes)
    {
        try {
            (void)engine->grantOvertime(minutes, std::nullopt);
        } catch (const TarnwellEngine::OvertimeRefused& refused) {
            return refused.description;
        }
        return "";
    }
    JSONValue valueOf(const char* key) { return *activity().get(key); }
};

TEST_F(EngineOvertime, GrantsEndsAndRefusesPassesInOrder)
{
    const JSONObject granted = engine->grantOvertime(30, std::nullopt);
    EXPECT_EQ(layout(granted), layout(activity()));
    EXPECT_EQ(layout(JSONObject{{"u", valueOf("overtimeUntil")},
                                {"p", valueOf("overtimePasses")},
                                {"m", valueOf("overtimeMinutes")}}),
              layout(JSONObject{{"u", mondayTen + 1800}, {"p", 1}, {"m", 30}}));

    // Raw bytes are compared, so a refusal that rewrote the same data in another form would fail
    // too.
    const std::string before = readText(root / "activity.json");
    clock += 60;
    EXPECT_EQ(refusalOf(15), "An overtime pass is already active. It can’t be extended.");
    EXPECT_EQ(readText(root / "activity.json"), before);

    EXPECT_EQ(refusalOf(0), ""); // ends the pass; it still counts
    EXPECT_EQ(valueOf("overtimeUntil"), JSONValue(0));
    EXPECT_EQ(valueOf("overtimePasses"), JSONValue(1));

    // Ending a pass early gives nothing back: 60 is the second pass and 15 the third, so the
    // minutes reach 30 + 60 + 15 = 105.
    EXPECT_EQ(refusalOf(60), "");
    EXPECT_EQ(refusalOf(-5), ""); // like 0
    EXPECT_EQ(valueOf("overtimeUntil"), JSONValue(0));
    EXPECT_EQ(refusalOf(15), "");
    EXPECT_EQ(valueOf("overtimePasses"), JSONValue(3));
    EXPECT_EQ(valueOf("overtimeMinutes"), JSONValue(105));

    // With a pass running and three used, the running pass is named first.
    EXPECT_EQ(refusalOf(15), "An overtime pass is already active. It can’t be extended.");
    // Lands exactly on the third pass's end. At that moment the pass no longer counts as running,
    // so the refusal changes to the daily limit.
    clock += 15 * 60;
    EXPECT_EQ(refusalOf(15), "You’ve used today’s 3 overtime passes.");
}

TEST_F(EngineOvertime, TheNextDayStartsCountingAgainAndKeepsARunningPass)
{
    writeActivity(R"({"date": "2026-12-13", "overtimePasses": 3, "overtimeMinutes": 90,
                      "overtimeUntil": 1797243000.5})");
    EXPECT_EQ(refusalOf(0), "");
    EXPECT_EQ(valueOf("overtimePasses"), JSONValue(0));
    EXPECT_EQ(valueOf("overtimeMinutes"), JSONValue(0));
    EXPECT_EQ(activity().object("dayHistory")->object("2026-12-13")->number("overtimePasses", 0), 3);

    // The call with 0 above ended the pass, so the file is written anew. The stored end is 600.5
    // seconds after mondayTen, so a pass from the 13th still blocks a new one on the 14th.
    writeActivity(R"({"date": "2026-12-13", "overtimePasses": 3, "overtimeUntil": 1797243000.5})");
    EXPECT_EQ(refusalOf(30), "An overtime pass is already active. It can’t be extended.");
    // At the exact end a new pass is granted, and the three passes of the 13th don't count against
    // the 14th.
    clock = 1797243000.5;
    EXPECT_EQ(refusalOf(30), "");
    EXPECT_EQ(valueOf("overtimeUntil"), JSONValue(1797243000.5 + 1800));
}

TEST_F(EngineOvertime, KeepsTheNumberFormsOfItsCounters)
{
    writeActivity(R"({"date": "2026-12-14", "overtimePasses": 1.0, "overtimeMinutes": 15.0})");
    EXPECT_EQ(refusalOf(30), "");
    EXPECT_EQ(layout(JSONObject{{"p", valueOf("overtimePasses")}, {"m", valueOf("overtimeMinutes")}}),
              layout(JSONObject{{"p", 2.0}, {"m", 45.0}}));
}

TEST_F(EngineOvertime, RefusesMinutesTheActivityFileCouldNotHoldWithoutWriting)
{
    // The total is 10 short of 1e12, the largest value accepted: 11 more gives 1000000000001 and
    // is refused, 10 more gives exactly 1e12 and is granted.
    const std::string stored = R"({"date": "2026-12-14", "overtimeMinutes": 999999999990})";
    writeActivity(stored);
    // 16666666666 minutes are 999999999960 seconds, which pass 1e12 once the clock is added. The
    // int64 maximum would overflow when turned into seconds, so the range has to be checked before
    // the arithmetic.
    for (std::int64_t minutes :
         {std::numeric_limits<std::int64_t>::max(), std::int64_t{16666666666}, std::int64_t{11}}) {
        SCOPED_TRACE(minutes);
        try {
            (void)engine->grantOvertime(minutes, std::nullopt);
            ADD_FAILURE() << "granted";
        } catch (const EngineError& error) {
            EXPECT_EQ(error.kind(), "ValueError");
            EXPECT_EQ(error.message(), "Invalid overtime minutes");
        }
        EXPECT_EQ(readText(root / "activity.json"), stored);
    }
    EXPECT_EQ(refusalOf(10), "");
    // The int64 minimum has no positive counterpart, so code that negated it would overflow.
    EXPECT_EQ(refusalOf(std::numeric_limits<std::int64_t>::min()), ""); // ends the pass
    EXPECT_NO_THROW((void)engine->snapshot(std::nullopt));
}

TEST_F(EngineOvertime, AnInvalidScheduleOrActivityRefusesWithoutWriting)
{
    writeState(R"({"breakLength": 121})");
    try {
        (void)engine->grantOvertime(30, std::nullopt);
        ADD_FAILURE() << "granted";
    } catch (const EngineError& error) {
        EXPECT_EQ(error.message(), "Invalid breakLength");
    }
    EXPECT_FALSE(std::filesystem::exists(root / "activity.json"));
}

class EngineResetActivity : public testing::EngineFolderTest
{
protected:
    std::vector<std::string> asideFiles()
    {
        // Directory order is unspecified, so callers search this list instead of indexing it. The
        // iterator throws when root doesn't exist, so call this after writeActivity has created
        // it.
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(root)) {
            const std::string name = entry.path().filename().string();
            if (name.rfind("activity.unreadable-", 0) == 0) {
                names.push_back(name);
            }
        }
        return names;
    }
};

TEST_F(EngineResetActivity, SetsAsideOnlyAnUnreadableFile)
{
    EXPECT_NO_THROW(engine->resetActivity()); // nothing there: nothing to do
    EXPECT_FALSE(std::filesystem::exists(root / "activity.json"));

    const std::string readable = R"({"date": "2026-12-14", "minutes": 3})";
    writeActivity(readable);
    try {
        engine->resetActivity();
        ADD_FAILURE() << "reset a readable file";
    } catch (const EngineError& error) {
        EXPECT_EQ(error.kind(), "ValueError");
        EXPECT_EQ(error.message(), "Activity is readable, so it was not reset.");
    }
    EXPECT_EQ(readText(root / "activity.json"), readable);

    struct Case
    {
        const char* content;
        // Holds a fraction of a second: 0.125 shows up as 125000 in the file name.
        double microseconds;
    };
    const Case cases[] = {{"not json", 0.125}, {R"({"minutes": -1})", 0.25}, {"[]", 0.5}, {"", 0.75}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content);
        writeActivity(c.content);
        // A different time per case gives each file its own name. These fractions are exact in
        // binary, so adding them to mondayTen doesn't round the digits.
        clock = mondayTen + c.microseconds;
        engine->resetActivity();
        EXPECT_FALSE(std::filesystem::exists(root / "activity.json"));
    }
    const std::vector<std::string> aside = asideFiles();
    ASSERT_EQ(aside.size(), 4U);
    EXPECT_NE(std::find(aside.begin(), aside.end(), "activity.unreadable-20261214-100000-125000.json"),
              aside.end());
    EXPECT_EQ(readText(root / "activity.unreadable-20261214-100000-250000.json"), R"({"minutes": -1})");

    // Counting starts again with a fresh day.
    EXPECT_EQ(engine->check("claude", "PreToolUse", std::nullopt), std::nullopt);
    EXPECT_EQ(*activity().get("date"), JSONValue("2026-12-14"));
}

} // namespace

} // namespace tarnwell::testing
