// The whole way a user goes, with the real engine: the first start's onboarding connects the
// stand-in agents, and "Pause all agents" in the tray menu puts the agents' real hooks on strike
// until "Resume agents". Pictures of each step go to the test's output folder.

#include "DesktopFixture.h"

namespace tarnwell::testing {
namespace {

class EndToEnd : public DesktopTest
{
};

struct Hook
{
    const char* agent;
    const char* event;
};
constexpr Hook hooks[] = {
    {"claude", "UserPromptSubmit"},
    {"claude", "PreToolUse"},
    {"codex", "UserPromptSubmit"},
    {"codex", "PreToolUse"},
};

TEST_F(EndToEnd, PausingFromTheTrayPutsTheAgentsHooksOnStrike)
{
    addStandInAgents();
    // Any hour, any day: the hooks allow until the strike.
    writeSchedule(R"({"workingEnabled": false, "limitEnabled": false, "breaksEnabled": false})");
    ASSERT_NO_FATAL_FAILURE(startServices(true));
    ASSERT_NO_FATAL_FAILURE(startApp());
    ASSERT_TRUE(eventually([&] { return shownWindow().has_value() && trayMenu().has_value(); }));
    ASSERT_TRUE(finishOnboarding(true));
    screenshot("dashboard");

    std::vector<std::string> commands;
    for (const Hook& hook : hooks) {
        SCOPED_TRACE(std::string(hook.agent) + " " + hook.event);
        const auto command = hookCommand(hook.agent, hook.event);
        ASSERT_TRUE(command.has_value());
        const HookRun allowed = runHook(*command, hook.event);
        EXPECT_EQ(allowed.status, 0) << allowed.err;
        EXPECT_EQ(allowed.err, "");
        commands.push_back(*command);
    }

    ASSERT_TRUE(trayMenu()->click(QStringLiteral("Pause all agents")));
    ASSERT_TRUE(eventually([&] {
        const auto entries = trayMenu()->visibleEntries();
        return std::any_of(entries.begin(), entries.end(), [](const MenuEntry& entry) {
            return entry.label == QStringLiteral("Resume agents");
        });
    }));
    screenshot("on-strike");
    for (std::size_t i = 0; i < commands.size(); ++i) {
        SCOPED_TRACE(std::string(hooks[i].agent) + " " + hooks[i].event);
        const HookRun blocked = runHook(commands[i], hooks[i].event);
        EXPECT_EQ(blocked.status, 2);
        EXPECT_EQ(
            blocked.err,
            "On strike. You paused your agents. Resume them from the Tarnwell menu when you’re ready.\n");
    }

    ASSERT_TRUE(trayMenu()->click(QStringLiteral("Resume agents")));
    ASSERT_TRUE(eventually([&] {
        const auto entries = trayMenu()->visibleEntries();
        return std::any_of(entries.begin(), entries.end(), [](const MenuEntry& entry) {
            return entry.label == QStringLiteral("Pause all agents");
        });
    }));
    screenshot("resumed");
    for (std::size_t i = 0; i < commands.size(); ++i) {
        SCOPED_TRACE(std::string(hooks[i].agent) + " " + hooks[i].event);
        const HookRun allowed = runHook(commands[i], hooks[i].event);
        EXPECT_EQ(allowed.status, 0) << allowed.err;
        EXPECT_EQ(allowed.err, "");
    }
}

} // namespace
} // namespace tarnwell::testing
