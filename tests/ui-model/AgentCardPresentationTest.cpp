/*
 * Checks how AgentCardPresentation turns one agent's scan report and the surrounding dashboard
 * snapshot into a card's status, tone, explanation, primary action and times. The main test walks
 * a table in which each row starts from the same connected agent, changes it and names the card it
 * expects; several rows set more than one condition at once to pin which of them wins. The other
 * tests work on the fixture's own model and cover agents without a report, the two sources behind
 * each time, and what makes disconnecting possible.
 */
#include "ui-model/AgentCardPresentation.h"

#include "DashboardFixture.h"

#include <functional>
#include <gtest/gtest.h>

namespace tarnwell::testing {

using namespace tarnwell::uimodel;

namespace {

class AgentCardPresentationTest : public testing::DashboardFixture
{
protected:
    // An agent connected at t = 1000 whose two hook events arrived afterwards.
    static AgentInfo protectedInfo()
    {
        AgentInfo info;
        info.detected = true;
        info.installed = true;
        // Both event times below are later than this one, which makes the agent count as
        // protected. The table moves the prompt event to find the edge: 999 is too early, 1000
        // still counts.
        info.configuredAt = 1000;
        info.receivedEvents = {{"UserPromptSubmit", 1100}, {"PreToolUse", 1200}};
        return info;
    }

    void scan(AgentID agent, const AgentInfo& info)
    {
        // The map is optional, and writing through an empty optional is undefined, so it must
        // exist before the entry is stored. Reports of other agents stay as they are.
        if (!model.integration.agents) {
            model.integration.agents.emplace();
        }
        (*model.integration.agents)[agent] = info;
    }
};

// One case of the table: setUp alters a protected agent and a copy of the model, and the fields
// after it hold the card expected from the result.
struct Row
{
    const char* name;
    AgentID agent;
    // Takes the snapshot as well, because connection errors, the busy flag and activity events
    // live there and not in the agent's info. The agents map is filled after this call, so a
    // change made to it here would be lost.
    std::function<void(AgentInfo&, DashboardModel&)> setUp;
    const char* status;
    AgentTone tone;
    const char* explanation;
    std::optional<AgentAction> primary;
    // Set only where the tone is not protected_, as the test already expects receipts for that
    // tone. Rows with an agent error, a missing runtime or disabled hooks leave it false although
    // protectedInfo() still supplies both events: receiptsArrived() must be false there.
    bool receipts = false; // both hook events arrived after the hooks were configured
};

// Pins the order of precedence: an agent error wins over a missing runtime, that over disabled
// hooks, those over changed hooks, and those over protected. A new status needs a row that also
// sets the condition ranked just below it.
TEST_F(AgentCardPresentationTest, FirstMatchingRowDecides)
{
    const AgentID claude = AgentID::claude;
    const AgentID codex = AgentID::codex;
    const std::vector<Row> rows = {
        {"connect error beats protected", claude,
         [](AgentInfo&, DashboardModel& m) {
             m.integration.connectionErrors[AgentID::claude] = "Disk full.";
         },
         "Couldn’t connect", AgentTone::problem,
         "Disk full. Fix this agent’s settings and try again; other connections are kept.",
         AgentAction::connect, true},
        {"agent error beats runtime missing", codex,
         [](AgentInfo& i, DashboardModel&) {
             i.error = "Bad settings.";
             i.runtimeMissing = true;
             // Must not show up in the explanation: the agent's own error is told alone, while the
             // protected and not-found rows do append this text.
             i.executableError = "not run";
         },
         "Needs attention", AgentTone::problem,
         "Bad settings. Repair this agent’s settings, then scan again.", std::nullopt},
        {"runtime missing beats hooks off", claude,
         [](AgentInfo& i, DashboardModel&) {
             i.runtimeMissing = true;
             i.hooksEnabled = false;
         },
         "Reconnect to repair", AgentTone::problem,
         "The installed policy runtime is missing. Reconnect to restore it; no Python installation is "
         "needed.",
         AgentAction::reconnect},
        {"hooks off beats hooks changed, with its own reason", codex,
         [](AgentInfo& i, DashboardModel&) {
             i.hooksEnabled = false;
             i.hooksChanged = true;
             // Replaces the fixed sentence about disabled hooks entirely; the next row leaves it
             // unset and gets that sentence.
             i.hooksDisabledReason = "Turned off by policy.";
         },
         "Hooks turned off", AgentTone::problem, "Turned off by policy.", std::nullopt},
        {"hooks off with both events", codex, [](AgentInfo& i, DashboardModel&) { i.hooksEnabled = false; },
         "Hooks turned off", AgentTone::problem,
         "Hooks are disabled in Codex. Enable hooks in Codex’s settings, restart it, and scan again. "
         "Installing "
         "hooks does not enable them.",
         std::nullopt},
        {"hooks changed beats protected", claude,
         [](AgentInfo& i, DashboardModel&) { i.hooksChanged = true; }, "Hooks changed", AgentTone::problem,
         "The hook configuration changed or is incomplete. Reconnect, then restart the agent and review any "
         "new hook "
         "definitions.",
         AgentAction::reconnect, true},
        {"protected, Claude Code", claude, [](AgentInfo&, DashboardModel&) {}, "Protected",
         AgentTone::protected_, "Prompt and tool policy checks are reaching Tarnwell on this computer.",
         std::nullopt},
        {"protected, Codex, with executable error", codex,
         [](AgentInfo& i, DashboardModel&) { i.executableError = "Codex 0.9 is too old."; }, "Protected",
         AgentTone::protected_,
         "Prompt and tool checks are reaching Tarnwell in a local session. Cloud sessions aren’t covered. "
         "Codex 0.9 "
         "is too old.",
         std::nullopt},
        {"event before configuration", claude,
         [](AgentInfo& i, DashboardModel&) { i.receivedEvents["UserPromptSubmit"] = 999; },
         "Restart Claude Code", AgentTone::waiting,
         "Restart Claude Code, then send a prompt and let it use a tool. This card turns green when both "
         "checks "
         "arrive.",
         std::nullopt},
        {"event at configuration counts", claude,
         [](AgentInfo& i, DashboardModel&) { i.receivedEvents["UserPromptSubmit"] = 1000; }, "Protected",
         AgentTone::protected_, "Prompt and tool policy checks are reaching Tarnwell on this computer.",
         std::nullopt},
        {"activity entry replaces the report's events", codex,
         [](AgentInfo&, DashboardModel& m) {
             // Holds only the prompt event. The report still has PreToolUse at 1200, so merging
             // the two sources would give Protected; the expected waiting card shows that an
             // activity entry hides the report's events altogether.
             m.activity.agentEvents["codex"] = {{"UserPromptSubmit", 5000}};
         },
         "Review hooks in Codex", AgentTone::waiting,
         "Restart Codex, open /hooks, and trust both Tarnwell hooks. Then send a prompt that uses a tool in "
         "a local "
         "session. Cloud sessions aren’t covered.",
         std::nullopt},
        {"detected, Claude Code", claude,
         [](AgentInfo& i, DashboardModel&) {
             // Drops the installed flag, configuration time and events that protectedInfo() set;
             // with them the card would be protected instead of ready.
             i = AgentInfo{};
             i.detected = true;
         },
         "Ready to connect", AgentTone::ready,
         "Adds two local hooks that check new prompts and tool calls. Your settings are backed up first.",
         AgentAction::connect},
        {"detected, Codex", codex,
         [](AgentInfo& i, DashboardModel&) {
             i = AgentInfo{};
             i.detected = true;
         },
         "Ready to connect", AgentTone::ready,
         "Adds two local hooks that check new prompts and supported local tools. Your settings are backed up "
         "first.",
         AgentAction::connect},
        {"scanning", claude,
         [](AgentInfo& i, DashboardModel& m) {
             i = AgentInfo{};
             // Changes just the status word: tone, base explanation and the connect action match
             // those of an agent that was not found.
             m.integration.busy = true;
         },
         "Scanning…", AgentTone::absent, "No local installation found. You can still prepare its hooks now.",
         AgentAction::connect},
        {"not found, with executable error", codex,
         [](AgentInfo& i, DashboardModel&) {
             i = AgentInfo{};
             i.executableError = "Not executable.";
         },
         "Not found", AgentTone::absent,
         "No local installation found. You can still prepare its hooks now. Not executable.",
         AgentAction::connect},
    };

    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A copy per row keeps changes apart. Without it the connection error of the first row
        // would stay in the model and turn the later Claude rows into "Couldn’t connect".
        DashboardModel snapshot = model;
        AgentInfo info = protectedInfo();
        row.setUp(info, snapshot);
        // Stored after setUp because the map takes its own copy of info. The row's agent is the
        // only one in it.
        snapshot.integration.agents = std::map<AgentID, AgentInfo>{{row.agent, info}};
        const AgentCardPresentation card(row.agent, snapshot);
        EXPECT_EQ(card.id, row.agent);
        EXPECT_EQ(card.status, row.status);
        EXPECT_EQ(card.tone, row.tone);
        EXPECT_EQ(card.explanation, row.explanation);
        EXPECT_EQ(card.primary, row.primary);
        EXPECT_EQ(AgentCardPresentation::receiptsArrived(row.agent, snapshot),
                  row.receipts || row.tone == AgentTone::protected_);
    }
}

TEST_F(AgentCardPresentationTest, NeverScannedAndIdleEveryCardIsNotFound)
{
    // Activity can know an agent that has no report. The event gives the Codex card a last check
    // of 7000, yet it stays "Not found" and cannot be disconnected.
    model.activity.agentEvents["codex"] = {{"PreToolUse", 7000}};
    for (const AgentID agent : allAgentIDs) {
        SCOPED_TRACE(std::string(rawValue(agent)));
        const AgentCardPresentation card(agent, model);
        EXPECT_EQ(card.status, "Not found");
        EXPECT_EQ(card.tone, AgentTone::absent);
        EXPECT_EQ(card.primary, AgentAction::connect);
        EXPECT_FALSE(card.canDisconnect);
        EXPECT_EQ(card.lastCheck, agent == AgentID::codex ? 7000 : 0);
        EXPECT_EQ(card.lastAllowed, 0);
    }
}

TEST_F(AgentCardPresentationTest, LastCheckAndLastAllowedTakeTheLaterSource)
{
    AgentInfo info = protectedInfo();
    info.lastCheckAt = 1500;
    info.lastAllowedAt = 1400;
    info.receivedEvents["Stop"] = 9000; // the report's events are not consulted for lastAllowed
    scan(AgentID::claude, info);
    AgentCardPresentation card(AgentID::claude, model);
    // The later of lastCheckAt (1500) and the newest event (9000).
    EXPECT_EQ(card.lastCheck, 9000);
    EXPECT_EQ(card.lastAllowed, 1400);

    // This entry replaces the report's events, so Stop at 9000 no longer counts and the last check
    // falls back to max(1500, 1350) = 1500. Allowed events come from their own map: max(1400,
    // 1600) = 1600. The card stays protected because 1300 and 1350 both follow the configuration
    // at 1000.
    model.activity.agentEvents["claude"] = {{"UserPromptSubmit", 1300}, {"PreToolUse", 1350}};
    model.activity.agentAllowedEvents["claude"] = {{"PreToolUse", 1600}};
    card = AgentCardPresentation(AgentID::claude, model);
    EXPECT_EQ(card.lastCheck, 1500);
    EXPECT_EQ(card.lastAllowed, 1600);
    EXPECT_EQ(card.tone, AgentTone::protected_);
}

TEST_F(AgentCardPresentationTest, CanDisconnectFollowsTheInfoEvenWithAConnectError)
{
    // One flag at a time: each of the three is enough on its own, and none of them means there is
    // nothing to disconnect.
    const struct
    {
        bool installed, hooksChanged, runtimeMissing, expected;
    } cases[] = {{false, false, false, false},
                 {true, false, false, true},
                 {false, true, false, true},
                 {false, false, true, true}};
    for (const auto& c : cases) {
        AgentInfo info;
        info.installed = c.installed;
        info.hooksChanged = c.hooksChanged;
        info.runtimeMissing = c.runtimeMissing;
        scan(AgentID::codex, info);
        // The presence of the entry decides the status, not its text, so even an empty error gives
        // "Couldn’t connect" and must leave canDisconnect untouched.
        model.integration.connectionErrors[AgentID::codex] = "";
        const AgentCardPresentation card(AgentID::codex, model);
        EXPECT_EQ(card.canDisconnect, c.expected);
        EXPECT_EQ(card.status, "Couldn’t connect");
        // An empty error text leaves the fixed sentence with its leading space.
        EXPECT_EQ(card.explanation, " Fix this agent’s settings and try again; other connections are kept.");
    }
}

} // namespace

} // namespace tarnwell::testing
