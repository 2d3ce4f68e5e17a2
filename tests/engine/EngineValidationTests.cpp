// The engine's checks of "state.json" and "activity.json", and the day roll-over golden files.

#include "EngineTestSupport.h"
#include "engine/Engine.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace tarnwell::testing {

using namespace tarnwell::engine;

namespace {

using core::CivilDate;
using core::JSONObject;
using core::JSONValue;
using core::QuorinSchedule;
using testing::layout;
using testing::parseObject;

// The message of the EngineError the call throws, or "" when it passes.
template <typename Call> std::string failureOf(Call&& call)
{
    // Checks the error kind on the way, so each table case that fails also proves it is a
    // ValueError. An exception of another type isn't caught here and fails the test.
    try {
        call();
    } catch (const EngineError& error) {
        EXPECT_EQ(error.kind(), "ValueError");
        return error.message();
    }
    return "";
}

TEST(EngineValidateState, MessagesNameTheFirstBadSettingInTheEnginesOrder)
{
    // One row is one settings object and the message it must give; an empty message means it must
    // pass.
    struct Case
    {
        const char* settings;
        const char* message;
    };
    // Rows sit on both sides of a limit where they can: dailyLimit 1440.0 passes and 1440.5 fails,
    // breakLength 120 passes and 121 fails. Number forms matter by key: version 1.0 is accepted,
    // while a day written 1.0 is refused. In a raw string the \n reaches the JSON parser as an
    // escape, so that start value ends in a real newline.
    const Case cases[] = {
        {R"({})", ""},
        {R"({"dailyLimit": 1440.0, "breakLength": 120, "days": []})", ""},
        {R"({"start": "00:00", "end": "23:59", "days": [6, 0, 3]})", ""},
        {R"({"breakUntil": -0.0, "snoozeUntil": 1e12, "version": 1.0})", ""},
        {R"({"paused": 1})", "Invalid paused"},
        {R"({"workingEnabled": null})", "Invalid workingEnabled"},
        {R"({"notifications": "false"})", "Invalid notifications"},
        {R"({"limitEnabled": 0, "workingEnabled": 0})", "Invalid workingEnabled"},
        {R"({"start": "24:00"})", "Invalid start"},
        {R"({"start": "9:00"})", "Invalid start"},
        {R"({"start": "09:60"})", "Invalid start"},
        {R"({"start": "09:00\n"})", "Invalid start"},
        {R"({"end": "9:30"})", "Invalid end"},
        {R"({"end": 930})", "Invalid end"},
        {R"({"days": [1, 1]})", "Invalid working days"},
        {R"({"days": [1.0]})", "Invalid working days"},
        {R"({"days": [7]})", "Invalid working days"},
        {R"({"days": [-1]})", "Invalid working days"},
        {R"({"days": "1,2"})", "Invalid working days"},
        {R"({"days": [true]})", "Invalid working days"},
        {R"({"dailyLimit": 0})", "Invalid dailyLimit"},
        {R"({"dailyLimit": 1440.5})", "Invalid dailyLimit"},
        {R"({"dailyLimit": "240"})", "Invalid dailyLimit"},
        {R"({"breakEvery": 0.5})", "Invalid breakEvery"},
        {R"({"breakLength": 121})", "Invalid breakLength"},
        {R"({"breakUntil": 1e13})", "Invalid breakUntil"},
        {R"({"breakUntil": -1})", "Invalid breakUntil"},
        {R"({"breakUntil": true})", "Invalid breakUntil"},
        {R"({"snoozeUntil": null})", "Invalid snoozeUntil"},
        {R"({"version": 2})", "Unsupported settings version"},
        {R"({"version": "1"})", "Unsupported settings version"},
        // The version is checked last: another bad value wins.
        {R"({"version": 2, "start": "9:00"})", "Invalid start"},
        {R"({"version": 2, "breakUntil": -5})", "Invalid breakUntil"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings);
        EXPECT_EQ(failureOf([&] { (void)TarnwellEngine::validateState(parseObject(c.settings)); }),
                  c.message);
    }
}

TEST(EngineValidateState, MergesOverTheDefaultsInTheirOrderAndBuildsTheSchedule)
{
    // The input has its keys out of order and one unknown key, so the result shows that order
    // comes from the defaults. The days stay 5, 0 as given, and a start equal to the default end
    // of 22:00 is accepted.
    const auto [schedule, merged] = TarnwellEngine::validateState(parseObject(
        R"({"extra": 1, "paused": true, "dailyLimit": 90.5, "days": [5, 0], "start": "22:00", "version": 1})"));

    EXPECT_EQ(layout(merged),
              layout(parseObject(R"({"version": 1, "workingEnabled": true, "start": "22:00", "end": "22:00",
                "days": [5, 0], "limitEnabled": true, "dailyLimit": 90.5, "breaksEnabled": true,
                "breakEvery": 120, "breakLength": 15, "paused": true, "breakUntil": 0, "snoozeUntil": 0,
                "notifications": false})")));
    EXPECT_FALSE(merged.contains("extra"));

    // Begins with the struct's own defaults and changes the four given settings, so this also
    // fails if those defaults drift from the ones validateState merges in.
    QuorinSchedule expected;
    expected.paused = true;
    expected.dailyLimit = 90.5;
    expected.days = {5, 0};
    expected.start = "22:00";
    EXPECT_EQ(schedule, expected);
}

TEST(EngineValidateActivity, MessagesNameTheFirstBadValue)
{
    struct Case
    {
        const char* activity;
        const char* message;
    };
    // Rows with two bad values pin the order of the checks: breaks before overtimePasses, number
    // keys before claude, agent events before history, history before dayHistory. Unknown keys are
    // let through, both at the top and inside a day summary, but an unknown agent or event name is
    // refused.
    const Case cases[] = {
        {R"({})", ""},
        {R"({"unknown": [1], "minutes": 0, "overtimeUntil": 1e12, "lastAllowed": false})", ""},
        {R"({"date": "2024-02-29"})", ""},
        {R"({"agentEvents": {"claude": {"PreToolUse": 1, "UserPromptSubmit": 2.5}, "codex": {}}})", ""},
        {R"({"dayHistory": {"2026-12-01": {"minutes": 1, "other": "not checked"}}})", ""},
        {R"({"minutes": -1})", "Invalid minutes"},
        {R"({"minutes": true})", "Invalid minutes"},
        {R"({"sessionMinutes": "5"})", "Invalid sessionMinutes"},
        {R"({"overtimeMinutes": 1.5e12})", "Invalid overtimeMinutes"},
        {R"({"lastCheck": null})", "Invalid lastCheck"},
        // The number keys are checked first, in their own order.
        {R"({"claude": "yes", "overtimePasses": -1, "breaks": -2})", "Invalid breaks"},
        {R"({"claude": "yes"})", "Invalid claude"},
        {R"({"lastAllowed": 1})", "Invalid lastAllowed"},
        {R"({"date": "2023-02-29"})", "Invalid isoformat string"},
        {R"({"date": "2026-02-30"})", "Invalid isoformat string"},
        {R"({"date": "+024-01-01"})", "Invalid isoformat string"},
        {R"({"date": 20261214})", "Invalid isoformat string"},
        {R"({"agentEvents": []})", "Invalid agent events"},
        {R"({"agentEvents": {"gemini": {}}})", "Invalid agent events"},
        {R"({"agentAllowedEvents": {"claude": 5}})", "Invalid agent events"},
        {R"({"agentEvents": {"claude": {"Stop": 5}}})", "Invalid agent event"},
        {R"({"agentEvents": {"codex": {"PreToolUse": -5}}})", "Invalid event timestamp"},
        {R"({"history": [], "agentEvents": {"x": 1}})", "Invalid agent events"},
        {R"({"history": []})", "Invalid history"},
        {R"({"history": {}, "dayHistory": 3})", "Invalid dayHistory"},
        {R"({"history": {"2026-13-01": 4}})", "Invalid isoformat string"},
        {R"({"history": {"2026-12-01": "4"}})", "Invalid history minutes"},
        {R"({"dayHistory": {"2026-1-01": {}}})", "Invalid isoformat string"},
        {R"({"dayHistory": {"2026-12-01": 4}})", "Invalid day summary"},
        {R"({"dayHistory": {"2026-12-01": {"breaks": -1}}})", "Invalid breaks"},
        {R"({"dayHistory": {"2026-12-01": {"overtimePasses": 1e13}}})", "Invalid overtimePasses"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.activity);
        EXPECT_EQ(failureOf([&] { TarnwellEngine::validateActivity(parseObject(c.activity)); }), c.message);
    }
}

TEST(EngineIsDay, AcceptsOnlyRealGregorianDaysInTheFixedForm)
{
    // 2000 is a leap year because it divides by 400; 1900 in the list below divides by 100 but not
    // by 400, so it has no 29 February.
    for (const char* day : {"2024-02-29", "2000-02-29", "0001-01-01", "9999-12-31", "2026-12-14"}) {
        EXPECT_TRUE(TarnwellEngine::isDay(day)) << day;
    }
    // Several of these are ten characters long, such as "2026-1-014", "+024-01-01" and "2026-12-1
    // ", so a length check is not enough. A lenient number parser would take the sign or the
    // space, so each position must hold an ASCII digit or a hyphen.
    for (const char* text :
         {"2023-02-29", "1900-02-29", "0000-01-01", "2026-00-10", "2026-04-31", "2026-1-014", "+024-01-01",
          "2026-12-1 ", "2026/12/14", "20261214", "", "2026-12-14T", "２０２６-12-14"}) {
        EXPECT_FALSE(TarnwellEngine::isDay(text)) << text;
    }
}

// Golden files: each holds the moment, the settings, the stored activity and the exact result of
// the roll-over, key order and number forms included.
class EngineNormalize : public testing::EngineFolderTest
{
};

TEST_F(EngineNormalize, MatchesTheGoldenFiles)
{
    const std::filesystem::path folder = std::filesystem::path(TW_TEST_DATA_DIR) / "engine" / "normalize";
    // Collected and sorted first because directory order is unspecified; the cases then run in the
    // same order everywhere.
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    // Without this an empty folder would run no cases and still pass.
    ASSERT_GE(files.size(), 10U);

    for (const auto& file : files) {
        SCOPED_TRACE(file.filename().string());
        const JSONObject golden = parseObject(testing::readText(file));
        // Results are dereferenced unchecked, so each golden file must hold "now", "state",
        // "activity" and "expected".
        const double now = *golden.get("now")->doubleValue();
        // The settings go through validateState first, so normalize gets the merged object and a
        // golden file may leave out settings that keep their defaults.
        const auto [schedule, stateObject] = TarnwellEngine::validateState(*golden.object("state"));
        const JSONObject result =
            engine->normalize(*golden.object("activity"), momentFromEpochSeconds(now), schedule, stateObject);
        EXPECT_EQ(layout(result), layout(*golden.object("expected")));
        // A second pass at the same moment changes nothing more: a settled break is not counted twice.
        EXPECT_EQ(layout(engine->normalize(result, momentFromEpochSeconds(now), schedule, stateObject)),
                  layout(result));
    }
}

TEST_F(EngineNormalize, KeepsTheSixtyLatestDaysInDateOrder)
{
    // Sixty days filed in reverse order up to 2026-12-12; the roll-over of 2026-12-13 makes 61.
    JSONObject history;
    JSONObject dayHistory;
    const CivilDate last{2026, 12, 12};
    // Adds the newest day first, from 2026-12-12 back 59 days to 2026-10-14. That is the reverse
    // of the wanted order, so a roll-over that merely appended the new day would fail the sorted
    // check.
    for (int back = 0; back < 60; ++back) {
        const std::string day = last.addingDays(-back).dayKey();
        history.set(day, JSONValue(back));
        dayHistory.set(day, JSONValue(JSONObject{{"minutes", JSONValue(back)}}));
    }
    // The stored date is the day before mondayTen, which makes normalize roll over and file the
    // 7.25 minutes under 2026-12-13.
    JSONObject stored{{"date", JSONValue("2026-12-13")},
                      {"minutes", JSONValue(7.25)},
                      {"history", JSONValue(history)},
                      {"dayHistory", JSONValue(dayHistory)}};
    const auto [schedule, stateObject] = TarnwellEngine::validateState({});
    const JSONObject result =
        engine->normalize(stored, momentFromEpochSeconds(testing::mondayTen), schedule, stateObject);

    for (const char* key : {"history", "dayHistory"}) {
        SCOPED_TRACE(key);
        // The keys come in stored order. Day keys have fixed width with the year first, so sorting
        // them as text is the same as sorting by date.
        const std::vector<std::string> days = result.object(key)->keys();
        // Stops the test here on a wrong count, since front and back on an empty list would be
        // undefined.
        ASSERT_EQ(days.size(), 60U);
        EXPECT_TRUE(std::is_sorted(days.begin(), days.end()));
        EXPECT_EQ(days.front(), "2026-10-15"); // 2026-10-14, the earliest, is gone
        EXPECT_EQ(days.back(), "2026-12-13");
    }
    EXPECT_EQ(*result.object("history")->get("2026-12-13"), JSONValue(7.25));
}

TEST_F(EngineNormalize, RefusesAnInvalidActivityAndFollowsTheCalendarsZone)
{
    // Named apart (not a structured binding) so the lambda can capture them with every compiler.
    const auto validated = TarnwellEngine::validateState({});
    const auto& schedule = validated.first;
    const auto& stateObject = validated.second;
    // normalize checks the activity itself, so callers get the same message as from
    // validateActivity.
    EXPECT_EQ(failureOf([&] {
                  (void)engine->normalize(parseObject(R"({"minutes": -1})"),
                                          momentFromEpochSeconds(testing::mondayTen), schedule, stateObject);
              }),
              "Invalid minutes");

    // 23:30 UTC on Monday is already Tuesday in Tokyo.
    const tarnwell::testing::ScopedTimeZone tokyo("Asia/Tokyo");
    // 1797206400 is midnight UTC on 2026-12-14. Adding 23.5 hours gives 23:30, which is 08:30 on
    // the 15th in Tokyo at UTC+9. An empty activity is enough, as normalize fills in the date.
    const JSONObject result =
        engine->normalize({}, momentFromEpochSeconds(1797206400 + 23.5 * 3600), schedule, stateObject);
    EXPECT_EQ(*result.get("date"), JSONValue("2026-12-15"));
}

} // namespace

} // namespace tarnwell::testing
