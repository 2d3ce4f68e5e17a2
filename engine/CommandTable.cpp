/*
 * Keeps the commands in one constant table that both the lookup by name and the usage text walk,
 * so a new row is found and listed without further changes.
 */
#include "engine/Command.h"
#include "engine/Handlers.h"

#include <string>

namespace tarnwell::engine {

namespace {

// The row order is the order shown in the usage text.
constexpr Command table[] = {
    {"hook", "[--agent claude|codex] [--event UserPromptSubmit|PreToolUse]",
     "check one agent request: exit 0 allows it, exit 2 blocks it with the reason on standard error",
     runHook},
    {"overtime", "<minutes>", "start an overtime pass of 1 to 1440 minutes, or end the running one with 0",
     runOvertime},
    {"reset-activity", "", "set an unreadable activity file aside so counting starts again",
     runResetActivity},
    {"help", "", "show this text", runHelp},
};

} // namespace

// The span views static storage, so it stays valid for the whole run.
std::span<const Command> commands()
{
    return table;
}

const Command* findCommand(std::string_view name)
{
    // Names match exactly, case included; an unknown or empty name gives null.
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
        // A command without arguments gets no trailing space after its name.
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

} // namespace tarnwell::engine
