#pragma once
// The application controller: the one object that owns the application's state for the whole
// run. It loads and repairs the saved files at start, saves "state.json" and "setup.json", runs
// the 3-second refresh and the notifications, runs the engine executable for every engine
// operation, notices edits made by others, and hands every view a fresh DashboardModel snapshot
// and a DashboardActions table. Main thread only.
//
// Public surface used by the window, the tray menu and the scene. The private side is the
// store's own business.

#include "app/Platform.h"
#include "core/JSONValue.h"
#include "core/QuorinPolicy.h"
#include "ui-model/DashboardUIState.h"
#include "ui-model/Models.h"

#include <QObject>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tarnwell::app {

class AppUpdater;

class QuorinStore final : public QObject
{
    Q_OBJECT

public:
    // Runs the whole start-up sequence; never fails (every failure ends in a defined state).
    // Nothing in `platform` is owned; all of it must outlive the store.
    explicit QuorinStore(StorePlatform platform, QObject* parent = nullptr);
    ~QuorinStore() override;

    // The dashboard's UI state, made at start-up and kept for the run.
    [[nodiscard]] uimodel::DashboardUIState& ui();
    [[nodiscard]] AppUpdater* updater() const;
    // The schedule as stored in "state.json".
    [[nodiscard]] const core::JSONObject& state() const;

    [[nodiscard]] core::QuorinStatus status() const;
    [[nodiscard]] std::string statusLabel() const;
    [[nodiscard]] std::string statusDetail() const;
    [[nodiscard]] std::string workingHoursLabel() const;

    // A fresh snapshot and action table on every call.
    [[nodiscard]] uimodel::DashboardModel model() const;
    [[nodiscard]] uimodel::DashboardActions actions();
    [[nodiscard]] uimodel::PlatformInfo platformInfo() const;
    [[nodiscard]] std::string appVersion() const;
    [[nodiscard]] const std::optional<std::string>& updatedFrom() const;

    [[nodiscard]] bool paused() const;
    [[nodiscard]] std::optional<double> setting(std::string_view key) const;
    [[nodiscard]] long long minutes() const;

    void setPaused();
    void startBreak();
    void endBreak();
    void snoozeBreak();
    void overtime(int minutes);
    void runIntegration(const std::string& command, const std::vector<std::string>& agents);
    void setLaunchAtLogin(bool enabled);
    void uninstall();

    // The 3-second refresh; the store's timer calls it, and so may tests.
    void tick();
    // The application finished launching: offer the move, refresh the engine, raise the window.
    void didFinishLaunching();

signals:
    // After every change of what the store shows (coalesced per event-loop turn).
    void changed();

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace tarnwell::app
