#include "cli/Command.h"
#include "cli/Handlers.h"

#include <string>

namespace tarnwell::cli {

namespace {

constexpr Command table[] = {
    {"hook", "[--agent claude|codex] [--event UserPromptSubmit|PreToolUse]",
     "check one agent request: exit 0 allows it, exit 2 blocks it with the reason on standard error",
     runHook},
    {"overtime", "<minutes>", "start an overtime pass of 1 to 1440 minutes, or end the running one with 0",
     runOvertime},
    {"reset-activity", "", "set an unreadable activity file aside so counting starts again",
     runResetActivity},
    {"doctor", "--json", "report the engine, the schedule and both agents' hooks as one JSON object",
     runDoctor},
    {"connect", "--agents <claude|codex>...",
     "add the hooks to the named agents and report each attempt as JSON", runConnect},
    {"verify", "", "run the installed engine copy against a throw-away schedule and report as JSON",
     runVerify},
    {"install-claude", "", "add the hooks to Claude Code's settings", runInstallClaude},
    {"uninstall-claude", "", "remove the hooks from Claude Code's settings", runUninstallClaude},
    {"uninstall-codex", "", "remove the hooks from Codex's settings", runUninstallCodex},
    {"refresh-engine", "", "update the engine copy in the data folder, where one is installed",
     runRefreshEngine},
    {"uninstall", "", "remove the hooks from both agents' settings", runUninstall},
    {"run", "-- codex [arguments...]", "check the schedule once, then start Codex (for Codex without hooks)",
     runRun},
    {"help", "", "show this text", runHelp},
};

} // namespace

std::span<const Command> commands()
{
    return table;
}

const Command* findCommand(std::string_view name)
{
    for (const Command& command : table) {
        if (command.name == name) {
            return &command;
        }
    }
    return nullptr;
}

std::string usageText()
{
    std::string text = "usage: tarnwell <command> [options]\n\ncommands:\n";
    for (const Command& command : table) {
        text += "  ";
        text += command.name;
        if (!command.synopsis.empty()) {
            text += ' ';
            text += command.synopsis;
        }
        text += "\n      ";
        text += command.help;
        text += '\n';
    }
    return text;
}

} // namespace tarnwell::cli
