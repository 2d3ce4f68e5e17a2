// The agent-side commands of the built engine executable, run as the application and the agents
// run them: in a scratch home and data folder, with a controlled environment.

#include "core/JSONValue.h"
#include "testsupport/ProgramRun.h"
#include "testsupport/TestFiles.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace tarnwell::testing {

namespace fs = std::filesystem;
using tarnwell::core::JSONObject;
using tarnwell::core::JSONValue;
namespace JSON = tarnwell::core::JSON;

namespace {

using tarnwell::testing::readText;

// Test files are private to their owner unless a test says otherwise.
void writeText(const std::string& path, const std::string& text,
               std::filesystem::perms perms = std::filesystem::perms::owner_read |
                                              std::filesystem::perms::owner_write)
{
    // The general one, named by its own parameter types: this one, beside it, takes strings.
    tarnwell::testing::writeText(std::filesystem::path(path), std::string_view(text), perms);
}

// The result of one finished program run. `run` fills it by position, so the order status, out,
// err matters. The status starts at -1, so an outcome that was not filled in cannot pass for exit
// 0.
struct Outcome
{
    int status = -1;
    std::string out;
    std::string err;
};

// Gives each test its own home, data folder and engine copy. Each command runs as a new process,
// so within a test state passes from one command to the next only through the files under `home`
// and `root`.
class AgentCommands : public tarnwell::testing::ScratchFolderTest
{
protected:
    AgentCommands() : ScratchFolderTest("tw-commands-") {}

    void SetUp() override
    {
        // The base class comes first because scratch() is used right after it. If its setup fails
        // fatally, the macro returns here and no path is built from it.
        ASSERT_NO_FATAL_FAILURE(ScratchFolderTest::SetUp());
        // canonical() needs an existing folder and resolves symbolic links in it, so every path
        // derived below is absolute and free of links.
        scratch = fs::canonical(ScratchFolderTest::scratch()).string();
        home = scratch + "/home";
        // The data folder is named but not created: the doctor test relies on its absence to show
        // that nothing was written.
        root = scratch + "/data";
        fs::create_directories(home);
        // The engine to install: a copy of the built one, so tests may change it.
        engine = scratch + "/app/tarnwell";
        fs::create_directories(scratch + "/app");
        fs::copy_file(TW_ENGINE_BINARY, engine);
        environment = {{"HOME", home},
                       {"TARNWELL_HOME", root},
                       {"TARNWELL_BUNDLED_ENGINE", engine},
                       {"PATH", scratch + "/bin:/usr/bin:/bin"},
                       {"TMPDIR", scratch}};
    }

    // Runs a program with exactly the test environment; stdin from `input`.
    Outcome run(const std::vector<std::string>& words, const std::string& input = "") const
    {
        tarnwell::testing::ProgramRun result = tarnwell::testing::runProgram(
            words, tarnwell::core::ChildEnvironment(environment.begin(), environment.end()), input);
        return {result.status, std::move(result.out), std::move(result.err)};
    }

    // Takes the arguments by value because the built engine's path is put in front: {"verify"}
    // becomes {TW_ENGINE_BINARY, "verify"}. The program run is therefore the built one, and
    // changes to the copy in `engine` don't affect it.
    Outcome tarnwell(std::vector<std::string> arguments, const std::string& input = "") const
    {
        arguments.insert(arguments.begin(), TW_ENGINE_BINARY);
        return run(arguments, input);
    }

    // For commands expected to succeed and print one JSON object: exit status 0 and a silent
    // standard error are part of the check, so a caller that drops the result still tests both.
    JSONObject json(const Outcome& r) const
    {
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        return *JSON::parse(r.out).objectValue();
    }

    // Digs out the shell command an agent would run for an event: hooks, then the event's last
    // group, then the first entry of that group's own "hooks", then its "command". Each level must
    // exist, so connect has to have run first.
    std::string hookCommand(const std::string& settings, const std::string& event) const
    {
        const auto object = JSON::parse(readText(settings));
        return *object.objectValue()
                    ->object("hooks")
                    ->get(event)
                    ->arrayValue()
                    ->back()
                    .objectValue()
                    ->get("hooks")
                    ->arrayValue()
                    ->at(0)
                    .objectValue()
                    ->get("command")
                    ->stringValue();
    }

    std::string scratch, home, root, engine;
    std::map<std::string, std::string> environment;
};

} // namespace

TEST_F(AgentCommands, ConnectPrintsTheReportAndIsIdempotent)
{
    const auto result = json(tarnwell({"connect", "--agents", "claude", "codex"}));
    EXPECT_EQ(*result.get("connectionResults"),
              JSON::parse(R"({"claude": {"success": true}, "codex": {"success": true}})"));
    EXPECT_EQ(*result.get("hooksInstalled"), JSONValue(true));
    EXPECT_EQ(*result.object("agents")->object("codex")->get("installed"), JSONValue(true));
    const std::string settings = readText(home + "/.claude/settings.json");
    // No comma between the 10 and the line break means that "timeout" is the last member of its
    // object.
    EXPECT_NE(settings.find("\"timeout\": 10\n"), std::string::npos);

    // A second connect must leave the settings byte for byte the same, and the single entry in the
    // folder shows that no backup or temporary file stays beside them.
    json(tarnwell({"connect", "--agents", "claude", "codex"}));
    EXPECT_EQ(readText(home + "/.claude/settings.json"), settings);
    EXPECT_EQ(std::distance(fs::directory_iterator(home + "/.claude"), fs::directory_iterator()), 1);

    // An agent that isn't known is reported in its own result while the command still exits with
    // 0, which json() checks. Leaving out --agents altogether is an error instead.
    const auto unknown = json(tarnwell({"connect", "--agents", "gemini"}));
    EXPECT_EQ(*unknown.get("connectionResults"),
              JSON::parse(R"({"gemini": {"success": false, "error": "Unknown agent: gemini"}})"));
    EXPECT_NE(tarnwell({"connect"}).status, 0);
}

TEST_F(AgentCommands, DoctorPrintsOneObjectAndWritesNothing)
{
    const auto result = json(tarnwell({"doctor", "--json"}));
    // The first and last keys pin both ends of the report's order.
    EXPECT_EQ(result.keys().front(), "engine");
    EXPECT_EQ(result.keys().back(), "agents");
    EXPECT_FALSE(fs::exists(root));
}

TEST_F(AgentCommands, WrittenHooksBlockAndAllowThroughTheShell)
{
    json(tarnwell({"connect", "--agents", "claude", "codex"}));
    const std::string payload = R"({"hook_event_name": "PreToolUse", "tool_name": "Bash"})";
    for (const auto& [settings, agent] : {std::pair{home + "/.claude/settings.json", "claude"},
                                          std::pair{home + "/.codex/hooks.json", "codex"}}) {
        SCOPED_TRACE(agent);
        // The command is taken from the settings as written and handed to a shell, so its quoting
        // and its paths are tested along with the engine's answer.
        const std::string command = hookCommand(settings, "PreToolUse");
        writeText(root + "/state.json", R"({"paused": true})");
        const auto blocked = run({"/bin/sh", "-c", command}, payload);
        EXPECT_EQ(blocked.status, 2);
        EXPECT_EQ(blocked.out, "");
        EXPECT_FALSE(blocked.err.empty());

        // With hours, limit and breaks all off, nothing is left to block the request, whatever the
        // time of day.
        writeText(root + "/state.json", R"({"paused": false, "workingEnabled": false, "limitEnabled": false,
                                           "breaksEnabled": false})");
        const auto allowed = run({"/bin/sh", "-c", command}, payload);
        EXPECT_EQ(allowed.status, 0) << allowed.err;
        EXPECT_EQ(allowed.out, "");
    }
    // Finding the event under "codex" shows that the written command itself names its agent and
    // event; the payload carries no agent.
    const auto activity = JSON::parse(readText(root + "/activity.json"));
    EXPECT_TRUE(activity.objectValue()->object("agentEvents")->object("codex")->contains("PreToolUse"));
}

TEST_F(AgentCommands, VerifyRunsTheInstalledCopy)
{
    const auto before = tarnwell({"verify"});
    EXPECT_NE(before.status, 0);
    // Joining both streams pins the whole text without fixing which stream carries it.
    EXPECT_EQ(before.out + before.err, "Connect an agent before running the policy self-test.\n");

    json(tarnwell({"connect", "--agents", "claude"}));
    // The user's own strike must not leak into the self-test: its allowed run still has to exit
    // with 0 while this state says paused.
    writeText(root + "/state.json", R"({"paused": true})");
    const auto result = json(tarnwell({"verify"}));
    EXPECT_EQ(*result.get("selfTest"),
              JSON::parse(R"({"passed": true, "allowedExit": 0, "blockedExit": 2})"));
    for (const auto& entry : fs::directory_iterator(scratch)) {
        // rfind with position 0 matches only at the start of the name, so npos means that the
        // entry is not a self-test folder left behind.
        EXPECT_EQ(entry.path().filename().string().rfind("tarnwell-self-test-", 0), std::string::npos);
    }
}

TEST_F(AgentCommands, DisconnectAndUninstall)
{
    json(tarnwell({"connect", "--agents", "claude", "codex"}));
    const auto one = tarnwell({"uninstall-claude"});
    EXPECT_EQ(one.status, 0);
    EXPECT_EQ(one.out + one.err, "");
    // Connect created this file, so once the hooks are removed an empty object remains; the Codex
    // hooks must survive.
    EXPECT_EQ(readText(home + "/.claude/settings.json"), "{}\n");
    EXPECT_NE(readText(home + "/.codex/hooks.json").find("--agent codex"), std::string::npos);

    EXPECT_EQ(tarnwell({"uninstall"}).status, 0);
    EXPECT_EQ(readText(home + "/.codex/hooks.json"), "{}\n");
    // Codex is already disconnected at this point; removing it again is no error.
    EXPECT_EQ(tarnwell({"uninstall-codex"}).status, 0);

    // "hooks" as an array is a shape the engine won't edit. Both install and uninstall must fail
    // on it.
    writeText(home + "/.claude/settings.json", R"({"hooks": []})");
    const auto bad = tarnwell({"install-claude"});
    EXPECT_NE(bad.status, 0);
    EXPECT_EQ(bad.out + bad.err, "Hooks must be an object; repair the agent settings and scan again.\n");
    EXPECT_NE(tarnwell({"uninstall"}).status, 0);
}

TEST_F(AgentCommands, RefreshEngineUpdatesOnlyAnInstalledCopy)
{
    // With no installed copy there is nothing to refresh: the command succeeds and must not
    // install one.
    EXPECT_EQ(tarnwell({"refresh-engine"}).status, 0);
    EXPECT_FALSE(fs::exists(root + "/runtime"));
    EXPECT_EQ(tarnwell({"install-claude"}).status, 0);
    // Appending changes the bundled engine after the install, so the two differ and doctor reports
    // a stale copy. The temporary stream closes at the end of the statement, before doctor runs.
    std::ofstream(engine, std::ios::app) << "\n# a newer build\n";
    EXPECT_EQ(*json(tarnwell({"doctor", "--json"})).get("engineStale"), JSONValue(true));
    EXPECT_EQ(tarnwell({"refresh-engine"}).status, 0);
    EXPECT_EQ(readText(root + "/runtime/current/tarnwell"), readText(engine));
    EXPECT_EQ(*json(tarnwell({"doctor", "--json"})).get("engineStale"), JSONValue(false));
}

TEST_F(AgentCommands, RunChecksTheScheduleThenStartsCodex)
{
    // Stands in for Codex. The shell's printf repeats its format for each argument, so every
    // argument gets its own line. It needs owner_all because the default permissions leave out
    // execution.
    writeText(scratch + "/bin/codex", "#!/bin/sh\nprintf 'codex:%s\\n' \"$@\"\n", fs::perms::owner_all);
    json(tarnwell({"connect", "--agents", "codex"}));
    const std::string launcher = root + "/tarnwell";

    writeText(root + "/state.json", R"({"paused": false, "workingEnabled": false, "limitEnabled": false,
                                       "breaksEnabled": false})");
    const auto started = run({launcher, "run", "--", "codex", "exec", "a b"});
    EXPECT_EQ(started.status, 0) << started.err;
    // Two lines for `exec` and `a b`: the program's name is not passed on as an argument, and the
    // space inside the second one survives.
    EXPECT_EQ(started.out, "codex:exec\ncodex:a b\n");

    writeText(root + "/state.json", R"({"paused": true})");
    const auto refused = run({launcher, "run", "--", "codex"});
    EXPECT_EQ(refused.status, 2);
    EXPECT_EQ(refused.out, "");
    EXPECT_FALSE(refused.err.empty());

    EXPECT_NE(tarnwell({"run", "--", "claude"}).status, 0);
}

} // namespace tarnwell::testing
