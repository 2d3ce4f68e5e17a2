/*
 * These tests run doctor, connect and verify against a whole data folder and check both the
 * returned report and what is left on disk. The three return the same kind of report, to which
 * connect adds connectionResults and verify adds selfTest as the last key. Problems with one agent
 * come back inside connect's result, whereas verify and installAgent throw EngineError. verify
 * needs an engine copy in the data folder, so an agent has to be connected first.
 */
#include "EngineAgentsFixture.h"

#include <filesystem>

namespace tarnwell::testing {

using namespace tarnwell::integration;

namespace {

using Doctor = AgentWorld;

// Lists leftover self-test folders by name, so that a test can show that verify cleaned up. The
// folder tmp must exist, because directory_iterator throws otherwise.
std::vector<std::string> selfTestFolders(const std::string& tmp)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(tmp)) {
        const auto name = entry.path().filename().string();
        // Searching backwards from position 0 can match at the start alone, which makes this a
        // plain prefix test.
        if (name.rfind("tarnwell-self-test-", 0) == 0) {
            names.push_back(name);
        }
    }
    return names;
}

} // namespace

TEST_F(Doctor, ReportOnAnEmptyDataFolder)
{
    const auto result = agents().doctor(Probe::skip);
    EXPECT_EQ(result.keys(),
              (std::vector<std::string>{"engine", "engineId", "engineStale", "stateExists", "stateValid",
                                        "hooksInstalled", "hookEvents", "claudeAvailable", "codexAvailable",
                                        "blocked", "reason", "runtimeScriptExists", "agents"}));
    EXPECT_EQ(*result.get("engine"), JSONValue("1.2.0"));
    EXPECT_EQ(*result.get("engineId"), JSONValue("current"));
    EXPECT_EQ(*result.get("stateExists"), JSONValue(false));
    // A state file that does not exist is valid; one that exists but cannot be used is not, as the
    // next test shows.
    EXPECT_EQ(*result.get("stateValid"), JSONValue(true));
    EXPECT_EQ(*result.get("hooksInstalled"), JSONValue(false));
    // This ties the two keys together without fixing their value: blocked is true exactly when a
    // reason is given.
    EXPECT_EQ(*result.get("blocked"), JSONValue(!result.get("reason")->isNull()));
    EXPECT_EQ(result.object("agents")->keys(), (std::vector<std::string>{"claude", "codex"}));
    EXPECT_FALSE(fs::exists(root)) << "doctor writes nothing";

    // An engine that is gone gives an empty engineId, and doctor still returns its report.
    engineBinary = scratch() + "/gone";
    rebuild();
    EXPECT_EQ(*agents().doctor(Probe::skip).get("engineId"), JSONValue(""));
}

TEST_F(Doctor, DamagedStateBlocksAndConnectRefuses)
{
    // This is well-formed JSON with a value out of range, which the reason names as ValueError.
    // The lone brace further down cannot be parsed at all and is named as JSONDecodeError.
    writeText(root + "/state.json", R"({"dailyLimit": -5})");
    writeText(claudeSettings(), R"({"a": 1})");
    const auto result = agents().connect({"claude", "codex"}, Probe::skip);
    const std::string reason =
        "Policy data needs attention (ValueError). Review saved settings and activity before connecting.";
    EXPECT_EQ(*result.get("stateValid"), JSONValue(false));
    EXPECT_EQ(*result.get("blocked"), JSONValue(true));
    EXPECT_EQ(*result.get("reason"), JSONValue(reason));
    EXPECT_EQ(*result.get("connectionResults"),
              JSON::parse(R"({"claude": {"success": false, "error": ")" + reason +
                          R"("}, "codex": {"success": false, "error": ")" + reason + R"("}})"));
    // Damaged state stops the connection before either agent is touched: the existing file is
    // unchanged to the byte and the missing one is not created.
    EXPECT_EQ(readText(claudeSettings()), R"({"a": 1})");
    EXPECT_FALSE(fs::exists(codexHooks()));

    writeText(root + "/state.json", "{");
    EXPECT_EQ(
        *agents().doctor(Probe::skip).get("reason"),
        JSONValue("Policy data needs attention (JSONDecodeError). Review saved settings and activity before "
                  "connecting."));
}

TEST_F(Doctor, ConnectReportsEachAgentOnce)
{
    // An object where a list of entries belongs makes the codex connection fail, while claude in
    // the same call must still succeed.
    writeText(codexHooks(), R"({"hooks": {"PreToolUse": {}}})");
    // The repeated "claude" yields one entry in the results, and the unknown name becomes a failed
    // result instead of an exception.
    const auto result = agents().connect({"claude", "codex", "gemini", "claude"}, Probe::skip);
    EXPECT_EQ(JSON::format(*result.get("connectionResults")), R"({
  "claude": {
    "success": true
  },
  "codex": {
    "success": false,
    "error": "Hooks have an unsupported shape; no changes were made."
  },
  "gemini": {
    "success": false,
    "error": "Unknown agent: gemini"
  }
})");
    // One connected agent is enough for this to be true, even though codex failed.
    EXPECT_EQ(*result.get("hooksInstalled"), JSONValue(true));
    EXPECT_EQ(*result.get("runtimeScriptExists"), JSONValue(true));
    EXPECT_EQ(*result.object("agents")->object("claude")->get("installed"), JSONValue(true));
    EXPECT_TRUE(result.object("agents")->object("codex")->contains("error"));
    EXPECT_EQ(result.keys().back(), "connectionResults");
}

TEST_F(Doctor, VerifyNeedsAnInstalledCopy)
{
    const std::string tmp = scratch() + "/tmp";
    fs::create_directories(tmp);
    // Self-test folders are made under TMPDIR, so a private one keeps those of other runs out of
    // the count.
    environment["TMPDIR"] = tmp;
    rebuild();
    try {
        (void)agents().verify(Probe::skip);
        // Reached if verify returns normally. The try block is used because both the kind and the
        // message of the error are compared afterwards.
        ADD_FAILURE() << "no error";
    } catch (const EngineError& error) {
        EXPECT_EQ(error.kind(), "ValueError");
        EXPECT_EQ(error.message(), "Connect an agent before running the policy self-test.");
    }
    EXPECT_TRUE(selfTestFolders(tmp).empty());
}

TEST_F(Doctor, VerifyRunsTheCopyAllowedThenBlocked)
{
    const std::string tmp = scratch() + "/tmp";
    fs::create_directories(tmp);
    environment["TMPDIR"] = tmp;
    // The copy answers from the self-test folder's state: 2 when paused, 0 otherwise.
    writeText(engineBinary,
              "#!/bin/sh\ntest \"$1\" = hook || exit 5\n"
              "grep -q '\"paused\": true' \"$TARNWELL_HOME/state.json\" && exit 2\nexit 0\n",
              fs::perms::owner_all);
    // The real state is paused while the self-test must first see an allowed run. If verify used
    // this data folder instead of its own, the script would exit with 2 both times and allowedExit
    // could not be 0.
    writeText(root + "/state.json", R"({"paused": true})");
    rebuild();
    // The script must be in place by now, because connecting copies it to the runtime folder, and
    // that copy is what verify runs.
    agents().installAgent("claude", HookChange::connect);
    const auto result = agents().verify(Probe::skip);
    EXPECT_EQ(JSON::format(*result.get("selfTest")),
              "{\n  \"passed\": true,\n  \"allowedExit\": 0,\n  \"blockedExit\": 2\n}");
    EXPECT_EQ(result.keys().back(), "selfTest");
    EXPECT_TRUE(selfTestFolders(tmp).empty());

    // A copy that allows everything gives 0 for the blocked run too. That is a failed self-test in
    // the report, not an exception.
    writeText(root + "/runtime/current/tarnwell", "#!/bin/sh\nexit 0\n", fs::perms::owner_all);
    EXPECT_EQ(JSON::format(*agents().verify(Probe::skip).get("selfTest")),
              "{\n  \"passed\": false,\n  \"allowedExit\": 0,\n  \"blockedExit\": 0\n}");

    // A run that does not finish in time fails the self-test, and the folder is still removed.
    runner = [](const std::string&, const std::vector<std::string>&, const tarnwell::engine::Environment&,
                double limit) -> std::optional<tarnwell::engine::ProcessOutput> {
        EXPECT_EQ(limit, 5.0);
        // An empty result stands for a process that did not finish, which verify turns into
        // TimeoutExpired.
        return std::nullopt;
    };
    rebuild();
    try {
        (void)agents().verify(Probe::skip);
        ADD_FAILURE() << "no error";
    } catch (const EngineError& error) {
        EXPECT_EQ(error.kind(), "TimeoutExpired");
        EXPECT_EQ(error.message(), "Self-test timed out");
    }
    EXPECT_TRUE(selfTestFolders(tmp).empty());
}

TEST_F(Doctor, WithoutAHomeFolderClaudeCodeIsRefusedAndCodexUsesItsVariable)
{
    // A data folder named by TARNWELL_HOME but no home folder: Claude Code's settings have no place,
    // so connecting it fails before anything is written (not "/.claude/settings.json"); Codex's
    // folder comes from CODEX_HOME.
    const std::string codexHome = scratch() + "/codex-home";
    // The environment is replaced as a whole below, so neither HOME nor CLAUDE_CONFIG_DIR is left
    // to name a folder for Claude Code.
    home.clear();
    environment = {{"PATH", "/usr/bin:/bin"}, {"CODEX_HOME", codexHome}};
    rebuild();
    const std::string noHome = "There is no home folder for the agent’s settings: HOME is not set and this "
                               "user has no home folder. Set HOME or CLAUDE_CONFIG_DIR.";
    const auto result = agents().connect({"claude", "codex"}, Probe::skip);
    EXPECT_EQ(*result.get("connectionResults"), JSON::parse(R"({"claude": {"success": false, "error": ")" +
                                                            noHome + R"("}, "codex": {"success": true}})"));
    EXPECT_TRUE(fs::exists(codexHome + "/hooks.json"));

    const auto claude = *result.object("agents")->object("claude");
    // Without a home folder the path is reported as empty, not built from an empty prefix.
    EXPECT_EQ(*claude.get("settingsPath"), JSONValue(""));
    EXPECT_EQ(*claude.get("detected"), JSONValue(false));
    EXPECT_EQ(*claude.get("error"), JSONValue("Could not read settings.json: " + noHome));
    EXPECT_EQ(*result.object("agents")->object("codex")->get("installed"), JSONValue(true));
    try {
        // Disconnecting needs the settings path as well and throws the same message that connect
        // put into its result.
        agents().installAgent("claude", HookChange::disconnect);
        ADD_FAILURE() << "no error";
    } catch (const EngineError& error) {
        EXPECT_EQ(error.message(), noHome);
    }
}

} // namespace tarnwell::testing
