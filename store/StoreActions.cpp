// What the user changes from the dashboard or the tray menu: the schedule and its switches,
// breaks, overtime, the engine's integration commands, the onboarding result, launch at login,
// the outside-change and migration notes, updates and the uninstall. None of them throws; a
// failure reaches the user as a toast or in a field the dashboard shows.

#include "store/PreferenceKeys.h"
#include "store/QuorinStore.h"
#include "store/update/AppUpdater.h"
#include "ui-model/WholeNumbers.h"

#include <QPointer>
#include <algorithm>
#include <array>

namespace tarnwell::store {

using core::JSONObject;
using core::JSONValue;
using uimodel::AgentID;

namespace {

// The engine commands the dashboard may start.
constexpr std::array<std::string_view, 7> dashboardCommands{
    "doctor", "connect", "verify", "install-claude", "uninstall-claude", "uninstall-codex", "reset-activity"};

} // namespace

uimodel::DashboardActions QuorinStore::actions()
{
    QPointer<QuorinStore> store(this);
    uimodel::DashboardActions table;
    table.saveSchedule = [store](const core::QuorinSchedule& schedule) {
        if (QuorinStore* self = store.data()) {
            self->apply(schedule);
        }
    };
    // The schedule's switches answer whether the change was saved, so a view can hold back what
    // would only be true after a save (the strike sheet, the snooze confirmation).
    table.togglePause = [store] {
        QuorinStore* self = store.data();
        return self != nullptr && self->setPaused();
    };
    table.startBreak = [store] {
        QuorinStore* self = store.data();
        return self != nullptr && self->startBreak();
    };
    table.endBreak = [store] {
        QuorinStore* self = store.data();
        return self != nullptr && self->endBreak();
    };
    table.snooze = [store] {
        QuorinStore* self = store.data();
        return self != nullptr && self->snoozeBreak();
    };
    table.overtime = [store](int minutes) {
        if (QuorinStore* self = store.data()) {
            self->overtime(minutes);
        }
    };
    table.integration = [store](const std::string& command, const std::vector<std::string>& agents) {
        if (QuorinStore* self = store.data()) {
            self->integrationAction(command, agents);
        }
    };
    table.finishSetup = [store](bool skipped) {
        if (QuorinStore* self = store.data()) {
            self->finishSetup(skipped);
        }
    };
    table.setLaunchAtLogin = [store](bool enabled) {
        if (QuorinStore* self = store.data()) {
            self->setLaunchAtLogin(enabled);
        }
    };
    // Needs no store: the login item outlives it.
    table.openLoginItems = [loginItem = m_platform.loginItem] { loginItem->openSettings(); };
    table.revealData = [revealer = m_platform.revealer, folder = m_directory] { revealer->reveal(folder); };
    table.dismissChanges = [store] {
        if (QuorinStore* self = store.data()) {
            self->dismissOutsideChanges();
        }
    };
    table.dismissMigrationNotice = [store](AgentID agent) {
        if (QuorinStore* self = store.data()) {
            self->dismissMigrationNotice(agent);
        }
    };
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
    table.uninstall = [store] {
        if (QuorinStore* self = store.data()) {
            self->uninstall();
        }
    };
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
    const JSONValue* current = m_state.get("notifications");
    const bool wasOn = current != nullptr && current->boolValue() == std::optional<bool>(true);
    const bool askPermission = schedule.notifications && !wasOn;

    JSONObject dictionary = schedule.isValid() ? schedule.dictionary() : JSONObject{};
    if (dictionary.empty()) {
        m_ui->show(std::string(Texts::invalidSchedule));
        return false;
    }
    // What the user changed is what differs from the schedule they saw; only that goes on top of
    // an edit made outside meanwhile.
    const bool saved = saveSchedule([this, before = m_state, wanted = std::move(dictionary)] {
        for (const auto& [key, value] : wanted) {
            const JSONValue* was = before.get(key);
            if (was == nullptr || !(*was == value)) {
                m_state.set(key, value);
            }
        }
    });

    if (askPermission) {
        QPointer<QuorinStore> store(this);
        m_platform.notifier->requestPermission([store](bool granted) {
            QuorinStore* self = store.data();
            if (self == nullptr || granted) {
                return;
            }
            self->saveSchedule([self] { self->m_state.set("notifications", JSONValue(false)); });
            // Replaces a save-failure toast shown a moment before.
            self->m_ui->show(std::string(Texts::notificationsOff));
        });
    }
    return saved;
}

bool QuorinStore::setPaused()
{
    // The switch the user saw: pausing stays pausing even if the file says otherwise meanwhile.
    const bool pause = !paused();
    return saveSchedule([this, pause] { m_state.set("paused", JSONValue(pause)); });
}

bool QuorinStore::startBreak()
{
    const double moment = now();
    if (moment < setting("breakUntil").value_or(0)) {
        return true; // a break runs already
    }
    return saveSchedule([this, moment] {
        const auto length = setting("breakLength");
        m_state.set("breakUntil", JSONValue::number(moment + (length ? *length * 60 : 900)));
    });
}

bool QuorinStore::endBreak()
{
    const double moment = now();
    if (setting("breakUntil").value_or(0) <= moment) {
        return true; // no break runs
    }
    return saveSchedule([this, moment] { m_state.set("breakUntil", JSONValue::number(moment)); });
}

bool QuorinStore::snoozeBreak()
{
    const double until = now() + 300;
    return saveSchedule([this, until] { m_state.set("snoozeUntil", JSONValue::number(until)); });
}

// ---- Engine commands ---------------------------------------------------------------------------

void QuorinStore::overtime(int minutes)
{
    QPointer<QuorinStore> store(this);
    runPolicyCommand({"overtime", uimodel::decimal(minutes)}, true, [store, minutes](bool succeeded) {
        QuorinStore* self = store.data();
        if (self == nullptr) {
            return;
        }
        self->loadActivity();
        self->publish();
        if (!succeeded) {
            self->m_ui->show(std::string(Texts::overtimeRefused));
        } else if (minutes < 1) {
            self->m_ui->show(std::string(Texts::overtimeEnded));
        } else {
            self->m_ui->show("Overtime pass active for " + uimodel::decimal(minutes) + " minutes.");
        }
    });
}

void QuorinStore::integrationAction(const std::string& command, const std::vector<std::string>& agents)
{
    if (std::find(dashboardCommands.begin(), dashboardCommands.end(), command) == dashboardCommands.end()) {
        return;
    }
    // The user's own disconnection is not reported as hooks removed by others.
    if (command == "uninstall-claude") {
        m_disconnectedByUser.insert(AgentID::claude);
    } else if (command == "uninstall-codex") {
        m_disconnectedByUser.insert(AgentID::codex);
    }
    std::vector<std::string> kept;
    std::copy_if(agents.begin(), agents.end(), std::back_inserter(kept),
                 [](const std::string& agent) { return uimodel::agentIDFromRaw(agent).has_value(); });
    if (command == "connect" && kept.empty()) {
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
    runIntegration("uninstall", {});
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
