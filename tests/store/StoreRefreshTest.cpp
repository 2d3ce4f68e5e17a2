// The store's refresh tick: status texts, the time-based notifications with their deduplication,
// the periodic scan, edits of "state.json" by others, the application folder vanishing, the
// what's-new note and the launch handler.

#include "StoreWorld.h"
#include "core/Calendar.h"
#include "core/QuorinSchedule.h"
#include "store/update/AppUpdater.h"
#include "ui-model/SortedJSON.h"
#include "ui-model/Upkeep.h"

#include <fcntl.h>
#include <functional>
#include <sys/stat.h>

namespace tarnwell::testing {

using namespace tarnwell::store;

namespace {

using Access = QuorinStoreTestAccess;
using Post = tarnwell::testing::FakeNotifier::Post;

// Seconds since 1970 of a wall time in UTC (the fixture's zone).
double at(int month, int day, int hour, int minute = 0, int second = 0)
{
    // The year is fixed at 2026. at(5, 28, 20, 26, 40) comes to 1'780'000'000, the round number on
    // which the activity and schedule texts below base their times; 1779999990 is thus ten seconds
    // before it.
    return core::Calendar{}.instant(core::CivilDate{2026, month, day}, hour, minute, second);
}

// Adds a schedule writer and a reader of the posted titles to the shared world. A test writes its
// files and sets the clock first and then makes the store, or writes again and ticks to let a
// running store find the change.
class StoreRefresh : public StoreWorld
{
protected:
    // A schedule with notifications on, from the defaults with the given keys over them.
    void schedule(const std::string& keys) const
    {
        // The defaults are written out in full, so a test names just the keys it cares about.
        // Notifications are set before the given keys are laid over, which lets a test still turn
        // them off with its own key; they have to be set at all because the default schedule has
        // them off.
        JSONObject state = core::QuorinSchedule{}.dictionary();
        state.set("notifications", JSONValue(true));
        for (const auto& [key, value] : parseObject(keys)) {
            state.set(key, value);
        }
        writeState(core::JSON::format(JSONValue(state)));
    }
    std::vector<std::string> titles() const
    {
        // Drops the bodies, for tests that care only whether and in which order something was
        // posted.
        std::vector<std::string> result;
        result.reserve(notifier.posts.size());
        for (const Post& post : notifier.posts) {
            result.push_back(post.title);
        }
        return result;
    }
};

// ---- Status texts ------------------------------------------------------------------------------

TEST_F(StoreRefresh, StatusDetailForEveryStatus)
{
    struct Case
    {
        const char* name;
        double now;
        std::string schedule;
        std::string activity;
        core::QuorinStatus status;
        std::string detail;
    };
    // The default schedule works on weekdays from 09:00 to 22:00, so this moment lies inside a
    // shift and a case needs only the one key that moves it out of the working status. For
    // example, breakUntil 1780000600 is 600 seconds later, 20:36:40, which is shown without its
    // seconds as 8:36 PM.
    const double thursdayEvening = at(5, 28, 20, 26, 40); // Thursday
    const Case cases[] = {
        {"working", thursdayEvening, "{}", "{}", core::QuorinStatus::working, "9:00 AM – 10:00 PM"},
        {"paused", thursdayEvening, R"({"paused": true})", "{}", core::QuorinStatus::paused,
         "New requests wait until you resume"},
        {"coffee break", thursdayEvening, R"({"breakUntil": 1780000600})", "{}", core::QuorinStatus::resting,
         "Back at 8:36 PM"},
        {"overtime", at(5, 28, 23), "{}",
         R"({"date": "2026-05-28", "overtimeUntil": )" +
             std::to_string(static_cast<long>(at(5, 28, 23, 30))) + "}",
         core::QuorinStatus::overtime, "Rules resume at 11:30 PM"},
        {"off shift", at(5, 28, 23), "{}", "{}", core::QuorinStatus::offShift,
         "Next shift Tomorrow at 9:00 AM"},
        {"off shift over the weekend", at(5, 30, 12), "{}", "{}", core::QuorinStatus::offShift,
         "Next shift Jun 1, 2026 at 9:00 AM"},
        {"off shift without days", thursdayEvening, R"({"days": []})", "{}", core::QuorinStatus::offShift,
         "No working days selected"},
        {"daily limit", thursdayEvening, R"({"dailyLimit": 60})", R"({"date": "2026-05-28", "minutes": 60})",
         core::QuorinStatus::dailyLimit, "Next shift Tomorrow at 9:00 AM"},
        {"daily limit, no shifts", thursdayEvening, R"({"dailyLimit": 60, "workingEnabled": false})",
         R"({"date": "2026-05-28", "minutes": 60})", core::QuorinStatus::dailyLimit, "Resets at midnight"},
        {"break due", thursdayEvening, "{}",
         R"({"date": "2026-05-28", "sessionMinutes": 130, "lastCheck": 1779999990})",
         core::QuorinStatus::breakDue, "Start a break or snooze it"},
        {"activity unreadable", thursdayEvening, "{}", "{", core::QuorinStatus::invalid,
         "Open Tarnwell to repair saved data"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clock and both files have to be in place before the store is made, because the status is
        // checked without a tick. Both files are written anew in each pass, so nothing of the
        // previous case is left in them.
        clock.setWall(c.now);
        schedule(c.schedule);
        writeActivity(c.activity);
        QuorinStore& s = makeStore();
        EXPECT_EQ(s.status(), c.status);
        EXPECT_EQ(s.statusLabel(), core::label(c.status));
        EXPECT_EQ(s.statusDetail(), c.detail);
    }
}

// The label has to cope with times that are not well formed. An hour alone counts as the full
// hour, "7:5" as five past seven, and text that is no time gives way to the default, which is why
// "nonsense" as the end shows 10:00 PM.
TEST_F(StoreRefresh, WorkingHoursLabel)
{
    struct Case
    {
        std::string start;
        std::string end;
        std::string label;
    };
    const Case cases[] = {
        {"09:00", "22:00", "9:00 AM – 10:00 PM"}, {"00:00", "12:00", "12:00 AM – 12:00 PM"},
        {"21:30", "23:59", "9:30 PM – 11:59 PM"}, {"09:05", "nonsense", "9:05 AM – 10:00 PM"},
        {"9", "7:5", "9:00 AM – 7:05 AM"},
    };
    QuorinStore& s = makeStore();
    for (const Case& c : cases) {
        core::QuorinSchedule schedule = s.schedule();
        schedule.start = c.start;
        schedule.end = c.end;
        // Puts the schedule straight into the store, with no save between, so that malformed times
        // reach the label as they are.
        Access::setSchedule(s, schedule);
        EXPECT_EQ(s.workingHoursLabel(), c.label);
    }
}

TEST_F(StoreRefresh, ClockIsTheTimeTodayElseARelativeDate)
{
    // The form depends on the day of the store's clock, not on the distance in hours: 21:05 on the
    // same day shows the time alone, 09:00 the next morning gets "Tomorrow", and a week later the
    // date is spelled out.
    clock.setWall(at(5, 28, 20));
    QuorinStore& s = makeStore();
    EXPECT_EQ(Access::clock(s, at(5, 28, 21, 5)), "9:05 PM");
    EXPECT_EQ(Access::clock(s, at(5, 29, 9)), "Tomorrow at 9:00 AM");
    EXPECT_EQ(Access::clock(s, at(6, 4, 9)), "Jun 4, 2026 at 9:00 AM");
    // The locale is changed before a second store is made, and that new store is the one asked.
    platform.locale.uses24HourClock = true;
    EXPECT_EQ(Access::clock(makeStore(), at(5, 28, 21, 5)), "21:05");
}

// ---- Time-based notifications ------------------------------------------------------------------

TEST_F(StoreRefresh, ShiftEndingWarnsOncePerShiftEndAndEndSetting)
{
    // Limit and breaks are off so that their notifications cannot disturb the counts, and every
    // day is a working day so that the later dates of this test have shifts too.
    schedule(R"({"days": [0, 1, 2, 3, 4, 5, 6], "limitEnabled": false, "breaksEnabled": false})");
    clock.setWall(at(5, 28, 21, 50));
    QuorinStore& s = makeStore();
    s.tick();
    EXPECT_EQ(notifier.posts,
              (std::vector<Post>{{"Shift ending soon", "Your agents will be off duty in 10 minutes."}}));
    // The clock goes to 21:51 and then 21:52, both still within the warning time before 22:00.
    // Without a memory of the shift end already announced, each of these ticks would post again.
    clock.advance(60);
    s.tick();
    clock.advance(60);
    s.tick();
    EXPECT_EQ(notifier.posts.size(), 1u);

    // A new end allows one more.
    core::QuorinSchedule later = core::QuorinSchedule::decode(s.state());
    // It is 21:52 by now, so an end of 22:05 leaves the 13 minutes expected below. The end setting
    // is part of what is remembered, so the warning already given for 22:00 does not silence this
    // one.
    later.end = "22:05";
    ASSERT_TRUE(s.apply(later));
    s.tick();
    ASSERT_EQ(notifier.posts.size(), 2u);
    EXPECT_EQ(notifier.posts[1].body, "Your agents will be off duty in 13 minutes.");

    // Across midnight: an end of 00:10 at 23:58 leaves 12 minutes ("minutes" also for 1).
    later.end = "00:10";
    ASSERT_TRUE(s.apply(later));
    clock.setWall(at(5, 28, 23, 58));
    s.tick();
    ASSERT_EQ(notifier.posts.size(), 3u);
    EXPECT_EQ(notifier.posts[2].body, "Your agents will be off duty in 12 minutes.");
    // One minute before the end, on the next calendar day. The shift still belongs to the day it
    // began on, so keying the memory by today's date would wrongly warn a second time here.
    clock.setWall(at(5, 29, 0, 9));
    s.tick();
    EXPECT_EQ(notifier.posts.size(), 3u); // the same shift end, though the date changed
    clock.setWall(at(5, 29, 23, 58));
    s.tick();
    EXPECT_EQ(notifier.posts.size(), 4u); // the next day's shift
}

// An equal start and end make a shift of 24 hours. Ten minutes before its end a warning is right
// only if no other shift begins at that very moment, so the answer depends on whether the
// following day is a working day.
TEST_F(StoreRefresh, NoShiftEndingWhenTheNextShiftStartsAtTheEnd)
{
    struct Case
    {
        const char* name;
        // Days count from 0 for Sunday, so 4 is Thursday, May 28.
        std::string days;
        double now;
        bool warns;
    };
    const Case cases[] = {
        // Round the clock on back-to-back days: the agents never go off duty.
        {"every day", "[0, 1, 2, 3, 4, 5, 6]", at(5, 28, 8, 50), false},
        // Thursday's shift runs to Friday 09:00, and Friday is no working day.
        {"last day of the week", "[4]", at(5, 29, 8, 50), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        notifier.posts.clear();
        schedule(
            R"({"start": "09:00", "end": "09:00", "limitEnabled": false, "breaksEnabled": false, "days": )" +
            c.days + "}");
        clock.setWall(c.now);
        QuorinStore& s = makeStore();
        // Makes sure that the silent case is silent for the right reason: the store is inside a
        // shift, not already off duty, when the tick comes.
        ASSERT_EQ(s.status(), core::QuorinStatus::working);
        s.tick();
        EXPECT_EQ(titles(),
                  c.warns ? std::vector<std::string>{"Shift ending soon"} : std::vector<std::string>{});
    }
}

TEST_F(StoreRefresh, OffShiftNotifiesOnTheChangeOnly)
{
    schedule(R"({"days": [0, 1, 2, 3, 4, 5, 6], "limitEnabled": false, "breaksEnabled": false})");
    // Twenty minutes before the end is too early for the warning, and the next step jumps past the
    // end. The off-shift post is therefore the only one that can appear.
    clock.setWall(at(5, 28, 21, 40));
    QuorinStore& s = makeStore();
    s.tick(); // working: the first tick notifies nothing about status
    EXPECT_TRUE(notifier.posts.empty());
    // The tick compares with the status of the tick before. The one at 21:40 saw working and this
    // one sees off shift, so the change is announced; three seconds later both sides are off shift
    // and nothing follows.
    clock.setWall(at(5, 28, 22, 0, 30));
    s.tick();
    EXPECT_EQ(notifier.posts,
              (std::vector<Post>{
                  {"Agents are off shift", "Next shift Tomorrow at 9:00 AM. Your agents deserve rest."}}));
    clock.advance(3);
    s.tick();
    EXPECT_EQ(notifier.posts.size(), 1u);

    // A new run that starts off shift says nothing.
    notifier.posts.clear();
    // The new store has no earlier status to compare with, so its first tick only takes note of
    // being off shift. The second tick, on the same store, shows that the message is not merely
    // put off.
    makeStore().tick();
    store().tick();
    EXPECT_TRUE(notifier.posts.empty());
}

TEST_F(StoreRefresh, OvertimeEndingWarnsOncePerPass)
{
    schedule("{}");
    // An hour after the default end of 22:00, so it is the pass alone that keeps the agents on
    // duty.
    clock.setWall(at(5, 28, 23));
    const auto pass = [this](double ends) {
        writeActivity(R"({"date": "2026-05-28", "overtimeUntil": )" + core::JSON::formatDouble(ends) + "}");
    };
    // The pass is warned of from 300 seconds before its end. Half a second more than that keeps
    // this tick quiet, while the 200 seconds below are inside. The title says 5 minutes whatever
    // is left; the body gives the real end, 23:00 plus 200 seconds, as 11:03 PM.
    pass(clock.now() + 300.5);
    QuorinStore& s = makeStore();
    s.tick();
    EXPECT_TRUE(notifier.posts.empty()); // more than 5 minutes left
    pass(clock.now() + 200);
    s.tick();
    EXPECT_EQ(notifier.posts,
              (std::vector<Post>{{"Overtime pass ends in 5 minutes",
                                  "Your schedule applies again at 11:03 PM. Wrap up or save your "
                                  "work."}}));
    EXPECT_EQ(toast(), ""); // the window is hidden
    s.tick();
    EXPECT_EQ(notifier.posts.size(), 1u);

    // A new pass warns again, and the visible window also gets the toast.
    s.ui().setIsVisible(true);
    // A pass is told from another by its end time, so a different overtimeUntil counts as a new
    // one although the date is the same.
    pass(clock.now() + 100);
    s.tick();
    EXPECT_EQ(notifier.posts.size(), 2u);
    EXPECT_EQ(toast(), QuorinStore::Texts::overtimeEndsToast);
}

// The reminder has two parts, a notification and the coffee break sheet. Both come once for a due
// break and again after a snooze has run out, but the sheet also gives way to another open sheet
// and to the onboarding.
TEST_F(StoreRefresh, BreakReminderOncePerBreakAndSnooze)
{
    schedule(R"({"workingEnabled": false, "limitEnabled": false})");
    const auto working = [this](double sessionMinutes) {
        // lastCheck is taken from the clock at the time of the call, ten seconds back. Wherever
        // the clock is moved, this therefore has to be called after the move, or the activity
        // would be too old by that much.
        writeActivity(R"({"date": "2026-05-28", "sessionMinutes": )" +
                      core::JSON::formatDouble(sessionMinutes) + R"(, "lastCheck": )" +
                      core::JSON::formatDouble(clock.now() - 10) + "}");
    };
    working(119);
    QuorinStore& s = makeStore();
    // An open onboarding would keep the sheet from appearing, as the end of this test shows.
    s.ui().setOnboardingOpen(false);
    s.tick();
    EXPECT_TRUE(notifier.posts.empty());

    working(130);
    s.tick();
    EXPECT_EQ(notifier.posts,
              (std::vector<Post>{{"Time for a break", std::string(QuorinStore::Texts::breakBody)}}));
    EXPECT_EQ(s.ui().sheet(), uimodel::DashboardSheet::coffeeBreak);
    // Closes the sheet as the user would. The session goes on growing to 131 minutes, and the
    // check that the sheet stays closed shows that one dismissed is not forced open again for the
    // same break.
    s.ui().setSheet(std::nullopt);
    working(131);
    s.tick();
    EXPECT_EQ(notifier.posts.size(), 1u);
    EXPECT_EQ(s.ui().sheet(), std::nullopt);

    // A snooze, then due again: one more reminder, but no sheet over another sheet.
    ASSERT_TRUE(s.snoozeBreak());
    s.tick();
    EXPECT_EQ(notifier.posts.size(), 1u); // snoozed
    // A snooze lasts 300 seconds, so one second more puts the clock past it.
    clock.advance(301);
    working(136);
    s.ui().setSheet(uimodel::DashboardSheet::badges);
    s.tick();
    EXPECT_EQ(notifier.posts.size(), 2u);
    EXPECT_EQ(s.ui().sheet(), uimodel::DashboardSheet::badges);

    // While the onboarding is open no sheet either.
    s.ui().setSheet(std::nullopt);
    s.ui().setOnboardingOpen(true);
    ASSERT_TRUE(s.snoozeBreak());
    clock.advance(301);
    working(140);
    s.tick();
    EXPECT_EQ(notifier.posts.size(), 3u);
    EXPECT_EQ(s.ui().sheet(), std::nullopt);
}

TEST_F(StoreRefresh, NotificationsOffPostNothingButTheRestHappens)
{
    // The setting silences the posts alone. The sheet for the due break still opens, and an edit
    // of the file by another program is still logged, so neither may hang on whether a
    // notification was sent.
    schedule(R"({"notifications": false, "workingEnabled": false, "limitEnabled": false})");
    writeActivity(R"({"date": "2026-05-28", "sessionMinutes": 130, "lastCheck": 1779999990})");
    QuorinStore& s = makeStore();
    s.ui().setOnboardingOpen(false);
    s.tick();
    EXPECT_EQ(s.ui().sheet(), uimodel::DashboardSheet::coffeeBreak);
    writeState(R"({"paused": true})");
    s.tick();
    EXPECT_EQ(s.model().outsideChanges.size(), 1u);
    EXPECT_TRUE(notifier.posts.empty());
}

TEST_F(StoreRefresh, ScanEveryThirtySecondsOnlyWhileTheWindowShows)
{
    QuorinStore& s = makeStore();
    const auto doctors = [this] {
        // Counts just the scans. Other engine commands pass through the same runner and must not
        // be mistaken for one.
        return std::count_if(
            runner.calls.begin(), runner.calls.end(),
            [](const FakeEngineRunner::Call& call) { return call.arguments[0] == "doctor"; });
    };
    s.tick();
    EXPECT_EQ(doctors(), 0); // hidden
    s.ui().setIsVisible(true);
    s.tick();
    ASSERT_EQ(doctors(), 1);
    // The 30 seconds run from the start of a scan, not from its end. This one starts at 0 and
    // finishes at 15; 14.9 more make 29.9, still too early, and the last tenth makes it due. The
    // tick at 10 also starts nothing, since the command is still running.
    clock.advance(10);
    s.tick(); // still running
    clock.advance(5);
    runner.finishLatest(FakeEngineRunner::exited(0, "{}"));
    clock.advance(14.9);
    s.tick();
    EXPECT_EQ(doctors(), 1); // 29.9 s since it started
    clock.advance(0.1);
    s.tick();
    EXPECT_EQ(doctors(), 2);
    runner.finishLatest(FakeEngineRunner::exited(0, "{}"));

    // The wall clock set back an hour does not hold the scan back.
    clock.setWall(clock.now() - 3600);
    clock.advance(30);
    s.tick();
    EXPECT_EQ(doctors(), 3);
    runner.finishLatest(FakeEngineRunner::exited(0, "{}"));

    // Any engine command counts as the last scan.
    clock.advance(40);
    s.integrationAction(core::EngineCommand::verify, {});
    runner.finishLatest(FakeEngineRunner::exited(0, "{}"));
    clock.advance(20);
    s.tick();
    EXPECT_EQ(doctors(), 3);
    // Now 40 seconds have passed since the command. The scan would be due, and only the hidden
    // window holds it back.
    s.ui().setIsVisible(false);
    clock.advance(20);
    s.tick();
    EXPECT_EQ(doctors(), 3);
}

// ---- Edits by others ---------------------------------------------------------------------------

class StoreOutsideEdits : public StoreRefresh
{
};

TEST_F(StoreOutsideEdits, ScheduleFileChangedByAnotherProgram)
{
    schedule("{}");
    QuorinStore& s = makeStore();
    // A copy, because the store's state moves on with the edit and the expected sentence needs the
    // schedule from before it.
    const JSONObject original = s.state();

    // The same settings, written anew (another inode): only the stamp follows.
    writeText(data + "/copy", readText(statePath()));
    fs::rename(data + "/copy", statePath());
    s.tick();
    // The stamp has to follow even when there is nothing to take in, or the file would still look
    // changed at the next tick.
    EXPECT_EQ(Access::stateFileStamp(s), SavedFile::stamp(statePath()));
    EXPECT_TRUE(s.model().outsideChanges.empty());
    EXPECT_TRUE(notifier.posts.empty());

    // A new end time: adopted, logged and notified with the change sentence.
    JSONObject edited = original;
    edited.set("end", JSONValue("21:00"));
    writeState(core::JSON::format(JSONValue(edited)));
    s.tick();
    // Built from old and new schedule with the same helpers, in that order, so the test pins down
    // which two schedules are compared and not the wording.
    const std::string sentence = uimodel::ScheduleChange::sentence(uimodel::ScheduleChange::summary(
        core::QuorinSchedule::decode(original), core::QuorinSchedule::decode(edited), platform.locale,
        core::Calendar{}));
    EXPECT_EQ(*s.state().get("end"), JSONValue("21:00"));
    ASSERT_EQ(s.model().outsideChanges.size(), 1u);
    EXPECT_EQ(s.model().outsideChanges[0].summary, sentence);
    EXPECT_EQ(notifier.posts,
              (std::vector<Post>{{std::string(QuorinStore::Texts::scheduleChangedTitle), sentence}}));
    // The log is on disk too.
    EXPECT_NE(readText(data + "/notices.json").find("\"summary\""), std::string::npos);
    s.tick();
    EXPECT_EQ(notifier.posts.size(), 1u);
}

TEST_F(StoreOutsideEdits, UnreadableEditKeepsTheScheduleAndBlocksUntilSaved)
{
    schedule("{}");
    QuorinStore& s = makeStore();
    const JSONObject kept = s.state();
    // JSON that breaks off after a key, as a half-written file would. The store keeps what it
    // held, so the user's schedule is not lost to a broken edit, but its status turns to invalid
    // until the file is whole.
    writeState("{\"end\": ");
    s.tick();
    EXPECT_EQ(s.state(), kept);
    EXPECT_EQ(s.model().settingsWarning, std::string(QuorinStore::Texts::settingsChangedUnreadable));
    EXPECT_EQ(s.statusLabel(), "Settings need attention");
    EXPECT_EQ(s.statusDetail(), "Open Tarnwell to repair saved data");
    ASSERT_EQ(s.model().outsideChanges.size(), 1u);
    EXPECT_EQ(s.model().outsideChanges[0].summary, QuorinStore::Texts::scheduleUnreadableNotice);
    EXPECT_EQ(notifier.posts, (std::vector<Post>{{std::string(QuorinStore::Texts::scheduleChangedTitle),
                                                  std::string(QuorinStore::Texts::scheduleUnreadableBody)}}));
    s.tick();
    EXPECT_EQ(notifier.posts.size(), 1u);
    EXPECT_EQ(readText(statePath()), "{\"end\": "); // preserved until the user saves

    // Any save will do to mend the file. The snooze writes the schedule the store kept, with the
    // snooze added, over the broken text; that takes back the warning, and the file can be decoded
    // again.
    ASSERT_TRUE(s.snoozeBreak());
    EXPECT_FALSE(s.model().settingsWarning);
    EXPECT_NO_THROW((void)core::QuorinSchedule::decode(stateOnDisk()));
}

// Each action saves the schedule, and no tick lies between the edit by the other program and that
// save. The save itself must therefore look at the file first, or it would write the store's older
// settings over the edit.
TEST_F(StoreOutsideEdits, AnEditJustBeforeASaveIsTakenInAndTheUsersChangeGoesOnTop)
{
    struct Case
    {
        const char* name;
        std::function<bool(QuorinStore&)> act;
        std::string key; // what the user changed
        JSONValue value;
    };
    const Case cases[] = {
        {"pause", [](QuorinStore& s) { return s.setPaused(); }, "paused", JSONValue(true)},
        {"start a break", [](QuorinStore& s) { return s.startBreak(); }, "breakUntil",
         JSONValue::number(1'780'000'000 + 15 * 60)},
        {"snooze", [](QuorinStore& s) { return s.snoozeBreak(); }, "snoozeUntil",
         JSONValue::number(1'780'000'000 + 300)},
        // The editor hands over the whole schedule it showed, with the end changed.
        {"edit the end",
         [](QuorinStore& s) {
             // The schedule handed over still carries the daily limit and the days from before the
             // edit. Written as it stands it would undo the other program's work, so only what
             // differs from the schedule shown, here the end, may go on top.
             core::QuorinSchedule shown = s.model().schedule;
             shown.end = "21:00";
             return s.apply(shown);
         },
         "end", JSONValue("21:00")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the state and the log of notices left by the previous case; the counts below
        // expect a single entry.
        fs::remove_all(data);
        notifier.posts.clear();
        schedule("{}");
        QuorinStore& s = makeStore();
        const core::QuorinSchedule before = core::QuorinSchedule::decode(s.state());
        // Another program writes the file; the user acts before the next tick.
        JSONObject edited = s.state();
        edited.set("dailyLimit", JSONValue(90));
        edited.set("days", JSONValue(JSONValue::Array{JSONValue(0), JSONValue(6)}));
        writeState(core::JSON::format(JSONValue(edited)));
        ASSERT_TRUE(c.act(s));

        const JSONObject onDisk = stateOnDisk();
        EXPECT_EQ(*onDisk.get("dailyLimit"), JSONValue(90));
        EXPECT_EQ(*onDisk.get("days"), *edited.get("days"));
        EXPECT_EQ(*onDisk.get(c.key), c.value);
        EXPECT_EQ(s.state(), onDisk);
        // Recorded and announced as the refresh does.
        const std::string sentence = uimodel::ScheduleChange::sentence(uimodel::ScheduleChange::summary(
            before, core::QuorinSchedule::decode(edited), platform.locale, core::Calendar{}));
        ASSERT_EQ(s.model().outsideChanges.size(), 1u);
        EXPECT_EQ(s.model().outsideChanges[0].summary, sentence);
        EXPECT_EQ(notifier.posts,
                  (std::vector<Post>{{std::string(QuorinStore::Texts::scheduleChangedTitle), sentence}}));
        // The store's own write is not taken for another edit.
        s.tick();
        EXPECT_EQ(s.model().outsideChanges.size(), 1u);
    }
}

TEST_F(StoreOutsideEdits, TheWarningGoesOnceTheFileReadsCleanlyEvenUnchanged)
{
    struct Case
    {
        const char* name;
        bool unreadableAtStart; // else it turns unreadable while the store runs
    };
    for (const Case c : {Case{"unreadable at start", true}, Case{"unreadable edit", false}}) {
        SCOPED_TRACE(c.name);
        fs::remove_all(data);
        if (c.unreadableAtStart) {
            writeState("{\"end\": ");
        } else {
            schedule("{}");
        }
        QuorinStore& s = makeStore();
        // The store holds a usable schedule in both cases, even when it could read none at the
        // start. The mended file is made from it so that the comparison finds no difference.
        const JSONObject held = s.state();
        if (!c.unreadableAtStart) {
            writeState("{\"end\": ");
            s.tick();
        }
        ASSERT_TRUE(Access::settingsWarning(s));
        ASSERT_EQ(s.statusLabel(), "Settings need attention");

        // Mended into exactly the schedule the store holds: nothing to take in, yet the file
        // reads again, so the warning goes.
        writeState(uimodel::sortedJSONText(JSONValue(held)));
        s.tick();
        EXPECT_EQ(s.state(), held);
        EXPECT_FALSE(Access::settingsWarning(s));
        EXPECT_NE(s.status(), core::QuorinStatus::invalid);
    }
}

// A store that watched only size and modification time would miss this edit. The test makes both
// equal to the old ones, which leaves marks such as the inode, new because of the rename, to give
// the change away.
TEST_F(StoreOutsideEdits, RewriteWithinTheSameNanosecondIsStillSeen)
{
    schedule("{}");
    QuorinStore& s = makeStore();
    const auto stamp = *SavedFile::stamp(statePath());
    JSONObject edited = s.state();
    edited.set("start", JSONValue("08:00")); // the same size
    writeText(data + "/copy", uimodel::sortedJSONText(JSONValue(edited)) + "\n");
    fs::rename(data + "/copy", statePath());
    // UTIME_OMIT leaves the access time alone; the second entry sets the modification time back to
    // that of the file replaced, down to the nanosecond.
    const timespec times[2] = {{0, UTIME_OMIT}, {stamp.seconds, static_cast<long>(stamp.nanoseconds)}};
    ASSERT_EQ(::utimensat(AT_FDCWD, statePath().c_str(), times, 0), 0);
    // Guards the set-up: with another size the edit would be noticed for that reason, and the test
    // would prove nothing.
    ASSERT_EQ(SavedFile::stamp(statePath())->size, stamp.size);
    s.tick();
    EXPECT_EQ(*s.state().get("start"), JSONValue("08:00"));
    EXPECT_EQ(s.model().outsideChanges.size(), 1u);
}

// A missing file is not an unreadable one. It stands for the defaults, so the pause and the limit
// of 90 are dropped and no warning is needed, and the file is not created again until the user
// changes something.
TEST_F(StoreOutsideEdits, DeletedScheduleFileIsTheDefaultScheduleTheEngineNowApplies)
{
    schedule(R"({"paused": true, "dailyLimit": 90})");
    QuorinStore& s = makeStore();
    fs::remove(statePath());
    s.tick();
    JSONObject defaults = core::QuorinSchedule{}.dictionary();
    EXPECT_EQ(s.state(), defaults);
    EXPECT_FALSE(s.paused());
    ASSERT_EQ(s.model().outsideChanges.size(), 1u);
    // Notifications are off in the default schedule: logged, not posted.
    EXPECT_TRUE(notifier.posts.empty());
    EXPECT_FALSE(fs::exists(statePath())); // nothing written
    s.tick();
    EXPECT_EQ(s.model().outsideChanges.size(), 1u);
    // The next save writes the file again.
    ASSERT_TRUE(s.setPaused());
    EXPECT_EQ(*stateOnDisk().get("paused"), JSONValue(true));
}

TEST_F(StoreOutsideEdits, ApplicationFolderGoneIsReportedOncePerRun)
{
    schedule("{}");
    installApp();
    QuorinStore& s = makeStore();
    // The application was there when the store was made and is gone now. The second tick still
    // finds it missing, so the single entry shows that the report is remembered.
    installation.present = false;
    s.tick();
    s.tick();
    ASSERT_EQ(s.model().outsideChanges.size(), 1u);
    EXPECT_EQ(s.model().outsideChanges[0].summary, "Tarnwell was moved or deleted while it was running");
    EXPECT_EQ(notifier.posts, (std::vector<Post>{{std::string(QuorinStore::Texts::bundleGone),
                                                  std::string(QuorinStore::Texts::bundleGoneBody)}}));

    // Not while uninstalling.
    notifier.posts.clear();
    // A new store has reported nothing yet, and the folder is still missing. Only the uninstall
    // under way can explain the silence.
    QuorinStore& uninstalling = makeStore();
    uninstalling.uninstall();
    uninstalling.tick();
    EXPECT_TRUE(notifier.posts.empty());

    // Not in a development build.
    installation.installed = false;
    makeStore().tick();
    EXPECT_TRUE(notifier.posts.empty());
}

// ---- Launch ------------------------------------------------------------------------------------

TEST_F(StoreRefresh, WhatsNewAfterAnUpdate)
{
    struct Case
    {
        const char* name;
        bool updaterOn;
        std::optional<std::string> previous;
        // With updates off the stored version stays at 1.1.0 instead of moving to 1.2.0, so the
        // note is not used up by a launch that could not show it.
        std::optional<std::string> stored; // lastLaunchedVersion afterwards
        bool announced;
    };
    const Case cases[] = {
        {"first launch", true, std::nullopt, "1.2.0", false},
        {"same version", true, "1.2.0", "1.2.0", false},
        {"updated", true, "1.1.0", "1.2.0", true},
        {"updates off", false, "1.1.0", "1.1.0", false},
    };
    schedule("{}");
    installApp("1.2.0");
    tarnwell::testing::FakeUpdateBackend backend;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        notifier.posts.clear();
        preferences.values.clear();
        if (c.previous) {
            preferences.values["lastLaunchedVersion"] = *c.previous;
        }
        // A missing feed address is enough to switch the updater off. The public key may stay
        // behind from an earlier case without changing that.
        installation.infoEntries.erase(AppUpdater::feedURLKey);
        if (c.updaterOn) {
            installation.infoEntries[AppUpdater::feedURLKey] = "https://example.invalid/feed";
            installation.infoEntries[AppUpdater::publicKeyKey] = "key";
        }
        // Made anew in each pass because it depends on the entries set just above, and handed over
        // before the store is made, since the version is compared while the store is being set up:
        // the checks below need no tick.
        AppUpdater updater(installation, &backend);
        platform.updater = &updater;
        QuorinStore& s = makeStore();
        EXPECT_EQ(preferences.string("lastLaunchedVersion"), c.stored);
        if (c.announced) {
            EXPECT_EQ(s.updatedFrom(), "1.1.0");
            EXPECT_EQ(s.platformInfo().updates.updatedFrom, "1.1.0");
            EXPECT_EQ(notifier.posts,
                      (std::vector<Post>{{"Tarnwell updated to 1.2.0", "See what’s new in Settings."}}));
            // The toast waits exactly one second, checked from both sides: nothing after 999 ms,
            // there after one more. The notification does not wait.
            scheduler.advance(std::chrono::milliseconds(999));
            EXPECT_EQ(toast(), "");
            scheduler.advance(std::chrono::milliseconds(1));
            EXPECT_EQ(toast(), "Updated to Tarnwell 1.2.0.");
        } else {
            EXPECT_EQ(s.updatedFrom(), std::nullopt);
            EXPECT_TRUE(notifier.posts.empty());
        }
        // The updater lives only until the end of this pass, so the store that may use it goes
        // first and the pointer in the platform is cleared after it.
        destroyStore();
        platform.updater = nullptr;
    }
}

TEST_F(StoreRefresh, LaunchHandlerOffersTheMoveThenRefreshesTheEngineAndRaisesTheWindow)
{
    // The user accepts the move, so this run goes no further. Neither the engine is refreshed nor
    // the window raised, even after a full second, well past the 400 ms at which the window would
    // come forward.
    relocator.moves = true;
    makeStore().didFinishLaunching();
    EXPECT_EQ(relocator.offers, 1);
    EXPECT_TRUE(runner.calls.empty());
    scheduler.advance(std::chrono::seconds(1));
    EXPECT_EQ(scene.broughtForward, 0);

    relocator.moves = false;
    QuorinStore& s = makeStore();
    s.didFinishLaunching();
    ASSERT_EQ(runner.calls.size(), 1u);
    EXPECT_EQ(runner.calls[0].arguments, std::vector<std::string>{"refresh-engine"});
    scheduler.advance(std::chrono::milliseconds(399));
    EXPECT_EQ(scene.broughtForward, 0);
    scheduler.advance(std::chrono::milliseconds(1));
    EXPECT_EQ(scene.broughtForward, 1);
    s.didFinishLaunching(); // once per run
    EXPECT_EQ(runner.calls.size(), 1u);

    // The refresh reports nothing of the agents: a scan follows and its report is what shows.
    runner.finishLatest(FakeEngineRunner::exited(0, ""));
    ASSERT_EQ(runner.calls.size(), 2u);
    EXPECT_EQ(runner.calls[1].arguments, (std::vector<std::string>{"doctor", "--json"}));
    runner.finishLatest(FakeEngineRunner::exited(0, R"({"agents": {"claude": {"detected": true}}})"));
    EXPECT_TRUE(s.model().integration.agent(uimodel::AgentID::claude).detected);
}

} // namespace

} // namespace tarnwell::testing
