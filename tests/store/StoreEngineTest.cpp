// The store's side of the engine runs, with a stand-in runner: what it starts and with which
// environment, how a run's end becomes the result the dashboard shows, the queue, and what follows
// a result (hooks removed by others, the hook update after a new engine, the end of an uninstall).

#include "StoreWorld.h"
#include "store/PreferenceKeys.h"
#include "testsupport/ScopedCurrentFolder.h"
#include "ui-model/Upkeep.h"

namespace tarnwell::testing {

using namespace tarnwell::store;

namespace {

using Access = QuorinStoreTestAccess;
using Outcome = EngineRunResult::Outcome;
using Post = tarnwell::testing::FakeNotifier::Post;

// These tests play the engine's part: they ask the store for a command, look at what the runner
// recorded and then hand back an outcome. Finishing a run can make the store start the next one at
// once, from its queue or as a follow-up, so the order of the finish calls decides what "latest"
// means. Results are read as raw JSON through the test access or as the views see them through
// model().
class StoreEngine : public StoreWorld
{
protected:
    // Closes the onboarding because error toasts are held back while it is open. A second call in
    // a test makes a new store on the same folder, preferences and runner.
    QuorinStore& started()
    {
        QuorinStore& s = makeStore();
        s.ui().setOnboardingOpen(false);
        return s;
    }
    // The arguments of every run, in order.
    std::vector<std::vector<std::string>> runs() const
    {
        // Finished runs stay in runner.calls, so the list holds the running command and those
        // before it until a test clears it. Queued commands are missing from it, as they have not
        // been started.
        std::vector<std::vector<std::string>> result;
        result.reserve(runner.calls.size());
        for (const auto& call : runner.calls) {
            result.push_back(call.arguments);
        }
        return result;
    }
    void finishLatest(int status, const std::string& output)
    {
        // Ends the most recently started run. Where an overtime pass runs beside an integration
        // command, the tests use runner.finish with an index instead.
        runner.finishLatest(FakeEngineRunner::exited(status, output));
    }
    // Includes the "busy" entry, so tests that compare whole results have to expect it.
    JSONObject integration() { return Access::integration(store()); }
};

// One store handles the cases in turn, so each result must fully replace the one before it.
TEST_F(StoreEngine, HowARunEndsBecomesTheResult)
{
    // The text around the padding adds 15 characters, so this object is longer than the limit by
    // that much. As a whole it is valid JSON; cut off at the limit it loses its end and is not.
    const std::string huge = R"({"padding": ")" + std::string(QuorinStore::outputLimit, 'x') + R"("})";
    struct Case
    {
        const char* name;
        EngineRunResult run;
        JSONObject result; // without "busy"
        std::string toast;
    };
    // A run that exited with 0 gives its JSON object, or its trimmed text as "message" when the
    // output is anything else. Another status or a crash gives the trimmed output as "error", even
    // if it is JSON. A run that timed out or did not start gets a fixed text, and its partial
    // output is dropped. The outcome is looked at before the status, which is why the crash with
    // status 0 is an error.
    const Case cases[] = {
        {"a JSON object",
         {Outcome::exited, 0, " {\"stateValid\": true}\n"},
         parseObject(R"({"stateValid": true})"),
         ""},
        {"a JSON array", {Outcome::exited, 0, "[1, 2]\n"}, JSONObject{{"message", JSONValue("[1, 2]")}}, ""},
        {"plain text", {Outcome::exited, 0, "done\n"}, JSONObject{{"message", JSONValue("done")}}, ""},
        {"not UTF-8", {Outcome::exited, 0, "\xff\xfe{}"}, JSONObject{{"message", JSONValue("")}}, ""},
        {"failure with a word",
         {Outcome::exited, 3, "  word\n"},
         JSONObject{{"error", JSONValue("word")}},
         "word"},
        // An empty error is still an error, but there is nothing to show.
        {"failure without output", {Outcome::exited, 1, ""}, JSONObject{{"error", JSONValue("")}}, ""},
        {"failure printing JSON",
         {Outcome::exited, 2, R"({"a": 1})"},
         JSONObject{{"error", JSONValue(R"({"a": 1})")}},
         R"({"a": 1})"},
        {"crashed", {Outcome::crashed, 0, "{}"}, JSONObject{{"error", JSONValue("{}")}}, "{}"},
        {"timed out",
         {Outcome::timedOut, -1, "partial"},
         JSONObject{{"error", JSONValue(QuorinStore::Texts::timedOut)}},
         std::string(QuorinStore::Texts::timedOut)},
        {"did not start",
         {Outcome::failedToStart, -1, ""},
         JSONObject{{"error", JSONValue(QuorinStore::Texts::couldNotRun)}},
         std::string(QuorinStore::Texts::couldNotRun)},
    };
    QuorinStore& s = started();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A toast left by an earlier case would otherwise be found by the cases that expect none.
        s.ui().setToast(std::nullopt);
        s.runIntegration(core::EngineCommand::verify, {});
        runner.finishLatest(c.run);
        JSONObject expected = c.result;
        expected.set("busy", JSONValue(false));
        // The whole object is compared, so an entry carried over from the previous case would fail
        // too.
        EXPECT_EQ(integration(), expected);
        EXPECT_EQ(toast(), c.toast);
        EXPECT_FALSE(Access::busy(s));
    }

    // Only the first MiB is read: a longer report is text, not JSON.
    s.runIntegration(core::EngineCommand::doctor, {});
    finishLatest(0, huge);
    const JSONObject result = integration();
    const JSONValue* message = result.get("message");
    ASSERT_NE(message, nullptr);
    // The size is exactly the limit, so the text was cut there and nothing was lost by trimming.
    EXPECT_EQ(message->stringValue()->size(), QuorinStore::outputLimit);
}

TEST_F(StoreEngine, RunsTheEngineWithTheDataFolderAndItsOwnPath)
{
    // A relative data folder is taken against the current folder at the start, once: the runs
    // after it name the same folder wherever the process is by then.
    platform.environment["TARNWELL_HOME"] = "relative/data";
    // A pointer, because the store is made inside the block that changes the current folder and is
    // used after it. A reference could not be set later.
    QuorinStore* first = nullptr;
    {
        const tarnwell::testing::ScopedCurrentFolder inRoot(root);
        first = &started();
    }
    QuorinStore& s = *first;
    // The current folder is no longer the scratch root here. A path worked out at the time of the
    // run would point elsewhere, so the expected root + "/relative/data" shows that it was fixed
    // at the start.
    s.runIntegration(core::EngineCommand::doctor, {});
    ASSERT_EQ(runner.calls.size(), 1u);
    const auto& call = runner.calls[0];
    EXPECT_EQ(call.program, engine);
    EXPECT_EQ(call.arguments, (std::vector<std::string>{"doctor", "--json"}));
    // The comparison is exact, so it also shows that an integration run does not carry the
    // overtime grant.
    EXPECT_EQ(call.environment,
              (std::map<std::string, std::string>{{"TARNWELL_HOME", root + "/relative/data"},
                                                  {"TARNWELL_BUNDLED_ENGINE", engine}}));
    EXPECT_EQ(call.timeLimit, std::chrono::milliseconds(30'000));

    // An installed copy runs the engine inside the application folder. Its data folder is named
    // whole, so that this start writes nothing outside the scratch folder.
    finishLatest(0, "{}");
    platform.environment["TARNWELL_HOME"] = root + "/relative/data";
    installApp();
    // A new store is needed, as the installed copy was put in place after the first one had
    // started.
    QuorinStore& installed = started();
    installed.runIntegration(core::EngineCommand::verify, {});
    EXPECT_EQ(runner.calls.back().program, installation.bundle + "/Contents/Helpers/tarnwell");
    EXPECT_EQ(runner.calls.back().environment.at("TARNWELL_BUNDLED_ENGINE"),
              installation.bundle + "/Contents/Helpers/tarnwell");
}

TEST_F(StoreEngine, WithoutAnEngineTheResultComesAtOnce)
{
    // The engine is gone before the store starts, and installClaude is chosen below because a run
    // of it that ends normally is followed by a scan.
    fs::remove(engine);
    QuorinStore& s = started();
    s.actions().integration(core::EngineCommand::installClaude, {});
    // No run was finished here, so the store must have ended the command by itself instead of
    // waiting for a process.
    EXPECT_FALSE(Access::busy(s));
    EXPECT_TRUE(runner.calls.empty()); // and no follow-up scan
    EXPECT_EQ(*integration().get("error"), JSONValue(QuorinStore::Texts::engineMissing));
    EXPECT_EQ(toast(), QuorinStore::Texts::engineMissing);
    EXPECT_FALSE(s.platformInfo().runtimeBundled);
}

// Commands asked for during a run wait in the order they were asked for, and the next starts when
// the current one ends.
TEST_F(StoreEngine, OneRunAtATimeAndEveryCommandAskedForRuns)
{
    QuorinStore& s = started();
    s.runIntegration(core::EngineCommand::doctor, {});
    // Leaves a result behind, so that the next command has something to keep on screen.
    finishLatest(0, R"({"stateValid": true})");
    runner.calls.clear();
    s.runIntegration(core::EngineCommand::connect, {"claude"});
    // The previous result stays on screen, marked busy.
    EXPECT_EQ(integration(), parseObject(R"({"stateValid": true, "busy": true})"));
    EXPECT_TRUE(s.model().integration.busy);
    s.runIntegration(core::EngineCommand::verify, {});
    s.runIntegration(core::EngineCommand::resetActivity, {});
    s.runIntegration(core::EngineCommand::doctor, {});
    s.runIntegration(core::EngineCommand::doctor, {}); // merges with the scan just asked for
    // The same command as two requests earlier, and it is not merged: both self-tests run, unlike
    // the two scans asked for directly one after the other.
    s.runIntegration(core::EngineCommand::verify, {});
    EXPECT_EQ(runs().size(), 1u);
    // Six commands were asked for, and the merged scan leaves five runs: connect and four from the
    // queue. Each call ends the run that the previous one let start.
    for (int i = 0; i < 5; ++i) {
        finishLatest(0, "{}");
    }
    EXPECT_EQ(runs(), (std::vector<std::vector<std::string>>{{"connect", "--agents", "claude"},
                                                             {"verify"},
                                                             {"reset-activity"},
                                                             {"doctor", "--json"},
                                                             {"verify"}}));
    EXPECT_FALSE(Access::busy(s));
}

// The whole order is scan, disconnection, self-test, scan. A follow-up joins the end of the queue
// and does not overtake what the user asked for.
TEST_F(StoreEngine, ADisconnectQueuedBehindAScanRunsBeforeTheSelfTestAskedAfterIt)
{
    // Claude Code must be known as installed, or its missing hooks would not be reported in any
    // case and the last check would prove nothing.
    preferences.values["knownInstalledAgents"] = std::vector<std::string>{"claude"};
    QuorinStore& s = started();
    s.runIntegration(core::EngineCommand::doctor, {});
    s.actions().integration(core::EngineCommand::uninstallClaude, {});
    s.actions().integration(core::EngineCommand::verify, {});
    finishLatest(0, report(true, false));
    ASSERT_EQ(runs().size(), 2u);
    EXPECT_EQ(runs()[1], std::vector<std::string>{"uninstall-claude"});
    finishLatest(0, "{}");
    // The scan that follows a disconnection waits behind the self-test asked for before it.
    EXPECT_EQ(runs()[2], std::vector<std::string>{"verify"});
    finishLatest(0, R"({"selfTest": {"passed": true}})");
    EXPECT_EQ(runs()[3], (std::vector<std::string>{"doctor", "--json"}));
    finishLatest(0, report(false, false));
    EXPECT_FALSE(Access::busy(s));
    // The user's own disconnection is not reported as someone else's.
    EXPECT_TRUE(s.model().outsideChanges.empty());
}

// What counts is that the process exited, not its status: the failed uninstall-claude is followed
// by a scan, while the install-claude that timed out is not. Among the commands tried here,
// uninstall-codex and verify have no such follow-up.
TEST_F(StoreEngine, FollowUpsRunOnlyAfterTheProcessRanToItsEnd)
{
    struct Case
    {
        const char* name;
        std::string command;
        EngineRunResult run;
        bool scanAfter;
    };
    const Case cases[] = {
        {"install-claude", "install-claude", FakeEngineRunner::exited(0, "{}"), true},
        {"uninstall-claude failing", "uninstall-claude", FakeEngineRunner::exited(1, "no"), true},
        {"install-claude timed out", "install-claude", {Outcome::timedOut, -1, ""}, false},
        {"install-claude not started", "install-claude", {Outcome::failedToStart, -1, ""}, false},
        {"uninstall-codex", "uninstall-codex", FakeEngineRunner::exited(0, "{}"), false},
        {"verify", "verify", FakeEngineRunner::exited(0, "{}"), false},
    };
    QuorinStore& s = started();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        runner.calls.clear();
        s.actions().integration(core::engineCommandNamed(c.command).value(), {});
        runner.finishLatest(c.run);
        EXPECT_EQ(runs().size(), c.scanAfter ? 2u : 1u);
        if (c.scanAfter) {
            EXPECT_EQ(runs()[1], (std::vector<std::string>{"doctor", "--json"}));
            // The scan has to end as well, or the command of the next case would wait behind it.
            finishLatest(0, "{}");
        }
    }

    // "reset-activity" reads the activity the engine just rewrote.
    writeActivity(R"({"date": "2026-05-28", "minutes": 42})");
    // Brings 42 into the store's memory. The file is rewritten with 0 right after, without a tick,
    // so memory and disk differ while the command runs.
    s.tick();
    writeActivity(R"({"date": "2026-05-28", "minutes": 0})");
    s.actions().integration(core::EngineCommand::resetActivity, {});
    EXPECT_EQ(s.minutes(), 42);
    // The end of the run makes the store read the file: 42 was still shown before this line, and 0
    // is shown after it with no tick in between.
    finishLatest(0, "{}");
    EXPECT_EQ(s.minutes(), 0);
}

TEST_F(StoreEngine, SelfTestCarriesOverUntilTheNextConnect)
{
    QuorinStore& s = started();
    // Runs one command to its end and returns the self-test the views would then see. The agent is
    // passed for the sake of connect, which needs one; verify and doctor do without it.
    const auto run = [&](const std::string& command, int status, const std::string& output) {
        s.runIntegration(core::engineCommandNamed(command).value(), {"claude"});
        finishLatest(status, output);
        return s.model().integration.selfTest;
    };
    using SelfTest = uimodel::IntegrationInfo::SelfTest;
    EXPECT_EQ(run("verify", 0, R"({"selfTest": {"passed": true}})"), SelfTest{true});
    // This report has no selfTest of its own, so the earlier one was carried into the new result.
    // The failed scan after it keeps it too.
    EXPECT_EQ(run("doctor", 0, R"({"stateValid": true})"), SelfTest{true});
    EXPECT_EQ(run("doctor", 1, "failed"), SelfTest{true});
    EXPECT_EQ(run("verify", 0, R"({"selfTest": {"passed": false}})"), SelfTest{false});
    // After a connect the old verdict is dropped, even though the connect brings none of its own.
    // The scan that follows does not bring it back.
    EXPECT_EQ(run("connect", 0, R"({"connectionResults": {"claude": {"success": true}}})"), std::nullopt);
    EXPECT_EQ(run("doctor", 0, "{}"), std::nullopt);
}

// The same failure is produced in three places, and the toast appears just in the last. The order
// matters: a toast shown early would stay and spoil the checks after it.
TEST_F(StoreEngine, ErrorsAreNotToastedOverTheAgentsPageOrTheOnboarding)
{
    QuorinStore& s = started();
    s.ui().setSection(uimodel::DashboardSection::agents);
    s.runIntegration(core::EngineCommand::verify, {});
    finishLatest(1, "agents page");
    EXPECT_EQ(toast(), "");
    // Leaves the agents page first, so that the open onboarding is the one thing that can hold the
    // next toast back.
    s.ui().setSection(uimodel::DashboardSection::home);
    s.ui().setOnboardingOpen(true);
    s.runIntegration(core::EngineCommand::verify, {});
    finishLatest(1, "onboarding");
    EXPECT_EQ(toast(), "");
    s.ui().setOnboardingOpen(false);
    s.runIntegration(core::EngineCommand::verify, {});
    finishLatest(1, "home");
    EXPECT_EQ(toast(), "home");
    // The result is shown in either case.
    EXPECT_EQ(s.model().integration.error, "home");
}

// ---- Hooks removed by others -------------------------------------------------------------------

TEST_F(StoreEngine, HooksRemovedByOthersAreNoticedOnce)
{
    // With notifications on, a removal is posted to the desktop as well as logged.
    writeState(R"({"notifications": true})");
    // This list is what the store remembers from earlier scans. A removal is an agent on this list
    // that a new report shows without hooks; "gemini" stands for a name the store does not know.
    preferences.values["knownInstalledAgents"] = std::vector<std::string>{"claude", "gemini", "codex"};
    QuorinStore& s = started();
    s.runIntegration(core::EngineCommand::doctor, {});
    // Claude Code lost its hooks; Codex reports its own error, which has its own notice.
    finishLatest(
        0, R"({"agents": {"claude": {"installed": false}, "codex": {"installed": false, "error": "x"}}})");
    ASSERT_EQ(s.model().outsideChanges.size(), 1u);
    EXPECT_EQ(s.model().outsideChanges[0].summary, "Claude Code hooks were removed outside Tarnwell");
    EXPECT_EQ(notifier.posts, (std::vector<Post>{{"Claude Code hooks were removed outside Tarnwell",
                                                  std::string(QuorinStore::Texts::hooksRemovedBody)}}));
    // Rewritten from the report: unknown names are gone.
    EXPECT_EQ(preferences.stringList("knownInstalledAgents"), std::vector<std::string>{});

    s.runIntegration(core::EngineCommand::doctor, {});
    finishLatest(0, report(false, false));
    // Nothing is added, because the first scan already took Claude Code off the remembered list.
    // That is what keeps a lasting loss from being reported at each scan.
    EXPECT_EQ(s.model().outsideChanges.size(), 1u);

    s.runIntegration(core::EngineCommand::doctor, {});
    finishLatest(0, R"({"agents": {"claude": {"installed": true}, "codex": {"runtimeMissing": true}}})");
    // Codex is remembered although its entry has no "installed" at all: a missing runtime still
    // counts as having hooks.
    EXPECT_EQ(preferences.stringList("knownInstalledAgents"), (std::vector<std::string>{"claude", "codex"}));
}

// The mark of a disconnection has to outlive a scan that was already running. It is set at the
// click, survives the old report and is taken away by the report that shows the hooks gone.
TEST_F(StoreEngine, OwnDisconnectWhileAScanRunsIsNotTakenForSomeoneElses)
{
    preferences.values["knownInstalledAgents"] = std::vector<std::string>{"claude"};
    QuorinStore& s = started();
    s.runIntegration(core::EngineCommand::doctor, {}); // a scan is running...
    s.actions().integration(core::EngineCommand::uninstallClaude,
                            {});          // ...when the user disconnects Claude Code
    finishLatest(0, report(true, false)); // the scan still sees the hooks
    // The report still shows the hooks, so it says nothing about the disconnection, which has not
    // even started. Were the mark cleared here, the scan after the removal would blame someone
    // else.
    EXPECT_EQ(Access::disconnectedByUser(s), std::set<AgentID>{AgentID::claude});
    ASSERT_EQ(runs().back(), std::vector<std::string>{"uninstall-claude"});
    finishLatest(0, "{}");
    ASSERT_EQ(runs().back(), (std::vector<std::string>{"doctor", "--json"}));
    finishLatest(0, report(false, false));
    EXPECT_TRUE(s.model().outsideChanges.empty());
    // The mark is used up by that report, so hooks removed later are not excused by it.
    EXPECT_TRUE(Access::disconnectedByUser(s).empty());

    // A failed disconnect leaves the mark off, so a later removal is reported.
    preferences.values["knownInstalledAgents"] = std::vector<std::string>{"codex"};
    s.actions().integration(core::EngineCommand::uninstallCodex, {});
    finishLatest(4, "could not");
    // The mark was set when the command was asked for, and the failed result took it back.
    EXPECT_TRUE(Access::disconnectedByUser(s).empty());
}

// ---- The hook update after a new engine --------------------------------------------------------

TEST_F(StoreEngine, HooksAreRewrittenOnceForANewEngine)
{
    // Needed for the posted message checked below.
    writeState(R"({"notifications": true})");
    QuorinStore& s = started();
    const std::string outdated =
        R"({"engineId": "engine-2", "agents": {"claude": {"installed": true, "engineOutdated": true},
            "codex": {"installed": true, "engineOutdated": true}}})";
    s.runIntegration(core::EngineCommand::doctor, {});
    // Ending this scan starts the rewrite: the store asks for the connect itself, for both agents
    // the report calls outdated.
    finishLatest(0, outdated);
    // Saved before anything runs: one attempt per engine.
    EXPECT_EQ(preferences.string("migratedEngine"), "engine-2");
    ASSERT_EQ(runs().back(), (std::vector<std::string>{"connect", "--agents", "claude", "codex"}));
    EXPECT_EQ(Access::migratingAgents(s), (std::vector<AgentID>{AgentID::claude, AgentID::codex}));

    finishLatest(
        0, R"({"connectionResults": {"claude": {"success": true}, "codex": {"success": false, "error": "x"}},
        "agents": {"claude": {"installed": true}, "codex": {"installed": false, "error": "x"}}})");
    EXPECT_TRUE(Access::migratingAgents(s).empty());
    // Codex failed to connect, so it gets no notice. The notices follow the results of each agent,
    // not the list of agents that were tried.
    EXPECT_EQ(s.model().migrationNotices,
              (std::map<AgentID, std::string>{
                  {AgentID::claude, std::string(uimodel::EngineMigration::followUp(AgentID::claude))}}));
    EXPECT_EQ(notifier.posts,
              (std::vector<Post>{{"Tarnwell updated Claude Code’s hooks",
                                  std::string(uimodel::EngineMigration::followUp(AgentID::claude))}}));
    // The notice is also stored in the preferences, with one entry for the one agent that was
    // updated.
    EXPECT_EQ(parseObject(*preferences.string("migrationNotices")).size(), 1u);

    // The same engine again: nothing more.
    const auto count = runs().size();
    s.runIntegration(core::EngineCommand::doctor, {});
    finishLatest(0, outdated);
    // The one additional run is the scan itself. The report still calls the hooks outdated, but
    // its engine is the one stored in migratedEngine, so no second connect starts, even for Codex,
    // whose first attempt failed.
    EXPECT_EQ(runs().size(), count + 1);
}

// The report calls the hooks outdated in each case, so the rewrite can be held back just by the
// identifier or by TARNWELL_HOME.
TEST_F(StoreEngine, NoHookRewriteWithoutAnEngineIdentifierOrWithAFolderOfItsOwn)
{
    struct Case
    {
        const char* name;
        std::optional<std::string> tarnwellHome;
        // A piece of JSON that is pasted into the report as it stands, quotes included. That is
        // how a case can give null as well as an empty text.
        std::string engineId;
    };
    const Case cases[] = {
        {"empty identifier", std::nullopt, R"("")"},
        {"no identifier", std::nullopt, "null"},
        {"separate data folder", "@", R"("engine-2")"},
        {"empty TARNWELL_HOME still counts", "", R"("engine-2")"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        runner.calls.clear();
        // A migratedEngine left by an earlier case would stop the rewrite by itself, and the case
        // would pass for the wrong reason.
        preferences.values.clear();
        platform.environment.clear();
        if (c.tarnwellHome) {
            platform.environment["TARNWELL_HOME"] = *c.tarnwellHome == "@" ? data : *c.tarnwellHome;
        }
        QuorinStore& s = started();
        s.runIntegration(core::EngineCommand::doctor, {});
        finishLatest(0, R"({"engineId": )" + c.engineId +
                            R"(, "agents": {"claude": {"installed": true, "engineOutdated": true}}})");
        EXPECT_EQ(runs().size(), 1u);
        // Nothing is noted as tried either, so the one attempt for this engine is not used up.
        EXPECT_FALSE(preferences.string("migratedEngine"));
    }
}

// ---- Uninstall ---------------------------------------------------------------------------------

TEST_F(StoreEngine, UninstallThatFailsKeepsTheApplication)
{
    // An uninstall that did not succeed may not go on to the login item, the Trash or the quit.
    // The cases differ in the text shown and in whether the store still counts the uninstall as
    // under way.
    struct Case
    {
        const char* name;
        EngineRunResult run;
        std::string toast;
        bool stillUninstalling; // the run never ended: no verdict on the hooks
    };
    const std::string failed(QuorinStore::Texts::uninstallFailed);
    const Case cases[] = {
        {"error without text", FakeEngineRunner::exited(1, ""), failed, false},
        {"error with text", FakeEngineRunner::exited(1, "settings locked\n"), failed + "settings locked",
         false},
        {"crashed", {Outcome::crashed, 0, "half"}, failed + "half", false},
        {"timed out", {Outcome::timedOut, -1, ""}, std::string(QuorinStore::Texts::timedOut), true},
    };
    // One installed copy serves all the cases, since none of them removes it. Without it the
    // uninstall would be refused before a run started.
    installApp();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QuorinStore& s = started();
        s.uninstall();
        runner.finishLatest(c.run);
        EXPECT_EQ(toast(), c.toast);
        EXPECT_EQ(Access::uninstalling(s), c.stillUninstalling);
        // After an exit or a crash the marks on the agents are dropped. After a timeout they stay,
        // so hooks that turn out to be gone are not blamed on someone else.
        EXPECT_EQ(Access::disconnectedByUser(s).empty(), !c.stillUninstalling);
        EXPECT_TRUE(trash.trashed.empty());
        EXPECT_EQ(scene.quits, 0);
        EXPECT_TRUE(loginItem.requests.empty());
    }
}

TEST_F(StoreEngine, UninstallThatWorksRemovesTheApplicationAndQuits)
{
    installApp();
    // Gives the uninstall an entry to switch off, which is the single false request checked below.
    loginItem.currentStatus = uimodel::PlatformInfo::LoginStatus::enabled;
    QuorinStore& s = started();
    s.actions().uninstall();
    finishLatest(0, R"({"removed": ["claude", "codex"]})");
    EXPECT_EQ(loginItem.requests, std::vector<bool>{false});
    EXPECT_EQ(installation.launcherEntriesRemoved, 1);
    EXPECT_EQ(trash.trashed, std::vector<std::string>{installation.bundle});
    EXPECT_EQ(scene.quits, 1);

    // The Trash refusing changes nothing: the hooks are gone, so the application still leaves.
    trash.succeeds = false;
    loginItem.succeeds = false;
    // A second store on the same world, now with a Trash and a login item that both fail. The quit
    // count goes from 1 to 2, so neither failure stops the way out.
    QuorinStore& again = started();
    again.uninstall();
    // Empty output with status 0 is a success as well: the report of what was removed is not
    // needed.
    finishLatest(0, "");
    EXPECT_EQ(scene.quits, 2);
}

// Overtime does not go through the queue of integration commands, so a pass can be taken while a
// slow connect is still running.
TEST_F(StoreEngine, OvertimeRunsBesideAnIntegrationCommand)
{
    QuorinStore& s = started();
    s.runIntegration(core::EngineCommand::connect, {"claude"});
    s.overtime(15);
    ASSERT_EQ(runner.running(), 2u);
    EXPECT_EQ(runner.calls[1].arguments, (std::vector<std::string>{"overtime", "15"}));
    // The pass has index 1 and ends first. Its output is not used; the toast is made from the
    // minutes that were asked for.
    runner.finish(1, FakeEngineRunner::exited(0, "ignored output"));
    EXPECT_EQ(toast(), "Overtime pass active for 15 minutes.");
    // Busy describes the integration command alone: it stays set when the pass ends and goes when
    // the connect does.
    EXPECT_TRUE(Access::busy(s));
    runner.finish(0, FakeEngineRunner::exited(0, "{}"));
    EXPECT_FALSE(Access::busy(s));
}

// Both kinds of run are left open when the store is destroyed, and their callbacks are called
// afterwards. There is no value to compare: the test passes if neither callback touches the
// destroyed store in a way that brings the process down.
TEST_F(StoreEngine, ResultArrivingAfterTheStoreIsGoneIsDropped)
{
    QuorinStore& s = started();
    s.runIntegration(core::EngineCommand::doctor, {});
    s.overtime(30);
    destroyStore();
    runner.finish(0, FakeEngineRunner::exited(0, "{}"));
    runner.finish(1, FakeEngineRunner::exited(0, ""));
    SUCCEED();
}

} // namespace

} // namespace tarnwell::testing
