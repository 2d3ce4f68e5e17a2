#pragma once
// The engine executable's commands by name: the one spelling that the engine dispatches on and
// that the application runs it with. The application names a command by its enumerator, so a
// misspelt command does not compile rather than being run as an unknown one; the engine's own
// command table is checked against this one when it compiles.

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

namespace tarnwell::core {

// In the order of the engine's command table (and so of its usage text).
enum class EngineCommand
{
    hook,
    overtime,
    resetActivity,
    doctor,
    connect,
    verify,
    installClaude,
    uninstallClaude,
    uninstallCodex,
    refreshEngine,
    uninstall,
    run,
    help,
};

// The names on the command line, indexed by EngineCommand.
inline constexpr std::array<std::string_view, 13> engineCommandNames{
    "hook",           "overtime",         "reset-activity",  "doctor",         "connect",   "verify",
    "install-claude", "uninstall-claude", "uninstall-codex", "refresh-engine", "uninstall", "run",
    "help",
};
static_assert(engineCommandNames.size() == static_cast<std::size_t>(EngineCommand::help) + 1,
              "one name per command");

[[nodiscard]] constexpr std::string_view engineCommandName(EngineCommand command)
{
    return engineCommandNames[static_cast<std::size_t>(command)];
}

// The command called `name`; absent for any other word.
[[nodiscard]] constexpr std::optional<EngineCommand> engineCommandNamed(std::string_view name)
{
    for (std::size_t i = 0; i < engineCommandNames.size(); ++i) {
        if (engineCommandNames[i] == name) {
            return static_cast<EngineCommand>(i);
        }
    }
    return std::nullopt;
}

} // namespace tarnwell::core
