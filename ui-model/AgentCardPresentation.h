#pragma once
// An agent's card: whether its prompts and tool calls really reach the policy engine, and the one
// step that would fix or complete the connection. Pure over one dashboard snapshot.

#include "ui-model/Models.h"

#include <optional>
#include <string>

namespace tarnwell::uimodel {

// The card's tone; the views give each its symbol and colour.
enum class AgentTone
{
    protected_, // "protected" is a C++ keyword
    waiting,
    ready,
    problem,
    absent
};

// The card's button.
enum class AgentAction
{
    connect,
    reconnect
};

struct AgentCardPresentation
{
    AgentID id = AgentID::claude;
    std::string status; // the short status line
    AgentTone tone = AgentTone::absent;
    std::string explanation;
    std::optional<AgentAction> primary;
    bool canDisconnect = false; // installed, hooks changed or runtime missing
    double lastCheck = 0;       // seconds since 1970; 0 when none
    double lastAllowed = 0;     // seconds since 1970; 0 when none

    // The card by the first matching row: connection error, agent error, runtime missing, hooks
    // turned off, hooks changed, protected, waiting for the first events, detected, scanning, not
    // found.
    AgentCardPresentation(AgentID agent, const DashboardModel& model);

    friend bool operator==(const AgentCardPresentation&, const AgentCardPresentation&) = default;

    // Whether both hook events ("UserPromptSubmit", "PreToolUse") arrived at or after the time the
    // hooks were configured. The agent's events are today's activity entry for it when there is
    // one (even when it lacks an event), else the engine report's received events. Never true
    // while the runtime is missing or the agent reports its hooks turned off.
    [[nodiscard]] static bool receiptsArrived(AgentID agent, const DashboardModel& model);
};

} // namespace tarnwell::uimodel
