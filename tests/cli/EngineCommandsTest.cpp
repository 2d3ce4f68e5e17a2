// End-to-end runs of the built engine executable: the command table's usage, the hook's exit
// statuses and output discipline, its refusals before the lock, fail-closed errors, and the
// overtime and reset-activity commands.

#include "core/EngineCommand.h"
#include "core/JSONValue.h"
#include "engine/ActivityLock.h"
#include "testsupport/EngineRun.h"

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace tarnwell::testing {

using namespace tarnwell;
using tarnwell::testing::EngineRun;
using tarnwell::testing::readText;
using tarnwell::testing::runEngine;
using tarnwell::testing::writeText;
namespace fs = std::filesystem;

namespace {

// Sets an engine failure apart from a policy block, as both exit with 2. The apostrophe is the
// typographic one, and the comparison is byte for byte.
constexpr std::string_view failurePrefix = "Tarnwell couldn’t check this request: ";

// Runs the engine against `m_data` inside a fresh scratch folder. Tests set the scene with
// writeState or writeText, call run, then read the outcome from the exit status, the streams and
// the files left behind.
class EngineCommands : public tarnwell::testing::ScratchFolderTest
{
protected:
    EngineCommands() : ScratchFolderTest("tarnwell-cli-test-") {}

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(ScratchFolderTest::SetUp());
        m_root = scratch();
        // Only named here, not created, so a test can tell whether a command made the folder.
        m_data = m_root / "data";
    }

    // Values in `extra` replace the defaults of the same name. TARNWELL_UI_GRANT is not among the
    // defaults, so runs have no grant unless a test passes one. The fixed time zone keeps results
    // independent of the machine's.
    std::map<std::string, std::string> environment(const std::map<std::string, std::string>& extra = {}) const
    {
        std::map<std::string, std::string> env{{"TARNWELL_HOME", m_data.string()},
                                               {"HOME", m_root.string()},
                                               {"PATH", "/usr/bin:/bin"},
                                               {"TZ", "UTC"}};
        for (const auto& [name, value] : extra) {
            env[name] = value;
        }
        return env;
    }

    // The environment is built anew for each call, so a grant given to one run doesn't carry over
    // to the next.
    EngineRun run(const std::vector<std::string>& arguments,
                  const std::map<std::string, std::string>& extra = {}, const std::string& input = {}) const
    {
        return runEngine(arguments, environment(extra), input);
    }

    // "state.json" with the defaults and the given changes.
    void writeState(std::initializer_list<core::JSONObject::Member> changes) const
    {
        // Starts from the defaults on every call: changes from an earlier writeState are not kept
        // and must be repeated, as the paused case does with workingEnabled.
        core::JSONObject state{{"version", core::JSONValue(1)}, {"workingEnabled", core::JSONValue(true)}};
        for (const auto& [key, value] : changes) {
            state.set(key, value);
        }
        writeText(m_data / "state.json", core::JSON::format(core::JSONValue(state)) + "\n");
    }
    core::JSONObject activity() const
    {
        // Reads the file again on each call, so it shows the state after the latest run. Content
        // that isn't an object gives an empty one, and lookups then fail as missing keys.
        core::JSONValue value = core::JSON::parse(readText(m_data / "activity.json"));
        return value.objectValue() != nullptr ? *value.objectValue() : core::JSONObject{};
    }

    fs::path m_root;
    fs::path m_data;
};

} // namespace

TEST_F(EngineCommands, UsageComesFromTheCommandTable)
{
    // Without a command the usage is an error: exit 2 on standard error. Asked for with `help`,
    // the list goes to standard output with exit 0.
    const EngineRun none = run({});
    EXPECT_EQ(none.status, 2);
    EXPECT_EQ(none.out, "");
    EXPECT_EQ(none.err.rfind("usage: tarnwell <command> [options]\n", 0), 0U) << none.err;

    const EngineRun help = run({"help"});
    EXPECT_EQ(help.status, 0);
    for (const char* name : {"hook", "overtime", "reset-activity"}) {
        // The line break and two spaces tie the match to the start of a table row, so a name
        // mentioned within a description doesn't count.
        EXPECT_NE(help.out.find(std::string("\n  ") + name), std::string::npos) << name;
    }

    const EngineRun unknown = run({"frobnicate"});
    EXPECT_EQ(unknown.status, 2);
    EXPECT_NE(unknown.err.find("unknown command frobnicate"), std::string::npos);
    // None of the three runs may create the data folder.
    EXPECT_FALSE(fs::exists(m_data));
}

// The application names the engine's commands through core's table: the built engine must know
// every one of them. An option no command takes keeps each run from doing anything.
TEST_F(EngineCommands, KnowsEveryCommandTheApplicationNames)
{
    const EngineRun help = run({"help"});
    for (const std::string_view name : core::engineCommandNames) {
        SCOPED_TRACE(std::string(name));
        const EngineRun named = run({std::string(name), "--no-such-option"});
        // Only the wording is checked, not the status, because a known command is expected to
        // refuse the made-up option.
        EXPECT_EQ(named.err.find("unknown command"), std::string::npos) << named.err;
        const std::string listed = "\n  " + std::string(name);
        // The name must be followed by a space or a line break to count as whole: a row for
        // `uninstall-claude` must not satisfy the search for `uninstall`.
        EXPECT_TRUE(help.out.find(listed + " ") != std::string::npos ||
                    help.out.find(listed + "\n") != std::string::npos)
            << help.out;
    }
}

TEST_F(EngineCommands, HookWithoutOptionsAsTheSelfTestRunsIt)
{
    // Working hours off: allowed, silent, exit 0.
    writeState({{"workingEnabled", core::JSONValue(false)}});
    const EngineRun allowed = run({"hook"});
    EXPECT_EQ(allowed.status, 0);
    EXPECT_EQ(allowed.out, "");
    EXPECT_EQ(allowed.err, "");
    // Without options the check is credited to Claude, and with no event named, "agentEvents"
    // stays absent.
    const core::JSONObject recorded = activity();
    ASSERT_NE(recorded.get("claude"), nullptr);
    EXPECT_TRUE(recorded.get("claude")->isTruthy());
    EXPECT_EQ(recorded.get("agentEvents"), nullptr);

    // Paused: blocked, the reason on standard error, exit 2.
    writeState({{"workingEnabled", core::JSONValue(false)}, {"paused", core::JSONValue(true)}});
    const EngineRun blocked = run({"hook"});
    EXPECT_EQ(blocked.status, 2);
    EXPECT_EQ(blocked.out, "");
    EXPECT_FALSE(blocked.err.empty());
    // Exit 2 alone could also mean an engine failure; the missing prefix shows that this was a
    // decision of the policy.
    EXPECT_EQ(blocked.err.find(failurePrefix), std::string::npos) << blocked.err;
    EXPECT_EQ(blocked.err.back(), '\n');
}

TEST_F(EngineCommands, HookRecordsTheAgentAndEventAndDrainsALargePayload)
{
    writeState({{"workingEnabled", core::JSONValue(false)}});
    // 1,048,593 bytes, more than a pipe holds by default, so the writer can finish only if the
    // engine keeps reading. The text is no JSON either, yet the hook must still allow the request.
    const std::string payload(1024 * 1024 + 17, 'p');
    // Covers both spellings of an option: the value as the next word and the value after an equals
    // sign.
    const EngineRun result = run({"hook", "--agent", "codex", "--event=PreToolUse"}, {}, payload);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, "");
    EXPECT_TRUE(result.stdinWritten) << "the engine exited before reading its input";
    const core::JSONObject recorded = activity();
    const core::JSONObject* events = recorded.object("agentEvents");
    ASSERT_NE(events, nullptr);
    ASSERT_NE(events->object("codex"), nullptr);
    EXPECT_TRUE(events->object("codex")->contains("PreToolUse"));
}

TEST_F(EngineCommands, HookAllowsAndRecordsNothingOnceTheApplicationIsGone)
{
    // On strike, every hook would normally block. An exit of 0 further down can therefore come
    // only from the application being gone.
    writeState({{"paused", core::JSONValue(true)}});
    const fs::path app = m_root / "Tarnwell";
    writeText(app / "Contents" / "Info.json", "{}");
    // "app" in this record is the path by which the engine can tell whether the application still
    // exists.
    writeText(m_data / "runtime.json",
              core::JSON::format(core::JSONValue(core::JSONObject{{"app", core::JSONValue(app.string())}})) +
                  "\n");
    // The application is still there: the strike blocks.
    EXPECT_EQ(run({"hook", "--agent", "claude", "--event", "UserPromptSubmit"}).status, 2);
    // The blocked hook has just recorded its activity. Removing the file makes its absence at the
    // end prove that the last hook wrote nothing.
    fs::remove(m_data / "activity.json");

    fs::remove_all(app);
    const EngineRun gone = run({"hook", "--agent", "claude", "--event", "UserPromptSubmit"});
    EXPECT_EQ(gone.status, 0);
    EXPECT_EQ(gone.out, "");
    EXPECT_EQ(gone.err, "");
    EXPECT_FALSE(fs::exists(m_data / "activity.json"));
}

TEST_F(EngineCommands, HookRefusesBadCommandLinesBeforeTouchingTheDataFolder)
{
    // This state allows every request, so an exit of 2 below can come only from the command line.
    writeState({{"workingEnabled", core::JSONValue(false)}});
    struct Case
    {
        // An empty value and a missing one are different errors: `--agent=` is an unknown agent
        // with an empty name, while a final `--agent` has no value at all.
        std::vector<std::string> arguments;
        std::string message;
    } cases[] = {
        {{"hook", "--agent", "gemini", "--event", "PreToolUse"}, "Unknown agent gemini"},
        {{"hook", "--agent", "claude", "--event", "PostToolUse"}, "Unknown hook event PostToolUse"},
        {{"hook", "--agent=", "--event", "PreToolUse"}, "Unknown agent "},
        {{"hook", "--verbose"}, "Unknown hook option --verbose"},
        {{"hook", "--agent"}, "Missing value for --agent"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        const EngineRun result = run(c.arguments);
        EXPECT_EQ(result.status, 2);
        EXPECT_EQ(result.out, "");
        // Compares only the start of the message, so text may follow the part given in the case.
        EXPECT_EQ(result.err.rfind(std::string(failurePrefix) + c.message, 0), 0U) << result.err;
        EXPECT_FALSE(fs::exists(m_data / "activity.json"));
        // No lock file means that the refusal came before the lock was even tried.
        EXPECT_FALSE(fs::exists(m_data / "activity.lock"));
    }
}

TEST_F(EngineCommands, HookFailsClosedOnEngineErrors)
{
    // An invalid schedule: exit 2 with the reason; the activity file is untouched.
    writeText(m_data / "activity.json", "{}\n");
    writeState({{"dailyLimit", core::JSONValue(0)}});
    const EngineRun invalid = run({"hook", "--agent", "claude", "--event", "UserPromptSubmit"});
    EXPECT_EQ(invalid.status, 2);
    EXPECT_EQ(invalid.out, "");
    EXPECT_EQ(invalid.err, std::string(failurePrefix) + "Invalid dailyLimit\n");
    EXPECT_EQ(readText(m_data / "activity.json"), "{}\n");

    // The lock held by another engine for longer than the hook waits: "Activity is busy", exit 2.
    writeState({{"workingEnabled", core::JSONValue(false)}});
    // The pipe tells the parent when the child holds the lock. Without it the hook could start
    // first and find the lock free.
    int ready[2];
    ASSERT_EQ(::pipe2(ready, O_CLOEXEC), 0);
    const pid_t holder = ::fork();
    if (holder == 0) {
        ::close(ready[0]);
        // Taken before the byte is written and held through the sleep of three seconds. The child
        // leaves with _exit, which skips the test program's own exit handlers.
        engine::ActivityLock lock(m_data / "activity.lock");
        (void)!::write(ready[1], "1", 1);
        ::sleep(3);
        ::_exit(0);
    }
    ::close(ready[1]);
    char byte = 0;
    // Waits for the child's signal. The parent has closed its own write end, so if the child ends
    // early, read returns 0 and the test fails here rather than hanging.
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    ::close(ready[0]);
    // Runs while the child still sleeps with the lock, so the hook has to give up by itself. The
    // waitpid after it collects the child before the results are checked.
    const EngineRun busy = run({"hook", "--agent", "codex", "--event", "PreToolUse"});
    ::waitpid(holder, nullptr, 0);
    EXPECT_EQ(busy.status, 2);
    EXPECT_EQ(busy.err, std::string(failurePrefix) + "Activity is busy\n");
    // A hook that never got the lock must not have recorded anything.
    EXPECT_EQ(readText(m_data / "activity.json"), "{}\n");
}

// A data folder someone else can change decides nothing: its schedule or records could say
// anything (here: that the application is gone, which would let every request through). Every
// command refuses it before reading or writing there, and a hook blocks with the reason.
TEST_F(EngineCommands, ADataFolderSomeoneElseCanChangeBlocksAndIsLeftAlone)
{
    struct Case
    {
        const char* name;
        std::function<bool(const fs::path&)> prepare; // false: not possible for this user
        std::string message;
    };
    // Built inside the test because the expected messages contain this run's data folder. Changing
    // the owner needs root, so for other users the first case reports false and is skipped.
    const Case cases[] = {
        {"another user's",
         [](const fs::path& folder) {
             return ::geteuid() == 0 && ::chown(folder.c_str(), 65534, 65534) == 0;
         },
         "The data folder " + m_data.string() +
             " belongs to another user. Set TARNWELL_HOME to a folder of "
             "your own."},
        {"open to everyone",
         [](const fs::path& folder) {
             fs::permissions(folder, fs::perms::all);
             return true;
         },
         "Other users can change the data folder " + m_data.string() +
             ". Make it yours alone (chmod 700) or set TARNWELL_HOME to another folder."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case changes the owner or the mode of the folder, so the next one starts from a new
        // folder.
        fs::remove_all(m_data);
        writeState({{"paused", core::JSONValue(true)}});
        // This path is never created, so an engine that trusted the record would take the
        // application for gone and exit with 0. Exit 2 with the folder's message shows that the
        // record did not decide.
        writeText(m_data / "runtime.json", core::JSON::format(core::JSONValue(core::JSONObject{
                                               {"app", core::JSONValue((m_root / "gone").string())}})) +
                                               "\n");
        if (!c.prepare(m_data)) {
            continue; // only root can give a folder away
        }
        // Listing the names before and after both commands catches any file added or removed, a
        // lock file included.
        const std::vector<std::string> before = tarnwell::testing::fileNames(m_data);
        const EngineRun hook = run({"hook", "--agent", "claude", "--event", "UserPromptSubmit"});
        EXPECT_EQ(hook.status, 2);
        EXPECT_EQ(hook.out, "");
        EXPECT_EQ(hook.err, std::string(failurePrefix) + c.message + "\n");
        // Outside a hook the same refusal exits with 1 and carries no prefix.
        const EngineRun doctor = run({"doctor", "--json"});
        EXPECT_EQ(doctor.status, 1);
        EXPECT_EQ(doctor.err, c.message + "\n");
        EXPECT_EQ(tarnwell::testing::fileNames(m_data), before);
    }

    // A folder of the user's own group that the group may write in is still the user's.
    fs::remove_all(m_data);
    writeState({{"workingEnabled", core::JSONValue(false)}});
    // Sets the group explicitly, because a new folder can take its group from its parent instead
    // of from the user.
    ASSERT_EQ(::chown(m_data.c_str(), ::geteuid(), ::getegid()), 0);
    fs::permissions(m_data, fs::perms::owner_all | fs::perms::group_all);
    EXPECT_EQ(run({"hook", "--agent", "claude", "--event", "UserPromptSubmit"}).status, 0);
}

TEST_F(EngineCommands, OvertimeNeedsTheGrantAndWholeMinutes)
{
    const std::map<std::string, std::string> grant{{"TARNWELL_UI_GRANT", "1"}};
    const EngineRun ungranted = run({"overtime", "30"});
    EXPECT_NE(ungranted.status, 0);
    EXPECT_EQ(ungranted.err, "Overtime passes are granted from the Tarnwell app.\n");
    // The variable being set is not enough: "yes" is refused where "1" is accepted.
    EXPECT_NE(run({"overtime", "30"}, {{"TARNWELL_UI_GRANT", "yes"}}).status, 0);
    EXPECT_FALSE(fs::exists(m_data / "activity.json"));

    // The limit is one day, 24 × 60 = 1440, so 1441 is the first value too large. The last entry
    // has 20 digits and doesn't fit in 64 bits, so it must be refused rather than wrap round.
    // `+15` fails although it reads as a number.
    for (const std::vector<std::string>& bad :
         std::vector<std::vector<std::string>>{{"overtime"},
                                               {"overtime", "-5"},
                                               {"overtime", "1441"},
                                               {"overtime", "15.5"},
                                               {"overtime", "+15"},
                                               {"overtime", "abc"},
                                               {"overtime", "15", "30"},
                                               {"overtime", "99999999999999999999"}}) {
        SCOPED_TRACE(bad.size() > 1 ? bad[1] : "none");
        // Run with the grant, so the refusal is about the minutes alone.
        const EngineRun result = run(bad, grant);
        EXPECT_NE(result.status, 0);
        EXPECT_EQ(result.err, "Overtime minutes must be a whole number from 0 to 1440.\n");
    }
    EXPECT_FALSE(fs::exists(m_data / "activity.json"));

    const EngineRun granted = run({"overtime", "30"}, grant);
    EXPECT_EQ(granted.status, 0) << granted.err;
    EXPECT_EQ(granted.out, "");
    // The fallback of -1 keeps a missing key apart from a real count of 0.
    EXPECT_EQ(activity().number("overtimePasses", -1), 1);
    EXPECT_EQ(activity().number("overtimeMinutes", -1), 30);

    // 15 minutes would be valid by themselves; they are refused because the pass of 30 is still
    // running.
    const EngineRun again = run({"overtime", "15"}, grant);
    EXPECT_NE(again.status, 0);
    EXPECT_EQ(again.err, "An overtime pass is already active. It can’t be extended.\n");

    // Zero is no new pass but ends the current one, which sets "overtimeUntil" back to 0.
    const EngineRun ended = run({"overtime", "0"}, grant);
    EXPECT_EQ(ended.status, 0) << ended.err;
    EXPECT_EQ(activity().number("overtimeUntil", -1), 0);
}

TEST_F(EngineCommands, ResetActivity)
{
    // Nothing to reset.
    EXPECT_EQ(run({"reset-activity"}).status, 0);

    // An empty object is readable, so the reset must refuse and leave the file as it is.
    writeText(m_data / "activity.json", "{}\n");
    const EngineRun readable = run({"reset-activity"});
    EXPECT_NE(readable.status, 0);
    EXPECT_EQ(readable.err, "Activity is readable, so it was not reset.\n");
    EXPECT_EQ(readText(m_data / "activity.json"), "{}\n");

    writeText(m_data / "activity.json", "not json");
    const EngineRun reset = run({"reset-activity"});
    EXPECT_EQ(reset.status, 0) << reset.err;
    EXPECT_FALSE(fs::exists(m_data / "activity.json"));
    // The unreadable file is renamed rather than deleted, so exactly one entry with this prefix
    // must be there. The rest of its name is left open.
    int setAside = 0;
    for (const auto& entry : fs::directory_iterator(m_data)) {
        setAside += entry.path().filename().string().rfind("activity.unreadable-", 0) == 0 ? 1 : 0;
    }
    EXPECT_EQ(setAside, 1);
}

} // namespace tarnwell::testing
