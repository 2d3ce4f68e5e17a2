#include "integration/AgentHooks.h"

#include "core/JSONValue.h"

#include <gtest/gtest.h>

using namespace tarnwell::integration;
using tarnwell::core::JSONObject;
using tarnwell::core::JSONValue;
namespace JSON = tarnwell::core::JSON;

namespace {

JSONValue handler(const std::string& command, const char* type = "command")
{
    return JSONValue(JSONObject{{"type", JSONValue(type)}, {"command", JSONValue(command)}});
}

JSONObject parseObject(const std::string& text)
{
    return *JSON::parse(text).objectValue();
}

std::map<std::string, JSONObject> newHandlers(const std::string& agent)
{
    std::map<std::string, JSONObject> handlers;
    for (const auto& event : AgentHooks::events())
        handlers[event] = AgentHooks::policyHandler(
            AgentHooks::hookCommand(agent, event, "/d", "/d/runtime/current/tarnwell"));
    return handlers;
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
    EXPECT_EQ(spaced,
              "env 'TARNWELL_HOME=/home/u/my data' '/home/u/my data/runtime/current/tarnwell' hook --agent "
              "codex --event UserPromptSubmit");
    EXPECT_TRUE(AgentHooks::ownHook(JSONValue(AgentHooks::policyHandler(spaced)), "codex"));
    EXPECT_EQ(AgentHooks::launcherScript("/home/u/it's", "/home/u/it's/runtime/current/tarnwell"),
              "#!/bin/sh\nexec env 'TARNWELL_HOME=/home/u/it'\"'\"'s' "
              "'/home/u/it'\"'\"'s/runtime/current/tarnwell' \"$@\"\n");
}

TEST(AgentHooks, SettingsPathTreatsEmptyVariablesAsUnset)
{
    EXPECT_EQ(AgentHooks::settingsPath("claude", "/h", {}), "/h/.claude/settings.json");
    EXPECT_EQ(AgentHooks::settingsPath("anything", "/h", {{"CODEX_HOME", "/c"}}), "/h/.claude/settings.json");
    EXPECT_EQ(AgentHooks::settingsPath("claude", "/h", {{"CLAUDE_CONFIG_DIR", "/cfg"}}),
              "/cfg/settings.json");
    EXPECT_EQ(AgentHooks::settingsPath("claude", "/h", {{"CLAUDE_CONFIG_DIR", ""}}),
              "/h/.claude/settings.json");
    EXPECT_EQ(AgentHooks::settingsPath("codex", "/h", {{"CODEX_HOME", "~/cx"}}), "~/cx/hooks.json");
    EXPECT_EQ(AgentHooks::settingsPath("codex", "/h", {{"CODEX_HOME", ""}}), "/h/.codex/hooks.json");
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
        HookData data;
        EXPECT_EQ(AgentHooks::validate(parseObject(c.settings), data), c.error);
    }
}

TEST(AgentHooks, RewriteKeepsForeignHandlersAndKeyOrder)
{
    const auto own =
        "env TARNWELL_HOME=/old /old/runtime/abc/tarnwell hook --agent claude --event PreToolUse";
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
    HookData data;
    ASSERT_FALSE(AgentHooks::validate(settings, data));

    const auto removed = AgentHooks::rewrite(data, "claude", HookChange::disconnect, {});
    EXPECT_EQ(JSON::format(JSONValue(removed)), JSON::format(JSON::parse(R"({
      "model": "x",
      "hooks": {
        "PreToolUse": [{"matcher": "Bash", "hooks": [{"type": "command", "command": "lint"}]}],
        "Stop": [{"hooks": [{"type": "command", "command": "bell"}]}]
      },
      "after": true
    })")));

    const auto added = AgentHooks::rewrite(data, "claude", HookChange::connect, newHandlers("claude"));
    const auto& hooks = *added.object("hooks");
    EXPECT_EQ(hooks.keys(), (std::vector<std::string>{"PreToolUse", "Stop", "UserPromptSubmit"}));
    const auto& pre = *hooks.get("PreToolUse")->arrayValue();
    ASSERT_EQ(pre.size(), 2u);
    EXPECT_EQ(pre[1].objectValue()->keys(), (std::vector<std::string>{"hooks", "matcher"}));
    EXPECT_EQ(hooks.get("UserPromptSubmit")->arrayValue()->at(0).objectValue()->keys(),
              std::vector<std::string>{"hooks"});
    // The codex handlers are not claude's own: they stay on a claude disconnect.
    HookData codexData;
    ASSERT_FALSE(AgentHooks::validate(
        AgentHooks::rewrite(data, "codex", HookChange::connect, newHandlers("codex")), codexData));
    const auto afterClaude = AgentHooks::rewrite(codexData, "claude", HookChange::disconnect, {});
    EXPECT_EQ(afterClaude.object("hooks")->get("UserPromptSubmit")->arrayValue()->size(), 1u);
}

TEST(AgentHooks, RewriteDropsEmptyHooksUnlessTheyWereEmptyBefore)
{
    for (const char* text : {R"({"hooks": {}})", R"({})", R"({"hooks": {"PreToolUse": [{"hooks": []}]}})"}) {
        SCOPED_TRACE(text);
        HookData data;
        ASSERT_FALSE(AgentHooks::validate(parseObject(text), data));
        const auto connected =
            AgentHooks::rewrite(data, "claude", HookChange::connect, newHandlers("claude"));
        HookData again;
        ASSERT_FALSE(AgentHooks::validate(connected, again));
        const auto removed = AgentHooks::rewrite(again, "claude", HookChange::disconnect, {});
        const bool keepsEmpty = std::string(text) == R"({"hooks": {}})";
        EXPECT_EQ(removed.contains("hooks"), false); // "again" was read with hooks holding our entries
        const auto direct = AgentHooks::rewrite(data, "claude", HookChange::disconnect, {});
        EXPECT_EQ(direct.contains("hooks"), keepsEmpty);
    }
}

TEST(AgentHooks, DataFolderProblemRefusesEqualsAndControlCharacters)
{
    EXPECT_FALSE(AgentHooks::dataFolderProblem("/home/u/my data/it's"));
    EXPECT_FALSE(AgentHooks::dataFolderProblem("/home/u/café"));
    for (const char* bad :
         {"/home/u/a=b", "/home/u/a\nb", "/home/u/a\tb", "/home/u/a\x7f", "/home/u/\xC2\x85"}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(
            AgentHooks::dataFolderProblem(bad),
            "The Tarnwell data folder path can’t contain “=” or control characters. Choose another folder.");
    }
}
