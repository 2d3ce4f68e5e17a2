/*
 * Holds the command table and serves it in three ways: as a whole span, by looking up one name,
 * and as the usage text. Names come from core's own function rather than being typed again, and a
 * compile-time check compares the finished table with core's list. At run time main looks up the
 * first argument here and calls the handler of the row it gets back. The table is constant and
 * lives as long as the process, so the spans and pointers handed out never dangle.
 */
#include "cli/Command.h"
#include "cli/Handlers.h"
#include "core/EngineCommand.h"

#include <cstddef>
#include <iterator>
#include <string>

namespace tarnwell::cli {

namespace {

using core::EngineCommand;
using core::engineCommandName;

// Row order matters twice: the usage text prints it as it stands, and the check below compares it
// with core's list. A row put in the wrong place therefore stops the build.
constexpr Command table[] = {
    {engineCommandName(EngineCommand::hook), "[--agent claude|codex] [--event UserPromptSubmit|PreToolUse]",
     "check one agent request: exit 0 allows it, exit 2 blocks it with the reason on standard error",
     runHook},
    {engineCommandName(EngineCommand::overtime), "<minutes>",
     "start an overtime pass of 1 to 1440 minutes, or end the running one with 0", runOvertime},
    {engineCommandName(EngineCommand::resetActivity), "",
     "set an unreadable activity file aside so counting starts again", runResetActivity},
    {engineCommandName(EngineCommand::doctor), "--json",
     "report the engine, the schedule and both agents' hooks as one JSON object", runDoctor},
    {engineCommandName(EngineCommand::connect), "--agents <claude|codex>...",
     "add the hooks to the named agents and report each attempt as JSON", runConnect},
    {engineCommandName(EngineCommand::verify), "",
     "run the installed engine copy against a throw-away schedule and report as JSON", runVerify},
    {engineCommandName(EngineCommand::installClaude), "", "add the hooks to Claude Code's settings",
     runInstallClaude},
    {engineCommandName(EngineCommand::uninstallClaude), "", "remove the hooks from Claude Code's settings",
     runUninstallClaude},
    {engineCommandName(EngineCommand::uninstallCodex), "", "remove the hooks from Codex's settings",
     runUninstallCodex},
    {engineCommandName(EngineCommand::refreshEngine), "",
     "update the engine copy in the data folder, where one is installed", runRefreshEngine},
    {engineCommandName(EngineCommand::uninstall), "", "remove the hooks from both agents' settings",
     runUninstall},
    {engineCommandName(EngineCommand::run), "-- codex [arguments...]",
     "check the schedule once, then start Codex (for Codex without hooks)", runRun},
    {engineCommandName(EngineCommand::help), "", "show this text", runHelp},
};

// The application names the commands through core's table: this one must hold exactly those, in
// the same order, or a command the application runs would be unknown here.
constexpr bool holdsEveryEngineCommand()
{
    // Comparing the sizes first keeps the index below valid in both arrays.
    if (std::size(table) != core::engineCommandNames.size()) {
        return false;
    }
    // Compares position by position, so two swapped rows fail just as a misspelt or missing name
    // does.
    for (std::size_t i = 0; i < std::size(table); ++i) {
        if (table[i].name != core::engineCommandNames[i]) {
            return false;
        }
    }
    return true;
}
static_assert(holdsEveryEngineCommand(), "the command table and core::EngineCommand disagree");

} // namespace

std::span<const Command> commands()
{
    return table;
}

// Exact, case-sensitive match. The pointer refers to the table itself, so the caller must not free
// it; on nullptr main prints the usage text and exits with exitUsage.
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
        // A command without options gets no trailing space after its name. With options, the row
        // becomes "  overtime <minutes>", followed by the help on its own line, indented by six
        // spaces.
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
