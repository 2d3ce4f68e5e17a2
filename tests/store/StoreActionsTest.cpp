// What the user changes through the store: the schedule and its switches, breaks, overtime,
// integration commands, launch at login, notes, updates and the uninstall; each through the
// action table the views get.

#include "StoreWorld.h"
#include "core/QuorinSchedule.h"
#include "store/update/AppUpdater.h"

namespace tarnwell::testing {

using namespace tarnwell::store;

namespace {

using Access = QuorinStoreTestAccess;

// These tests act on the store directly or through the table from actions(), then compare what
// that left behind: the state file, the toast, the preferences and the runs recorded by the
// runner. Engine runs and permission questions stay open until the test answers them with
// runner.finish or notifier.answerPermission, so a test can look at the store in between.
class StoreActions : public StoreWorld
{
protected:
    // Reads the file and not the store's memory, so a change that was not saved cannot pass. The
    // fallback is -1 because 0 is a real value here: breakUntil is 0 before a break has been
    // started.
    double stateNumber(std::string_view key) const { return stateOnDisk().number(key, -1); }
};

// Runs each case twice: first on a writable data folder with the warning already set, then on a
// store whose data folder has been replaced by a plain file.
TEST_F(StoreActions, ScheduleSavesClearTheWarningOrKeepTheChangeWhenTheyFail)
{
    struct Case
    {
        const char* name;
        // Takes the store as a parameter instead of capturing it, because the same action is used
        // on two different stores in one case.
        std::function<bool(QuorinStore&)> act;
        std::string key;   // the setting the action writes
        JSONValue written; // its value afterwards (now = 1'780'000'000)
    };
    core::QuorinSchedule edited;
    edited.dailyLimit = 90;
    const Case cases[] = {
        {"pause", [](QuorinStore& s) { return s.setPaused(); }, "paused", JSONValue(true)},
        {"start a break", [](QuorinStore& s) { return s.startBreak(); }, "breakUntil",
         JSONValue::number(1'780'000'000 + 15 * 60)},
        {"snooze", [](QuorinStore& s) { return s.snoozeBreak(); }, "snoozeUntil",
         JSONValue::number(1'780'000'000 + 300)},
        {"edit the schedule", [edited](QuorinStore& s) { return s.apply(edited); }, "dailyLimit",
         JSONValue::number(90)},
        // The views' table answers what the save did (the strike sheet and the snooze toast wait
        // for it).
        {"pause from a view", [](QuorinStore& s) { return s.actions().togglePause(); }, "paused",
         JSONValue(true)},
        {"snooze from a view", [](QuorinStore& s) { return s.actions().snooze(); }, "snoozeUntil",
         JSONValue::number(1'780'000'000 + 300)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The folder must be empty again for each case. setPaused is a toggle, so a "paused": true
        // left by an earlier case would turn into false and the expected value would be wrong.
        fs::remove_all(data);
        QuorinStore& s = makeStore();
        // An unreadable outside edit set the warning; a successful save clears it.
        writeState("{");
        // The store notices the broken file at a tick. Without this call the warning would not be
        // set, and its clearing below would prove nothing.
        s.tick();
        ASSERT_EQ(s.status(), core::QuorinStatus::invalid);
        EXPECT_TRUE(c.act(s));
        EXPECT_EQ(*stateOnDisk().get(c.key), c.written);
        EXPECT_FALSE(Access::settingsWarning(s));
        // Excludes just the invalid status, since a paused store and one on a break need not
        // report the same one.
        EXPECT_NE(s.status(), core::QuorinStatus::invalid);

        // The same action when the file cannot be replaced: the toast, the change in memory only,
        // and the warning left as it was.
        fs::remove_all(data);
        // The second store has to start while the folder is still usable, so that it begins
        // without a warning. The folder is swapped for a file of the same name afterwards, which
        // makes a write below that path fail. From here on store() is used, as s belongs to the
        // first half.
        makeStore();
        fs::remove_all(data);
        writeText(data, "not a folder");
        EXPECT_FALSE(c.act(store()));
        EXPECT_EQ(toast(), QuorinStore::Texts::saveFailed);
        // The action answered false, yet the new value is in memory: a failed save does not roll
        // the change back.
        EXPECT_EQ(*store().state().get(c.key), c.written);
        EXPECT_FALSE(Access::settingsWarning(store()));
    }
}

// Follows one store through a whole sequence with a clock the test moves, so the expected times
// add up from the same starting value: 60 seconds, then one more.
TEST_F(StoreActions, BreaksChangeOnlyWhatTheyShould)
{
    QuorinStore& s = makeStore();
    const double now = clock.now();
    // True means that nothing failed, not that something was saved. Ending a break that does not
    // run counts as success.
    ASSERT_TRUE(s.endBreak()); // no break runs: nothing is written
    EXPECT_EQ(SavedFile::stamp(statePath()), Access::stateFileStamp(s));
    EXPECT_EQ(stateNumber("breakUntil"), 0);

    ASSERT_TRUE(s.startBreak());
    // The default break is 15 minutes, so 15 * 60 = 900 seconds are added to the clock.
    EXPECT_EQ(stateNumber("breakUntil"), now + 900);
    const auto stamp = SavedFile::stamp(statePath());
    // Moves the clock so that a restarted break would be visible: it would end at now + 960, while
    // the running one keeps its end at now + 900.
    clock.advance(60);
    ASSERT_TRUE(s.startBreak()); // a break runs: nothing changes, nothing is written
    EXPECT_EQ(SavedFile::stamp(statePath()), stamp);
    EXPECT_EQ(stateNumber("breakUntil"), now + 900);

    ASSERT_TRUE(s.endBreak());
    // Ending a break writes the current time as its end, 60 seconds after the start, and does not
    // go back to 0.
    EXPECT_EQ(stateNumber("breakUntil"), now + 60);

    core::QuorinSchedule longer;
    longer.breakLength = 20;
    ASSERT_TRUE(s.apply(longer));
    // Puts the clock one second past the end just stored, so no break can be running, however the
    // exact moment of the end is counted.
    clock.advance(1);
    ASSERT_TRUE(s.startBreak());
    // The new length counts from the next start: 61 seconds have passed and 20 * 60 = 1200 are
    // added, which gives now + 1261.
    EXPECT_EQ(stateNumber("breakUntil"), now + 61 + 20 * 60);

    ASSERT_TRUE(s.snoozeBreak());
    // A snooze lasts 300 seconds from the call and does not depend on the break length, which is
    // 20 minutes by now.
    EXPECT_EQ(stateNumber("snoozeUntil"), now + 61 + 300);
    ASSERT_TRUE(s.setPaused());
    // The second call undoes the first: setPaused switches from false to true and back to false,
    // and the file is read after both.
    ASSERT_TRUE(s.setPaused());
    EXPECT_EQ(*stateOnDisk().get("paused"), JSONValue(false));
}

// Permission is asked for when an accepted schedule changes the switch from off to on. The
// question is counted in notifier.pendingAnswers and is left unanswered here.
TEST_F(StoreActions, TurningNotificationsOnAsksOnce)
{
    struct Case
    {
        const char* name;
        bool before;
        bool after;
        bool valid;
        bool asked;
    };
    const Case cases[] = {
        {"off to on", false, true, true, true},
        {"on stays on", true, true, true, false},
        {"on to off", true, false, true, false},
        {"off to on, but invalid", false, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(data);
        // The notifier is shared by the cases, so a question left open by an earlier one would be
        // counted again.
        notifier.pendingAnswers.clear();
        core::QuorinSchedule before;
        before.notifications = c.before;
        // Written before the store starts, so that the old value is the one the store compares the
        // new schedule with.
        writeState(core::JSON::format(JSONValue(before.dictionary())));
        QuorinStore& s = makeStore();
        core::QuorinSchedule after;
        after.notifications = c.after;
        if (!c.valid) {
            // A daily limit of 0 makes the schedule invalid as a whole, although its notification
            // switch alone would be acceptable.
            after.dailyLimit = 0;
        }
        EXPECT_EQ(s.apply(after), c.valid);
        EXPECT_EQ(notifier.pendingAnswers.size(), c.asked ? 1u : 0u);
        if (!c.valid) {
            EXPECT_EQ(toast(), QuorinStore::Texts::invalidSchedule);
            // A refused schedule is not saved in part: the switch on disk keeps its old value and
            // no question is asked.
            EXPECT_EQ(*stateOnDisk().get("notifications"), JSONValue(c.before));
        }
    }
}

// The switch is saved as on before the user has answered. A refusal therefore needs a second write
// that turns it off again, and that write is made when the answer arrives, not by apply.
TEST_F(StoreActions, RefusedNotificationsAreTurnedOffOnDisk)
{
    QuorinStore& s = makeStore();
    core::QuorinSchedule on;
    on.notifications = true;
    ASSERT_TRUE(s.apply(on));
    EXPECT_EQ(*stateOnDisk().get("notifications"), JSONValue(true));
    notifier.answerPermission(false);
    EXPECT_EQ(*stateOnDisk().get("notifications"), JSONValue(false));
    EXPECT_EQ(toast(), QuorinStore::Texts::notificationsOff);

    // Granted: nothing more happens.
    ASSERT_TRUE(s.apply(on));
    notifier.answerPermission(true);
    EXPECT_EQ(*stateOnDisk().get("notifications"), JSONValue(true));

    // An answer arriving after the store is gone is dropped.
    ASSERT_TRUE(s.apply(core::QuorinSchedule{}));
    // The default schedule applied just before turned the switch off, so this is a change from off
    // to on again and leaves a new question open for the destroyed store.
    ASSERT_TRUE(s.apply(on));
    destroyStore();
    notifier.answerPermission(false);
    // With a living store this refusal would have written false, as it did above. The value still
    // being true shows that the late answer reached nothing.
    EXPECT_EQ(*stateOnDisk().get("notifications"), JSONValue(true));
}

// A view may keep its action table a moment longer than the store lives: every action then does
// nothing, and those that answer whether the change was saved answer no.
TEST_F(StoreActions, AnActionTableOutlivingTheStoreDoesNothing)
{
    makeStore();
    const uimodel::DashboardActions table = store().actions();
    // Read while the store still lives, so a write made during its destruction would be noticed
    // too.
    const std::string before = readText(statePath());
    destroyStore();
    runner.calls.clear();
    EXPECT_FALSE(table.togglePause());
    EXPECT_FALSE(table.startBreak());
    EXPECT_FALSE(table.endBreak());
    EXPECT_FALSE(table.snooze());
    core::QuorinSchedule paused;
    paused.paused = true;
    // saveSchedule and the actions after it return nothing. Whether they did something can be seen
    // in the file and in the recorded runs alone, which are compared at the end.
    table.saveSchedule(paused);
    table.overtime(30);
    table.integration(core::EngineCommand::doctor, {});
    table.finishSetup(false);
    table.dismissChanges();
    table.uninstall();
    EXPECT_EQ(readText(statePath()), before);
    EXPECT_TRUE(runner.calls.empty());
}

// The run is held open between overtime() and runner.finish, which lets the test check how it was
// started, put the engine's activity file in place and then end it with the outcome of the case.
TEST_F(StoreActions, OvertimeRunsTheEngineWithTheGrantAndSaysHowItWent)
{
    struct Case
    {
        const char* name;
        int minutes;
        EngineRunResult result;
        std::string toast;
    };
    const Case cases[] = {
        {"a pass", 30, FakeEngineRunner::exited(0, ""), "Overtime pass active for 30 minutes."},
        {"ended", 0, FakeEngineRunner::exited(0, ""), std::string(QuorinStore::Texts::overtimeEnded)},
        {"refused", 30, FakeEngineRunner::exited(1, "no"), std::string(QuorinStore::Texts::overtimeRefused)},
        // A run ended by a signal is no success, whatever its status would read as.
        {"crashed",
         30,
         {EngineRunResult::Outcome::crashed, 0, ""},
         std::string(QuorinStore::Texts::overtimeRefused)},
        {"did not start",
         15,
         {EngineRunResult::Outcome::failedToStart, -1, ""},
         std::string(QuorinStore::Texts::overtimeRefused)},
    };
    QuorinStore& s = makeStore();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        runner.calls.clear();
        s.overtime(c.minutes);
        ASSERT_EQ(runner.calls.size(), 1u);
        const auto& call = runner.calls[0];
        EXPECT_EQ(call.program, engine);
        // The minutes are passed on as text, and 0 is the way to end a pass: the engine is started
        // with "overtime" and "0".
        EXPECT_EQ(call.arguments, (std::vector<std::string>{"overtime", std::to_string(c.minutes)}));
        // The whole map is compared, so an additional variable would fail as well.
        // TARNWELL_UI_GRANT belongs to overtime runs; integration commands are started without it.
        EXPECT_EQ(call.environment, (std::map<std::string, std::string>{{"TARNWELL_HOME", data},
                                                                        {"TARNWELL_BUNDLED_ENGINE", engine},
                                                                        {"TARNWELL_UI_GRANT", "1"}}));
        EXPECT_EQ(call.timeLimit, std::nullopt); // no time limit
        // The pass lands in the activity the engine wrote.
        writeActivity(R"({"date": "2026-05-28", "overtimeUntil": 1780001800})");
        // No tick follows, so the end of the run itself has to make the store read the activity
        // file. It does so after a refusal or a crash as well. The number is the test clock plus
        // 30 * 60 = 1800 seconds.
        runner.finish(0, c.result);
        EXPECT_EQ(toast(), c.toast);
        EXPECT_EQ(s.activity().number("overtimeUntil", 0), 1780001800);
        // Removed so that the next case does not start with the activity of this one.
        fs::remove(activityPath());
    }

    // No engine: refused at once, without a process.
    fs::remove(engine);
    runner.calls.clear();
    s.overtime(30);
    EXPECT_TRUE(runner.calls.empty());
    EXPECT_EQ(toast(), QuorinStore::Texts::overtimeRefused);
}

// Checks the filter between the views and the engine: which commands the table lets through and
// what becomes of the agent names.
TEST_F(StoreActions, IntegrationActionRunsOnlyTheDashboardsCommands)
{
    struct Case
    {
        const char* name;
        std::string command;
        std::vector<std::string> agents;
        // An empty optional means that no process may start, which is different from a process
        // started with an empty list of arguments.
        std::optional<std::vector<std::string>> arguments; // none: nothing runs
    };
    // Agent names are matched exactly and unknown ones are dropped: "codex", "x", "codex" becomes
    // "codex", "codex", while "x" and "Claude" leave nothing to connect, so nothing runs. Commands
    // that take no agents ignore the list, as verify does with "claude".
    const Case cases[] = {
        {"doctor", "doctor", {}, std::vector<std::string>{"doctor", "--json"}},
        {"connect keeps order and repeats",
         "connect",
         {"codex", "x", "codex"},
         std::vector<std::string>{"connect", "--agents", "codex", "codex"}},
        {"connect with no known agent", "connect", {"x", "Claude"}, std::nullopt},
        {"verify", "verify", {"claude"}, std::vector<std::string>{"verify"}},
        {"reset", "reset-activity", {}, std::vector<std::string>{"reset-activity"}},
        {"refresh is the launch handler's", "refresh-engine", {}, std::nullopt},
        {"uninstall is the uninstall action's", "uninstall", {}, std::nullopt},
        {"the hook is the agents'", "hook", {"claude"}, std::nullopt},
    };
    makeStore();
    const auto table = store().actions();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        runner.calls.clear();
        // value() throws for a name that is no engine command, so a misspelled case fails instead
        // of looking like a command that was filtered out.
        table.integration(core::engineCommandNamed(c.command).value(), c.agents);
        if (!c.arguments) {
            EXPECT_TRUE(runner.calls.empty());
            continue;
        }
        ASSERT_EQ(runner.calls.size(), 1u);
        EXPECT_EQ(runner.calls[0].arguments, *c.arguments);
        EXPECT_EQ(runner.calls[0].timeLimit, QuorinStore::integrationTimeLimit);
        // Ends the run before the next case. The store runs one integration command at a time, so
        // with this one open the next would wait in the queue and runner.calls would stay empty.
        runner.finish(0, FakeEngineRunner::exited(0, "{}"));
    }

    // The user's own disconnection is marked before the command runs.
    runner.calls.clear();
    table.integration(core::EngineCommand::uninstallCodex, {});
    // The run has not been finished at this point, so the mark cannot come from its result.
    EXPECT_EQ(Access::disconnectedByUser(store()), std::set<AgentID>{AgentID::codex});
    EXPECT_EQ(runner.calls.size(), 1u);
}

// The first request fails and the second succeeds, which shows that the error is set by the one
// and cleared by the other.
TEST_F(StoreActions, LaunchAtLogin)
{
    QuorinStore& s = makeStore();
    loginItem.succeeds = false;
    s.setLaunchAtLogin(true);
    EXPECT_EQ(s.platformInfo().loginError,
              "Tarnwell could not update launch at login. Check that ~/.config/autostart can be written.");
    EXPECT_EQ(toast(), ""); // a field, not a toast
    loginItem.succeeds = true;
    s.actions().setLaunchAtLogin(true);
    EXPECT_EQ(s.platformInfo().loginError, std::nullopt);
    EXPECT_EQ(s.platformInfo().loginStatus, uimodel::PlatformInfo::LoginStatus::enabled);
    // Both requests reached the login item, the failed one included: the store does not skip the
    // second because the first asked for the same thing.
    EXPECT_EQ(loginItem.requests, (std::vector<bool>{true, true}));
    s.actions().openLoginItems();
    EXPECT_EQ(loginItem.settingsOpened, 1);
}

TEST_F(StoreActions, NotesAreDismissedAndRemembered)
{
    QuorinStore& s = makeStore();
    s.dismissOutsideChanges(); // empty log: now
    EXPECT_EQ(preferences.number("dismissedChangesBefore"), clock.now());

    writeState(R"({"paused": true})");
    // Keeps the coming change later than the dismissal stored above, which would otherwise carry
    // the same time and could hide it.
    clock.advance(10);
    s.tick(); // an outside change at now
    clock.advance(10);
    ASSERT_EQ(s.model().outsideChanges.size(), 1u);
    s.actions().dismissChanges();
    // With a change in the log, its own time is stored and not the time of the dismissal. The
    // change was noticed 10 seconds ago, hence now - 10.
    EXPECT_EQ(preferences.number("dismissedChangesBefore"), clock.now() - 10);
    EXPECT_EQ(s.model().homeChange(), std::nullopt);

    // Placed in the preferences before the next store is made, so the notices have to come from
    // what an earlier start remembered.
    preferences.values["migrationNotices"] = std::string(R"({"claude": "c", "codex": "x"})");
    QuorinStore& again = makeStore();
    again.actions().dismissMigrationNotice(AgentID::claude);
    EXPECT_EQ(preferences.string("migrationNotices"), R"({"codex":"x"})");
    again.dismissMigrationNotice(AgentID::codex);
    // Dismissing the last notice leaves an empty object in the preferences; the key is not
    // removed.
    EXPECT_EQ(preferences.string("migrationNotices"), "{}");
    EXPECT_TRUE(again.model().migrationNotices.empty());
}

TEST_F(StoreActions, RevealAndUpdateClosures)
{
    tarnwell::testing::FakeUpdateBackend backend;
    installApp();
    installation.infoEntries[AppUpdater::feedURLKey] = "https://example.invalid/feed.json";
    installation.infoEntries[AppUpdater::publicKeyKey] = "key";
    AppUpdater updater(installation, &backend);
    // The platform must name the updater before makeStore, and the updater needs the installed
    // copy and its two entries before it is constructed. This order has to be kept.
    platform.updater = &updater;
    const auto table = makeStore().actions();
    table.revealData();
    EXPECT_EQ(revealer.revealed, std::vector<std::string>{data});
    table.checkForUpdates();
    EXPECT_EQ(backend.userChecks, 1);
    // Downloads are switched on first so that switching the checks off has something to take away.
    table.setAutomaticUpdateDownloads(true);
    EXPECT_TRUE(backend.downloads);
    table.setAutomaticUpdateChecks(false); // takes downloads with it
    EXPECT_FALSE(backend.checks);
    EXPECT_FALSE(backend.downloads);
    EXPECT_FALSE(store().platformInfo().updates.automaticDownloads);
    // The updater and its backend are locals of this test, while the fixture's store would outlive
    // them. It is therefore destroyed before they go out of scope.
    destroyStore();
}

// Here nothing has been done with the store before it goes.
TEST_F(StoreActions, ActionsDoNothingOnceTheStoreIsGone)
{
    const auto table = makeStore().actions();
    destroyStore();
    const auto before = readText(statePath());
    EXPECT_FALSE(table.togglePause());
    EXPECT_FALSE(table.startBreak());
    EXPECT_FALSE(table.snooze());
    table.overtime(30);
    table.integration(core::EngineCommand::doctor, {});
    table.finishSetup(false);
    table.uninstall();
    EXPECT_EQ(readText(statePath()), before);
    EXPECT_TRUE(runner.calls.empty());
    // A separate check, because a setup file written by mistake would not change the state file
    // compared above.
    EXPECT_FALSE(fs::exists(data + "/setup.json"));
}

// An uninstall is refused in a development build and whenever TARNWELL_HOME is set. A refusal
// shows a toast and starts no process.
TEST_F(StoreActions, UninstallOnlyFromAnInstalledCopyWithItsOwnDataFolder)
{
    struct Case
    {
        const char* name;
        bool installed;
        // No value leaves TARNWELL_HOME unset, an empty text sets it to nothing, and "@" is
        // replaced in the loop by the path of the scratch data folder.
        std::optional<std::string> tarnwellHome;
        bool runs;
    };
    const Case cases[] = {
        {"development build", false, std::nullopt, false},
        {"separate data folder", true, "@", false},
        {"empty TARNWELL_HOME still counts as set", true, "", false},
        {"installed", true, std::nullopt, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        runner.calls.clear();
        platform.environment.clear();
        if (c.tarnwellHome) {
            platform.environment["TARNWELL_HOME"] = *c.tarnwellHome == "@" ? data : *c.tarnwellHome;
        }
        // The loop does not take an installed copy away again, so the case without one has to stay
        // first.
        if (c.installed) {
            installApp();
        }
        QuorinStore& s = makeStore();
        s.actions().uninstall();
        if (!c.runs) {
            EXPECT_EQ(toast(), QuorinStore::Texts::uninstallRefused);
            EXPECT_TRUE(runner.calls.empty());
            continue;
        }
        ASSERT_EQ(runner.calls.size(), 1u);
        EXPECT_EQ(runner.calls[0].arguments, std::vector<std::string>{"uninstall"});
        // Both marks are set as soon as the run has started: the uninstall is under way, and the
        // loss of either agent's hooks is the user's own doing.
        EXPECT_TRUE(Access::uninstalling(s));
        EXPECT_EQ(Access::disconnectedByUser(s), (std::set<AgentID>{AgentID::claude, AgentID::codex}));
        // Ends with a failure, so the run is closed without the removal of the application that
        // follows a success.
        runner.finish(0, FakeEngineRunner::exited(1, ""));
    }
}

} // namespace

} // namespace tarnwell::testing
