#pragma once
// The names shared by the engine's command line, its files, the agents' settings and the
// dashboard: the two agents and the two hook events. This is the one place they are spelled;
// the order of each list is the order in which they are installed, reported and shown.

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

namespace tarnwell::core {

struct AgentName
{
    std::string_view key;         // in files, results and on the command line
    std::string_view displayName; // what people read
};

// Claude Code, then Codex.
inline constexpr std::array<AgentName, 2> agentNames{{{"claude", "Claude Code"}, {"codex", "Codex"}}};
inline constexpr std::string_view claudeKey = agentNames[0].key;
inline constexpr std::string_view codexKey = agentNames[1].key;

// The two hook events the engine installs and accepts: a new prompt, then a tool call.
inline constexpr std::array<std::string_view, 2> hookEventNames{"UserPromptSubmit", "PreToolUse"};
inline constexpr std::string_view promptEvent = hookEventNames[0];
inline constexpr std::string_view toolEvent = hookEventNames[1];

// The agent keys alone, in order.
inline constexpr std::array<std::string_view, 2> agentKeys{agentNames[0].key, agentNames[1].key};

// The position of `key` in agentNames, or absent for any other name.
[[nodiscard]] constexpr std::optional<std::size_t> agentIndex(std::string_view key)
{
    for (std::size_t i = 0; i < agentNames.size(); ++i) {
        if (agentNames[i].key == key) {
            return i;
        }
    }
    return std::nullopt;
}

[[nodiscard]] constexpr bool isAgentName(std::string_view key)
{
    return agentIndex(key).has_value();
}

[[nodiscard]] constexpr bool isHookEventName(std::string_view name)
{
    for (const std::string_view event : hookEventNames) {
        if (event == name) {
            return true;
        }
    }
    return false;
}

} // namespace tarnwell::core
