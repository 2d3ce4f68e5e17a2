/*
 * Turns one agent's entry in a dashboard snapshot into the card's wording, tone, button and times.
 * The constructor looks up the agent's record, works out the times and whether disconnecting is
 * offered, then walks a chain of conditions in which the first match fixes status, tone and
 * explanation. hookEvents picks the event source for both the last-check time and receiptsArrived,
 * so the two judge the same data. receiptsArrived looks the agent up for itself, so it can be
 * asked without building a card.
 */
#include "ui-model/AgentCardPresentation.h"

#include "core/AgentNames.h"

#include <algorithm>
#include <map>

namespace tarnwell::uimodel {

namespace {

using Events = std::map<std::string, double>;

// The returned reference points into model or info, so the caller must keep both alive while using
// it; a temporary AgentInfo passed here would leave it dangling.
const Events& hookEvents(AgentID agent, const AgentInfo& info, const DashboardModel& model)
{
    const auto& activityEvents = model.activity.agentEvents;
    const auto found = activityEvents.find(std::string(rawValue(agent)));
    return found != activityEvents.end() ? found->second : info.receivedEvents;
}

// The latest time among the events, 0 when there are none (or all lie before 1970).
double latest(const Events& events)
{
    double result = 0;
    for (const auto& [name, time] : events) {
        // A NaN time compares false here and leaves the result as it was.
        result = std::max(result, time);
    }
    return result;
}

} // namespace

bool AgentCardPresentation::receiptsArrived(AgentID agent, const DashboardModel& model)
{
    const AgentInfo info = model.integration.agent(agent);
    if (info.runtimeMissing || info.hooksEnabled == false) {
        return false;
    }
    const Events& events = hookEvents(agent, info, model);
    for (const std::string_view name : core::hookEventNames) {
        const auto found = events.find(std::string(name));
        // The comparisons are negated so that a NaN time counts as not arrived. With configuredAt
        // 100, times 100 and 130 pass, while 99 belongs to an earlier configuration and fails;
        // with configuredAt 0, a time of 0 still fails the first test.
        if (found == events.end() || !(found->second > 0) || !(found->second >= info.configuredAt)) {
            return false;
        }
    }
    return true;
}

AgentCardPresentation::AgentCardPresentation(AgentID agent, const DashboardModel& model) : id(agent)
{
    const AgentInfo info = model.integration.agent(agent);
    const bool claude = agent == AgentID::claude;

    lastCheck = std::max(latest(hookEvents(agent, info, model)), info.lastCheckAt);
    const auto allowed = model.activity.agentAllowedEvents.find(std::string(rawValue(agent)));
    // Unlike the checks above, a missing activity entry does not fall back to receivedEvents; it
    // counts as 0, which leaves lastAllowedAt to decide.
    lastAllowed = std::max(allowed != model.activity.agentAllowedEvents.end() ? latest(allowed->second) : 0.0,
                           info.lastAllowedAt);
    // Set before the chain, so it does not depend on which status wins: a card showing a
    // connection error can still offer to disconnect installed hooks.
    canDisconnect = info.installed || info.hooksChanged || info.runtimeMissing;

    bool appendExecutableError = false;
    // The order of the branches is the priority. Problems come before the installed checks, so an
    // agent that is installed but lacks its runtime is told to reconnect and not to wait for
    // events. A branch that leaves primary unset gives the card no main button.
    if (const auto failure = model.integration.connectionErrors.find(agent);
        failure != model.integration.connectionErrors.end()) {
        status = "Couldn’t connect";
        tone = AgentTone::problem;
        explanation =
            failure->second + " Fix this agent’s settings and try again; other connections are kept.";
        primary = AgentAction::connect;
    } else if (info.error) {
        status = "Needs attention";
        tone = AgentTone::problem;
        explanation = *info.error + " Repair this agent’s settings, then scan again.";
    } else if (info.runtimeMissing) {
        status = "Reconnect to repair";
        tone = AgentTone::problem;
        explanation = "The installed policy runtime is missing. Reconnect to restore it; no Python "
                      "installation is needed.";
        primary = AgentAction::reconnect;
    } else if (info.hooksEnabled == false) {
        status = "Hooks turned off";
        tone = AgentTone::problem;
        explanation =
            info.hooksDisabledReason.value_or("Hooks are disabled in Codex. Enable hooks in Codex’s "
                                              "settings, restart it, and scan again. Installing "
                                              "hooks does not enable them.");
    } else if (info.hooksChanged) {
        status = "Hooks changed";
        tone = AgentTone::problem;
        explanation =
            "The hook configuration changed or is incomplete. Reconnect, then restart the agent and review "
            "any new hook definitions.";
        primary = AgentAction::reconnect;
    } else if (info.installed && receiptsArrived(agent, model)) {
        status = "Protected";
        tone = AgentTone::protected_;
        explanation =
            claude ? "Prompt and tool policy checks are reaching Tarnwell on this computer."
                   : "Prompt and tool checks are reaching Tarnwell in a local session. Cloud sessions aren’t "
                     "covered.";
        appendExecutableError = true;
    } else if (info.installed) {
        status = claude ? "Restart Claude Code" : "Review hooks in Codex";
        tone = AgentTone::waiting;
        explanation =
            claude ? "Restart Claude Code, then send a prompt and let it use a tool. This card turns green "
                     "when both checks arrive."
                   : "Restart Codex, open /hooks, and trust both Tarnwell hooks. Then send a prompt that "
                     "uses a tool in a local session. Cloud sessions aren’t covered.";
        appendExecutableError = true;
    } else if (info.detected) {
        status = "Ready to connect";
        tone = AgentTone::ready;
        explanation =
            claude ? "Adds two local hooks that check new prompts and tool calls. Your settings are backed "
                     "up first."
                   : "Adds two local hooks that check new prompts and supported local tools. Your settings "
                     "are backed up first.";
        primary = AgentAction::connect;
        appendExecutableError = true;
    } else {
        status = model.integration.busy ? "Scanning…" : "Not found";
        tone = AgentTone::absent;
        explanation = "No local installation found. You can still prepare its hooks now.";
        primary = AgentAction::connect;
        appendExecutableError = true;
    }

    // Only the branches without a problem tone set the flag, so a problem's explanation stays
    // about that one problem.
    if (appendExecutableError && info.executableError) {
        explanation += " " + *info.executableError;
    }
}

} // namespace tarnwell::uimodel
