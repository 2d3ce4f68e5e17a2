#pragma once
// The typed values the dashboard reads: today's activity, the engine's results, the onboarding
// result, the platform facts, the outside-change log entries, and the snapshot and action table
// every view gets. The store keeps its data as loosely typed JSON objects; the readers here turn
// them into these records without ever failing: a key that is missing, null or of the wrong kind
// gives the field's default, and a wrong element inside a list or map is dropped. Booleans and
// numbers are kept strictly apart (a JSON true is never 1, and 1 is never true).

#include "core/Calendar.h"
#include "core/EngineCommand.h"
#include "core/JSONValue.h"
#include "core/QuorinPolicy.h"
#include "core/QuorinSchedule.h"
#include "ui-model/LocaleInfo.h"

#include <array>
#include <concepts>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace tarnwell::uimodel {

// ---------------------------------------------------------------------------------------------
// The two agents. The raw values are the agent keys of the engine's results, of the activity
// file, of the engine commands' agent arguments and of the stored preferences. Ordered as listed,
// so maps and sets keyed by AgentID iterate Claude Code first.
enum class AgentID
{
    claude,
    codex
};

inline constexpr std::array<AgentID, 2> allAgentIDs{AgentID::claude, AgentID::codex};

// "claude", "codex" (also the identity).
[[nodiscard]] std::string_view rawValue(AgentID agent);
// "Claude Code", "Codex".
[[nodiscard]] std::string_view name(AgentID agent);
// The symbol image name: "sparkle", "terminal".
[[nodiscard]] std::string_view symbol(AgentID agent);
// Exact, case-sensitive match of a raw value; any other text gives no value.
[[nodiscard]] std::optional<AgentID> agentIDFromRaw(std::string_view raw);

// ---------------------------------------------------------------------------------------------
// Today's activity as the dashboard sees it, read from the store's activity object (the activity
// file plus the "week" and "weekMetrics" the store computes). Units: minutes for minutes,
// sessionMinutes, longest and the week; counts for breaks, violations and overtimePasses; seconds
// since 1970 for lastCheck, lastBreak, overtimeUntil, firstAllowed and the event times.
struct ActivitySnapshot
{
    // One day's figures (an entry of dayHistory) or the week's totals.
    struct DaySummary
    {
        double minutes = 0;
        double breaks = 0;
        double violations = 0;
        double longest = 0;
        double overtimePasses = 0;

        // Each figure from the key of its name; 0 when missing or not a number.
        [[nodiscard]] static DaySummary read(const core::JSONObject& dictionary);

        friend bool operator==(const DaySummary&, const DaySummary&) = default;
    };

    std::optional<std::string> date; // the activity day, "yyyy-MM-dd"
    double minutes = 0;
    double breaks = 0;
    double violations = 0;
    double longest = 0;
    double sessionMinutes = 0;
    std::optional<double> lastCheck;
    double lastBreak = 0;
    double overtimeUntil = 0;
    double overtimePasses = 0;
    std::optional<double> firstAllowed;
    std::vector<double> week = std::vector<double>(7, 0.0); // Monday first, always 7 values
    DaySummary weekTotals;                                  // read from "weekMetrics"
    std::map<std::string, DaySummary> dayHistory;           // keyed by day key
    // Agent key (any text, not narrowed to AgentID) to event name to seconds since 1970.
    std::map<std::string, std::map<std::string, double>> agentEvents;
    std::map<std::string, std::map<std::string, double>> agentAllowedEvents;

    // Never fails; see the file comment.
    [[nodiscard]] static ActivitySnapshot read(const core::JSONObject& dictionary);

    // The figures in the shape the policy takes: "minutes", "sessionMinutes", "lastBreak",
    // "overtimeUntil", and "lastCheck" only when there is one.
    [[nodiscard]] core::ActivityFigures metrics() const;

    friend bool operator==(const ActivitySnapshot&, const ActivitySnapshot&) = default;
};

// ---------------------------------------------------------------------------------------------
// One agent's diagnostics from the engine's per-agent report; each field from the key of its name.
struct AgentInfo
{
    bool detected = false;
    bool installed = false;
    std::optional<std::string> executable;
    std::optional<std::string> version;
    std::optional<std::string> error;
    std::optional<std::string> executableError;
    std::optional<std::string> launcherWarning;
    std::optional<bool> hooksEnabled; // the one flag that keeps "not reported" apart from false
    std::optional<std::string> hooksDisabledReason;
    bool runtimeMissing = false;
    bool hooksChanged = false;
    bool engineOutdated = false;
    double configuredAt = 0; // seconds since 1970; a null or missing time reads as 0
    double lastCheckAt = 0;
    double lastAllowedAt = 0;
    std::map<std::string, double> receivedEvents; // event name to seconds since 1970

    [[nodiscard]] static AgentInfo read(const core::JSONObject& dictionary);

    friend bool operator==(const AgentInfo&, const AgentInfo&) = default;
};

// ---------------------------------------------------------------------------------------------
// The engine runner's state and the last engine results.
struct IntegrationInfo
{
    struct SelfTest
    {
        bool passed = false;
        friend bool operator==(const SelfTest&, const SelfTest&) = default;
    };

    bool busy = false;
    // Absent: never scanned. Empty: a scan that reported no agent.
    std::optional<std::map<AgentID, AgentInfo>> agents;
    std::optional<std::string> error;
    std::optional<bool> stateValid;
    std::optional<std::string> reason;
    std::map<AgentID, std::string> connectionErrors; // read from "connectionResults"
    std::optional<SelfTest> selfTest;
    bool runtimeScriptExists = false;
    std::optional<std::string> engineId; // an empty text reads as absent

    [[nodiscard]] static IntegrationInfo read(const core::JSONObject& dictionary);

    // The scanned entry for the agent, or an AgentInfo with all initial values.
    [[nodiscard]] AgentInfo agent(AgentID id) const;
    // Whether a scan result is present.
    [[nodiscard]] bool scanned() const { return agents.has_value(); }

    friend bool operator==(const IntegrationInfo&, const IntegrationInfo&) = default;
};

// ---------------------------------------------------------------------------------------------
// The onboarding result, from "setup.json".
struct SetupProgress
{
    bool completed = false;
    bool skipped = false;

    [[nodiscard]] static SetupProgress read(const core::JSONObject& dictionary);
    [[nodiscard]] bool finished() const { return completed || skipped; }

    friend bool operator==(const SetupProgress&, const SetupProgress&) = default;
};

// ---------------------------------------------------------------------------------------------
// The update framework's state as the Settings page shows it, filled field by field.
struct UpdateInfo
{
    bool enabled = false;  // the update framework runs
    bool canCheck = false; // a manual check is possible now
    bool automaticChecks = false;
    bool automaticDownloads = false;
    std::optional<std::string> pendingVersion;
    std::optional<double> lastChecked;       // seconds since 1970
    std::optional<std::string> releaseNotes; // a URL
    std::optional<std::string> updatedFrom;

    friend bool operator==(const UpdateInfo&, const UpdateInfo&) = default;
};

// ---------------------------------------------------------------------------------------------
// What the Settings page shows about the platform, filled field by field by the store.
struct PlatformInfo
{
    // The state of the application's login item.
    enum class LoginStatus
    {
        enabled,
        requiresApproval,
        disabled,
        unavailable
    };

    LoginStatus loginStatus = LoginStatus::unavailable;
    std::optional<std::string> loginError; // the last failure to change the login item
    bool runtimeBundled = true;            // the engine executable ships with the application
    std::string appVersion = "Development";
    std::string dataPath = "~/.config/tarnwell"; // as shown to people
    UpdateInfo updates;

    friend bool operator==(const PlatformInfo&, const PlatformInfo&) = default;
};

// "enabled", "requiresApproval", "disabled", "unavailable".
[[nodiscard]] std::string_view rawValue(PlatformInfo::LoginStatus status);
[[nodiscard]] std::optional<PlatformInfo::LoginStatus> loginStatusFromRaw(std::string_view raw);

// ---------------------------------------------------------------------------------------------
// One logged change made outside the application: when it was noticed and the sentence shown.
struct OutsideChange
{
    double date = 0; // seconds since 1970
    std::string summary;

    // The date as the shortest text that reads back as the same double, with ".0" after a whole
    // number ("12.0", "12.25"), then "-", then the summary.
    [[nodiscard]] std::string id() const;

    friend bool operator==(const OutsideChange&, const OutsideChange&) = default;
};

// ---------------------------------------------------------------------------------------------
// The dashboard's five pages, in sidebar order.
enum class DashboardSection
{
    home,
    schedule,
    report,
    agents,
    settings
};

inline constexpr std::array<DashboardSection, 5> allDashboardSections{
    DashboardSection::home, DashboardSection::schedule, DashboardSection::report, DashboardSection::agents,
    DashboardSection::settings};

// What a section is called and shown as: everything the window and the menus say of it.
struct DashboardSectionInfo
{
    DashboardSection section;
    // The raw value, also the identity and the stored value.
    std::string_view name;
    std::string_view title;
    // The symbol image name.
    std::string_view symbol;
    // The key bound with the Ctrl modifier: the 1-based place in sidebar order.
    std::string_view key;
};

// The one table of the sections, in sidebar order (the order of the enumeration).
inline constexpr std::array<DashboardSectionInfo, 5> dashboardSectionTable{{
    {DashboardSection::home, "home", "Home", "house", "1"},
    {DashboardSection::schedule, "schedule", "Schedule", "calendar", "2"},
    {DashboardSection::report, "report", "Report", "chart.bar", "3"},
    {DashboardSection::agents, "agents", "Agents", "person.2", "4"},
    {DashboardSection::settings, "settings", "Settings", "gearshape", "5"},
}};

// The section's row of dashboardSectionTable (Home's for a value outside the enumeration).
[[nodiscard]] const DashboardSectionInfo& info(DashboardSection section);
// "home", "schedule", "report", "agents", "settings" (also the identity and the stored value).
[[nodiscard]] std::string_view rawValue(DashboardSection section);
// "Home", "Schedule", "Report", "Agents", "Settings".
[[nodiscard]] std::string_view title(DashboardSection section);
// The symbol image name: "house", "calendar", "chart.bar", "person.2", "gearshape".
[[nodiscard]] std::string_view symbol(DashboardSection section);
// The key bound with the Ctrl modifier: the 1-based place in sidebar order, "1" to "5".
[[nodiscard]] std::string_view shortcut(DashboardSection section);
// Exact match of a raw value.
[[nodiscard]] std::optional<DashboardSection> dashboardSectionFromRaw(std::string_view raw);
// A page name from outside (the menu): "stats" means the report, anything else is a raw value.
[[nodiscard]] std::optional<DashboardSection> dashboardSectionFromPage(std::string_view page);

// The sheets that can open over the dashboard.
enum class DashboardSheet
{
    coffeeBreak,
    strike,
    badges,
    certificate,
    overtimeNotice
};

// "coffeeBreak", "strike", "badges", "certificate", "overtimeNotice".
[[nodiscard]] std::string_view rawValue(DashboardSheet sheet);
[[nodiscard]] std::optional<DashboardSheet> dashboardSheetFromRaw(std::string_view raw);

// ---------------------------------------------------------------------------------------------
// The value snapshot every view reads; rebuilt by the store on every change and every refresh.
// `now`, `calendar` and `locale` let every computation on one snapshot use one moment, one
// calendar and one locale: presentation code takes them from here, never from the system.
struct DashboardModel
{
    core::QuorinSchedule schedule;
    ActivitySnapshot activity;
    IntegrationInfo integration;
    SetupProgress setup;
    std::optional<std::string> settingsWarning; // why the saved settings could not be used
    std::optional<std::string> activityWarning; // why today's activity could not be read
    PlatformInfo platform;
    std::vector<OutsideChange> outsideChanges; // newest first
    std::map<AgentID, std::string> migrationNotices;
    double dismissedChangesBefore = 0; // outside changes up to this moment are hidden
    double now = 0;                    // seconds since 1970
    core::Calendar calendar;
    LocaleInfo locale;

    // Invalid while either warning is present (an empty text counts); otherwise the policy's
    // status of the schedule and today's figures at `now`.
    [[nodiscard]] core::QuorinStatus status() const;
    [[nodiscard]] bool needsAttention() const
    {
        return settingsWarning.has_value() || activityWarning.has_value();
    }
    [[nodiscard]] bool showsResetActivity() const { return activityWarning.has_value(); }
    // The change the Home page shows: the first in list order dated strictly after
    // dismissedChangesBefore.
    [[nodiscard]] std::optional<OutsideChange> homeChange() const;
};

// ---------------------------------------------------------------------------------------------
namespace detail {
template <typename T> inline constexpr bool isStdFunction = false;
template <typename R, typename... A> inline constexpr bool isStdFunction<std::function<R(A...)>> = true;
} // namespace detail

// One entry of the action table: a callable that does nothing while unset (also when it was set
// to an empty function), so a view can never crash the application by calling an action the
// store did not bind. A call answers whether the action was carried out: a bound function that
// returns a bool gives that (the store's saving actions say whether the save succeeded), one that
// returns nothing counts as carried out, and an unset action answers false. Callers that only
// fire the action ignore the answer.
template <typename... Args> class DashboardAction
{
public:
    DashboardAction() = default;
    // The requires-clause keeps copies and moves of DashboardAction away from this constructor;
    // clang-tidy 14 does not read requires-clauses.
    template <typename F>
    requires(!std::same_as<std::remove_cvref_t<F>, DashboardAction> && std::invocable<F&, Args...>)
        DashboardAction(F&& function) // NOLINT(bugprone-forwarding-reference-overload)
    {
        using Stored = std::decay_t<F>;
        if constexpr (std::is_pointer_v<Stored> || std::is_member_pointer_v<Stored> ||
                      detail::isStdFunction<Stored>) {
            // A null pointer or an empty std::function stays unset.
            if (!static_cast<bool>(function)) {
                return;
            }
        }
        if constexpr (std::same_as<std::invoke_result_t<Stored&, Args...>, bool>) {
            m_function = std::forward<F>(function);
        } else {
            m_function = [inner = Stored(std::forward<F>(function))](Args... args) mutable {
                std::invoke(inner, args...);
                return true;
            };
        }
    }

    bool operator()(Args... args) const
    {
        if (m_function) {
            return m_function(args...);
        }
        return false;
    }
    [[nodiscard]] explicit operator bool() const { return static_cast<bool>(m_function); }

private:
    std::function<bool(Args...)> m_function;
};

// The 17 things a view can ask the store to do, in this order. The store binds each to its own
// operation; an entry left unset does nothing. togglePause, startBreak, endBreak and snooze
// answer whether the changed schedule was saved (a failed save is reported by the store's own
// toast). Called on the main thread only.
struct DashboardActions
{
    DashboardAction<const core::QuorinSchedule&> saveSchedule{};
    DashboardAction<> togglePause{};
    DashboardAction<> startBreak{};
    DashboardAction<> endBreak{};
    DashboardAction<> snooze{};
    DashboardAction<int> overtime{}; // minutes; 0 ends the running pass
    // The engine command and the agents' raw values.
    DashboardAction<core::EngineCommand, const std::vector<std::string>&> integration{};
    DashboardAction<bool> finishSetup{}; // skipped
    DashboardAction<bool> setLaunchAtLogin{};
    DashboardAction<> openLoginItems{};
    DashboardAction<> revealData{};
    DashboardAction<> dismissChanges{};
    DashboardAction<AgentID> dismissMigrationNotice{};
    DashboardAction<> checkForUpdates{};
    DashboardAction<bool> setAutomaticUpdateChecks{};
    DashboardAction<bool> setAutomaticUpdateDownloads{};
    DashboardAction<> uninstall{};
};

} // namespace tarnwell::uimodel
