// The store's start-up over every kind of "state.json" and "activity.json", the data folder, the
// preferences it reads back, and how it saves its own files.

#include "StoreWorld.h"
#include "core/Calendar.h"
#include "core/QuorinSchedule.h"
#include "store/PreferenceKeys.h"
#include "testsupport/ScopedCurrentFolder.h"
#include "ui-model/SortedJSON.h"

#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tarnwell::testing {

using namespace tarnwell::store;

namespace {

using Access = QuorinStoreTestAccess;

// The exact bytes a start without a saved file is expected to leave: keys in sorted order, then
// one newline. Tests compare the whole text with it, so a change of key order or a lost newline
// fails them too.
const std::string defaultStateText =
    uimodel::sortedJSONText(JSONValue(core::QuorinSchedule{}.dictionary())) + "\n";

// The state expected whenever saved data cannot be used. Tests compare the whole object, so a
// single value taken over from a rejected file, such as its dailyLimit, makes the comparison fail.
JSONObject defaultsPaused()
{
    // The defaults come from QuorinSchedule itself, so a new schedule key reaches this expectation
    // without an edit here.
    JSONObject state = core::QuorinSchedule{}.dictionary();
    state.set("paused", JSONValue(true));
    return state;
}

// Sets the process-wide file mode mask for one scope. With 022 a file created in the ordinary way
// would come out as 0644, so a mode of 0600 found under that mask has to come from the store and
// not from the environment the tests run in.
class ScopedUmask
{
public:
    // umask() has no separate read: setting the new mask is what returns the old one, which the
    // destructor puts back.
    explicit ScopedUmask(mode_t mask) : m_previous(::umask(mask)) {}
    ~ScopedUmask() { ::umask(m_previous); }

private:
    mode_t m_previous;
};

// Writes past `bytes` fail with EFBIG instead of raising SIGXFSZ, until the scope ends.
class ScopedFileSizeLimit
{
public:
    explicit ScopedFileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &m_previous);
        // Ignored before the limit is lowered. With the default action, a write past the limit
        // would end the whole test process instead of returning an error to the store.
        m_previousHandler = ::signal(SIGXFSZ, SIG_IGN);
        const struct rlimit limit
        {
            // Only the soft limit changes. A process without privileges cannot raise a lowered
            // hard limit again, so lowering both would make the restore in the destructor fail.
            bytes, m_previous.rlim_max
        };
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    // Undone in reverse order: the limit goes back up first, so the signal's old action is not in
    // force while the low limit still holds.
    ~ScopedFileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_previous);
        ::signal(SIGXFSZ, m_previousHandler);
    }
    // A copy would restore the limit and the handler a second time, at the end of a different
    // scope.
    ScopedFileSizeLimit(const ScopedFileSizeLimit&) = delete;
    ScopedFileSizeLimit& operator=(const ScopedFileSizeLimit&) = delete;

private:
    struct rlimit m_previous
    {
    };
    sighandler_t m_previousHandler = SIG_DFL;
};

// ---- "state.json" at start-up ------------------------------------------------------------------

class StoreStartup : public StoreWorld
{
};

// Each row gets a fresh data folder, puts one kind of "state.json" in it and starts a store over
// it. What is checked then depends on the row's Expect value; the remembered file stamp is checked
// for every row at the end of the loop.
TEST_F(StoreStartup, StateFileOfEveryKind)
{
    enum class Expect
    {
        written,  // rewritten in normal form, no warning
        current,  // already in normal form and private: read, not written again
        preserved // left untouched: defaults, paused, the warning and one log line
    };
    struct Case
    {
        const char* name;
        std::function<void(const std::string& path)> prepare; // makes "state.json"
        Expect expect;
        // Rows marked current compare with this as well. Preserved rows leave it empty, because
        // their state is compared with defaultsPaused().
        JSONObject state; // for written: what the store holds and wrote
    };
    // The full schedule that follows from {"dailyLimit": 90}: every other key has its default. It
    // is the expected state of the "one key" row and, as text, the content of both "normal form"
    // rows.
    JSONObject limit90 = core::QuorinSchedule{}.dictionary();
    limit90.set("dailyLimit", JSONValue::number(90));
    // The returned function keeps its own copy of the content, since it runs in the loop below,
    // long after the argument it was built from is gone.
    const auto text = [](const std::string& content) {
        return [content](const std::string& path) { writeText(path, content); };
    };
    const std::string normal = uimodel::sortedJSONText(JSONValue(limit90)) + "\n";
    const auto normalWith = [normal](fs::perms perms) {
        return [normal, perms](const std::string& path) { writeText(path, normal, perms); };
    };
    // The two "normal form" rows have the same bytes and differ only in mode: 0600 is left alone,
    // 0644 is written again. "invalid value" is well-formed JSON of the right type, so it is the
    // value 0 itself that has the file rejected.
    const Case cases[] = {
        {"missing", [](const std::string&) {}, Expect::written, core::QuorinSchedule{}.dictionary()},
        {"one key", text(R"({"dailyLimit": 90, "unknown": "kept out"})"), Expect::written, limit90},
        {"normal form", normalWith(fs::perms::owner_read | fs::perms::owner_write), Expect::current, limit90},
        {"normal form open to others",
         normalWith(fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                    fs::perms::others_read),
         Expect::written, limit90},
        {"malformed JSON", text("{\"paused\": tru"), Expect::preserved, {}},
        {"invalid value", text(R"({"dailyLimit": 0})"), Expect::preserved, {}},
        {"wrong type", text(R"({"paused": "yes"})"), Expect::preserved, {}},
        {"not an object", text("[1, 2]"), Expect::preserved, {}},
        {"empty file", text(""), Expect::preserved, {}},
        {"directory",
         [](const std::string& path) { fs::create_directories(path + "/inner"); },
         Expect::preserved,
         {}},
        // Unreadable even for root: a link to itself fails every open with ELOOP.
        {"unreadable",
         [](const std::string& path) { fs::create_symlink("state.json", path); },
         Expect::preserved,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes whatever the previous row left, which may be a folder or a link and not just a
        // file. The log is emptied for the same reason: the count of one line below must belong to
        // this row.
        fs::remove_all(data);
        fs::create_directories(data);
        systemLog.lines.clear();
        c.prepare(statePath());
        // Taken before the store starts. Equal bytes alone would not show that a file was left
        // alone, because a rewrite in normal form can produce the same text; an unchanged stamp
        // does.
        const auto before = SavedFile::stamp(statePath());
        const std::string beforeBytes = readText(statePath());

        QuorinStore& s = makeStore();
        if (c.expect == Expect::current) {
            EXPECT_EQ(s.state(), c.state);
            EXPECT_EQ(SavedFile::stamp(statePath()), before);
            EXPECT_EQ(readText(statePath()), beforeBytes);
            EXPECT_FALSE(Access::settingsWarning(s));
            EXPECT_TRUE(systemLog.lines.empty());
        } else if (c.expect == Expect::written) {
            EXPECT_EQ(s.state(), c.state);
            EXPECT_EQ(readText(statePath()), uimodel::sortedJSONText(JSONValue(c.state)) + "\n");
            EXPECT_EQ(modeOf(statePath()), 0600u);
            EXPECT_FALSE(Access::settingsWarning(s));
            EXPECT_TRUE(systemLog.lines.empty());
            EXPECT_NE(s.status(), core::QuorinStatus::invalid);
        } else {
            EXPECT_EQ(SavedFile::stamp(statePath()), before);
            EXPECT_EQ(readText(statePath()), beforeBytes);
            EXPECT_EQ(s.state(), defaultsPaused());
            EXPECT_EQ(Access::settingsWarning(s), std::string(QuorinStore::Texts::settingsUnreadable));
            // Must stop the test when it fails, since the next checks index the first line. The
            // rfind() call with position 0 tests for a prefix: it can only match at the very start
            // and gives 0 when it does.
            ASSERT_EQ(systemLog.lines.size(), 1u);
            // The reason names the file.
            EXPECT_EQ(systemLog.lines[0].rfind("Tarnwell settings error: ", 0), 0u) << systemLog.lines[0];
            EXPECT_NE(systemLog.lines[0].find("state.json"), std::string::npos) << systemLog.lines[0];
            EXPECT_EQ(s.status(), core::QuorinStatus::invalid);
            EXPECT_EQ(s.statusDetail(), "Open Tarnwell to repair saved data");

            // The first save keeps what was there beside the new file, as it was.
            const fs::file_type kind = fs::symlink_status(statePath()).type();
            // Lists the set-aside copies by prefix and suffix only, leaving the middle of the name
            // open. Full paths are returned so that the result can be opened directly and compared
            // as a list.
            const auto keptFiles = [this] {
                std::vector<std::string> names;
                for (const std::string& name : tarnwell::testing::fileNames(data)) {
                    if (name.starts_with("state.unreadable-") && name.ends_with(".json")) {
                        names.push_back(data + "/" + name);
                    }
                }
                return names;
            };
            // The fallback schedule starts out paused, so this call turns the pause off, and the
            // file on disk then says false.
            ASSERT_TRUE(s.setPaused());
            EXPECT_EQ(*stateOnDisk().get("paused"), JSONValue(false));
            const std::vector<std::string> kept = keptFiles();
            ASSERT_EQ(kept.size(), 1u);
            // symlink_status() looks at the entry itself. Following the link would fail for the
            // row whose link points to itself. The kind was noted before the save, because
            // afterwards the path holds the new file.
            EXPECT_EQ(fs::symlink_status(kept[0]).type(), kind);
            // Only a regular file has bytes to compare; for the folder and the link, the kind is
            // the evidence that they were moved aside and not converted.
            if (kind == fs::file_type::regular) {
                EXPECT_EQ(readText(kept[0]), beforeBytes);
            }
            // Kept once: later saves write only the schedule.
            ASSERT_TRUE(s.snoozeBreak());
            // The whole list is compared, so a second copy, a renamed one or a lost one all fail.
            EXPECT_EQ(keptFiles(), kept);
        }
        // Whether the file was read, written or first set aside, the stamp the store remembers
        // must be that of the file now on disk.
        EXPECT_EQ(Access::stateFileStamp(s), SavedFile::stamp(statePath()));
    }
}

TEST_F(StoreStartup, DataFolderIsCreatedPrivateAndNamedByTarnwellHome)
{
    struct Case
    {
        const char* name;
        // std::nullopt leaves the variable unset, while "" sets it to an empty text; the first two
        // rows expect the same folder from both. A leading "@" is replaced by the scratch folder.
        std::optional<std::string> tarnwellHome; // relative to the scratch folder when not absolute
        std::string expected;                    // the data folder, relative to the scratch folder
    };
    const Case cases[] = {
        {"unset", std::nullopt, "home/.config/tarnwell"},
        {"empty counts as unset", "", "home/.config/tarnwell"},
        {"absolute", "@/elsewhere/data", "elsewhere/data"},
        {"relative, against the current folder", "rel/data", "rel/data"},
    };
    // Held for the whole loop because the relative row is resolved against the current folder:
    // "rel/data" has to end up as the scratch folder plus "/rel/data".
    const tarnwell::testing::ScopedCurrentFolder inRoot(root);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this, a row that leaves TARNWELL_HOME unset would still see the value of the row
        // before.
        platform.environment.clear();
        if (c.tarnwellHome) {
            std::string value = *c.tarnwellHome;
            if (value.rfind('@', 0) == 0) {
                value = root + value.substr(1);
            }
            platform.environment["TARNWELL_HOME"] = value;
        }
        const std::string expected = root + "/" + c.expected;
        // A folder that exists with looser permissions is tightened at every start.
        fs::create_directories(expected);
        ::chmod(expected.c_str(), 0755);
        QuorinStore& s = makeStore();
        EXPECT_EQ(s.directory(), expected);
        // The folder was set to 0755 just before the start, so 0700 can only be the store's doing.
        EXPECT_EQ(modeOf(expected), 0700u);
        EXPECT_TRUE(fs::is_regular_file(expected + "/state.json"));
    }
}

// Another user's folder named by TARNWELL_HOME: the store writes nothing there (its permissions
// included, which root could change), takes in nothing it finds there, says why, and stays paused.
TEST_F(StoreStartup, AnotherUsersDataFolderIsNeverWrittenAndTheWarningStays)
{
    const std::string foreign = root + "/theirs";
    fs::create_directories(foreign);
    writeText(foreign + "/state.json", R"({"dailyLimit": 90})");
    // The order of the two conditions matters: chown() is tried only as root. Only the folder
    // changes hands, while the "state.json" inside stays with the test's own user, so the refusal
    // checked below has to rest on the owner of the folder.
    if (::geteuid() != 0 || ::chown(foreign.c_str(), 65534, 65534) != 0) {
        GTEST_SKIP() << "only root can give a folder to another user";
    }
    ::chmod(foreign.c_str(), 0777);
    platform.environment["TARNWELL_HOME"] = foreign;
    const auto names = [&] { return tarnwell::testing::fileNames(foreign); };
    const std::vector<std::string> before = names();

    QuorinStore& s = makeStore();
    // The file in the folder says dailyLimit 90, so equality with the plain paused defaults shows
    // that its content was not taken in.
    EXPECT_EQ(s.state(), defaultsPaused());
    EXPECT_EQ(Access::settingsWarning(s), std::string(QuorinStore::Texts::dataFolderForeign));
    EXPECT_EQ(s.statusLabel(), "Settings need attention");
    ASSERT_EQ(systemLog.lines.size(), 1u);
    EXPECT_EQ(systemLog.lines[0],
              "Tarnwell settings error: The data folder " + foreign + " belongs to another user.");
    // In a folder of the user's own, the start would have tightened this to 0700.
    EXPECT_EQ(modeOf(foreign), 0777u);

    // Saving says why it cannot.
    EXPECT_FALSE(s.setPaused());
    EXPECT_EQ(toast(), QuorinStore::Texts::dataFolderForeign);
    // Cleared so that the next check sees a message raised by finishSetup() and not the one left
    // by setPaused().
    s.ui().setToast(std::nullopt);
    s.finishSetup(false);
    EXPECT_EQ(toast(), QuorinStore::Texts::dataFolderForeign);
    // What shows up there is not the user's schedule: nothing is taken in or logged.
    writeText(foreign + "/state.json", R"({"paused": false})");
    s.tick();
    EXPECT_EQ(Access::settingsWarning(s), std::string(QuorinStore::Texts::dataFolderForeign));
    EXPECT_TRUE(s.model().outsideChanges.empty());
    // The names are compared as a list, so a "setup.json", a set-aside copy or a leftover
    // temporary file would show here, while the next line covers the content of the one file that
    // was there.
    EXPECT_EQ(names(), before);
    EXPECT_EQ(readText(foreign + "/state.json"), R"({"paused": false})");
}

TEST_F(StoreStartup, DataFolderThatCannotBeCreatedGivesThePausedFallback)
{
    writeText(root + "/file", "not a folder");
    // A path that runs through a regular file cannot be created by anyone. Permission bits would
    // not do here, since they do not stop root.
    platform.environment["TARNWELL_HOME"] = root + "/file/data";
    QuorinStore& s = makeStore();
    EXPECT_EQ(s.state(), defaultsPaused());
    EXPECT_TRUE(s.paused());
    EXPECT_EQ(Access::settingsWarning(s), std::string(QuorinStore::Texts::settingsUnreadable));
    ASSERT_EQ(systemLog.lines.size(), 1u);
    EXPECT_EQ(systemLog.lines[0].rfind("Tarnwell settings error: Could not create the data folder", 0), 0u);
}

TEST_F(StoreStartup, ScheduleReadFineButNotSavedIsKeptPaused)
{
    // The saved schedule reads fine but lacks defaults, so the store writes it back in its normal
    // form; a file-size limit of zero makes that write fail (EFBIG, also for root).
    writeText(statePath(), R"({"dailyLimit": 90, "start": "08:00"})");
    // A pointer, because the store is made inside the block that holds the limit but is examined
    // after it.
    QuorinStore* store = nullptr;
    {
        // The limit applies to the whole process, including files written by the test itself, so
        // it covers the start of the store and nothing more.
        const ScopedFileSizeLimit noWrites(0);
        store = &makeStore();
    }
    QuorinStore& s = *store;
    ASSERT_TRUE(Access::settingsWarning(s));
    // Unlike the other failures, this one keeps what was read: decoding fills in the missing keys,
    // 90 and "08:00" stay, and only the pause is added on top.
    JSONObject expected =
        core::QuorinSchedule::decode(parseObject(R"({"dailyLimit": 90, "start": "08:00"})")).dictionary();
    expected.set("paused", JSONValue(true));
    EXPECT_EQ(s.state(), expected);
    // The failed write must not have shortened or emptied the old file.
    EXPECT_EQ(readText(statePath()), R"({"dailyLimit": 90, "start": "08:00"})");
    EXPECT_EQ(systemLog.lines.size(), 1u);
}

TEST_F(StoreStartup, PreferencesAndSetupAreReadBack)
{
    struct Case
    {
        const char* name;
        std::optional<std::string> notices; // migrationNotices as stored
        std::map<AgentID, std::string> expected;
    };
    // An unknown key is dropped alone, but a value of the wrong type under a known agent discards
    // the whole set: {"claude": "a", "codex": 5} yields nothing, not even "a".
    const Case cases[] = {
        {"none", std::nullopt, {}},
        {"both agents", R"({"claude": "a", "codex": "b"})", {{AgentID::claude, "a"}, {AgentID::codex, "b"}}},
        {"other keys dropped", R"({"claude": "a", "gemini": "b"})", {{AgentID::claude, "a"}}},
        {"one value not text", R"({"claude": "a", "codex": 5})", {}},
        {"not JSON", "claude=a", {}},
        {"not an object", R"(["a"])", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        preferences.values.clear();
        if (c.notices) {
            preferences.values["migrationNotices"] = *c.notices;
        }
        EXPECT_EQ(makeStore().model().migrationNotices, c.expected);
    }

    // 1234.5 has an exact binary form, so the stored and the returned value can be compared with
    // plain equality.
    preferences.values["dismissedChangesBefore"] = 1234.5;
    EXPECT_EQ(makeStore().model().dismissedChangesBefore, 1234.5);
    EXPECT_TRUE(store().ui().onboardingOpen());
    EXPECT_FALSE(store().model().setup.completed);

    // Up to here there was no "setup.json", which counts as setup not completed and opens the
    // onboarding. A new store is needed for the file to be read.
    writeText(data + "/setup.json", R"({"version": 1, "completed": true, "skipped": false})");
    EXPECT_FALSE(makeStore().ui().onboardingOpen());
    EXPECT_TRUE(store().model().setup.completed);
}

TEST_F(StoreStartup, StartsTheRefreshTimerAndTheLaunchHandlerUnlessDeferred)
{
    // Built directly, so that the test decides when the store is destroyed and can reach it before
    // the event loop has had a turn.
    auto s = std::make_unique<QuorinStore>(platform);
    EXPECT_TRUE(Access::timersActive(*s));
    // The launch handler runs on the event loop's first turn, once.
    settle();
    EXPECT_EQ(relocator.offers, 1);
    ASSERT_EQ(runner.calls.size(), 1u);
    EXPECT_EQ(runner.calls[0].arguments, std::vector<std::string>{"refresh-engine"});
    // The handler has already run for this store, so a second call changes nothing. The offers are
    // counted across both stores of this test: 1 here, and 2 once the deferred store has launched.
    s->didFinishLaunching();
    EXPECT_EQ(relocator.offers, 1);
    runner.finish(0, FakeEngineRunner::exited(0, "{}"));
    s.reset();

    // Deferred, it waits for its caller: the event loop's turns run nothing, the call runs it.
    runner.calls.clear();
    s = std::make_unique<QuorinStore>(platform);
    // Has to come before the event loop's next turn, since that is when the handler would
    // otherwise run.
    s->deferLaunch();
    settle();
    EXPECT_EQ(relocator.offers, 1);
    EXPECT_TRUE(runner.calls.empty());
    s->didFinishLaunching();
    EXPECT_EQ(relocator.offers, 2);
    ASSERT_EQ(runner.calls.size(), 1u);
    EXPECT_EQ(runner.calls[0].arguments, std::vector<std::string>{"refresh-engine"});
    runner.finish(0, FakeEngineRunner::exited(0, "{}"));
    s.reset();
}

// ---- "activity.json" ---------------------------------------------------------------------------

class StoreActivity : public StoreWorld
{
protected:
    // Seconds since 1970 of a local (UTC) wall time.
    static double at(int year, int month, int day, int hour, int minute = 0)
    {
        return core::Calendar{}.instant(core::CivilDate{year, month, day}, hour, minute);
    }
    // Needs an activity that holds a "week" array. An entry that is not a number becomes -1, a
    // value none of the expected weeks contains, so it fails the comparison instead of passing as
    // 0.
    static std::vector<double> week(const JSONObject& activity)
    {
        std::vector<double> values;
        for (const JSONValue& value : *activity.get("week")->arrayValue()) {
            values.push_back(value.doubleValue().value_or(-1));
        }
        return values;
    }
};

TEST_F(StoreActivity, EveryKindOfFile)
{
    struct Case
    {
        const char* name;
        std::optional<std::string> file; // "activity.json"; "/" makes it a folder
        bool warning;
        std::string date;
        double minutes;
        std::vector<double> week; // Monday 25 May ... Sunday 31 May 2026
    };
    const std::vector<double> empty(7, 0.0);
    // The current day is Thursday 28 May 2026, which is index 3 of the week. "yesterday rolls
    // over" therefore moves its 50 minutes to index 2 and starts today at 0. The date "+026-05-28"
    // has the right length and dashes, but a lenient number parser would accept its sign.
    const Case cases[] = {
        {"missing", std::nullopt, false, "2026-05-28", 0, empty},
        {"malformed", "{\"date\": ", true, "2026-05-28", 0, empty},
        {"wrong type", R"({"date": "2026-05-28", "minutes": true})", true, "2026-05-28", 0, empty},
        {"bad date", R"({"date": "+026-05-28", "minutes": 5})", true, "2026-05-28", 0, empty},
        {"not an object", "[]", true, "2026-05-28", 0, empty},
        {"folder", "/", true, "2026-05-28", 0, empty},
        {"today",
         R"({"date": "2026-05-28", "minutes": 12.5})",
         false,
         "2026-05-28",
         12.5,
         {0, 0, 0, 12.5, 0, 0, 0}},
        {"yesterday rolls over",
         R"({"date": "2026-05-27", "minutes": 50})",
         false,
         "2026-05-28",
         0,
         {0, 0, 50, 0, 0, 0, 0}},
        // A clock set back never rolls the day back...
        {"tomorrow is kept",
         R"({"date": "2026-05-29", "minutes": 30})",
         false,
         "2026-05-29",
         30,
         {0, 0, 0, 0, 30, 0, 0}},
        // ... but a day further ahead is stale, as the engine decides.
        {"far ahead is stale",
         R"({"date": "2026-05-30", "minutes": 30})",
         false,
         "2026-05-28",
         0,
         {0, 0, 0, 0, 0, 30, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An earlier row may have left a folder at this path, so a plain file removal would not be
        // enough.
        fs::remove_all(activityPath());
        if (c.file && *c.file == "/") {
            fs::create_directories(activityPath());
        } else if (c.file) {
            writeActivity(*c.file);
        }
        QuorinStore& s = makeStore();
        EXPECT_EQ(Access::activityWarning(s).has_value(), c.warning);
        if (c.warning) {
            EXPECT_EQ(*Access::activityWarning(s), QuorinStore::Texts::activityUnreadable);
            EXPECT_EQ(s.status(), core::QuorinStatus::invalid);
            EXPECT_TRUE(fs::exists(activityPath())); // kept for the engine's reset
        }
        EXPECT_EQ(*s.activity().get("date"), JSONValue(c.date));
        // The fallback of -1 keeps a missing key from passing as a genuine 0.
        EXPECT_EQ(s.activity().number("minutes", -1), c.minutes);
        EXPECT_EQ(week(s.activity()), c.week);
    }
}

TEST_F(StoreActivity, RollOverIsTheEnginesAndFilesTheOldDay)
{
    writeActivity(R"({"date": "2026-05-26", "minutes": 50, "breaks": 2, "violations": 1, "longest": 40,
        "overtimePasses": 1, "sessionMinutes": 9, "lastCheck": 1779000000, "lastBreak": 1779000000,
        "pendingBreak": 1779000000, "lastAllowed": true, "firstAllowed": 1779000000, "claude": true,
        "codex": false, "agentEvents": {"claude": {"PreToolUse": 1779000000}}, "overtimeUntil": 1779000100,
        "overtimeMinutes": 30, "history": {"2026-05-25": 20},
        "dayHistory": {"2026-05-25": {"minutes": 20, "longest": 60, "breaks": 1}}})");
    QuorinStore& s = makeStore();
    const JSONObject& a = s.activity();
    // The day the engine begins on its next check: the counters at 0, and the break it settled
    // last, the break it waits for, the agents and the running pass carried over.
    const JSONObject expectedDay = parseObject(R"({"date": "2026-05-28", "minutes": 0, "sessionMinutes": 0,
        "breaks": 0, "violations": 0, "longest": 0, "overtimePasses": 0, "overtimeMinutes": 0,
        "lastBreak": 1779000000, "pendingBreak": 1779000000, "claude": true, "codex": false,
        "agentEvents": {"claude": {"PreToolUse": 1779000000}}, "overtimeUntil": 1779000100})");
    for (const auto& [key, value] : expectedDay) {
        SCOPED_TRACE(key);
        // Checked first because the next line dereferences it.
        ASSERT_NE(a.get(key), nullptr);
        EXPECT_EQ(*a.get(key), value);
    }
    // Nothing else of the old day survives ("lastCheck", "lastAllowed", "firstAllowed"); the
    // histories, the week and its totals come on top.
    EXPECT_EQ(a.size(), expectedDay.size() + 4);
    // The finished day is filed under its own date, 26 May, although two days have passed since.
    // "history" takes its minutes alone and "dayHistory" its other counters as well.
    EXPECT_EQ(a.object("history")->number("2026-05-26", -1), 50);
    EXPECT_EQ(a.object("dayHistory")->object("2026-05-26")->number("overtimePasses", -1), 1);
    // Monday's 20 comes from the history already in the file and Tuesday's 50 from the day just
    // filed.
    EXPECT_EQ(week(a), (std::vector<double>{20, 50, 0, 0, 0, 0, 0}));
    // Totals of both days: minutes 20 + 50 = 70 and breaks 1 + 2 = 3. Monday appears in both
    // histories but is counted once, and since its entry has no violations or overtime passes, it
    // adds 0 to those.
    const JSONObject* totals = a.object("weekMetrics");
    EXPECT_EQ(totals->number("minutes", -1), 70);
    EXPECT_EQ(totals->number("breaks", -1), 3);
    EXPECT_EQ(totals->number("violations", -1), 1);
    EXPECT_EQ(totals->number("overtimePasses", -1), 1);
    EXPECT_EQ(totals->number("longest", -1), 60); // the longest day, not a sum
    // The file itself is the engine's: never written by the store.
    EXPECT_NE(readText(activityPath()).find("\"2026-05-26\""), std::string::npos);
}

TEST_F(StoreActivity, WeekRunsMondayToSundayAroundTheActivityDay)
{
    struct Case
    {
        const char* name;
        double now;
        const char* schedule;
        const char* file;
        std::string date;
        std::vector<double> week;
    };
    // In the first row the activity day, Sunday 31 May, is the last of its week. Monday 25 May
    // with 10 minutes opens that week, and the 99 minutes of 24 May belong to the week before and
    // must not appear.
    const Case cases[] = {
        {"on a Sunday the week began six days before",
         at(2026, 5, 31, 12),
         R"({"days": [0, 1, 2, 3, 4, 5, 6]})",
         R"({"date": "2026-05-31", "minutes": 7, "history": {"2026-05-25": 10, "2026-05-24": 99}})",
         "2026-05-31",
         {10, 0, 0, 0, 0, 0, 7}},
        // 01:00 on Monday inside a shift that began on Sunday evening counts to Sunday, so the
        // week shown is the one that holds Sunday.
        {"overnight shift after midnight",
         at(2026, 6, 1, 1),
         R"({"start": "22:00", "end": "06:00", "days": [0, 1, 2, 3, 4, 5, 6]})",
         R"({"date": "2026-05-31", "minutes": 40})",
         "2026-05-31",
         {0, 0, 0, 0, 0, 0, 40}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clock, schedule and activity are all set before the store is made, because its start
        // works out the activity day and the week from them.
        clock.setWall(c.now);
        writeState(c.schedule);
        writeActivity(c.file);
        QuorinStore& s = makeStore();
        EXPECT_EQ(*s.activity().get("date"), JSONValue(c.date));
        EXPECT_EQ(week(s.activity()), c.week);
    }
}

// ---- Accessors ---------------------------------------------------------------------------------

TEST_F(StoreStartup, MinutesOfDayAndSettings)
{
    struct Case
    {
        std::string start;
        int expected;
    };
    // Pieces between colons that are not whole numbers are dropped, and exactly two numbers must
    // remain, otherwise the fallback 700 is returned. "9:05" gives 9 * 60 + 5 = 545; "a:1:2" and
    // "1::2" both leave 1 and 2, so 62; "1:2:3" leaves three. Hours and minutes are not checked
    // for range: "25:99" gives 25 * 60 + 99 = 1599.
    const Case cases[] = {
        {"9:05", 545}, {"09:00", 540}, {"21:30", 1290}, {"25:99", 1599}, {"1::2", 62},  {"+1:2", 62},
        {"09", 700},   {"", 700},      {"ab:cd", 700},  {"1:2:3", 700},  {"a:1:2", 62},
    };
    QuorinStore& s = makeStore();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        core::QuorinSchedule schedule = s.schedule();
        schedule.start = c.start;
        Access::setSchedule(s, schedule);
        EXPECT_EQ(s.minutesOfDay("start", 700), c.expected);
    }
    EXPECT_EQ(s.minutesOfDay("days", 700), 700); // only the clock times are "h:m" settings
    EXPECT_EQ(s.minutesOfDay("missing", 700), 700);
    core::QuorinSchedule schedule = s.schedule();
    schedule.start = "09:00";
    schedule.paused = true;
    schedule.breaksEnabled = false;
    schedule.breakLength = 7.5;
    Access::setSchedule(s, schedule);
    EXPECT_TRUE(s.paused());
    // setting() answers in numbers: switches become 1 or 0 and numbers are passed on. A text, a
    // list or an unknown key gives no value at all, which the last three checks tell apart from a
    // 0.
    EXPECT_EQ(s.setting("paused"), 1.0);
    EXPECT_EQ(s.setting("breaksEnabled"), 0.0);
    EXPECT_EQ(s.setting("breakLength"), 7.5);
    EXPECT_EQ(s.setting("version"), 1.0);
    EXPECT_EQ(s.setting("start"), std::nullopt);
    EXPECT_EQ(s.setting("days"), std::nullopt);
    EXPECT_EQ(s.setting("missing"), std::nullopt);
}

TEST_F(StoreStartup, DataPathIsShownWithTheHomeFolderAsTilde)
{
    struct Case
    {
        std::string home;
        std::string data;
        std::string shown;
    };
    // "@" stands for the scratch folder.
    const Case cases[] = {
        {"@/h/al", "@/h/al/.config/tarnwell", "~/.config/tarnwell"},
        {"@/h/al/", "@/h/al/x", "~/x"},
        {"@/h/al", "@/h/alice/x", "@/h/alice/x"}, // only at a folder boundary
        {"@/h/al", "@/h/al", "~"},
        {"/", "@/data", "@/data"},
    };
    // Texts that do not begin with "@" pass through unchanged, which is how "~/x" and the home
    // folder "/" are kept as written.
    const auto expand = [this](const std::string& text) {
        return text.rfind('@', 0) == 0 ? root + text.substr(1) : text;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.data);
        platform.homePath = expand(c.home);
        platform.environment["TARNWELL_HOME"] = expand(c.data);
        EXPECT_EQ(makeStore().platformInfo().dataPath, expand(c.shown));
    }
}

TEST_F(StoreStartup, PlatformInfo)
{
    uimodel::PlatformInfo info = makeStore().platformInfo();
    EXPECT_EQ(info.appVersion, "Development");
    EXPECT_TRUE(info.runtimeBundled); // tarnwell-cli beside the executable
    EXPECT_EQ(info.loginStatus, uimodel::PlatformInfo::LoginStatus::disabled);
    EXPECT_FALSE(info.updates.enabled);

    // The store is asked again without a new start, so the answer has to follow the file's present
    // mode.
    fs::permissions(engine, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_FALSE(store().platformInfo().runtimeBundled); // not executable

    installApp("1.2.0");
    info = makeStore().platformInfo();
    EXPECT_EQ(info.appVersion, "1.2.0");
    EXPECT_TRUE(info.runtimeBundled);
    EXPECT_EQ(store().bundledEngine(), installation.bundle + "/Contents/Helpers/tarnwell");
}

// ---- Saving ------------------------------------------------------------------------------------

class StoreSaving : public StoreWorld
{
};

TEST_F(StoreSaving, StateIsWrittenWholePrivateAndStamped)
{
    // Under this mask a file created with default permissions would be readable by others, which
    // gives the 0600 check below its meaning.
    ScopedUmask mask(022);
    QuorinStore& s = makeStore();
    EXPECT_EQ(readText(statePath()), defaultStateText);
    ASSERT_TRUE(s.setPaused());
    JSONObject expected = core::QuorinSchedule{}.dictionary();
    expected.set("paused", JSONValue(true));
    EXPECT_EQ(readText(statePath()), uimodel::sortedJSONText(JSONValue(expected)) + "\n");
    EXPECT_EQ(modeOf(statePath()), 0600u);
    // Nothing but the file itself is left in the folder: no temporary file.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(data)) {
        names.push_back(entry.path().filename().string());
    }
    // By now the file has been written twice, at the start and by setPaused(), so a leftover of
    // either write would be listed.
    EXPECT_EQ(names, std::vector<std::string>{"state.json"});
    EXPECT_EQ(Access::stateFileStamp(s), SavedFile::stamp(statePath()));
}

TEST_F(StoreSaving, StampTellsRewritesWithinOneClockTick)
{
    makeStore();
    const auto first = SavedFile::stamp(statePath());
    ASSERT_TRUE(first);
    // Another program replaces the file and sets the same modification time.
    writeText(data + "/other.json", readText(statePath()));
    // The replacement is written beside the original and then renamed over it. As both exist at
    // the same time their inodes differ for certain, whereas deleting and recreating the file
    // could hand out the same number again.
    fs::rename(data + "/other.json", statePath());
    // The first entry is the access time, which UTIME_OMIT leaves alone. The second is the
    // modification time, copied down to the nanosecond so that time cannot tell the two files
    // apart.
    const timespec times[2] = {{0, UTIME_OMIT}, {first->seconds, static_cast<long>(first->nanoseconds)}};
    ASSERT_EQ(::utimensat(AT_FDCWD, statePath().c_str(), times, 0), 0);
    const auto second = SavedFile::stamp(statePath());
    ASSERT_TRUE(second);
    EXPECT_EQ(second->seconds, first->seconds);
    EXPECT_EQ(second->nanoseconds, first->nanoseconds);
    EXPECT_NE(second, first); // a new inode
}

TEST_F(StoreSaving, FailedSaveShowsTheToastAndKeepsTheChangeInMemory)
{
    QuorinStore& s = makeStore();
    // A file where the data folder was: nothing can be written into it.
    fs::remove_all(data);
    writeText(data, "not a folder");
    // The return value reports the save and not the change: it is false here, while paused() is
    // true just below.
    EXPECT_FALSE(s.setPaused());
    EXPECT_EQ(toast(), QuorinStore::Texts::saveFailed);
    EXPECT_TRUE(s.paused());
    EXPECT_EQ(readText(data), "not a folder");
    // The next save that works writes the change kept in memory.
    fs::remove(data);
    fs::create_directories(data);
    // A different action is used on purpose of the check that follows: each save writes the whole
    // schedule, so the pause that could not be saved earlier reaches the disk with it.
    EXPECT_TRUE(s.snoozeBreak());
    EXPECT_EQ(*stateOnDisk().get("paused"), JSONValue(true));
}

// A link planted at a file the store replaces is replaced itself; its target is never written.
TEST_F(StoreSaving, SavesReplaceALinkNeverWhatItPointsTo)
{
    QuorinStore& s = makeStore();
    const std::string bashrc = home + "/.bashrc";
    writeText(bashrc, "export PATH\n");
    // A schedule somebody keeps elsewhere, linked in: read like any edit, never written through.
    const std::string elsewhere = home + "/schedule.json";
    writeText(elsewhere, R"({"dailyLimit": 90})");
    // The start has already written a "state.json", and a link cannot be created where an entry
    // exists. "setup.json" has not been written yet, so it needs no removal.
    fs::remove(statePath());
    fs::create_symlink(elsewhere, statePath());
    fs::create_symlink(bashrc, data + "/setup.json");

    ASSERT_TRUE(s.setPaused());
    EXPECT_FALSE(fs::is_symlink(statePath()));
    // The 90 stands only in the linked file, so the save must have taken that file in before
    // applying the pause and writing the result.
    EXPECT_EQ(*stateOnDisk().get("dailyLimit"), JSONValue(90));
    EXPECT_EQ(*stateOnDisk().get("paused"), JSONValue(true));
    EXPECT_EQ(readText(elsewhere), R"({"dailyLimit": 90})");
    s.finishSetup(false);
    EXPECT_FALSE(fs::is_symlink(data + "/setup.json"));
    EXPECT_EQ(readText(data + "/setup.json"), R"({"version":1,"completed":true,"skipped":false})");
    EXPECT_EQ(readText(bashrc), "export PATH\n");
}

TEST_F(StoreSaving, SetupIsWrittenCompactAndPrivate)
{
    ScopedUmask mask(022);
    QuorinStore& s = makeStore();
    // The argument says whether setup was skipped: true stores completed false and skipped true,
    // and false stores the reverse.
    s.finishSetup(true);
    EXPECT_EQ(readText(data + "/setup.json"), R"({"version":1,"completed":false,"skipped":true})");
    EXPECT_EQ(modeOf(data + "/setup.json"), 0600u);
    EXPECT_TRUE(s.model().setup.skipped);
    // The same step taken through the interface model, which reaches the store by the actions
    // handed to it. The file is written as before and the onboarding closes as well.
    s.ui().finishSetup(false, s.actions());
    EXPECT_EQ(readText(data + "/setup.json"), R"({"version":1,"completed":true,"skipped":false})");
    EXPECT_TRUE(s.model().setup.completed);
    EXPECT_FALSE(s.ui().onboardingOpen());

    fs::remove(data + "/setup.json");
    // A folder in the file's place makes the save fail for root too, which permissions would not.
    fs::create_directories(data + "/setup.json");
    s.finishSetup(true);
    EXPECT_EQ(toast(), QuorinStore::Texts::setupNotSaved);
    // Here a failed save leaves the model as it was, unlike a schedule change, which stays in
    // memory when its save fails.
    EXPECT_TRUE(s.model().setup.completed); // unchanged
}

TEST_F(StoreSaving, ChangesAreAnnouncedOncePerTurn)
{
    QuorinStore& s = makeStore();
    // Lets any announcement still waiting from the start go out first, so the spy counts only what
    // the three calls below cause.
    settle();
    QSignalSpy spy(&s, &QuorinStore::changed);
    s.setPaused();
    s.snoozeBreak();
    s.tick();
    EXPECT_EQ(spy.count(), 0); // announced after the change, on the next turn
    settle();
    // Three calls within one turn are gathered into a single signal.
    EXPECT_EQ(spy.count(), 1);
}

} // namespace

} // namespace tarnwell::testing
