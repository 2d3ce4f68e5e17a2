#pragma once
// The application: one store with the real desktop adapters, one dashboard window and the tray
// icon with its menu, behind a single-instance guard. It is the store's scene (raising the
// window, quitting), feeds every change the store publishes to the window and the menus, and
// runs in window mode while the desktop has no tray: the tray's rows then sit in the window's
// "Tarnwell" menu and closing the window quits.

#include "core/QuorinPolicy.h"
#include "store/Platform.h"
#include "ui-model/MenuModel.h"

#include <QMenu>
#include <QObject>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

class QApplication;

namespace tarnwell::store {
class AppInstallation;
class AppUpdater;
class AutostartLoginItem;
class DBusNotifier;
class DesktopTrash;
class FileManagerRevealer;
class MoveToApplications;
class ProcessEngineRunner;
class QtScheduler;
class QuorinStore;
class SettingsPreferences;
class SingleInstance;
class SystemClock;
class Syslog;
class UpdateBackend;
} // namespace tarnwell::store

namespace tarnwell::ui {
class ApplicationFocusQuery;
class DesktopUrlOpener;
class DialogFileChooser;
class MessageBoxPrompter;
} // namespace tarnwell::ui

namespace tarnwell::app {

class DashboardWindow;
class QuorinMenu;
class TrayIcon;

class TarnwellApp final : public QObject, public store::Scene
{
    Q_OBJECT

public:
    // What tests replace; left empty, the real thing is used.
    struct Options
    {
        // Runs the engine (the child-process runner when null).
        store::EngineRunner* engineRunner = nullptr;
        // Whether the desktop shows tray icons (the tray icon's own answer when empty).
        std::function<bool()> trayAvailable;
        // The folder of the single-instance lock and socket (the user's runtime folder when absent).
        std::optional<std::string> runtimeFolder;
    };

    TarnwellApp(QApplication& application, Options options);
    explicit TarnwellApp(QApplication& application);
    ~TarnwellApp() override;

    // The longest the tray, the menus and the launch wait for the window's first frame.
    static constexpr int finishStartLimitMs = 1'000;

    // Starts the application: the guard, the adapters, the store and the window, and once the
    // window has been drawn the tray and the launch (finishStart). Returns the exit status when
    // this process ends at once because another instance runs (it was asked to bring its window
    // forward); nothing when the application runs.
    std::optional<int> start();

    // store::Scene. Raises and activates every visible window.
    void bringDashboardForward() override;
    // Ends the event loop on its next turn.
    void quit() override;

    // Shows the dashboard on the page named ("home", "stats", "settings"...; any other name keeps
    // the page) and raises it once it is on screen.
    void open(std::string_view page);
    // Shows the dashboard on its current page.
    void showDashboard();

    [[nodiscard]] bool windowMode() const { return m_windowMode; }
    [[nodiscard]] store::QuorinStore& store() const { return *m_store; }
    [[nodiscard]] DashboardWindow& window() const { return *m_window; }
    // Whether the start has finished (the tray and the menus exist).
    [[nodiscard]] bool started() const { return m_started; }
    // The tray icon and its menu rows; only once started.
    [[nodiscard]] TrayIcon& trayIcon() const { return *m_trayIcon; }
    [[nodiscard]] QMenu& trayMenu() { return *m_trayMenu; }
    [[nodiscard]] QuorinMenu& trayRows() const { return *m_trayRows; }
    // What the menus show, read from the store and the updater now.
    [[nodiscard]] uimodel::MenuState menuState() const;
    // Runs what a menu row does.
    void perform(uimodel::MenuCommand command);

private:
    void createAdapters();
    void createStore();
    void createWindow();
    void createTray();
    void finishStart();
    void storeChanged();
    void updateMode();

    QApplication& m_application;
    Options m_options;
    std::map<std::string, std::string> m_environment;
    std::string m_homePath;

    std::unique_ptr<store::SingleInstance> m_guard;
    std::unique_ptr<store::SystemClock> m_clock;
    std::unique_ptr<store::SettingsPreferences> m_preferences;
    std::unique_ptr<store::QtScheduler> m_scheduler;
    std::unique_ptr<store::Syslog> m_log;
    std::unique_ptr<store::ProcessEngineRunner> m_runner;
    std::unique_ptr<store::AppInstallation> m_installation;
    std::unique_ptr<ui::DesktopUrlOpener> m_opener;
    std::unique_ptr<ui::MessageBoxPrompter> m_prompter;
    std::unique_ptr<ui::DialogFileChooser> m_fileChooser;
    std::unique_ptr<ui::ApplicationFocusQuery> m_focus;
    std::unique_ptr<store::DBusNotifier> m_notifier;
    std::unique_ptr<store::AutostartLoginItem> m_loginItem;
    std::unique_ptr<store::FileManagerRevealer> m_revealer;
    std::unique_ptr<store::DesktopTrash> m_trash;
    std::unique_ptr<store::MoveToApplications> m_relocator;
    std::unique_ptr<store::UpdateBackend> m_updateBackend;
    std::unique_ptr<store::AppUpdater> m_updater;
    std::unique_ptr<store::QuorinStore> m_store;
    std::unique_ptr<DashboardWindow> m_window;
    // Made with the tray, once the window has been drawn.
    std::unique_ptr<QMenu> m_trayMenu;
    QuorinMenu* m_trayRows = nullptr;
    TrayIcon* m_trayIcon = nullptr;
    std::optional<bool> m_windowModeKnown;
    bool m_windowMode = false;
    bool m_started = false;
};

} // namespace tarnwell::app
