/*
 * The tests here pin what agentDiagnostics says about one agent, given its settings file, the
 * installed engine copy, saved activity and, with Probe::run, the output of the agent's own
 * executable. They share a fixture of scratch paths: a test writes files there or changes members
 * such as environment and engineBinary, calls rebuild() so that the engine takes up changed
 * members, and then compares single report keys or the formatted text. The rules in latestTime and
 * codexRefusal need no files and are called directly with parsed JSON. The last fixture test ties
 * codexRefusal's wording to the results of connect and of the report.
 */
#include "EngineAgentsFixture.h"
#include "integration/AgentDiagnostics.h"

#include <chrono>
#include <filesystem>

namespace tarnwell::testing {

using namespace tarnwell::integration;

namespace {

using AgentReport = AgentWorld;

// Returned by value, so the object outlives the parsed document, which is a temporary gone at the
// end of the statement. The text must hold a JSON object at its top level, because the result of
// objectValue() is dereferenced without a check.
JSONObject object(const std::string& text)
{
    return *JSON::parse(text).objectValue();
}

// Replaces the first occurrence of from in the file.
void edit(const std::string& path, const std::string& from, const std::string& to)
{
    std::string text = readText(path);
    const auto at = text.find(from);
    // A fatal assertion leaves just this helper: the file stays as it was and the calling test
    // goes on, already marked as failed. Without the check, replace would throw std::out_of_range
    // for npos.
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
    writeText(path, text);
}

} // namespace

TEST_F(AgentReport, FlagsFollowTheHooksInTheSettings)
{
    // One way to alter a fresh Claude Code connection, with the flags the report must then show.
    // The cases are filled in by position, so a new flag has to be added at the same place in each
    // row.
    struct Case
    {
        const char* name;
        std::function<void(AgentReport&)> change;
        // pre is the PreToolUse entry of hookEvents; the other five carry the names of their
        // report keys. For example, "engine copy deleted" expects installed false but pre true:
        // the hook is still in the settings while the program it runs is gone.
        bool installed, pre, runtimeMissing, hooksChanged, engineOutdated, otherHome;
    };
    const Case cases[] = {
        {"both current", [](AgentReport&) {}, true, true, false, false, false, false},
        {"engine copy deleted", [](AgentReport& t) { fs::remove_all(t.root + "/runtime"); }, false, true,
         true, false, false, false},
        {"timeout edited",
         [](AgentReport& t) {
             // The text reaches from the timeout to the following "matcher" key, because edit
             // changes the first match and a bare 10 could hit another hook. It has to equal the
             // layout of the written file down to the white space. Changing 10 to 20 is enough for
             // the hook to stop counting, yet the engine copy is still there, so runtimeMissing
             // stays false.
             edit(t.claudeSettings(), "10\n          }\n        ],\n        \"matcher\"",
                  "20\n          }\n        ],\n        \"matcher\"");
         },
         false, false, false, true, false, false},
        {"matcher names one tool",
         [](AgentReport& t) { edit(t.claudeSettings(), "\"matcher\": \"*\"", "\"matcher\": \"Bash\""); },
         false, false, false, true, false, false},
        {"empty matcher is plain",
         [](AgentReport& t) { edit(t.claudeSettings(), "\"matcher\": \"*\"", "\"matcher\": \"\""); }, true,
         true, false, false, false, false},
        {"entry with a description",
         [](AgentReport& t) {
             // A key added to the entry has the same effect as a changed timeout, even though the
             // command and matcher are untouched: the entry must match as a whole.
             edit(t.claudeSettings(), "\"matcher\": \"*\"", "\"matcher\": \"*\", \"description\": \"x\"");
         },
         false, false, false, true, false, false},
        {"hook of another data folder",
         [](AgentReport& t) {
             // The PreToolUse command alone is redirected and the other event keeps this data
             // folder. That one foreign command is enough to set otherHome, and hooksChanged is
             // set with it because the expected handler is no longer found.
             edit(t.claudeSettings(),
                  "TARNWELL_HOME=" + t.resolvedRoot() + " " + t.resolvedRoot() +
                      "/runtime/current/tarnwell hook --agent claude --event PreToolUse",
                  "TARNWELL_HOME=/elsewhere /elsewhere/runtime/x/tarnwell hook --agent claude --event "
                  "PreToolUse");
         },
         false, false, false, true, false, true},
        {"older script form only",
         [](AgentReport& t) {
             // This replaces the whole file, so no PreToolUse entry is left at all. The script
             // command sets engineOutdated but not otherHome, although its path lies outside this
             // data folder.
             writeText(
                 t.claudeSettings(),
                 R"({"hooks": {"UserPromptSubmit": [{"hooks": [{"type": "command", "command": "python3 -I -B /x/tarnwell.py hook --agent claude"}]}]}})");
         },
         false, false, false, true, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one fixture, so both folders are wiped to keep one case's edit out of
        // the next. Removing root also takes the engine copy away, which is why the connection is
        // made anew each time.
        fs::remove_all(home + "/.claude");
        fs::remove_all(root);
        agents().installAgent("claude", HookChange::connect);
        // The change has to come after the connection, since most rows edit the settings or the
        // engine copy that installAgent has just written.
        c.change(*this);
        const auto report = agents().agentDiagnostics("claude", JSONObject{}, Probe::skip);
        // A report with an error ends before the later flags, as
        // UnreadableSettingsEndTheReportWithAnError shows. The whole report is printed here so
        // that such a failure explains itself.
        EXPECT_FALSE(report.contains("error")) << JSON::format(JSONValue(report));
        EXPECT_EQ(*report.get("installed"), JSONValue(c.installed));
        EXPECT_EQ(*report.object("hookEvents")->get("PreToolUse"), JSONValue(c.pre));
        EXPECT_EQ(*report.get("runtimeMissing"), JSONValue(c.runtimeMissing));
        EXPECT_EQ(*report.get("hooksChanged"), JSONValue(c.hooksChanged));
        EXPECT_EQ(*report.get("engineOutdated"), JSONValue(c.engineOutdated));
        EXPECT_EQ(*report.get("otherHome"), JSONValue(c.otherHome));
    }
}

TEST_F(AgentReport, FullReportKeyOrderAndTimes)
{
    agents().installAgent("codex", HookChange::connect);
    // Just the folder is made, without a settings file, so that the claude report further down is
    // detected but has nothing configured.
    fs::create_directories(home + "/.claude");
    // The values probe how the newest time is chosen. Under agentEvents 5 and 5.0 are equal and
    // the first one stays, so lastCheckAt is 5 and not 5.0. Under agentAllowedEvents the text "x"
    // is passed over, which leaves 3.5 for lastAllowedAt.
    const auto activity = object(R"({
      "agentEvents": {"codex": {"UserPromptSubmit": 5, "PreToolUse": 5.0}},
      "agentAllowedEvents": {"codex": {"UserPromptSubmit": 3.5, "PreToolUse": "x"}}
    })");
    const auto report = agents().agentDiagnostics("codex", activity, Probe::skip);
    // Comparing the formatted text pins the order of the keys and the spelling of numbers, such as
    // 5 beside 5.0 in receivedEvents. It also shows that hooksEnabled and version are left out
    // when there is nothing to say, whereas executable is present as null.
    EXPECT_EQ(JSON::format(JSONValue(report)), R"({
  "detected": true,
  "executable": null,
  "settingsPath": ")" + codexHooks() + R"(",
  "configuredAt": 1800000000.0,
  "installed": true,
  "hookEvents": {
    "UserPromptSubmit": true,
    "PreToolUse": true
  },
  "receivedEvents": {
    "UserPromptSubmit": 5,
    "PreToolUse": 5.0
  },
  "runtimeMissing": false,
  "hooksChanged": false,
  "engineOutdated": false,
  "otherHome": false,
  "lastCheckAt": 5,
  "lastAllowedAt": 3.5
})");

    const auto claude = agents().agentDiagnostics("claude", activity, Probe::skip);
    EXPECT_EQ(*claude.get("detected"), JSONValue(true)); // the ~/.claude folder exists
    // The activity holds codex entries alone and no connection was recorded for claude. Missing
    // times are reported as 0, not as null or an absent key.
    EXPECT_EQ(*claude.get("configuredAt"), JSONValue(0));
    EXPECT_EQ(*claude.get("lastCheckAt"), JSONValue(0));
    EXPECT_EQ(*claude.object("hookEvents"), object(R"({"UserPromptSubmit": false, "PreToolUse": false})"));
}

TEST_F(AgentReport, UnreadableSettingsEndTheReportWithAnError)
{
    writeText(claudeSettings(), R"({"hooks": [], "disableAllHooks": true})");
    const auto report = agents().agentDiagnostics("claude", JSONObject{}, Probe::skip);
    // The full key list shows where the report stops: error takes the place of runtimeMissing and
    // the flags after it. There is no hooksEnabled either, although the file sets disableAllHooks,
    // because a "hooks" value of the wrong shape ends the reading first.
    EXPECT_EQ(report.keys(),
              (std::vector<std::string>{"detected", "executable", "settingsPath", "configuredAt", "installed",
                                        "hookEvents", "receivedEvents", "error"}));
    EXPECT_EQ(
        *report.get("error"),
        JSONValue("Could not read settings.json: Hooks must be an object; repair the agent settings and scan "
                  "again."));

    // No engine id: the scan stops at the first expected handler, after the switches were read.
    writeText(claudeSettings(), R"({"disableAllHooks": true})");
    // Recording the connection directly gives configuredAt a time without any hooks being written
    // to the settings. The record outlasts the rebuild below, since the report still shows it.
    agents().runtime().recordConnection("claude", EngineRuntime::Record::connected);
    // No file exists at this path, so the rebuilt engine cannot work out which handlers to expect.
    engineBinary = scratch() + "/gone/tarnwell";
    rebuild();
    const auto missing = agents().agentDiagnostics("claude", JSONObject{}, Probe::skip);
    EXPECT_EQ(*missing.get("configuredAt"), JSONValue(1800000000.0));
    // The switch is reported beside the error, unlike in the first half of this test: here the
    // settings themselves could be read, and it was the missing engine that ended the scan.
    EXPECT_EQ(*missing.get("hooksEnabled"), JSONValue(false));
    EXPECT_EQ(*missing.get("error"),
              JSONValue("Could not read settings.json: The policy engine is missing. Reinstall Tarnwell."));
}

TEST_F(AgentReport, ManagedSwitchesComeFirst)
{
    // Both files turn hooks off, each in its own way, so the reason shows which one wins. The
    // managed rule is named and the user's disableAllHooks is not mentioned.
    writeText(managed, R"({"allowManagedHooksOnly": true})");
    writeText(claudeSettings(), R"({"disableAllHooks": true})");
    auto report = agents().agentDiagnostics("claude", JSONObject{}, Probe::skip);
    EXPECT_EQ(*report.get("hooksDisabledReason"),
              JSONValue("Your organization’s managed Claude Code settings only allow managed hooks."));
    // A managed file that cannot be parsed is passed over and does not become an error. The user's
    // own switch, still true from above, then supplies the reason.
    writeText(managed, "{broken");
    report = agents().agentDiagnostics("claude", JSONObject{}, Probe::skip);
    EXPECT_EQ(
        *report.get("hooksDisabledReason"),
        JSONValue("Hooks are turned off in Claude Code (disableAllHooks). Turn hooks back on, restart Claude "
                  "Code, and scan again."));
    // Just a real true counts as switched off; the text "yes" is ignored. The managed file is
    // still broken at this point, so neither file contributes hooksEnabled.
    writeText(claudeSettings(), R"({"disableAllHooks": "yes"})");
    report = agents().agentDiagnostics("claude", JSONObject{}, Probe::skip);
    EXPECT_FALSE(report.contains("hooksEnabled"));
    // Codex reports never carry Claude Code's switches.
    writeText(managed, R"({"disableAllHooks": true})");
    EXPECT_FALSE(
        agents().agentDiagnostics("codex", JSONObject{}, Probe::skip).contains("hooksDisabledReason"));
}

TEST(AgentDiagnosticsRules, LatestTimeConsidersNumbersOnly)
{
    // Equal numbers keep the first one met, so 4 wins over 4.0 and the result is spelled "4". The
    // text "9" would be the largest if it were converted, but it is skipped, and 2 is smaller.
    const auto times = object(R"({"a": 4, "b": 4.0, "c": "9", "d": 2})");
    EXPECT_EQ(JSON::format(AgentDiagnostics::latestTime(&times)), "4");
    const auto words = object(R"({"a": "x"})");
    EXPECT_EQ(JSON::format(AgentDiagnostics::latestTime(&words)), "0");
    // A null pointer stands for an agent without recorded events and gives the same 0 as an object
    // that holds no numbers.
    EXPECT_EQ(JSON::format(AgentDiagnostics::latestTime(nullptr)), "0");
}

TEST_F(AgentReport, DiscoveryFindsFakeAgentsOnPath)
{
    // Real probes through the engine's child-process runner, with small scripts as agents.
    const std::string bin = scratch() + "/bin";
    // The leading spaces and the line end in this output are deliberate: the reported version
    // below has neither. The permissions matter too, because the file must be executable to be
    // found and run as a program.
    writeText(bin + "/claude", "#!/bin/sh\necho '  2.1.349 (Claude Code)'\n", fs::perms::owner_all);
    // This script answers two different probes. Called with "features", it prints the line that
    // hooksEnabled is read from. Otherwise it prints its version if its own folder is on the PATH
    // it was given and exits with 9 if not, so a correct version also proves that the probe passes
    // that PATH on. The colons around $PATH let the first and last entries match like the others.
    writeText(bin + "/codex",
              "#!/bin/sh\nif [ \"$1\" = features ]; then printf 'hooks  stable  true\\n'; exit 0; fi\n"
              "case \":$PATH:\" in *\":" +
                  bin + ":\"*) echo 'codex-cli 0.177.3';; *) exit 9;; esac\n",
              fs::perms::owner_all);
    // A relative entry stands first, and the lookup must still answer with the absolute path from
    // the second entry.
    environment["PATH"] = "relative:" + bin + ":/usr/bin:/bin";
    rebuild();
    // Without a locate override the lookup uses PATH.
    auto context = engine().context;
    // context is a copy, so clearing locate here leaves the fixture's own engine unchanged. The
    // last two checks of this test rely on that engine still asking its locate function.
    context.locate = nullptr;
    tarnwell::engine::TarnwellEngine plain(context);
    EngineAgents found(plain);
    EXPECT_EQ(found.executablePath("claude"), bin + "/claude");
    const auto claude = found.agentDiagnostics("claude", JSONObject{}, Probe::run);
    EXPECT_EQ(*claude.get("version"), JSONValue("2.1.349 (Claude Code)"));
    EXPECT_EQ(*claude.get("executableUsable"), JSONValue(true));
    const auto codex = found.agentDiagnostics("codex", JSONObject{}, Probe::run);
    EXPECT_EQ(*codex.get("version"), JSONValue("codex-cli 0.177.3"));
    // The true comes from the script's "features" output. The full Codex report made with
    // Probe::skip has no such key.
    EXPECT_EQ(*codex.get("hooksEnabled"), JSONValue(true));

    // locate answering nothing hides an agent that is on PATH.
    EXPECT_EQ(agents().executablePath("claude"), std::nullopt);
    EXPECT_EQ(*agents().agentDiagnostics("claude", JSONObject{}, Probe::run).get("executable"), JSONValue());
}

TEST_F(AgentReport, HangingAgentIsReportedUnusableWithinTheProbeLimit)
{
    const std::string bin = scratch() + "/bin";
    // The agent's helper keeps running after the agent is stopped; its process group is signalled.
    writeText(bin + "/claude", "#!/bin/sh\nsleep 30 &\nsleep 30\n", fs::perms::owner_all);
    located["claude"] = bin + "/claude";
    rebuild();
    const auto started = std::chrono::steady_clock::now();
    const auto report = agents().agentDiagnostics("claude", JSONObject{}, Probe::run);
    const auto elapsed = std::chrono::steady_clock::now() - started;
    // The two bounds belong together. Staying under 5 seconds shows that neither 30-second sleep
    // was waited for, including the one in the background. Taking at least 2.9 seconds shows that
    // the agent was given its time and did not simply fail to start.
    EXPECT_LT(elapsed, std::chrono::seconds(5));
    EXPECT_GE(elapsed, std::chrono::milliseconds(2900));
    EXPECT_EQ(*report.get("executableUsable"), JSONValue(false));
    EXPECT_EQ(
        *report.get("executableError"),
        JSONValue("The agent executable could not start. Repair or update the agent, then scan again."));
    // An agent that gives no answer has no version key at all, rather than an empty or null one.
    EXPECT_FALSE(report.contains("version"));
}

TEST(AgentDiagnosticsRules, CodexRefusalNamesWhatCodexDropsTheFileFor)
{
    // Codex parses hooks.json strictly and ignores every hook in it over any one of these; events it
    // does not know are skipped whatever they hold. Checked against the real Codex in tests/agents.
    struct Case
    {
        const char* settings;
        // Empty means that Codex accepts the file. Otherwise this is a phrase and not a sentence,
        // because the messages for the user put it after "because it refuses", as the next test
        // shows.
        std::optional<std::string> refusal;
    };
    // The timeouts mark out the number rule: 0 and null pass, while 10.5, 10.0 and -1 are refused.
    // 10.0 fails although its value is whole, so the check depends on how the number is written,
    // and the message has to quote it as 10.0 and not as 10. Null is not allowed everywhere: it
    // passes for timeout and statusMessage but is refused for async and input, which may be left
    // out instead. Neighbouring raw strings join into one JSON text.
    const Case cases[] = {
        {R"({"description": "mine", "hooks": {"Stop": [{"hooks": [{"type": "command", "command": "x", "timeout": 0}]}]}})",
         std::nullopt},
        {R"({"hooks": {"Notification": {}, "Stop": [{}, {"hooks": [], "matcher": null, "foo": 1}]}})",
         std::nullopt},
        {R"({"hooks": {"Stop": [{"hooks": [{"type": "command", "command": "x", "timeout": null, "extra": 1}]}]}})",
         std::nullopt},
        {R"({"hooks": {"Stop": [{"hooks": [{"type": "prompt"}, {"type": "agent"}]}]}})", std::nullopt},
        {R"({"hooks": {}, "owner": "sync", "other": 1})",
         "the top-level key “owner” (Codex allows only “hooks” and “description”)"},
        {R"({"description": 5})", "a top-level “description” that is not text"},
        {R"({"hooks": {"Stop": {}}})", "“Stop”, which is not a list of entries"},
        {R"({"hooks": {"SessionStart": null}})", "“SessionStart”, which is not a list of entries"},
        {R"({"hooks": {"Stop": [1]}})", "an entry of “Stop” that is not an object"},
        {R"({"hooks": {"Stop": [{"hooks": null}]}})", "an entry of “Stop” whose “hooks” is not a list"},
        {R"({"hooks": {"Stop": [{"hooks": [], "matcher": 1}]}})",
         "an entry of “Stop” whose “matcher” is not text"},
        {R"({"hooks": {"Stop": [{"hooks": ["x"]}]}})", "a hook of “Stop” that is not an object"},
        {R"({"hooks": {"Stop": [{"hooks": [{"type": "http", "url": "u"}]}]}})",
         "a hook of “Stop” whose “type” is not one Codex knows"},
        {R"({"hooks": {"Stop": [{"hooks": [{"command": "x"}]}]}})",
         "a hook of “Stop” whose “type” is not one Codex knows"},
        {R"({"hooks": {"Stop": [{"hooks": [{"type": "command"}]}]}})",
         "a command hook of “Stop” without “command”"},
        {R"({"hooks": {"PreToolUse": [{"hooks": [{"type": "command", "command": "x", "timeout": 10.5}]}]}})",
         "the “timeout” 10.5 of a hook of “PreToolUse” (Codex takes whole seconds only)"},
        {R"({"hooks": {"Stop": [{"hooks": [{"type": "command", "command": "x", "timeout": 10.0}]}]}})",
         "the “timeout” 10.0 of a hook of “Stop” (Codex takes whole seconds only)"},
        {R"({"hooks": {"Stop": [{"hooks": [{"type": "command", "command": "x", "timeout": -1}]}]}})",
         "the “timeout” -1 of a hook of “Stop” (Codex takes whole seconds only)"},
        {R"({"hooks": {"Stop": [{"hooks": [{"type": "mcp_tool", "timeout": "10"}]}]}})",
         "the “timeout” \"10\" of a hook of “Stop” (Codex takes whole seconds only)"},
        // The first problem in the file's order is named.
        {R"({"hooks": {"Stop": {}}, "owner": 1})", "“Stop”, which is not a list of entries"},

        // Every field a handler kind reads holds a value of its type; keys the kind does not read,
        // null where the field may be null, and the defaults of "async" and "input" pass.
        {R"({"hooks": {"Stop": [{"hooks": [{"type": "command", "command": "x", "commandWindows": null, )"
         R"("async": false, "timeout": null, "statusMessage": null, "onFailure": "block", )"
         R"("additionalContextLimit": 0, "server": 5, "input": 5}]}]}})",
         std::nullopt},
        {R"({"hooks": {"Stop": [{"hooks": [{"type": "mcp_tool", "server": "s", "tool": "t", "async": "x", )"
         R"("commandWindows": 5, "onFailure": "continue"}, {"type": "prompt", "prompt": 5}]}]}})",
         std::nullopt},
        {R"({"hooks": {"Stop": [{"hooks": [{"type": "command", "command": 5}]}]}})",
         "the “command” 5 of a hook of “Stop” (Codex takes text only)"},
        {R"({"hooks": {"Stop": [{"hooks": [{"type": "command", "command": "x", "async": "yes"}]}]}})",
         "the “async” \"yes\" of a hook of “Stop” (Codex takes true or false only)"},
        {R"({"hooks": {"Stop": [{"hooks": [{"type": "command", "command": "x", "async": null}]}]}})",
         "the “async” null of a hook of “Stop” (Codex takes true or false only)"},
        {R"({"hooks": {"Stop": [{"hooks": [{"type": "command", "command": "x", "statusMessage": 5}]}]}})",
         "the “statusMessage” 5 of a hook of “Stop” (Codex takes text only)"},
        {R"({"hooks": {"Stop": [{"hooks": [{"type": "command", "command": "x", "command_windows": true}]}]}})",
         "the “command_windows” true of a hook of “Stop” (Codex takes text only)"},
        {R"({"hooks": {"Stop": [{"hooks": [{"type": "command", "command": "x", "commandWindows": "a", )"
         R"("command_windows": "b"}]}]}})",
         "a hook of “Stop” with both “commandWindows” and “command_windows” (Codex takes one of them)"},
        {R"({"hooks": {"Stop": [{"hooks": [{"type": "command", "command": "x", "onFailure": "bogus"}]}]}})",
         "the “onFailure” \"bogus\" of a hook of “Stop” (Codex takes “continue” or “block” only)"},
        // Codex also reads a policy written as an object of one key with null beside it.
        {R"({"hooks": {"Stop": [{"hooks": [{"type": "command", "command": "x", "onFailure": {"block": null}}]}]}})",
         std::nullopt},
        {R"({"hooks": {"Stop": [{"hooks": [{"type": "command", "command": "x", "onFailure": {"block": 1}}]}]}})",
         "the “onFailure” {…} of a hook of “Stop” (Codex takes “continue” or “block” only)"},
        {R"({"hooks": {"Stop": [{"hooks": [{"type": "command", "command": "x", )"
         R"("onFailure": {"block": null, "continue": null}}]}]}})",
         "the “onFailure” {…} of a hook of “Stop” (Codex takes “continue” or “block” only)"},
        {R"({"hooks": {"Stop": [{"hooks": [{"type": "mcp_tool", "server": "s", "tool": "t", )"
         R"("additionalContextLimit": -1}]}]}})",
         "the “additionalContextLimit” -1 of a hook of “Stop” (Codex takes whole numbers only)"},
        {R"({"hooks": {"Stop": [{"hooks": [{"type": "mcp_tool", "server": "s", "tool": "t", "input": null}]}]}})",
         "the “input” null of a hook of “Stop” (Codex takes an object only)"},
        {R"({"hooks": {"Stop": [{"hooks": [{"type": "mcp_tool"}]}]}})",
         "an MCP tool hook of “Stop” without “server”"},
        {R"({"hooks": {"Stop": [{"hooks": [{"type": "mcp_tool", "server": "s", "input": {}}]}]}})",
         "an MCP tool hook of “Stop” without “tool”"},
        // A wrong value anywhere in the handler comes before a missing field, as Codex reads it.
        {R"({"hooks": {"Stop": [{"hooks": [{"type": "mcp_tool", "statusMessage": 5}]}]}})",
         "the “statusMessage” 5 of a hook of “Stop” (Codex takes text only)"},
        // Another tool's large value is shortened in the message.
        {R"({"hooks": {"Stop": [{"hooks": [{"type": "mcp_tool", "server": "s", "tool": "t", )"
         R"("statusMessage": ["a"]}]}]}})",
         "the “statusMessage” […] of a hook of “Stop” (Codex takes text only)"},
        {R"({"hooks": {"Stop": [{"hooks": [{"type": "command", "command": "x", "async": {"a": 1}, )"
         R"("onFailure": "Prüfe die Änderungen gegen die Richtlinie, bitte warten"}]}]}})",
         "the “async” {…} of a hook of “Stop” (Codex takes true or false only)"},
        {R"({"hooks": {"Stop": [{"hooks": [{"type": "command", "command": "x", )"
         R"("onFailure": "Prüfe die Änderungen gegen die Richtlinie, bitte warten"}]}]}})",
         "the “onFailure” \"Prüfe die Änderungen gegen die Richtlin… of a hook of “Stop” (Codex takes "
         "“continue” or “block” only)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.settings);
        // The longest case shows how quoted values are shortened. The text is cut after
        // "Richtlin", which makes 40 characters with the opening quote, and an ellipsis replaces
        // the rest along with the closing quote. The cut must not split a character, since ü and Ä
        // take two bytes each in UTF-8. Lists and objects shrink to […] and {…} whatever their
        // size.
        EXPECT_EQ(AgentDiagnostics::codexRefusal(object(c.settings)), c.refusal);
    }
}

TEST_F(AgentReport, CodexFileThatCodexRefusesIsReportedAsNotInForce)
{
    // Another tool's key at the top of hooks.json: connect keeps it and adds our hooks, but Codex
    // then reads none of them, so neither connect nor the report may claim the hooks are in place.
    writeText(codexHooks(), R"({"owner": "dotfiles-sync", "hooks": {}})");
    const auto connected = agents().connect({"codex"}, Probe::skip);
    EXPECT_EQ(
        *connected.object("connectionResults")->get("codex"),
        JSON::parse(R"({"success": false, "error": "Tarnwell’s hooks are in hooks.json, but Codex ignores )"
                    R"(every hook in it because it refuses the top-level key “owner” (Codex allows only )"
                    R"(“hooks” and “description”)."})"));
    EXPECT_EQ(*JSON::parse(readText(codexHooks())).objectValue()->get("owner"), JSONValue("dotfiles-sync"));

    // The report is taken from connect's own result, so it describes the file as it stands after
    // the hooks were added.
    const auto report = *connected.object("agents")->object("codex");
    EXPECT_EQ(*report.get("installed"), JSONValue(false));
    EXPECT_EQ(*report.get("hooksEnabled"), JSONValue(false));
    EXPECT_EQ(*report.get("hooksDisabledReason"),
              JSONValue("Codex ignores every hook in hooks.json because it refuses the top-level key “owner” "
                        "(Codex allows only “hooks” and “description”). Fix hooks.json, restart Codex, and "
                        "scan again."));
    // Both handlers are in the file, yet both events are false, because a hook that Codex drops
    // does not count as present. This state is told through hooksEnabled and its reason, and error
    // is kept for settings that could not be read.
    EXPECT_EQ(*report.get("hookEvents"), JSON::parse(R"({"UserPromptSubmit": false, "PreToolUse": false})"));
    EXPECT_EQ(*report.get("hooksChanged"), JSONValue(true));
    EXPECT_FALSE(report.contains("error"));

    // With the key gone, the same hooks count as installed.
    std::string text = readText(codexHooks());
    text.erase(text.find("  \"owner\": \"dotfiles-sync\",\n"), 29);
    writeText(codexHooks(), text);
    // Nothing is installed again in between. The hooks that connect wrote are still there, so
    // removing the foreign key is all it takes for them to count.
    const auto fixed = agents().agentDiagnostics("codex", JSONObject{}, Probe::skip);
    EXPECT_EQ(*fixed.get("installed"), JSONValue(true));
    // The key disappears instead of turning true, because without a probe there is no word from
    // Codex itself that hooks are on.
    EXPECT_FALSE(fixed.contains("hooksEnabled"));
}

} // namespace tarnwell::testing
