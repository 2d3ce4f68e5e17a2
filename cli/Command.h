#pragma once
// The engine executable's commands as one table of name, synopsis, help and handler, so the usage
// text and the dispatch cannot drift apart. Adding a command: write its handler in its own file,
// declare it in Handlers.h and add one line to the table in CommandTable.cpp.

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tarnwell::cli {

// The words after the command name.
using Arguments = std::vector<std::string_view>;
// Returns the process's exit status. May throw: main maps an EngineError (or any other
// exception) to its text on standard error and exit status 1.
using Handler = int (*)(const Arguments& arguments);

struct Command
{
    std::string_view name;
    std::string_view synopsis; // the options after the name, for the usage text
    std::string_view help;     // one line
    Handler handler;
};

// Every command, in the order the usage text lists them.
[[nodiscard]] std::span<const Command> commands();
// The command named `name`, or nullptr.
[[nodiscard]] const Command* findCommand(std::string_view name);
// "usage: tarnwell <command> [options]" followed by every command with its synopsis and help.
[[nodiscard]] std::string usageText();

// Exit statuses.
inline constexpr int exitSuccess = 0;
inline constexpr int exitFailure = 1;
// A blocked hook, and every hook that could not decide (agents block only on 2). Also usage
// errors, so that a malformed hook command line fails closed.
inline constexpr int exitBlocked = 2;
inline constexpr int exitUsage = 2;

} // namespace tarnwell::cli
