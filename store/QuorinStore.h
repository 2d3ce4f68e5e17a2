#pragma once
// The application controller: the one object that owns the application's state for the whole
// run. It loads and repairs the saved files at start, saves "state.json" and "setup.json", runs
// the 3-second refresh and the notifications, runs the engine executable for every engine
// operation, notices edits made by others, and hands every view a fresh DashboardModel snapshot
// and a DashboardActions table. Main thread only.
//
// The operations live in four files by job: start-up, saved files and the snapshot
// (QuorinStore.cpp), the user's actions (StoreActions.cpp), the refresh tick and its notifications
// (StoreRefresh.cpp), and the engine runs (StoreEngine.cpp).

#include "core/Calendar.h"
#include "core/EngineCommand.h"
#include "core/JSONValue.h"
#include "core/QuorinPolicy.h"
#include "core/QuorinSchedule.h"
#include "store/EngineQueue.h"
#include "store/Platform.h"
#include "store/SavedFile.h"
#include "ui-model/DashboardUIState.h"
#include "ui-model/Models.h"

#include <QObject>
#include <QTimer>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tarnwell::store {

class AppUpdater;

class QuorinStore final : public QObject
{
    Q_OBJECT

public:
    // Texts the store shows or logs; tests compare against them.
    struct Texts;

    // The integration commands' time limit.
    static constexpr std::chrono::milliseconds integrationTimeLimit{30'000};
    // Engine output read back at most (the rest is ignored, so a longer report reads as text).
    static constexpr std::size_t outputLimit = 1'048'576;
    // The refresh tick's interval.
    static constexpr std::chrono::milliseconds tickInterval{3'000};

    // Runs the whole start-up sequence; never fails (every failure ends in a defined state). The
    // refresh timer starts, and the launch handler runs on the event loop's first turn. Nothing in
    // `platform` is owned; all of it must outlive the store. Every service must be given except
    // the updater and the relocator, which may be null (no updates, no offer to move).
    explicit QuorinStore(StorePlatform platform, QObject* parent = nullptr);
    ~QuorinStore() override;

    // The dashboard's UI state, made at start-up and kept for the run.
    [[nodiscard]] uimodel::DashboardUIState& ui();
    // The update wrapper; null when the application was started without one.
    [[nodiscard]] AppUpdater* updater() const;
    // The schedule the store holds (what "state.json" holds once saved).
    [[nodiscard]] const core::QuorinSchedule& schedule() const;
    // The schedule in its file form: the 14 keys of "state.json".
    [[nodiscard]] core::JSONObject state() const;
    // Today's activity: "activity.json" rolled over to the activity day, plus "history",
    // "dayHistory", "week" and "weekMetrics".
    [[nodiscard]] const core::JSONObject& activity() const;
    // The data folder (TARNWELL_HOME, else ~/.config/tarnwell), absolute.
    [[nodiscard]] const std::string& directory() const;
    // The data folder a store started with this environment and home folder uses (the
    // single-instance guard needs it before any store exists).
    [[nodiscard]] static std::string dataFolder(const std::map<std::string, std::string>& environment,
                                                const std::string& homePath);

    [[nodiscard]] core::QuorinStatus status() const;
    [[nodiscard]] std::string statusLabel() const;
    [[nodiscard]] std::string statusDetail() const;
    [[nodiscard]] std::string workingHoursLabel() const;

    // A fresh snapshot and action table on every call. The actions hold the store weakly.
    [[nodiscard]] uimodel::DashboardModel model() const;
    [[nodiscard]] uimodel::DashboardActions actions();
    [[nodiscard]] uimodel::PlatformInfo platformInfo() const;
    [[nodiscard]] std::string appVersion() const;
    [[nodiscard]] const std::optional<std::string>& updatedFrom() const;
    // The engine executable: <bundle>/Contents/Helpers/tarnwell, else tarnwell-cli beside the
    // running executable; the first that is an executable file. Looked up afresh on each call.
    [[nodiscard]] std::optional<std::string> bundledEngine() const;

    [[nodiscard]] bool paused() const;
    // A number in the schedule under its "state.json" key (a boolean counts as 1 or 0); absent
    // for a text, the days and an unknown key.
    [[nodiscard]] std::optional<double> setting(std::string_view key) const;
    // Today's counted minutes, the fraction dropped.
    [[nodiscard]] long long minutes() const;
    // The numeric (not boolean) entries of the activity.
    [[nodiscard]] core::ActivityFigures activityMetrics() const;
    // Minutes after midnight of the "h:m" setting under key ("start", "end"); `fallback` unless
    // it holds exactly two integers.
    [[nodiscard]] int minutesOfDay(std::string_view key, int fallback) const;

    // The user's actions. Those that save the schedule return false only when the save failed
    // (the change then stays in memory and a toast says so), so a caller can hold back what
    // should follow only a saved change.
    bool apply(const core::QuorinSchedule& schedule);
    bool setPaused();
    bool startBreak();
    bool endBreak();
    bool snoozeBreak();
    // An overtime pass of `minutes` (0 or less ends the running one).
    void overtime(int minutes);
    // Only the dashboard's commands, with the agents narrowed to "claude" and "codex".
    void integrationAction(core::EngineCommand command, const std::vector<std::string>& agents);
    void finishSetup(bool skipped);
    void setLaunchAtLogin(bool enabled);
    void dismissOutsideChanges();
    void dismissMigrationNotice(uimodel::AgentID agent);
    void uninstall();

    // Starts an engine command, or queues it behind the ones waiting while one runs (a "doctor"
    // right behind another scan merges with it). The result arrives in model().integration.
    void runIntegration(core::EngineCommand command, const std::vector<std::string>& agents);

    // The 3-second refresh; the store's timer calls it, and so may tests.
    void tick();
    // The application finished launching: offer the move, refresh the engine, raise the window.
    // Runs once; later calls do nothing.
    void didFinishLaunching();
    // Keeps the launch handler off the event loop's first turn; the caller runs
    // didFinishLaunching() when it sees fit (the application does once its window is drawn).
    void deferLaunch();

signals:
    // After every change of what the store shows (coalesced per event-loop turn).
    void changed();

private:
    friend class QuorinStoreTestAccess;

    using Agents = std::vector<std::string>;

    // ---- Start-up, saved files, snapshot (QuorinStore.cpp) -----------------------------------
    void prepareDataFolderAndSchedule();
    // Throws std::runtime_error naming the folder when the data folder belongs to another user:
    // nothing of the user's is ever written there.
    void requireOwnDataFolder() const;
    void loadMigrationNotices();
    // Writes "state.json" (stateFileText, atomic, 0600) and updates the stamp. Throws
    // std::exception with a description when the schedule is not valid or the write fails.
    void persist();
    // The bytes of "state.json" for a schedule: its file form, pretty, keys sorted, a final
    // newline. The one spelling that is written, that a file must hold to count as already in
    // normal form, and that tells an outside edit with other settings from a mere rewrite.
    [[nodiscard]] static std::string stateFileText(const core::QuorinSchedule& schedule);
    // Rebuilds the activity from "activity.json"; returns the previous activity.
    core::JSONObject loadActivity();
    void notify(const std::string& title, const std::string& body);
    void recordOutsideChange(const std::string& summary);
    // Announces a change on the event loop's next turn, once however often it is asked.
    void publish();
    // The schedule when it is valid; absent otherwise (a change whose save failed may be invalid).
    [[nodiscard]] std::optional<core::QuorinSchedule> validSchedule() const;
    [[nodiscard]] std::string filePath(std::string_view name) const;
    [[nodiscard]] std::string abbreviatedPath(const std::string& path) const;
    [[nodiscard]] double now() const;
    [[nodiscard]] bool environmentHas(std::string_view name) const;

    // ---- Actions (StoreActions.cpp) ------------------------------------------------------------
    // The common save step: takes in an outside edit of "state.json" first, then applies `change`
    // to the schedule in memory and saves it. False (with the toast) when the save failed.
    bool saveSchedule(const std::function<void()>& change);
    void storeMigrationNotices();

    // ---- Refresh (StoreRefresh.cpp) ------------------------------------------------------------
    [[nodiscard]] std::string clock(double moment) const;
    void checkOutsideStateChange();
    void adoptOutsideSchedule(const core::QuorinSchedule& schedule);
    void checkBundleStillThere();
    void noteUpdate();
    void warnShiftEnding(const core::QuorinSchedule& schedule);
    void remindBreak();

    // ---- Engine runs (StoreEngine.cpp) ---------------------------------------------------------
    [[nodiscard]] std::map<std::string, std::string> engineEnvironment(const std::string& engine) const;
    [[nodiscard]] std::optional<EngineQueue::Run> prepareIntegration(const EngineQueue::Request& request);
    void integrationEnded(const EngineQueue::Request& request, const std::optional<EngineRunResult>& run);
    void finishIntegration(core::JSONObject result, core::EngineCommand command);
    void noticeHookChanges(const uimodel::IntegrationInfo& info);
    void migrateAgentsIfNeeded(const uimodel::IntegrationInfo& info);
    void finishMigration(const uimodel::IntegrationInfo& info);
    void finishUninstall(const core::JSONObject& result);
    void runPolicyCommand(const std::vector<std::string>& arguments, bool uiGrant,
                          std::function<void(bool)> completion);

    StorePlatform m_platform;
    core::Calendar m_calendar;
    std::string m_directory;
    // The data folder belongs to another user (found at start): nothing is written there, no
    // schedule found there is taken in, and the settings warning stays for the run.
    bool m_dataFolderForeign = false;

    core::QuorinSchedule m_schedule;
    core::JSONObject m_activity;
    std::unique_ptr<uimodel::DashboardUIState> m_ui;
    core::JSONObject m_setup;
    core::JSONObject m_integration;
    std::optional<std::string> m_settingsWarning;
    std::optional<std::string> m_activityWarning;
    std::optional<std::string> m_loginError;
    std::vector<uimodel::OutsideChange> m_outsideChanges;
    std::map<uimodel::AgentID, std::string> m_migrationNotices;
    double m_dismissedChangesBefore = 0;
    std::optional<std::string> m_updatedFrom;

    // Refresh bookkeeping.
    std::string m_lastNotification;
    std::string m_lastStatus;
    std::string m_lastShiftWarning;
    double m_lastOvertimeWarning = 0;
    std::optional<SavedFile::Stamp> m_stateFileStamp;
    // The file behind m_stateFileStamp is there but cannot be read: the next save sets it aside
    // before writing, so nothing the user wrote in it is lost.
    bool m_stateFileUnreadable = false;
    bool m_bundleMoveNoticed = false;

    // Engine runs.
    std::unique_ptr<EngineQueue> m_engineQueue;
    // When the last integration run started, on the monotonic clock (absent: never).
    std::optional<std::chrono::steady_clock::time_point> m_lastIntegrationScan;
    std::set<uimodel::AgentID> m_disconnectedByUser;
    std::vector<uimodel::AgentID> m_migratingAgents;
    bool m_uninstalling = false;

    bool m_launched = false;
    bool m_changePending = false;
    QTimer m_timer;
    QTimer m_launchTimer;
};

// The fixed texts (Linux wordings where the desktop differs).
struct QuorinStore::Texts
{
    static constexpr std::string_view settingsUnreadable =
        "Your saved settings could not be read. They have been preserved. Review your schedule and save a "
        "setting to replace them safely.";
    static constexpr std::string_view settingsChangedUnreadable =
        "Your saved settings were changed outside Tarnwell and can’t be read. They have been preserved. Save "
        "your schedule to replace them safely.";
    static constexpr std::string_view activityUnreadable =
        "Activity could not be read, so policy checks are blocked. Reset today’s activity to resume; the "
        "unreadable file is kept as a backup in the data folder.";
    static constexpr std::string_view dataFolderForeign =
        "Your data folder belongs to another user, so Tarnwell keeps nothing there and your agents stay "
        "blocked. Set TARNWELL_HOME to a folder of your own.";
    static constexpr std::string_view settingsErrorLog = "Tarnwell settings error: ";
    static constexpr std::string_view noticesErrorLog = "Tarnwell notices error: ";

    static constexpr std::string_view invalidSchedule =
        "Those settings couldn’t be saved. Please review your schedule.";
    static constexpr std::string_view saveFailed =
        "Could not save your settings. Please check file permissions.";
    static constexpr std::string_view notificationsOff =
        "Notifications are off because no notification service answered.";
    static constexpr std::string_view overtimeEnded = "Overtime pass ended.";
    static constexpr std::string_view overtimeRefused =
        "No overtime pass was taken. Passes can’t be extended while one is active, and you can take 3 a day.";
    static constexpr std::string_view setupNotSaved =
        "Setup progress couldn’t be saved. Check file permissions and try again.";
    static constexpr std::string_view uninstallRefused = "Uninstall is only available in the installed app.";
    static constexpr std::string_view uninstallFailed =
        "Tarnwell couldn’t remove its hooks, so it stayed installed. ";

    static constexpr std::string_view overtimeEndsTitle = "Overtime pass ends in 5 minutes";
    static constexpr std::string_view overtimeEndsToast = "Your overtime pass ends in 5 minutes.";
    static constexpr std::string_view offShiftTitle = "Agents are off shift";
    static constexpr std::string_view shiftEndingTitle = "Shift ending soon";
    static constexpr std::string_view breakTitle = "Time for a break";
    static constexpr std::string_view breakBody =
        "Your agents have earned some rest. Start a break in Tarnwell.";
    static constexpr std::string_view scheduleChangedTitle =
        "Your Tarnwell schedule was changed outside the app";
    static constexpr std::string_view scheduleUnreadableBody =
        "The new file can’t be read, so your agents stay blocked. Open Tarnwell to repair it.";
    static constexpr std::string_view scheduleUnreadableNotice =
        "Schedule file changed and can’t be read; agents stay blocked until it’s repaired";
    static constexpr std::string_view bundleGone = "Tarnwell was moved or deleted while it was running";
    static constexpr std::string_view bundleGoneBody =
        "Open Tarnwell from its new location so your schedule keeps applying after it quits.";
    static constexpr std::string_view whatsNewBody = "See what’s new in Settings.";
    static constexpr std::string_view hooksRemovedBody =
        "New prompts and tool calls from this agent aren’t being checked. Reconnect it in Tarnwell.";

    static constexpr std::string_view engineMissing =
        "The included policy engine is missing. Download a fresh Tarnwell app and reconnect.";
    static constexpr std::string_view timedOut =
        "Setup timed out. Scan again to check what was installed before retrying.";
    static constexpr std::string_view couldNotRun =
        "Setup could not run. Check file permissions, or download a fresh copy of Tarnwell.";
};

} // namespace tarnwell::store
