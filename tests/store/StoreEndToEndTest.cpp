// The store with the real engine executable and the real child-process runner, in a scratch home
// with stand-in agents on PATH: it connects both agents, reads the scan back, takes an overtime
// pass, notices hooks that someone else removed, pauses, and the hook the engine wrote into the
// agent's settings then blocks a tool call with the strike message.

#include "StoreWorld.h"
#include "store/desktop/ProcessEngineRunner.h"
#include "store/desktop/SystemClock.h"
#include "testsupport/qt/ScopedEnvironment.h"

#include <QProcess>
#include <QTest>

namespace tarnwell::testing {

using namespace tarnwell::store;

namespace {

using Access = QuorinStoreTestAccess;

class StoreEndToEnd : public StoreWorld
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(StoreWorld::SetUp());
        bin = root + "/bin";
        writeText(bin + "/claude", "#!/bin/sh\necho '2.1.349 (Claude Code)'\n", fs::perms::owner_all);
        writeText(bin + "/codex",
                  "#!/bin/sh\nif [ \"$1\" = features ]; then printf 'hooks  stable  true\\n'; exit 0; fi\n"
                  "echo 'codex-cli 0.177.3'\n",
                  fs::perms::owner_all);
        // The development build's engine beside the application executable.
        fs::remove(engine);
        fs::copy_file(TW_ENGINE_BINARY, engine);
        fs::permissions(engine, fs::perms::owner_all);

        // What the engine's children inherit: the scratch home and the stand-in agents only.
        environment.set("HOME", home);
        environment.set("PATH", bin + ":/usr/bin:/bin");
        environment.set("TMPDIR", root);
        for (const char* name : {"TARNWELL_HOME", "TARNWELL_BUNDLED_ENGINE", "TARNWELL_UI_GRANT",
                                 "CLAUDE_CONFIG_DIR", "CODEX_HOME", "XDG_CONFIG_HOME"}) {
            environment.unset(name);
        }
        platform.engineRunner = &processRunner;
        platform.clock = &systemClock;
        // A schedule that lets requests through at any hour until the pause.
        writeState(R"({"workingEnabled": false, "limitEnabled": false, "breaksEnabled": false,
                       "notifications": true})");
    }

    // Starts an integration command and waits for its result.
    void runToEnd(QuorinStore& s, const std::string& command, const std::vector<std::string>& agents = {})
    {
        s.actions().integration(core::engineCommandNamed(command).value(), agents);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !Access::busy(s); }, 30'000)) << command;
    }

    // The command of the hook the engine wrote for PreToolUse into Claude Code's settings.
    std::string claudeHookCommand() const
    {
        const JSONObject settings = parseObject(readText(home + "/.claude/settings.json"));
        const JSONValue& group = settings.object("hooks")->get("PreToolUse")->arrayValue()->back();
        return *group.objectValue()
                    ->get("hooks")
                    ->arrayValue()
                    ->at(0)
                    .objectValue()
                    ->get("command")
                    ->stringValue();
    }

    tarnwell::testing::ScopedEnvironment environment;
    ProcessEngineRunner processRunner;
    SystemClock systemClock;
    std::string bin;
};

TEST_F(StoreEndToEnd, ConnectScanPauseAndTheHookBlocks)
{
    QuorinStore& s = makeStore();
    s.ui().setOnboardingOpen(false);

    ASSERT_NO_FATAL_FAILURE(runToEnd(s, "connect", {"claude", "codex"}));
    const uimodel::IntegrationInfo connected = s.model().integration;
    EXPECT_TRUE(connected.connectionErrors.empty()) << core::JSON::format(JSONValue(Access::integration(s)));
    ASSERT_TRUE(connected.scanned());

    ASSERT_NO_FATAL_FAILURE(runToEnd(s, "doctor"));
    const uimodel::IntegrationInfo scan = s.model().integration;
    ASSERT_TRUE(scan.scanned()) << core::JSON::format(JSONValue(Access::integration(s)));
    EXPECT_EQ(scan.stateValid, true);
    for (const AgentID agent : uimodel::allAgentIDs) {
        SCOPED_TRACE(uimodel::rawValue(agent));
        EXPECT_TRUE(scan.agent(agent).detected);
        EXPECT_TRUE(scan.agent(agent).installed);
    }
    EXPECT_EQ(preferences.stringList("knownInstalledAgents"), (std::vector<std::string>{"claude", "codex"}));
    EXPECT_TRUE(s.model().outsideChanges.empty());

    // An overtime pass through the engine, granted because the store runs it for the user.
    s.overtime(15);
    ASSERT_TRUE(QTest::qWaitFor([&] { return s.ui().toast().has_value(); }, 30'000));
    EXPECT_EQ(toast(), "Overtime pass active for 15 minutes.");
    EXPECT_GT(s.activity().number("overtimeUntil", 0), systemClock.now() + 14 * 60);

    // Someone removes Codex's hooks by hand: the next scan says so.
    writeText(home + "/.codex/hooks.json", "{}\n");
    ASSERT_NO_FATAL_FAILURE(runToEnd(s, "doctor"));
    ASSERT_EQ(s.model().outsideChanges.size(), 1u);
    EXPECT_EQ(s.model().outsideChanges[0].summary, "Codex hooks were removed outside Tarnwell");
    EXPECT_EQ(notifier.posts.back().title, "Codex hooks were removed outside Tarnwell");
    // The user's own disconnection of Claude Code is not reported.
    ASSERT_NO_FATAL_FAILURE(runToEnd(s, "uninstall-claude"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Access::busy(s); }, 30'000)); // the scan that follows
    EXPECT_FALSE(s.model().integration.agent(AgentID::claude).installed);
    EXPECT_EQ(s.model().outsideChanges.size(), 1u);
    ASSERT_NO_FATAL_FAILURE(runToEnd(s, "connect", {"claude"}));

    // Pause: the engine reads the saved schedule at the agent's next request.
    ASSERT_TRUE(s.setPaused());
    EXPECT_EQ(s.statusLabel(), "Agents on strike");
    QProcess hook;
    hook.setProgram("/bin/sh");
    hook.setArguments({"-c", QString::fromStdString(claudeHookCommand())});
    hook.start();
    hook.write(R"({"hook_event_name": "PreToolUse", "tool_name": "Bash", "tool_input": {"command": "ls"}})");
    hook.closeWriteChannel();
    ASSERT_TRUE(hook.waitForFinished(30'000));
    EXPECT_EQ(hook.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(hook.exitCode(), 2);
    EXPECT_EQ(hook.readAllStandardOutput().toStdString(), "");
    EXPECT_EQ(hook.readAllStandardError().toStdString(),
              "On strike. You paused your agents. Resume them from the Tarnwell menu when you’re ready.\n");

    // The engine recorded the refused request; the store reads it back at its next tick.
    s.tick();
    const uimodel::ActivitySnapshot activity = s.model().activity;
    EXPECT_TRUE(activity.lastCheck.has_value());
    EXPECT_EQ(activity.violations, 0); // a strike is no attempt at overtime
    ASSERT_TRUE(activity.agentEvents.contains("claude"));
    EXPECT_TRUE(activity.agentEvents.at("claude").contains("PreToolUse"));
}

} // namespace

} // namespace tarnwell::testing
