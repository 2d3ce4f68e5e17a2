// The dashboard's readers: missing, null and mistyped values give defaults, booleans and numbers
// never stand in for each other, and wrong elements inside lists and maps are dropped.

#include "core/JSONValue.h"
#include "ui-model/Models.h"

#include <gtest/gtest.h>
#include <string>

namespace tarnwell::testing {

using namespace tarnwell::uimodel;

using namespace tarnwell;

namespace {

// Parses a literal and returns its object as a copy, which outlives the parsed value. EXPECT is
// used because ASSERT cannot return from a function with a result; JSON that is not an object
// fails the test and goes on as an empty object.
core::JSONObject object(const std::string& json)
{
    const core::JSONValue value = core::JSON::parse(json);
    EXPECT_TRUE(value.isObject()) << json;
    return value.isObject() ? *value.objectValue() : core::JSONObject{};
}

} // namespace

// Raw values are compared exactly, with no change of case and no trimming. The display name is a
// separate text: "Claude Code" is what name gives, but it is not accepted as a raw value.
TEST(AgentIDTest, RawValuesMatchExactly)
{
    EXPECT_EQ(agentIDFromRaw("claude"), AgentID::claude);
    EXPECT_EQ(agentIDFromRaw("codex"), AgentID::codex);
    for (const char* raw : {"Claude Code", "Claude", "Codex", "CODEX", "", " claude"}) {
        SCOPED_TRACE(raw);
        EXPECT_FALSE(agentIDFromRaw(raw).has_value());
    }
    EXPECT_EQ(name(AgentID::claude), "Claude Code");
    EXPECT_EQ(name(AgentID::codex), "Codex");
    EXPECT_EQ(symbol(AgentID::claude), "sparkle");
    EXPECT_EQ(symbol(AgentID::codex), "terminal");
    EXPECT_EQ(allAgentIDs[0], AgentID::claude);
}

TEST(ActivitySnapshotTest, ScalarFieldsTakeOnlyTheirOwnKind)
{
    struct Case
    {
        const char* json;
        ActivitySnapshot expected;
    };
    // Expected result for the case with right kinds throughout. Fractions are kept, as in 1.5
    // violations, and a lastCheck of 0 is a real value, not an absent one.
    ActivitySnapshot numbers;
    numbers.date = "2026-12-15";
    numbers.minutes = 42;
    numbers.breaks = 2;
    numbers.violations = 1.5;
    numbers.longest = 30;
    numbers.sessionMinutes = 12;
    numbers.lastCheck = 0;
    numbers.lastBreak = 100.25;
    numbers.overtimeUntil = 200;
    numbers.overtimePasses = 3;
    numbers.firstAllowed = 50;
    ActivitySnapshot emptyDate;
    emptyDate.date = "";

    // The third case gives each field a value of the wrong kind and expects the same result as an
    // empty object. One bad field must neither throw nor leave a half-converted number behind.
    const Case cases[] = {
        {"{}", ActivitySnapshot{}},
        {R"({"date":"2026-12-15","minutes":42,"breaks":2.0,"violations":1.5,"longest":30,"sessionMinutes":12,
             "lastCheck":0,"lastBreak":100.25,"overtimeUntil":200,"overtimePasses":3,"firstAllowed":50})",
         numbers},
        // Booleans are not numbers, texts that spell numbers are not numbers, null is nothing.
        {R"({"date":7,"minutes":true,"breaks":"2","violations":null,"longest":[1],"sessionMinutes":{},
             "lastCheck":true,"lastBreak":false,"overtimeUntil":"200","overtimePasses":null,"firstAllowed":"50"})",
         ActivitySnapshot{}},
        {R"({"date":""})", emptyDate},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(ActivitySnapshot::read(object(c.json)), c.expected);
    }
}

// Elements that are not numbers are dropped first and the rest counted afterwards. Seven left over
// are taken; six or eight give seven zeros, with no padding and no cutting.
TEST(ActivitySnapshotTest, WeekNeedsExactlySevenNumbers)
{
    const std::vector<double> zeros(7, 0.0);
    struct Case
    {
        const char* week;
        std::vector<double> expected;
    };
    // In the third row nine elements lose a text and a null, which leaves seven. Values of another
    // kind, such as an object or a single number, give zeros like a list of the wrong length.
    const Case cases[] = {
        {"[1,2,3,4,5,6,7]", {1, 2, 3, 4, 5, 6, 7}},
        // A boolean among eight elements is skipped, leaving seven numbers.
        {"[1,true,2,3,4,5,6,7.5]", {1, 2, 3, 4, 5, 6, 7.5}},
        {"[1,\"x\",null,2,3,4,5,6,7]", {1, 2, 3, 4, 5, 6, 7}},
        {"[1,2,3,4,5,6]", zeros},
        {"[1,2,3,4,5,6,7,8]", zeros},
        {"[]", zeros},
        {"{\"0\":1}", zeros},
        {"7", zeros},
        {"null", zeros},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.week);
        EXPECT_EQ(ActivitySnapshot::read(object(std::string("{\"week\":") + c.week + "}")).week, c.expected);
    }
    // A snapshot made without reading has the same seven zeros, so code that uses the week can
    // count on seven elements in either case.
    EXPECT_EQ(ActivitySnapshot{}.week, zeros);
}

TEST(ActivitySnapshotTest, MetricsCarryLastCheckOnlyWhenPresent)
{
    // lastCheck is a boolean here and so reads as absent, which must keep its key out of the
    // figures instead of adding it as 0. The breaks value is read but has no place in the figures.
    const ActivitySnapshot withoutCheck =
        ActivitySnapshot::read(object(R"({"minutes":5,"sessionMinutes":2,"lastCheck":true,"lastBreak":9,
                                           "overtimeUntil":11,"breaks":4})"));
    EXPECT_FALSE(withoutCheck.lastCheck.has_value());
    EXPECT_EQ(withoutCheck.metrics(),
              (core::ActivityFigures{
                  {"minutes", 5}, {"sessionMinutes", 2}, {"lastBreak", 9}, {"overtimeUntil", 11}}));

    // Zero is present, so the key appears: four fixed figures plus lastCheck make five. The fixed
    // ones are there although the JSON names none of them.
    const ActivitySnapshot zeroCheck = ActivitySnapshot::read(object(R"({"lastCheck":0})"));
    ASSERT_TRUE(zeroCheck.lastCheck.has_value());
    EXPECT_EQ(zeroCheck.metrics().at("lastCheck"), 0);
    EXPECT_EQ(zeroCheck.metrics().size(), 5u);
}

TEST(ActivitySnapshotTest, WeekTotalsHistoryAndEvents)
{
    const ActivitySnapshot snapshot = ActivitySnapshot::read(object(R"({
        "weekMetrics": {"minutes": 300, "breaks": true, "violations": 2, "longest": "9", "overtimePasses": 1},
        "dayHistory": {"2026-12-14": {}, "2026-12-13": 5, "2026-12-12": {"minutes": 60, "breaks": 1},
                       "2026-12-11": null},
        "agentEvents": {"claude": 5, "someone": {"PreToolUse": 10, "UserPromptSubmit": false}},
        "agentAllowedEvents": ["claude"]
    })"));
    // The members are minutes, breaks, violations, longest and overtime passes. The boolean breaks
    // and the text "9" read as 0 without spoiling the values beside them.
    EXPECT_EQ(snapshot.weekTotals, (ActivitySnapshot::DaySummary{300, 0, 2, 0, 1}));

    // Days whose value is a number or null are dropped, while an empty object stays as a day of
    // zeros. The size is checked first because at throws on a missing key.
    ASSERT_EQ(snapshot.dayHistory.size(), 2u);
    EXPECT_EQ(snapshot.dayHistory.at("2026-12-14"), ActivitySnapshot::DaySummary{});
    EXPECT_EQ(snapshot.dayHistory.at("2026-12-12"), (ActivitySnapshot::DaySummary{60, 1, 0, 0, 0}));

    // An agent whose value is not an object stays, with no events; unknown agent keys stay too.
    ASSERT_EQ(snapshot.agentEvents.size(), 2u);
    EXPECT_TRUE(snapshot.agentEvents.at("claude").empty());
    // The boolean count is dropped, not stored as 0, so a key in this map stands for a number that
    // was really given.
    EXPECT_EQ(snapshot.agentEvents.at("someone"), (std::map<std::string, double>{{"PreToolUse", 10}}));
    // A list in place of the map gives an empty map, even though it names an agent.
    EXPECT_TRUE(snapshot.agentAllowedEvents.empty());

    // "weekMetrics" that is not an object leaves the totals at zero.
    EXPECT_EQ(ActivitySnapshot::read(object(R"({"weekMetrics":[1,2]})")).weekTotals,
              ActivitySnapshot::DaySummary{});
}

TEST(AgentInfoTest, FieldsByKind)
{
    const AgentInfo full = AgentInfo::read(object(R"({
        "detected": true, "installed": false, "executable": "/usr/bin/claude", "version": "2.0.1",
        "error": "", "executableError": "missing", "launcherWarning": "odd", "hooksEnabled": false,
        "hooksDisabledReason": "policy", "runtimeMissing": true, "hooksChanged": true, "engineOutdated": true,
        "configuredAt": 100, "lastCheckAt": 200.5, "lastAllowedAt": 150,
        "receivedEvents": {"PreToolUse": 120, "UserPromptSubmit": "130", "Other": true}
    })"));
    // Fields that are not set here keep their defaults. That covers installed, which the JSON
    // gives as false, the same as its default.
    AgentInfo expected;
    expected.detected = true;
    expected.executable = "/usr/bin/claude";
    expected.version = "2.0.1";
    expected.error = "";
    expected.executableError = "missing";
    expected.launcherWarning = "odd";
    expected.hooksEnabled = false;
    expected.hooksDisabledReason = "policy";
    expected.runtimeMissing = true;
    expected.hooksChanged = true;
    expected.engineOutdated = true;
    expected.configuredAt = 100;
    expected.lastCheckAt = 200.5;
    expected.lastAllowedAt = 150;
    // The text "130" and the boolean are dropped one by one, and the good count beside them stays.
    expected.receivedEvents = {{"PreToolUse", 120}};
    EXPECT_EQ(full, expected);

    // No "hooksEnabled" stays absent; a null time reads 0; 1 is not true.
    const AgentInfo sparse = AgentInfo::read(
        object(R"({"lastCheckAt": null, "detected": 1, "version": 2, "receivedEvents": [1]})"));
    // A null time, the number 1 for a boolean, a number for a text and a list for a map leave the
    // record equal to a fresh one.
    EXPECT_EQ(sparse, AgentInfo{});
    // hooksEnabled has three states: true, false and not reported. Reading a missing value as
    // false would claim that hooks are switched off.
    EXPECT_FALSE(sparse.hooksEnabled.has_value());
}

TEST(IntegrationInfoTest, AgentsRule)
{
    // Never scanned: missing, or not an object.
    for (const char* json : {"{}", R"({"agents":["claude"]})", R"({"agents":null})", R"({"agents":true})"}) {
        SCOPED_TRACE(json);
        const IntegrationInfo info = IntegrationInfo::read(object(json));
        // scanned tells whether an agents object was given. Asking for an agent still works
        // without one and yields a default record, so callers need no check first.
        EXPECT_FALSE(info.scanned());
        EXPECT_EQ(info.agent(AgentID::claude), AgentInfo{});
    }

    // An empty object counts as a scan that found nothing, which differs from no scan although
    // both give default records.
    const IntegrationInfo empty = IntegrationInfo::read(object(R"({"agents":{}})"));
    EXPECT_TRUE(empty.scanned());
    EXPECT_TRUE(empty.agents->empty());
    EXPECT_EQ(empty.agent(AgentID::codex), AgentInfo{});

    // One of the four entries survives. "codex" has a value that is not an object, and "Claude"
    // and "gemini" are not exact raw values. This is stricter than agentEvents, which keeps
    // unknown keys.
    const IntegrationInfo mixed = IntegrationInfo::read(object(
        R"({"agents":{"claude":{"installed":true},"codex":5,"Claude":{"detected":true},"gemini":{}}})"));
    ASSERT_TRUE(mixed.scanned());
    ASSERT_EQ(mixed.agents->size(), 1u);
    EXPECT_TRUE(mixed.agent(AgentID::claude).installed);
    EXPECT_EQ(mixed.agent(AgentID::codex), AgentInfo{});
}

TEST(IntegrationInfoTest, ConnectionRule)
{
    // Success must be the boolean true, so the number 1 counts as a failure, and with no error
    // text it becomes "Unknown error". The key "other" is dropped because it is no known agent.
    const IntegrationInfo info = IntegrationInfo::read(object(R"({"connectionResults":{
        "claude": {"success": 1},
        "codex": {"success": false, "error": "no settings"},
        "other": {"success": false, "error": "ignored"}
    }})"));
    EXPECT_EQ(info.connectionErrors, (std::map<AgentID, std::string>{{AgentID::claude, "Unknown error"},
                                                                     {AgentID::codex, "no settings"}}));

    struct Case
    {
        const char* results;
        std::optional<std::string> claudeError;
    };
    // Success decides before the error text does, so a stale error beside true is ignored. A
    // missing success is a failure. An error of the wrong kind is replaced by "Unknown error", but
    // an empty text is kept. A result that is not an object records no error.
    const Case cases[] = {
        {R"({"claude":{"success":true,"error":"stale"}})", std::nullopt},
        {R"({"claude":{"error":"boom"}})", "boom"},
        {R"({"claude":{"success":false,"error":7}})", "Unknown error"},
        {R"({"claude":{"success":"true"}})", "Unknown error"},
        {R"({"claude":{"success":false,"error":""}})", ""},
        {R"({"claude":"failed"})", std::nullopt},
        {R"(["claude"])", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.results);
        const IntegrationInfo one =
            IntegrationInfo::read(object(std::string(R"({"connectionResults":)") + c.results + "}"));
        const auto found = one.connectionErrors.find(AgentID::claude);
        // An optional keeps "no entry" apart from an entry with empty text, since both occur among
        // the cases.
        const std::optional<std::string> error =
            found == one.connectionErrors.end() ? std::nullopt : std::optional(found->second);
        EXPECT_EQ(error, c.claudeError);
    }
}

TEST(IntegrationInfoTest, OptionalFieldsAndSelfTest)
{
    struct Case
    {
        const char* json;
        std::optional<IntegrationInfo::SelfTest> selfTest;
        std::optional<bool> stateValid;
    };
    // A selfTest object is enough to say that a test ran, and it passed only if the boolean true
    // says so. Anything but an object leaves it absent. stateValid likewise stays absent unless it
    // is a boolean, so false is never made up from a wrong kind.
    const Case cases[] = {
        {R"({"selfTest":{}})", IntegrationInfo::SelfTest{false}, std::nullopt},
        {R"({"selfTest":{"passed":true}})", IntegrationInfo::SelfTest{true}, std::nullopt},
        {R"({"selfTest":{"passed":1}})", IntegrationInfo::SelfTest{false}, std::nullopt},
        {R"({"selfTest":true})", std::nullopt, std::nullopt},
        {R"({"stateValid":"true"})", std::nullopt, std::nullopt},
        {R"({"stateValid":false})", std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        const IntegrationInfo info = IntegrationInfo::read(object(c.json));
        EXPECT_EQ(info.selfTest, c.selfTest);
        EXPECT_EQ(info.stateValid, c.stateValid);
    }

    const IntegrationInfo info = IntegrationInfo::read(object(
        R"({"busy":true,"error":"failed","reason":"off shift","runtimeScriptExists":true,"engineId":"abc"})"));
    EXPECT_TRUE(info.busy);
    EXPECT_EQ(info.error, "failed");
    EXPECT_EQ(info.reason, "off shift");
    EXPECT_TRUE(info.runtimeScriptExists);
    EXPECT_EQ(info.engineId, "abc");
    // An empty engine id is treated as absent, unlike the empty error texts above, which are kept.
    EXPECT_FALSE(IntegrationInfo::read(object(R"({"engineId":""})")).engineId.has_value());

    // Each field has the wrong kind, and the whole record is compared so that none of them can
    // slip through as a converted value.
    const IntegrationInfo wrong = IntegrationInfo::read(
        object(R"({"busy":1,"error":null,"reason":false,"runtimeScriptExists":"yes","engineId":3})"));
    EXPECT_EQ(wrong, IntegrationInfo{});
}

TEST(SetupProgressTest, OnlyBooleansCount)
{
    struct Case
    {
        const char* json;
        bool completed;
        bool skipped;
    };
    // The fourth case mixes the two: the number 1 is ignored while skipped still counts, so the
    // setup is finished through skipped alone.
    const Case cases[] = {
        {"{}", false, false},
        {R"({"completed":true})", true, false},
        {R"({"completed":1})", false, false},
        {R"({"completed":1,"skipped":true})", false, true},
        {R"({"completed":"true","skipped":null})", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        const SetupProgress progress = SetupProgress::read(object(c.json));
        EXPECT_EQ(progress, (SetupProgress{c.completed, c.skipped}));
        // Either flag on its own ends the setup.
        EXPECT_EQ(progress.finished(), c.completed || c.skipped);
    }
}

TEST(PlatformInfoTest, DefaultsAndLoginStatusRawValues)
{
    // Made without any JSON, so these are the values a caller sees before anything is filled in.
    const PlatformInfo info;
    EXPECT_EQ(info.loginStatus, PlatformInfo::LoginStatus::unavailable);
    EXPECT_TRUE(info.runtimeBundled);
    EXPECT_EQ(info.appVersion, "Development");
    EXPECT_EQ(info.dataPath, "~/.config/tarnwell");
    EXPECT_EQ(info.updates, UpdateInfo{});

    // Goes from text to status and back, so the two conversions must agree for each of the four
    // texts.
    for (const char* raw : {"enabled", "requiresApproval", "disabled", "unavailable"}) {
        SCOPED_TRACE(raw);
        const auto status = loginStatusFromRaw(raw);
        ASSERT_TRUE(status.has_value());
        EXPECT_EQ(rawValue(*status), raw);
    }
    // Raw values are case-sensitive here as well.
    EXPECT_FALSE(loginStatusFromRaw("Enabled").has_value());
}

// The identity is the date as text, a hyphen and the summary, so a change in how dates are written
// would change the identity of entries already saved.
TEST(OutsideChangeTest, IdentityUsesShortestRoundTripDate)
{
    struct Case
    {
        double date;
        const char* id;
    };
    // Whole dates get ".0", and other dates have the fewest digits that read back as the same
    // number, so 0.1 stays "0.1". Plain notation holds down to 0.0001, while 0.00001 becomes
    // "1e-05" and 1e16 becomes "1e+16".
    const Case cases[] = {
        {12, "12.0-x"},
        {12.25, "12.25-x"},
        {1765800000.5, "1765800000.5-x"},
        {0.1, "0.1-x"},
        {0, "0.0-x"},
        {-3, "-3.0-x"},
        // Whole seconds whose exponent form would be shorter still read in plain notation.
        {1700000000, "1700000000.0-x"},
        {100000, "100000.0-x"},
        {0.0001, "0.0001-x"},
        {1e-05, "1e-05-x"},
        {1e16, "1e+16-x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ((OutsideChange{c.date, "x"}).id(), c.id);
    }
}

} // namespace tarnwell::testing
