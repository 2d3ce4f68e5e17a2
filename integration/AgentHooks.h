#pragma once
// The two hooks this engine keeps in each agent's settings file: where the file is, the shape its
// "hooks" section must have, the exact handler and command line written, how the engine recognises
// its own handlers (also those of the older script form), and the connect/disconnect rewrite of the
// settings object. Pure: no files are touched here; EngineAgents does the reading and writing.

#include "core/AgentNames.h"
#include "core/JSONValue.h"
#include "core/Result.h"
#include "engine/ProcessRunner.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarnwell::integration {

enum class HookChange
{
    connect,
    disconnect
};

// The settings object as read and its validated "hooks" object.
struct HookData
{
    core::JSONObject settings;
    core::JSONObject hooks;
};

class AgentHooks
{
public:
    // The agents and events are core's (AgentNames.h): "claude" and "codex", "UserPromptSubmit"
    // then "PreToolUse". "codex" selects Codex; every other string selects Claude Code.
    [[nodiscard]] static bool isCodex(std::string_view agent) { return agent == core::codexKey; }
    // "hooks.json" for Codex, "settings.json" otherwise.
    [[nodiscard]] static std::string settingsFileName(std::string_view agent);
    // $CODEX_HOME/hooks.json or ~/.codex/hooks.json; $CLAUDE_CONFIG_DIR/settings.json or
    // ~/.claude/settings.json. An empty variable counts as unset: it would otherwise name the
    // current folder and the engine would rewrite whatever settings file lies there. Without the
    // variable and without a home folder (home empty) there is no settings file: a failure, never
    // a path at the top of the file system.
    [[nodiscard]] static core::Result<std::string>
    settingsPath(std::string_view agent, const std::string& home, const engine::Environment& environment);

    // Validates a settings object read from disk and returns it with its "hooks" object; the
    // failure's message is "Hooks must be an object; …" or "Hooks have an unsupported shape; …".
    [[nodiscard]] static core::Result<HookData> validate(const core::JSONObject& settings);

    // env TARNWELL_HOME=<root> <engine> hook --agent <agent> --event <event>, shell-quoted.
    [[nodiscard]] static std::string hookCommand(std::string_view agent, std::string_view event,
                                                 const std::string& resolvedRoot,
                                                 const std::string& enginePath);
    // {"type": "command", "command": <command>, "timeout": 10}; the timeout stays an integer
    // because Codex rejects the whole file for a fractional one.
    [[nodiscard]] static core::JSONObject policyHandler(const std::string& command);
    // {"hooks": [handler]}, with "matcher": "*" after it for "PreToolUse".
    [[nodiscard]] static core::JSONObject entry(std::string_view event, core::JSONObject handler);

    // Whether a handler is this engine's for the agent, in the current or the older script form.
    [[nodiscard]] static bool ownHook(const core::JSONValue& handler, std::string_view agent);

    // An entry whose matcher is absent, "*" or "" and whose only keys are "hooks" and "matcher": it
    // runs for every tool.
    [[nodiscard]] static bool isPlainEntry(const core::JSONObject& entry);

    // The settings after a connect or disconnect of the agent. Disconnecting removes every own
    // handler, dropping the entries left empty by that. Connecting puts handlers[event] in place of
    // our first handler that sits in an entry running for every tool or holding only ours, removes
    // the other own handlers, and appends a new entry only where no such place exists, so no other
    // hook changes its position. Entries that were empty before stay.
    [[nodiscard]] static core::JSONObject
    rewrite(const HookData& data, std::string_view agent, HookChange change,
            const std::map<std::string_view, core::JSONObject>& handlers);

    // The launcher script at the top of the data folder: "#!/bin/sh" and one exec line.
    [[nodiscard]] static std::string launcherScript(const std::string& resolvedRoot,
                                                    const std::string& enginePath);

    // "<stem>.tarnwell-backup-": backups of a settings file start with this name.
    [[nodiscard]] static std::string backupPrefix(const std::string& settingsPath);

    // Whether a data folder can be written into hook commands; the failure says why not: a "="
    // makes env take the engine path as an assignment (and run a program named "hook"), and
    // control characters break the command line in some shells.
    [[nodiscard]] static core::Result<void> checkDataFolder(std::string_view resolvedRoot);

    // The command's words; a failure when it cannot be split.
    [[nodiscard]] static core::Result<std::vector<std::string>> words(const std::string& command);
    // The words without a leading "env TARNWELL_HOME=..." pair.
    [[nodiscard]] static std::vector<std::string> droppingEnvironment(std::vector<std::string> words);
};

} // namespace tarnwell::integration
