// The real `tarnwell` executable against one data folder as agents and the application use it:
// what a blocked hook says and records, an overtime pass lifting a block, and the reliability of
// "activity.json" under many hooks at once and under hooks killed at random moments.

#include "core/ChildProcess.h"
#include "core/JSONValue.h"
#include "testsupport/EngineRun.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace tarnwell::testing {

namespace {

using core::JSONObject;
using core::JSONValue;
namespace fs = std::filesystem;

// What Claude Code writes on a hook's standard input for a tool call.
const std::string toolPayload =
    R"({"session_id":"c56d","transcript_path":"/tmp/t.jsonl","cwd":"/tmp","prompt_id":"ba07",)"
    R"("permission_mode":"default","hook_event_name":"PreToolUse","tool_name":"Bash",)"
    R"("tool_input":{"command":"echo hi"},"tool_use_id":"toolu_1"})";

// Schedules whose answer does not depend on the hour the test runs at.
const char* const alwaysOpen = R"({"workingEnabled": false, "limitEnabled": false, "breaksEnabled": false})";
const char* const onStrike = R"({"paused": true})";
const char* const noWorkingDays = R"({"days": []})";

// Whether the bytes are one whole JSON object.
bool isWholeObject(const std::string& text)
{
    try {
        return core::JSON::parse(text).isObject();
    } catch (const core::JSONParseError&) {
        return false;
    }
}

class EngineHookFolder : public ScratchFolderTest
{
protected:
    EngineHookFolder() : ScratchFolderTest("tw-hook-") {}

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(ScratchFolderTest::SetUp());
        m_scratch = scratch();
        root = m_scratch / "data dir";
    }

    std::map<std::string, std::string> environment() const
    {
        return {{"TARNWELL_HOME", root.string()},
                {"HOME", m_scratch.string()},
                {"PATH", "/usr/bin:/bin"},
                {"TZ", "UTC"},
                {"TARNWELL_UI_GRANT", "1"}};
    }
    void writeState(const char* text) const
    {
        fs::create_directories(root);
        std::ofstream(root / "state.json", std::ios::binary | std::ios::trunc) << text;
    }
    EngineRun hook(const char* agent, const char* event = "PreToolUse") const
    {
        return runEngine({"hook", "--agent", agent, "--event", event}, environment(), toolPayload);
    }
    EngineRun command(const std::vector<std::string>& arguments) const
    {
        return runEngine(arguments, environment());
    }
    JSONObject activity() const
    {
        const JSONValue value = core::JSON::parse(readText(root / "activity.json"));
        return value.objectValue() != nullptr ? *value.objectValue() : JSONObject{};
    }

    // Starts a hook without waiting for it; standard input and output on /dev/null.
    core::Result<core::ChildProcess> startHook() const
    {
        const auto variables = environment();
        return core::ChildProcess::start(TW_ENGINE_BINARY,
                                         {"hook", "--agent", "claude", "--event", "PreToolUse"},
                                         core::ChildEnvironment(variables.begin(), variables.end()));
    }

    fs::path root;

private:
    fs::path m_scratch;
};

TEST_F(EngineHookFolder, ABlockedHookGivesThePolicyMessageAndRecordsTheRefusal)
{
    struct Case
    {
        const char* state;
        const char* message;
        double violations; // a strike is no attempt at overtime; off shift is
    };
    const Case cases[] = {
        {onStrike,
         "On strike. You paused your agents. Resume them from the Tarnwell menu when you’re ready.\n", 0},
        {noWorkingDays,
         "Off shift. No working days are selected, so your agents stay off duty. Add working days in "
         "Tarnwell’s Schedule.\n",
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        fs::remove_all(root);
        writeState(alwaysOpen);
        ASSERT_EQ(hook("claude").status, 0);

        writeState(c.state);
        const EngineRun blocked = hook("codex");
        EXPECT_EQ(blocked.status, 2);
        EXPECT_EQ(blocked.out, "");
        EXPECT_EQ(blocked.err, c.message);

        const JSONObject day = activity();
        EXPECT_EQ(*day.get("lastAllowed"), JSONValue(false));
        EXPECT_EQ(*day.get("codex"), JSONValue(true));
        EXPECT_EQ(day.number("violations", -1), c.violations);
        EXPECT_NE(day.object("agentEvents")->object("codex"), nullptr);
        EXPECT_EQ(day.object("agentAllowedEvents")->object("codex"), nullptr);
        EXPECT_NE(day.object("agentAllowedEvents")->object("claude"), nullptr);
        EXPECT_EQ(readText(root / "activity.json").back(), '\n');
    }
}

TEST_F(EngineHookFolder, AnOvertimePassLiftsTheOffShiftBlockAndAResetStartsAFreshDay)
{
    writeState(noWorkingDays);
    EXPECT_EQ(hook("claude").status, 2);

    const EngineRun granted = command({"overtime", "30"});
    ASSERT_EQ(granted.status, 0) << granted.err;
    const EngineRun allowed = hook("claude", "UserPromptSubmit");
    EXPECT_EQ(allowed.status, 0) << allowed.err;
    EXPECT_EQ(allowed.out, "");
    EXPECT_EQ(allowed.err, "");
    EXPECT_NE(activity().object("agentAllowedEvents")->object("claude")->get("UserPromptSubmit"), nullptr);

    ASSERT_EQ(command({"overtime", "0"}).status, 0);
    EXPECT_EQ(hook("claude").status, 2);
    EXPECT_EQ(activity().number("violations", -1), 2);
    EXPECT_EQ(activity().number("overtimePasses", -1), 1);

    // An activity file the engine cannot read blocks every check until it is set aside.
    std::ofstream(root / "activity.json", std::ios::binary | std::ios::trunc) << R"({"minutes": -1})";
    const EngineRun unreadable = hook("claude");
    EXPECT_EQ(unreadable.status, 2);
    EXPECT_NE(unreadable.err.find("Invalid minutes"), std::string::npos) << unreadable.err;
    ASSERT_EQ(command({"reset-activity"}).status, 0);
    writeState(alwaysOpen);
    EXPECT_EQ(hook("claude").status, 0);
    EXPECT_EQ(activity().number("overtimePasses", -1), 0);
    EXPECT_EQ(activity().number("violations", -1), 0);
}

// Many hooks at once against one data folder: the lock serialises every read-modify-write, so no
// count is lost, and a reader that polls the file meanwhile always finds a whole JSON object.
TEST_F(EngineHookFolder, ParallelHooksLoseNoCountAndNeverShowAPartialFile)
{
    writeState(noWorkingDays); // every check is blocked off shift and counts one violation
    constexpr int processes = 6;
    constexpr int checksEach = 12;

    std::atomic<bool> done{false};
    std::atomic<int> reads{0};
    std::atomic<int> partialReads{0};
    std::thread reader([&] {
        while (!done) {
            std::ifstream in(root / "activity.json", std::ios::binary);
            if (in) {
                std::ostringstream text;
                text << in.rdbuf();
                partialReads += isWholeObject(text.str()) ? 0 : 1;
                ++reads;
            }
            std::this_thread::yield();
        }
    });

    std::atomic<int> unexpected{0};
    std::vector<std::thread> workers;
    workers.reserve(processes);
    for (int p = 0; p < processes; ++p) {
        workers.emplace_back([&, p] {
            for (int i = 0; i < checksEach; ++i) {
                const EngineRun run = hook(p % 2 == 0 ? "claude" : "codex");
                if (run.status != 2 || run.err.rfind("Off shift.", 0) != 0) {
                    ++unexpected;
                }
            }
        });
    }
    for (std::thread& worker : workers) {
        worker.join();
    }
    done = true;
    reader.join();

    EXPECT_EQ(unexpected, 0);
    EXPECT_EQ(partialReads, 0) << "of " << reads << " reads";
    EXPECT_GT(reads, 0);
    EXPECT_EQ(activity().number("violations", -1), processes * checksEach);
}

// A hook killed at any moment (the agent's time limit, a closed terminal) never leaves a partial
// "activity.json": the file is replaced whole or not at all.
TEST_F(EngineHookFolder, AHookKilledAtRandomMomentsNeverLeavesAPartialFile)
{
    writeState(noWorkingDays);
    // Kill moments spread over the whole run of a hook: start-up, lock, read, write and rename.
    const EngineRun first = hook("claude");
    ASSERT_EQ(first.status, 2);
    const auto fullRun = std::chrono::duration_cast<std::chrono::microseconds>(first.elapsed).count();
    std::mt19937 random(20261217); // NOLINT(bugprone-random-generator-seed): the same moments every run
    // Bounded, so a first run slowed by a loaded machine cannot stretch the test.
    std::uniform_int_distribution<long> delayMicros(0, std::min(static_cast<long>(fullRun) * 3 / 2, 150000L));

    int finished = 0;
    for (int round = 0; round < 30; ++round) {
        const auto started = startHook();
        ASSERT_TRUE(started.ok()) << started.error().message;
        std::this_thread::sleep_for(std::chrono::microseconds(delayMicros(random)));
        ::kill(started->pid(), SIGKILL);
        const auto status = started->wait();
        ASSERT_TRUE(status.ok()) << status.error().message;
        finished += WIFEXITED(*status) && WEXITSTATUS(*status) == 2 ? 1 : 0;
        const std::string text = readText(root / "activity.json");
        ASSERT_TRUE(isWholeObject(text)) << "round " << round << ":\n" << text;
    }
    RecordProperty("finished", finished);

    // Every hook that got to its answer was counted, and the next check works on the file.
    const EngineRun last = hook("claude");
    EXPECT_EQ(last.status, 2) << last.err;
    EXPECT_GE(activity().number("violations", -1), finished + 2);
}

} // namespace

} // namespace tarnwell::testing
