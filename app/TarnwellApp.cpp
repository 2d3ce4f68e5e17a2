#include "app/TarnwellApp.h"

#include "app/DashboardWindow.h"
#include "app/QuorinMenu.h"
#include "app/StatusIcon.h"
#include "app/TrayIcon.h"
#include "store/QuorinStore.h"
#include "store/desktop/AutostartLoginItem.h"
#include "store/desktop/DBusNotifier.h"
#include "store/desktop/DesktopEntry.h"
#include "store/desktop/DesktopTrash.h"
#include "store/desktop/FileManagerRevealer.h"
#include "store/desktop/ProcessEngineRunner.h"
#include "store/desktop/QtLocale.h"
#include "store/desktop/QtScheduler.h"
#include "store/desktop/SettingsPreferences.h"
#include "store/desktop/SingleInstance.h"
#include "store/desktop/Syslog.h"
#include "store/desktop/SystemClock.h"
#include "store/update/AppInstallation.h"
#include "store/update/AppUpdater.h"
#include "store/update/FeedUpdateBackend.h"
#include "store/update/MoveToApplications.h"
#include "store/update/UpdaterModule.h"
#include "ui/DashboardPages.h"
#include "ui/desktop/ApplicationFocusQuery.h"
#include "ui/desktop/DesktopUrlOpener.h"
#include "ui/desktop/DialogFileChooser.h"
#include "ui/desktop/MessageBoxPrompter.h"
#include "ui/shell/DashboardView.h"
#include "ui/theme/QuorinResources.h"
#include "ui/theme/Theme.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDir>
#include <QProcessEnvironment>
#include <QTimer>
#include <QWidget>
#include <thread>
#include <xcb/xcb.h>

namespace tarnwell::app {

using uimodel::MenuCommand;

namespace {

// Sends the requests queued for the X server (the window's map request among them) at once, so the
// server maps the window while the event loop's first round runs; elsewhere nothing waits.
void flushDisplay()
{
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 != nullptr && x11->connection() != nullptr) {
        xcb_flush(x11->connection());
    }
}

std::map<std::string, std::string> processEnvironment()
{
    std::map<std::string, std::string> environment;
    const QProcessEnvironment system = QProcessEnvironment::systemEnvironment();
    for (const QString& name : system.keys()) {
        environment[name.toStdString()] = system.value(name).toStdString();
    }
    return environment;
}

} // namespace

TarnwellApp::TarnwellApp(QApplication& application) : TarnwellApp(application, Options{}) {}

TarnwellApp::TarnwellApp(QApplication& application, Options options)
    : m_application(application), m_options(std::move(options))
{
}

TarnwellApp::~TarnwellApp()
{
    // The tray and the window go before the store whose state they show.
    delete m_trayIcon;
    m_trayIcon = nullptr;
    m_window.reset();
    m_store.reset();
}

std::optional<int> TarnwellApp::start()
{
    // The session bus (the desktop's appearance, the notifications, later the tray) is connected
    // on a thread of its own while the guard is taken and the fonts are registered.
    std::jthread bus([] { static_cast<void>(QDBusConnection::sessionBus()); });
    m_environment = processEnvironment();
    m_homePath = QDir::homePath().toStdString();

    // One application per data folder: a second start shows the first one's window and ends.
    m_guard = std::make_unique<store::SingleInstance>(
        store::QuorinStore::dataFolder(m_environment, m_homePath), m_options.runtimeFolder);
    switch (m_guard->start()) {
    case store::SingleInstance::Role::secondary:
        bus.join();
        return 0;
    case store::SingleInstance::Role::unguarded:
        qWarning("Tarnwell: no private runtime folder for the single-instance lock; running without it");
        break;
    case store::SingleInstance::Role::primary:
        break;
    }
    connect(m_guard.get(), &store::SingleInstance::showRequested, this, [this] { open({}); });

    QApplication::setQuitOnLastWindowClosed(false);
    ui::QuorinResources::registerFonts();
    bus.join();
    ui::installTheme(m_application);

    createAdapters();
    createStore();
    // The launch handler, like the rest below, waits until the window has been drawn.
    m_store->deferLaunch();
    // The pictures of the first frame are kept between runs: a later start reads them back
    // rather than drawing them from their SVG.
    ui::QuorinResources::setArtCacheFolder(QString::fromStdString(
        store::DesktopEntry::baseFolder("XDG_CACHE_HOME", "/.cache") + "/tarnwell-app/art"));
    createWindow();
    m_window->show();
    flushDisplay();

    // What the first frame does not show waits until the window has been drawn: the tray, the
    // menus, the windows' icon, the first scan and the launch handler with its engine runs. A
    // window that is never drawn (started minimised, say) holds none of it back for long.
    connect(m_window.get(), &DashboardWindow::firstPainted, this, &TarnwellApp::finishStart,
            Qt::QueuedConnection);
    QTimer::singleShot(finishStartLimitMs, this, &TarnwellApp::finishStart);
    return std::nullopt;
}

void TarnwellApp::finishStart()
{
    if (m_started) {
        return;
    }
    m_started = true;
    ui::QuorinResources::setArtCacheFolder({});
    // The windows' icon, decoded once for the dashboard and the dialogs.
    const QIcon icon = desktopIcon();
    m_window->setWindowIcon(icon);
    QApplication::setWindowIcon(icon);
    createTray();
    storeChanged();
    // The scan the window's first showing asks for (unless it was closed since: scans run only
    // while it shows), then the launch's engine refresh behind it.
    if (m_window->isVisible()) {
        m_store->runIntegration(core::EngineCommand::doctor, {});
    }
    m_store->didFinishLaunching();
}

void TarnwellApp::createAdapters()
{
    m_clock = std::make_unique<store::SystemClock>();
    m_preferences = std::make_unique<store::SettingsPreferences>();
    m_scheduler = std::make_unique<store::QtScheduler>();
    m_log = std::make_unique<store::Syslog>();
    if (m_options.engineRunner == nullptr) {
        m_runner = std::make_unique<store::ProcessEngineRunner>();
    }
    m_installation = std::make_unique<store::AppInstallation>();
    // An installed copy lists itself in the desktop's launcher (and follows its folder when moved).
    if (m_installation->isInstalledApp() && !m_installation->writeLauncherEntry()) {
        qWarning("Tarnwell: could not write %s", store::AppInstallation::launcherEntryPath().c_str());
    }
    m_opener = std::make_unique<ui::DesktopUrlOpener>();
    m_prompter = std::make_unique<ui::MessageBoxPrompter>();
    m_fileChooser = std::make_unique<ui::DialogFileChooser>();
    m_focus = std::make_unique<ui::ApplicationFocusQuery>();
    const QString icon =
        m_installation->isInstalledApp()
            ? QString::fromStdString(m_installation->bundlePath() + "/Contents/Resources/icons/tarnwell.svg")
            : QString();
    m_notifier = std::make_unique<store::DBusNotifier>(QDBusConnection::sessionBus(), icon);
    m_loginItem = std::make_unique<store::AutostartLoginItem>(*m_installation, m_opener.get());
    m_revealer = std::make_unique<store::FileManagerRevealer>(m_opener.get());
    m_trash = std::make_unique<store::DesktopTrash>();
    m_relocator = std::make_unique<store::MoveToApplications>(*m_installation, *m_preferences, *m_prompter,
                                                              *m_trash, *this);

    // The signed-feed updater runs only in an installed copy whose Info.json names its feed and
    // key; everywhere else the wrapper says updates are off and nothing is fetched.
    const bool updates = m_installation->isInstalledApp() &&
                         m_installation->info(store::AppUpdater::feedURLKey) &&
                         m_installation->info(store::AppUpdater::publicKeyKey);
    if (updates) {
        // From the module beside the application (its network and crypto libraries load only here).
        m_updateBackend = store::UpdaterModule::create(
            QCoreApplication::applicationDirPath().toStdString(),
            store::FeedUpdateBackend::Services{*m_installation, *m_preferences, *m_prompter, *m_focus,
                                               *m_opener, *this, m_clock.get()});
    }
    m_updater = std::make_unique<store::AppUpdater>(*m_installation, m_updateBackend.get());
}

void TarnwellApp::createStore()
{
    store::StorePlatform platform;
    platform.clock = m_clock.get();
    platform.preferences = m_preferences.get();
    platform.scheduler = m_scheduler.get();
    platform.notifier = m_notifier.get();
    platform.systemLog = m_log.get();
    platform.engineRunner = m_options.engineRunner != nullptr ? m_options.engineRunner : m_runner.get();
    platform.installation = m_installation.get();
    platform.loginItem = m_loginItem.get();
    platform.revealer = m_revealer.get();
    platform.trash = m_trash.get();
    platform.relocator = m_relocator.get();
    platform.scene = this;
    platform.updater = m_updater.get();
    platform.environment = m_environment;
    platform.homePath = m_homePath;
    platform.locale = store::QtLocale::systemLocaleInfo();
    m_store = std::make_unique<store::QuorinStore>(std::move(platform));
    connect(m_store.get(), &store::QuorinStore::changed, this, &TarnwellApp::storeChanged);
}

void TarnwellApp::createWindow()
{
    ui::PageContext context;
    context.ui = &m_store->ui();
    context.prompter = m_prompter.get();
    context.fileChooser = m_fileChooser.get();
    context.urlOpener = m_opener.get();
    // Controls that change one field of the schedule start from the store's schedule of the
    // moment, not from the last snapshot, so a change made a moment before (from the tray) stays.
    context.currentSchedule = [store = m_store.get()] { return store->model().schedule; };
    // Built with the store's snapshot of the moment: the first page lays out what it will show.
    m_window = std::make_unique<DashboardWindow>(context, ui::dashboardPages(), m_store->model(),
                                                 m_store->actions());
    m_prompter->setParent(m_window.get());
    m_fileChooser->setParent(m_window.get());

    // Every time the window comes on screen: raise it and look at the agents once (the first
    // time once it has been drawn).
    connect(m_window.get(), &DashboardWindow::shown, this, [this] {
        bringDashboardForward();
        if (m_started) {
            m_store->runIntegration(core::EngineCommand::doctor, {});
        }
    });
    connect(m_window.get(), &DashboardWindow::quitRequested, this, &TarnwellApp::quit);
    // Menu commands run on the next turn of the event loop: a row chosen over D-Bus may open a
    // dialog, which must not run inside the bus call.
    connect(m_window->menuRows(), &QuorinMenu::chosen, this, &TarnwellApp::perform, Qt::QueuedConnection);
}

void TarnwellApp::createTray()
{
    m_trayMenu = std::make_unique<QMenu>();
    m_trayRows = new QuorinMenu(m_trayMenu.get(), nullptr, {}, this);
    connect(m_trayRows, &QuorinMenu::chosen, this, &TarnwellApp::perform, Qt::QueuedConnection);
    m_trayIcon = new TrayIcon(*m_trayMenu, QDBusConnection::sessionBus());
    connect(m_trayIcon, &TrayIcon::chosen, this, &TarnwellApp::perform, Qt::QueuedConnection);
    connect(m_trayIcon, &TrayIcon::activated, this, [this] { open({}); });
    connect(m_trayIcon, &TrayIcon::availabilityChanged, this, &TarnwellApp::updateMode);
}

uimodel::MenuState TarnwellApp::menuState() const
{
    uimodel::MenuState state;
    state.status = m_store->status();
    state.statusDetail = m_store->statusDetail();
    state.paused = m_store->paused();
    state.breakLength = m_store->setting("breakLength");
    state.minutes = m_store->minutes();
    state.schedule = m_store->state();
    if (const store::AppUpdater* updater = m_store->updater()) {
        state.pendingVersion = updater->pendingVersion();
        state.updaterEnabled = updater->enabled();
        state.canCheck = updater->canCheck();
    }
    return state;
}

void TarnwellApp::storeChanged()
{
    m_window->view()->setModel(m_store->model(), m_store->actions());
    if (!m_started) {
        return; // the menus and the tray follow once the window has been drawn
    }
    const uimodel::MenuState state = menuState();
    const std::vector<uimodel::MenuRow> rows = uimodel::menuRows(state);
    m_trayRows->setRows(rows);
    m_trayIcon->setRows(rows);
    m_window->menuRows()->setRows(rows);
    m_trayIcon->setStatus(state.status,
                          QString::fromStdString(uimodel::trayTooltip(state.status, state.statusDetail)));
    // Each refresh looks again for a tray that did not answer, or an X11 tray.
    m_trayIcon->check();
    updateMode();
}

void TarnwellApp::updateMode()
{
    const std::optional<bool> available =
        m_options.trayAvailable ? std::optional<bool>(m_options.trayAvailable()) : m_trayIcon->available();
    if (!available) {
        return; // the tray has not answered yet; the window stays as it is
    }
    const bool windowMode = !*available;
    if (m_windowModeKnown == windowMode) {
        return;
    }
    m_windowModeKnown = windowMode;
    m_windowMode = windowMode;
    m_window->setWindowMode(windowMode);
    if (windowMode) {
        qInfo("Tarnwell: no system tray; running in window mode");
        // A window hidden in the tray that has gone (or closed before the tray was asked about)
        // would be out of reach.
        if (!m_window->isVisible()) {
            showDashboard();
        }
    }
}

void TarnwellApp::perform(MenuCommand command)
{
    switch (command) {
    case MenuCommand::none:
        break;
    case MenuCommand::openHome:
    case MenuCommand::openDashboard:
        open("home");
        break;
    case MenuCommand::openReport:
        open("stats");
        break;
    case MenuCommand::openSettings:
        open("settings");
        break;
    case MenuCommand::startBreak:
        m_store->startBreak();
        break;
    case MenuCommand::endBreak:
        m_store->endBreak();
        break;
    case MenuCommand::snoozeBreak:
        m_store->snoozeBreak();
        break;
    case MenuCommand::overtime15:
        m_store->overtime(15);
        break;
    case MenuCommand::overtime30:
        m_store->overtime(30);
        break;
    case MenuCommand::endOvertime:
        m_store->overtime(0);
        break;
    case MenuCommand::togglePause:
        m_store->setPaused();
        break;
    case MenuCommand::checkForUpdates:
        if (m_updater->enabled()) {
            bringDashboardForward();
            m_updater->checkForUpdates();
        }
        break;
    case MenuCommand::about:
        bringDashboardForward();
        m_prompter->about("Tarnwell", "Version " + m_store->appVersion() +
                                          "\n\nWorking hours, breaks and a daily limit for your AI agents.");
        break;
    case MenuCommand::quit:
        quit();
        break;
    }
}

void TarnwellApp::open(std::string_view page)
{
    showDashboard();
    if (const auto section = uimodel::dashboardSectionFromPage(page)) {
        m_store->ui().navigate(*section);
    }
    QTimer::singleShot(0, this, [this] { bringDashboardForward(); });
}

void TarnwellApp::showDashboard()
{
    if (m_window->isMinimized()) {
        m_window->showNormal();
    } else {
        m_window->show();
    }
}

void TarnwellApp::bringDashboardForward()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        const Qt::WindowType type = widget->windowType();
        if (widget->isVisible() && (type == Qt::Window || type == Qt::Dialog)) {
            widget->raise();
            widget->activateWindow();
        }
    }
}

void TarnwellApp::quit()
{
    QMetaObject::invokeMethod(&m_application, &QCoreApplication::quit, Qt::QueuedConnection);
}

} // namespace tarnwell::app
