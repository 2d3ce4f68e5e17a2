/*
 * Checks how Tarnwell's hook entries are written into an agent's settings and taken out again
 * without disturbing the rest. Settings text is parsed, passed through validate() to get a
 * HookData, and given to rewrite() with a connect or disconnect change; the tests compare the
 * resulting JSON, including key order. Recognising our own handlers by their command text is what
 * lets rewrite() replace or remove them, so ownHook() and hookCommand() have to agree. The
 * remaining tests cover the settings path, the launcher script and which data folders are
 * accepted.
 */
#include "integration/AgentHooks.h"

#include "core/JSONValue.h"

#include <gtest/gtest.h>

namespace tarnwell::testing {

using namespace tarnwell::integration;

using tarnwell::core::JSONObject;
using tarnwell::core::JSONValue;
namespace JSON = tarnwell::core::JSON;

namespace {

JSONValue handler(const std::string& command, const char* type = "command")
{
    return JSONValue(JSONObject{{"type", JSONValue(type)}, {"command", JSONValue(command)}});
}

// The text must hold a JSON object, since the result is dereferenced unchecked.
JSONObject parseObject(const std::string& text)
{
    return *JSON::parse(text).objectValue();
}

// Gives rewrite() one current handler per event, as a connect needs; a disconnect passes an empty
// map. The keys are views of the names in hookEventNames and own no text.
std::map<std::string_view, JSONObject> newHandlers(const std::string& agent)
{
    std::map<std::string_view, JSONObject> handlers;
    for (const std::string_view event : tarnwell::core::hookEventNames) {
        handlers[event] = AgentHooks::policyHandler(
            AgentHooks::hookCommand(agent, event, "/d", "/d/runtime/current/tarnwell"));
    }
    return handlers;
}

// The validated settings; a failed validation fails the test.
HookData validated(const JSONObject& settings)
{
    auto data = AgentHooks::validate(settings);
    EXPECT_TRUE(data) << (data ? "" : data.error().message);
    // The ASSERT macros cannot be used in a function that returns a value, so a failure returns
    // empty data and the test runs on.
    return data ? std::move(data).value() : HookData{};
}

} // namespace

TEST(AgentHooks, OwnHookRecognisesCurrentAndOlderForms)
{
    struct Case
    {
        const char* command;
        const char* agent;
        bool own;
    };
    // The whole command has to match, word by word: an optional env with TARNWELL_HOME as its one
    // assignment, a program named tarnwell in any folder (or python3 with tarnwell.py), "hook",
    // the same agent, and optionally a known event. An extra word, a missing "hook", a second
    // assignment, the event PostToolUse or an unclosed quote makes it foreign. The value of
    // TARNWELL_HOME does not matter, so handlers from another data folder still count as ours.
    const Case cases[] = {
        {"env TARNWELL_HOME=/d /d/runtime/current/tarnwell hook --agent claude --event PreToolUse", "claude",
         true},
        {"env TARNWELL_HOME=/other /x/y/tarnwell hook --agent claude --event UserPromptSubmit", "claude",
         true},
        {"/x/tarnwell hook --agent claude", "claude", true},
        {"/x/tarnwell/ hook --agent claude", "claude", true},
        {"env TARNWELL_HOME=/d /d/runtime/current/tarnwell hook --agent codex --event PreToolUse", "claude",
         false},
        {"env TARNWELL_HOME=/d /d/runtime/current/tarnwell hook --agent codex --event PreToolUse", "codex",
         true},
        {"env TARNWELL_HOME=/d /d/tarnwell hook --agent claude --event PostToolUse", "claude", false},
        {"env TARNWELL_HOME=/d /d/tarnwell hook --agent claude --event PreToolUse extra", "claude", false},
        {"env TARNWELL_HOME=/d /d/tarnwell --agent claude --event PreToolUse", "claude", false},
        {"env TARNWELL_HOME=/d X=1 /d/tarnwell hook --agent claude", "claude", false},
        {"/usr/bin/python3 -I -B /x/tarnwell.py hook --agent claude --event PreToolUse", "claude", true},
        {"python3 /x/tarnwell.py hook --agent claude", "claude", true},
        {"env TARNWELL_HOME=/d python3 -I -B /x/tarnwell.py hook --agent claude", "claude", true},
        {"python3 -I -B /x/tarnwell.py hook --agent codex", "claude", false},
        {"/x/tarnwellx hook --agent claude", "claude", false},
        {"'/x/tarnwell hook --agent claude", "claude", false},
        {"'/my dir/tarnwell' hook --agent claude --event PreToolUse", "claude", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        EXPECT_EQ(AgentHooks::ownHook(handler(c.command), c.agent), c.own);
    }
    // The right command text is not enough: the handler must be an object of type "command" that
    // has a command.
    EXPECT_FALSE(AgentHooks::ownHook(handler("/x/tarnwell hook --agent claude", "prompt"), "claude"));
    EXPECT_FALSE(AgentHooks::ownHook(JSONValue("/x/tarnwell hook --agent claude"), "claude"));
    EXPECT_FALSE(AgentHooks::ownHook(JSONValue(JSONObject{{"type", JSONValue("command")}}), "claude"));
}

TEST(AgentHooks, CommandQuotesWholeWordsAndRoundTrips)
{
    const auto plain = AgentHooks::hookCommand("claude", "PreToolUse", "/home/u/.config/tarnwell",
                                               "/home/u/.config/tarnwell/runtime/current/tarnwell");
    EXPECT_EQ(plain,
              "env TARNWELL_HOME=/home/u/.config/tarnwell /home/u/.config/tarnwell/runtime/current/tarnwell "
              "hook --agent claude --event PreToolUse");
    const auto spaced = AgentHooks::hookCommand("codex", "UserPromptSubmit", "/home/u/my data",
                                                "/home/u/my data/runtime/current/tarnwell");
    // Quotes go around the whole word, variable name included, and only where a word needs them;
    // the plain command above has none.
    EXPECT_EQ(spaced,
              "env 'TARNWELL_HOME=/home/u/my data' '/home/u/my data/runtime/current/tarnwell' hook --agent "
              "codex --event UserPromptSubmit");
    // A command with quoted spaces must still be recognised as ours, or a later disconnect would
    // leave it behind.
    EXPECT_TRUE(AgentHooks::ownHook(JSONValue(AgentHooks::policyHandler(spaced)), "codex"));
    // A single quote cannot stand inside single quotes, so the word is closed, the quote is added
    // in double quotes, and the word is opened again. "$@" passes the launcher's arguments on
    // unchanged.
    EXPECT_EQ(AgentHooks::launcherScript("/home/u/it's", "/home/u/it's/runtime/current/tarnwell"),
              "#!/bin/sh\nexec env 'TARNWELL_HOME=/home/u/it'\"'\"'s' "
              "'/home/u/it'\"'\"'s/runtime/current/tarnwell' \"$@\"\n");
}

TEST(AgentHooks, SettingsPathTreatsEmptyVariablesAsUnsetAndNeedsAHome)
{
    // An empty result stands for a failure: with neither the variable nor a home folder there is
    // no settings file, never one at the top of the file system.
    struct Case
    {
        const char* agent;
        const char* home;
        tarnwell::engine::Environment environment;
        std::string path;
    };
    // An agent other than codex gets the claude path, and CODEX_HOME has no effect on it. A set
    // variable replaces the home folder altogether, so codex works without a home. "~/cx" is kept
    // as written, with no expansion of the tilde.
    const Case cases[] = {
        {"claude", "/h", {}, "/h/.claude/settings.json"},
        {"anything", "/h", {{"CODEX_HOME", "/c"}}, "/h/.claude/settings.json"},
        {"claude", "/h", {{"CLAUDE_CONFIG_DIR", "/cfg"}}, "/cfg/settings.json"},
        {"claude", "/h", {{"CLAUDE_CONFIG_DIR", ""}}, "/h/.claude/settings.json"},
        {"codex", "/h", {{"CODEX_HOME", "~/cx"}}, "~/cx/hooks.json"},
        {"codex", "/h", {{"CODEX_HOME", ""}}, "/h/.codex/hooks.json"},
        {"codex", "", {{"CODEX_HOME", "/c"}}, "/c/hooks.json"},
        {"claude", "", {{"CODEX_HOME", "/c"}}, ""},
        {"codex", "", {{"CODEX_HOME", ""}}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.agent) + " in \"" + c.home + "\"");
        const auto path = AgentHooks::settingsPath(c.agent, c.home, c.environment);
        // valueOr turns a failure into the empty string that the table uses for it.
        EXPECT_EQ(path.valueOr(std::string()), c.path);
    }
    EXPECT_EQ(AgentHooks::settingsPath("codex", "", {}).error().message,
              "There is no home folder for the agent’s settings: HOME is not set and this user has no home "
              "folder. Set HOME or CODEX_HOME.");
    // The prefix takes the file name without its folder and its .json ending.
    EXPECT_EQ(AgentHooks::backupPrefix("/h/.codex/hooks.json"), "hooks.tarnwell-backup-");
}

TEST(AgentHooks, ValidateRejectsUnsupportedShapes)
{
    const std::string notObject = "Hooks must be an object; repair the agent settings and scan again.";
    const std::string badShape = "Hooks have an unsupported shape; no changes were made.";
    struct Case
    {
        const char* settings;
        std::optional<std::string> error;
    };
    // Missing hooks are fine. Under PreToolUse and UserPromptSubmit there must be a list of
    // objects, each with a "hooks" list of objects. The 5 under "Stop" passes, because the shape
    // of that event is not checked.
    const Case cases[] = {
        {R"({})", std::nullopt},
        {R"({"hooks": []})", notObject},
        {R"({"hooks": {"PreToolUse": {}}})", badShape},
        {R"({"hooks": {"PreToolUse": [{"matcher": "*"}]}})", badShape},
        {R"({"hooks": {"UserPromptSubmit": [{"hooks": [1]}]}})", badShape},
        {R"({"hooks": {"UserPromptSubmit": [3]}})", badShape},
        {R"({"hooks": {"Stop": 5, "PreToolUse": [{"hooks": []}]}})", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.settings);
        const auto data = AgentHooks::validate(parseObject(c.settings));
        EXPECT_EQ(data ? std::nullopt : std::optional(data.error().message), c.error);
    }
}

TEST(AgentHooks, RewriteKeepsForeignHandlersAndKeyOrder)
{
    // The path differs from the one newHandlers() writes, so this stands for a handler left by an
    // older installation that must still be recognised.
    const auto own =
        "env TARNWELL_HOME=/old /old/runtime/abc/tarnwell hook --agent claude --event PreToolUse";
    // PreToolUse has three kinds of entry: one shared with a foreign handler, one holding only
    // ours, and one that was empty from the start.
    const auto settings = parseObject(std::string(R"({
      "model": "x",
      "hooks": {
        "PreToolUse": [
          {"matcher": "Bash", "hooks": [{"type": "command", "command": ")") +
                                      own + R"("}, {"type": "command", "command": "lint"}]},
          {"hooks": [{"type": "command", "command": ")" +
                                      own + R"("}]},
          {"hooks": []}
        ],
        "Stop": [{"hooks": [{"type": "command", "command": "bell"}]}]
      },
      "after": true
    })");
    const HookData data = validated(settings);

    const auto removed = AgentHooks::rewrite(data, "claude", HookChange::disconnect, {});
    // Both sides go through format(), so spacing does not matter but key order does. The shared
    // entry keeps "lint", the entry with only our handler disappears, and the empty one stays.
    EXPECT_EQ(JSON::format(JSONValue(removed)), JSON::format(JSON::parse(R"({
      "model": "x",
      "hooks": {
        "PreToolUse": [{"matcher": "Bash", "hooks": [{"type": "command", "command": "lint"}]}, {"hooks": []}],
        "Stop": [{"hooks": [{"type": "command", "command": "bell"}]}]
      },
      "after": true
    })")));

    const auto added = AgentHooks::rewrite(data, "claude", HookChange::connect, newHandlers("claude"));
    const auto& hooks = *added.object("hooks");
    // The new event is added after the existing keys, which keep their order.
    EXPECT_EQ(hooks.keys(), (std::vector<std::string>{"PreToolUse", "Stop", "UserPromptSubmit"}));
    // Ours takes the place of our first handler in an entry that held only ours.
    const auto& pre = *hooks.get("PreToolUse")->arrayValue();
    // Still three entries: our handler left the Bash entry and was replaced in the second, so
    // nothing had to be appended.
    ASSERT_EQ(pre.size(), 3u);
    const JSONValue::Array current{JSONValue(newHandlers("claude").at("PreToolUse"))};
    EXPECT_EQ(pre[1], JSONValue(JSONObject{{"hooks", JSONValue(current)}}));
    // The entry made for UserPromptSubmit has no matcher, while one appended for PreToolUse gets
    // "*".
    EXPECT_EQ(hooks.get("UserPromptSubmit")->arrayValue()->at(0).objectValue()->keys(),
              std::vector<std::string>{"hooks"});
    // The codex handlers are not claude's own: they stay on a claude disconnect.
    const HookData codexData =
        validated(AgentHooks::rewrite(data, "codex", HookChange::connect, newHandlers("codex")));
    // Claude's disconnect runs on settings that hold handlers of both agents, and the one codex
    // entry under UserPromptSubmit must survive it.
    const auto afterClaude = AgentHooks::rewrite(codexData, "claude", HookChange::disconnect, {});
    EXPECT_EQ(afterClaude.object("hooks")->get("UserPromptSubmit")->arrayValue()->size(), 1u);
}

TEST(AgentHooks, RewriteDropsEmptyHooksUnlessTheyWereEmptyBefore)
{
    const std::string emptyEntry = R"({"hooks": {"PreToolUse": [{"hooks": []}]}})";
    // c_str() gives all three list elements the same type, which the braced list needs.
    for (const std::string text : {R"({"hooks": {}})", R"({})", emptyEntry.c_str()}) {
        SCOPED_TRACE(text);
        const HookData data = validated(parseObject(text));
        const auto connected =
            AgentHooks::rewrite(data, "claude", HookChange::connect, newHandlers("claude"));
        // Read again from the connected settings, as a later run would do. What validate() saw
        // decides whether an empty "hooks" stays: from here {"hooks": {}} ends without the key,
        // while a disconnect straight from the first reading keeps it.
        const HookData again = validated(connected);
        const auto removed = AgentHooks::rewrite(again, "claude", HookChange::disconnect, {});
        // An entry that was empty before is not ours to drop: it keeps "hooks" in place.
        const bool keepsEmpty = text == R"({"hooks": {}})" || text == emptyEntry;
        EXPECT_EQ(removed.contains("hooks"), text == emptyEntry); // "again" was read with our entries
        const auto direct = AgentHooks::rewrite(data, "claude", HookChange::disconnect, {});
        EXPECT_EQ(direct.contains("hooks"), keepsEmpty);
    }
}

TEST(AgentHooks, DataFolderCheckRefusesEqualsAndControlCharacters)
{
    EXPECT_TRUE(AgentHooks::checkDataFolder("/home/u/my data/it's"));
    // Letters outside ASCII are allowed, as are the space and the quote above, because hook
    // commands quote them.
    EXPECT_TRUE(AgentHooks::checkDataFolder("/home/u/café"));
    // An equals sign would break the hook command: env takes leading words that contain "=" as
    // assignments, so the tarnwell path would not be run as the program. The last path ends in
    // U+0085, a control character that takes two bytes in UTF-8.
    for (const char* bad :
         {"/home/u/a=b", "/home/u/a\nb", "/home/u/a\tb", "/home/u/a\x7f", "/home/u/\xC2\x85"}) {
        SCOPED_TRACE(bad);
        const auto usable = AgentHooks::checkDataFolder(bad);
        // Stops here on success, since error() may be read only after a failure.
        ASSERT_FALSE(usable);
        EXPECT_EQ(
            usable.error().message,
            "The Tarnwell data folder path can’t contain “=” or control characters. Choose another folder.");
    }
}

TEST(AgentHooks, ReconnectUpdatesOurHandlerWhereItStands)
{
    // Codex keys the trust a user gave each hook by its entry and handler position, so a reconnect
    // must leave every entry where it is: our outdated handler (O in the cases) becomes the current one
    // (N) in its own place, and nothing before a foreign handler (F, G) is added or removed.
    const std::string oldOwn =
        R"({"type": "command", "command": "env TARNWELL_HOME=/d /d/runtime/old/tarnwell hook --agent codex --event PreToolUse", "timeout": 10})";
    // Taken from the same helper that feeds rewrite(), so the expected text follows any change to
    // the handler.
    const std::string newOwn = JSON::format(JSONValue(newHandlers("codex").at("PreToolUse")));
    const std::string foreignF = R"({"type": "command", "command": "audit"})";
    const std::string foreignG = R"({"type": "command", "command": "lint"})";
    struct Case
    {
        const char* name;
        std::string before;
        std::string connected;
        std::string disconnected;
    };
    // An entry with only our handler is reused: without a matcher it stays without one, and with
    // "Bash" it becomes a plain entry for "*". In a shared Bash entry the new handler would run
    // for that tool alone, so ours is taken out and a separate entry is appended at the end. With
    // two own handlers, the first is updated and the later one is removed.
    const Case cases[] = {
        {"own entry before a foreign one", "[{'hooks': [O], 'matcher': '*'}, {'hooks': [F]}]",
         "[{'hooks': [N], 'matcher': '*'}, {'hooks': [F]}]", "[{'hooks': [F]}]"},
        {"shared entry", "[{'hooks': [F, O]}, {'hooks': [G]}]", "[{'hooks': [F, N]}, {'hooks': [G]}]",
         "[{'hooks': [F]}, {'hooks': [G]}]"},
        {"empty entries stay", "[{'hooks': []}, {'hooks': [O]}, {'hooks': [F]}]",
         "[{'hooks': []}, {'hooks': [N]}, {'hooks': [F]}]", "[{'hooks': []}, {'hooks': [F]}]"},
        {"own entry for one tool is made plain in place",
         "[{'matcher': 'Bash', 'hooks': [O]}, {'hooks': [F]}]",
         "[{'hooks': [N], 'matcher': '*'}, {'hooks': [F]}]", "[{'hooks': [F]}]"},
        {"shared entry for one tool", "[{'matcher': 'Bash', 'hooks': [O, F]}, {'hooks': [G]}]",
         "[{'matcher': 'Bash', 'hooks': [F]}, {'hooks': [G]}, {'hooks': [N], 'matcher': '*'}]",
         "[{'matcher': 'Bash', 'hooks': [F]}, {'hooks': [G]}]"},
        {"a second own handler goes", "[{'hooks': [O]}, {'hooks': [F]}, {'hooks': [O, G]}]",
         "[{'hooks': [N]}, {'hooks': [F]}, {'hooks': [G]}]", "[{'hooks': [F]}, {'hooks': [G]}]"},
        {"first connect appends", "[{'hooks': [F]}]", "[{'hooks': [F]}, {'hooks': [N], 'matcher': '*'}]",
         "[{'hooks': [F]}]"},
    };
    // Turns the short notation into JSON. The capitals O, N, F and G are replaced wherever they
    // occur, so a case must not use them in a key or matcher; "Bash" has none. Inserted text is
    // not scanned again, as the loop reads the input and appends to a separate string.
    auto expand = [&](const std::string& text) {
        std::string out;
        for (const char c : text) {
            out += c == 'O'    ? oldOwn
                   : c == 'N'  ? newOwn
                   : c == 'F'  ? foreignF
                   : c == 'G'  ? foreignG
                   : c == '\'' ? "\""
                               : std::string(1, c);
        }
        // Parsing and formatting again gives the same layout as the actual result, so the strings
        // can be compared directly.
        return JSON::format(JSON::parse(out));
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const HookData data =
            validated(parseObject(R"({"hooks": {"PreToolUse": )" + expand(c.before) + "}}"));
        const auto connected = AgentHooks::rewrite(data, "codex", HookChange::connect, newHandlers("codex"));
        EXPECT_EQ(JSON::format(*connected.object("hooks")->get("PreToolUse")), expand(c.connected));
        // Starts from the same data as the connect and not from its result, so an outdated handler
        // has to be removable without being updated first.
        const auto disconnected = AgentHooks::rewrite(data, "codex", HookChange::disconnect, {});
        // Each case keeps at least one foreign handler, so PreToolUse still exists after the
        // disconnect and can be dereferenced.
        EXPECT_EQ(JSON::format(*disconnected.object("hooks")->get("PreToolUse")), expand(c.disconnected));
    }
}

} // namespace tarnwell::testing
