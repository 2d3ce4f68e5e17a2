#pragma once
// What a window-layer test or gallery scene needs around a page: a dashboard snapshot for each
// status at a fixed moment (Wednesday 4 March 2026, 10:00 in New York; the program sets
// TZ=America/New_York before anything else), a DashboardUIState on memory preferences and a
// hand-driven scheduler, and an action table that records every call. No test framework here,
// so the gallery shares it.

#include "core/Calendar.h"
#include "ui-model/DashboardUIState.h"
#include "ui-model/Models.h"
#include "ui-model/StatusPresentation.h"
#include "ui/shell/DashboardPage.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace tarnwell::testing {

// A local wall time in the process zone.
inline double at(int year, int month, int day, int hour, int minute)
{
    return core::Calendar{}.instant(core::CivilDate{year, month, day}, hour, minute);
}

// The fixtures' "now": Wednesday 4 March 2026, 10:00.
inline double fixedNow()
{
    return at(2026, 3, 4, 10, 0);
}

// A working day in progress: default schedule, 95 minutes used, Claude Code connected and
// protected, Codex detected; a week of activity.
inline uimodel::DashboardModel baseModel()
{
    uimodel::DashboardModel model;
    model.now = fixedNow();
    model.setup.completed = true;
    model.activity.minutes = 95;
    model.activity.sessionMinutes = 40;
    model.activity.lastCheck = model.now - 30;
    model.activity.violations = 2;
    model.activity.week = {180, 240, 95, 0, 0, 0, 0};
    model.activity.weekTotals = {515, 3, 2, 95, 0};
    uimodel::IntegrationInfo& integration = model.integration;
    integration.stateValid = true;
    integration.runtimeScriptExists = true;
    uimodel::AgentInfo claude;
    claude.detected = true;
    claude.installed = true;
    claude.version = "2.1.4 (Claude Code)";
    claude.executable = "/home/sam/.local/bin/claude";
    claude.configuredAt = model.now - 86400;
    claude.lastCheckAt = model.now - 30;
    claude.lastAllowedAt = model.now - 30;
    claude.receivedEvents = {{"UserPromptSubmit", model.now - 60}, {"PreToolUse", model.now - 30}};
    uimodel::AgentInfo codex;
    codex.detected = true;
    codex.version = "0.58.0";
    codex.executable = "/usr/local/bin/codex";
    integration.agents = std::map<uimodel::AgentID, uimodel::AgentInfo>{{uimodel::AgentID::claude, claude},
                                                                        {uimodel::AgentID::codex, codex}};
    return model;
}

// A snapshot whose status card is of the given kind.
inline uimodel::DashboardModel modelFor(uimodel::StatusKind kind)
{
    using uimodel::StatusKind;
    uimodel::DashboardModel model = baseModel();
    switch (kind) {
    case StatusKind::attention:
        model.settingsWarning = "The saved settings couldn’t be read.";
        break;
    case StatusKind::paused:
        model.schedule.paused = true;
        break;
    case StatusKind::onBreak:
        model.schedule.breakUntil = model.now + 600;
        break;
    case StatusKind::overtime:
        model.now = at(2026, 3, 4, 23, 0);
        model.activity.lastCheck = model.now - 30;
        model.activity.overtimeUntil = at(2026, 3, 5, 0, 15);
        model.activity.overtimePasses = 1;
        break;
    case StatusKind::offShift:
        model.now = at(2026, 3, 6, 23, 0);
        model.activity.lastCheck = model.now - 3600;
        break;
    case StatusKind::limit:
        model.activity.minutes = 240;
        break;
    case StatusKind::breakDue:
        model.activity.sessionMinutes = 125;
        model.activity.lastCheck = model.now - 10;
        break;
    case StatusKind::working:
        break;
    }
    return model;
}

inline constexpr uimodel::StatusKind allStatusKinds[] = {
    uimodel::StatusKind::attention, uimodel::StatusKind::paused,   uimodel::StatusKind::onBreak,
    uimodel::StatusKind::overtime,  uimodel::StatusKind::offShift, uimodel::StatusKind::limit,
    uimodel::StatusKind::breakDue,  uimodel::StatusKind::working};

// Preferences in memory.
class MemoryPreferences final : public uimodel::Preferences
{
public:
    [[nodiscard]] std::optional<std::string> string(std::string_view key) const override
    {
        const auto found = m_strings.find(std::string(key));
        return found == m_strings.end() ? std::nullopt : std::optional<std::string>(found->second);
    }
    [[nodiscard]] std::optional<bool> boolean(std::string_view key) const override
    {
        const auto found = m_booleans.find(std::string(key));
        return found == m_booleans.end() ? std::nullopt : std::optional<bool>(found->second);
    }
    void setString(std::string_view key, const std::string& value) override
    {
        m_strings[std::string(key)] = value;
    }
    void setBoolean(std::string_view key, bool value) override { m_booleans[std::string(key)] = value; }

private:
    std::map<std::string, std::string> m_strings;
    std::map<std::string, bool> m_booleans;
};

// A scheduler whose time moves only when the test says so.
class ManualScheduler final : public uimodel::Scheduler
{
public:
    void after(std::chrono::milliseconds delay, std::function<void()> task) override
    {
        m_tasks.push_back({m_elapsed + delay, std::move(task)});
    }
    // Moves time on and runs, in order, every task that fell due.
    void advance(std::chrono::milliseconds by)
    {
        m_elapsed += by;
        std::stable_sort(m_tasks.begin(), m_tasks.end(),
                         [](const Task& a, const Task& b) { return a.due < b.due; });
        while (!m_tasks.empty() && m_tasks.front().due <= m_elapsed) {
            auto task = std::move(m_tasks.front().run);
            m_tasks.erase(m_tasks.begin());
            task();
        }
    }
    [[nodiscard]] std::size_t pending() const { return m_tasks.size(); }

private:
    struct Task
    {
        std::chrono::milliseconds due;
        std::function<void()> run;
    };
    std::chrono::milliseconds m_elapsed{0};
    std::vector<Task> m_tasks;
};

// An action table that writes each call into `calls`: "togglePause", "overtime 15",
// "integration doctor", "integration connect claude", "finishSetup true", ...
class ActionRecorder
{
public:
    std::vector<std::string> calls;

    [[nodiscard]] uimodel::DashboardActions actions()
    {
        uimodel::DashboardActions table;
        auto record = [this](std::string call) { calls.push_back(std::move(call)); };
        table.saveSchedule = [record](const core::QuorinSchedule&) { record("saveSchedule"); };
        table.togglePause = [record] { record("togglePause"); };
        table.startBreak = [record] { record("startBreak"); };
        table.endBreak = [record] { record("endBreak"); };
        table.snooze = [record] { record("snooze"); };
        table.overtime = [record](int minutes) { record("overtime " + std::to_string(minutes)); };
        table.integration = [record](core::EngineCommand command, const std::vector<std::string>& agents) {
            std::string call = "integration " + std::string(core::engineCommandName(command));
            for (const std::string& agent : agents) {
                call += " " + agent;
            }
            record(call);
        };
        table.finishSetup = [record](bool skipped) {
            record(skipped ? "finishSetup true" : "finishSetup false");
        };
        table.setLaunchAtLogin = [record](bool on) {
            record(on ? "setLaunchAtLogin true" : "setLaunchAtLogin false");
        };
        table.openLoginItems = [record] { record("openLoginItems"); };
        table.revealData = [record] { record("revealData"); };
        table.dismissChanges = [record] { record("dismissChanges"); };
        table.dismissMigrationNotice = [record](uimodel::AgentID agent) {
            record("dismissMigrationNotice " + std::string(uimodel::rawValue(agent)));
        };
        table.checkForUpdates = [record] { record("checkForUpdates"); };
        table.setAutomaticUpdateChecks = [record](bool on) {
            record(on ? "setAutomaticUpdateChecks true" : "setAutomaticUpdateChecks false");
        };
        table.setAutomaticUpdateDownloads = [record](bool on) {
            record(on ? "setAutomaticUpdateDownloads true" : "setAutomaticUpdateDownloads false");
        };
        table.uninstall = [record] { record("uninstall"); };
        return table;
    }
};

// Everything around one page or window: preferences, scheduler, UI state (onboarding closed
// unless asked), recorded actions and a fixed clock.
struct UiStage
{
    MemoryPreferences preferences;
    ManualScheduler scheduler;
    std::unique_ptr<uimodel::DashboardUIState> ui;
    ActionRecorder recorder;
    double clock = fixedNow();

    explicit UiStage(bool onboardingFinished = true)
    {
        uimodel::SetupProgress setup;
        setup.completed = onboardingFinished;
        ui = std::make_unique<uimodel::DashboardUIState>(setup, &preferences, scheduler);
    }

    [[nodiscard]] ui::PageContext context()
    {
        ui::PageContext context;
        context.ui = ui.get();
        context.clock = [this] { return clock; };
        return context;
    }
    [[nodiscard]] uimodel::DashboardActions actions() { return recorder.actions(); }
};

} // namespace tarnwell::testing
