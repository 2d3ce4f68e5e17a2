// What the user changes from the dashboard or the tray menu: the schedule and its switches,
// breaks, overtime, the engine's integration commands, the onboarding result, launch at login,
// the outside-change and migration notes, updates and the uninstall. None of them throws; a
// failure reaches the user as a toast or in a field the dashboard shows.

#include "core/ScheduleFields.h"
#include "store/PreferenceKeys.h"
#include "store/QuorinStore.h"
#include "store/WhileAlive.h"
#include "store/update/AppUpdater.h"
#include "ui-model/WholeNumbers.h"

#include <algorithm>
#include <array>
#include <variant>

namespace tarnwell::store {

using core::EngineCommand;
using core::JSONObject;
using core::JSONValue;
using uimodel::AgentID;

namespace {

// The engine commands the dashboard may start.
constexpr std::array<EngineCommand, 7> dashboardCommands{
    EngineCommand::doctor,        EngineCommand::connect,         EngineCommand::verify,
    EngineCommand::installClaude, EngineCommand::uninstallClaude, EngineCommand::uninstallCodex,
    EngineCommand::resetActivity};

} // namespace

uimodel::DashboardActions QuorinStore::actions()
{
    uimodel::DashboardActions table;
    table.saveSchedule = whileAlive(this, [this](const core::QuorinSchedule& schedule) { apply(schedule); });
    // The schedule's switches answer whether the change was saved, so a view can hold back what
    // would only be true after a save (the strike sheet, the snooze confirmation).
    table.togglePause = whileAlive(this, [this] { return setPaused(); });
    table.startBreak = whileAlive(this, [this] { return startBreak(); });
    table.endBreak = whileAlive(this, [this] { return endBreak(); });
    table.snooze = whileAlive(this, [this] { return snoozeBreak(); });
    table.overtime = whileAlive(this, [this](int minutes) { overtime(minutes); });
    table.integration =
        whileAlive(this, [this](EngineCommand command, const std::vector<std::string>& agents) {
            integrationAction(command, agents);
        });
    table.finishSetup = whileAlive(this, [this](bool skipped) { finishSetup(skipped); });
    table.setLaunchAtLogin = whileAlive(this, [this](bool enabled) { setLaunchAtLogin(enabled); });
    // Needs no store: the login item outlives it.
    table.openLoginItems = [loginItem = m_platform.loginItem] { loginItem->openSettings(); };
    table.revealData = [revealer = m_platform.revealer, folder = m_directory] { revealer->reveal(folder); };
    table.dismissChanges = whileAlive(this, [this] { dismissOutsideChanges(); });
    table.dismissMigrationNotice = whileAlive(this, [this](AgentID agent) { dismissMigrationNotice(agent); });
    // The update wrapper outlives the store as well.
    AppUpdater* updater = m_platform.updater;
    table.checkForUpdates = [updater] {
        if (updater != nullptr) {
            updater->checkForUpdates();
        }
    };
    table.setAutomaticUpdateChecks = [updater](bool on) {
        if (updater != nullptr) {
            updater->setAutomaticChecks(on);
        }
    };
    table.setAutomaticUpdateDownloads = [updater](bool on) {
        if (updater != nullptr) {
            updater->setAutomaticDownloads(on);
        }
    };
    table.uninstall = whileAlive(this, [this] { uninstall(); });
    return table;
}

// ---- The schedule ------------------------------------------------------------------------------

bool QuorinStore::saveSchedule(const std::function<void()>& change)
{
    // The file may have changed since the store last read it: an edit made outside is taken in
    // first, and announced as the refresh would, so the user's change lands on top of it rather
    // than writing the old settings back over it.
    checkOutsideStateChange();
    change();
    try {
        persist();
    } catch (const std::exception&) {
        // The change stays in memory; the next successful save writes it. Another user's folder
        // is named as the reason: checking permissions would not help there.
        m_ui->show(std::string(m_dataFolderForeign ? Texts::dataFolderForeign : Texts::saveFailed));
        publish();
        return false;
    }
    m_settingsWarning.reset();
    publish();
    return true;
}

bool QuorinStore::apply(const core::QuorinSchedule& schedule)
{
    const bool askPermission = schedule.notifications && !m_schedule.notifications;

    if (!schedule.isValid()) {
        m_ui->show(std::string(Texts::invalidSchedule));
        return false;
    }
    // What the user changed is what differs from the schedule they saw; only that goes on top of
    // an edit made outside meanwhile.
    const bool saved = saveSchedule([this, before = m_schedule, wanted = schedule] {
        for (const core::schedule::Field& field : core::schedule::fields) {
            std::visit(
                [&](auto member) {
                    if (!(wanted.*member == before.*member)) {
                        m_schedule.*member = wanted.*member;
                    }
                },
                field.member);
        }
    });

    if (askPermission) {
        m_platform.notifier->requestPermission(whileAlive(this, [this](bool granted) {
            if (granted) {
                return;
            }
            saveSchedule([this] { m_schedule.notifications = false; });
            // Replaces a save-failure toast shown a moment before.
            m_ui->show(std::string(Texts::notificationsOff));
        }));
    }
    return saved;
}

bool QuorinStore::setPaused()
{
    // The switch the user saw: pausing stays pausing even if the file says otherwise meanwhile.
    const bool pause = !paused();
    return saveSchedule([this, pause] { m_schedule.paused = pause; });
}

bool QuorinStore::startBreak()
{
    const double moment = now();
    if (moment < m_schedule.breakUntil) {
        return true; // a break runs already
    }
    return saveSchedule([this, moment] { m_schedule.breakUntil = moment + m_schedule.breakLength * 60; });
}

bool QuorinStore::endBreak()
{
    const double moment = now();
    if (m_schedule.breakUntil <= moment) {
        return true; // no break runs
    }
    return saveSchedule([this, moment] { m_schedule.breakUntil = moment; });
}

bool QuorinStore::snoozeBreak()
{
    const double until = now() + 300;
    return saveSchedule([this, until] { m_schedule.snoozeUntil = until; });
}

// ---- Engine commands ---------------------------------------------------------------------------

void QuorinStore::overtime(int minutes)
{
    const std::vector<std::string> arguments{std::string(core::engineCommandName(EngineCommand::overtime)),
                                             uimodel::decimal(minutes)};
    runPolicyCommand(arguments, true, whileAlive(this, [this, minutes](bool succeeded) {
                         loadActivity();
                         publish();
                         if (!succeeded) {
                             m_ui->show(std::string(Texts::overtimeRefused));
                         } else if (minutes < 1) {
                             m_ui->show(std::string(Texts::overtimeEnded));
                         } else {
                             m_ui->show("Overtime pass active for " + uimodel::decimal(minutes) +
                                        " minutes.");
                         }
                     }));
}

void QuorinStore::integrationAction(EngineCommand command, const std::vector<std::string>& agents)
{
    if (std::find(dashboardCommands.begin(), dashboardCommands.end(), command) == dashboardCommands.end()) {
        return;
    }
    // The user's own disconnection is not reported as hooks removed by others.
    if (command == EngineCommand::uninstallClaude) {
        m_disconnectedByUser.insert(AgentID::claude);
    } else if (command == EngineCommand::uninstallCodex) {
        m_disconnectedByUser.insert(AgentID::codex);
    }
    std::vector<std::string> kept;
    std::copy_if(agents.begin(), agents.end(), std::back_inserter(kept),
                 [](const std::string& agent) { return uimodel::agentIDFromRaw(agent).has_value(); });
    if (command == EngineCommand::connect && kept.empty()) {
        return;
    }
    runIntegration(command, kept);
}

void QuorinStore::uninstall()
{
    // Only an installed copy removes itself; a development build or a separate data folder
    // never does.
    if (environmentHas("TARNWELL_HOME") || !m_platform.installation->isInstalledApp()) {
        m_ui->show(std::string(Texts::uninstallRefused));
        return;
    }
    m_disconnectedByUser = {AgentID::claude, AgentID::codex};
    m_uninstalling = true;
    runIntegration(EngineCommand::uninstall, {});
}

// ---- Setup, login, notes -----------------------------------------------------------------------

void QuorinStore::finishSetup(bool skipped)
{
    const auto flag = [](bool value) { return value ? std::string("true") : std::string("false"); };
    const std::string text =
        R"({"version":1,"completed":)" + flag(!skipped) + R"(,"skipped":)" + flag(skipped) + "}";
    try {
        requireOwnDataFolder();
        SavedFile::write(filePath("setup.json"), text);
    } catch (const std::exception&) {
        m_ui->show(std::string(m_dataFolderForeign ? Texts::dataFolderForeign : Texts::setupNotSaved));
        return;
    }
    m_setup = JSONObject{
        {"version", JSONValue(1)}, {"completed", JSONValue(!skipped)}, {"skipped", JSONValue(skipped)}};
    publish();
}

void QuorinStore::setLaunchAtLogin(bool enabled)
{
    m_loginError.reset();
    if (!m_platform.loginItem->setEnabled(enabled)) {
        m_loginError = "Tarnwell could not update launch at login. Check that " +
                       abbreviatedPath(m_platform.loginItem->folder()) + " can be written.";
    }
    publish();
}

void QuorinStore::dismissOutsideChanges()
{
    m_dismissedChangesBefore = m_outsideChanges.empty() ? now() : m_outsideChanges.front().date;
    m_platform.preferences->setNumber(PreferenceKeys::dismissedChangesBefore.name, m_dismissedChangesBefore);
    publish();
}

void QuorinStore::dismissMigrationNotice(AgentID agent)
{
    m_migrationNotices.erase(agent);
    storeMigrationNotices();
    publish();
}

void QuorinStore::storeMigrationNotices()
{
    // Compact JSON text: {"claude":"…","codex":"…"}.
    std::string text = "{";
    for (const auto& [agent, note] : m_migrationNotices) {
        if (text.size() > 1) {
            text += ",";
        }
        text += core::JSON::format(JSONValue(uimodel::rawValue(agent)), core::NonASCII::keep) + ":" +
                core::JSON::format(JSONValue(note), core::NonASCII::keep);
    }
    text += "}";
    m_platform.preferences->setString(PreferenceKeys::migrationNotices.name, text);
}

} // namespace tarnwell::store
