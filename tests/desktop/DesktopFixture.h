#pragma once
// A scratch desktop for one run of the application: a home folder with stand-in agents on PATH,
// the stand-in desktop services on the private bus, the application started as its own process
// on the test's X display, and pictures of its window in the test's output folder.

#include "Clients.h"
#include "testsupport/TestFiles.h"
#include "testsupport/desktop/StandIns.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>

namespace tarnwell::testing {

// Processes events until `condition` holds or `timeoutMs` has passed; never a fixed sleep.
template <typename Condition>
[[nodiscard]] ::testing::AssertionResult eventually(Condition condition, int timeoutMs = 20'000)
{
    QElapsedTimer timer;
    timer.start();
    while (true) {
        if (condition()) {
            return ::testing::AssertionSuccess();
        }
        if (timer.elapsed() > timeoutMs) {
            return ::testing::AssertionFailure() << "still false after " << timeoutMs << " ms";
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
}

class DesktopTest : public ScratchFolderTest
{
protected:
    DesktopTest() : ScratchFolderTest("tw-desktop-") {}

    void SetUp() override;
    void TearDown() override;

    // Stand-in `claude` and `codex` executables on the application's PATH.
    void addStandInAgents();
    // The schedule the application starts with ("state.json" in the data folder).
    void writeSchedule(const std::string& json);

    // Makes the release archive with CPack and unpacks it into ~/Applications, as a user does;
    // the unpacked Tarnwell folder. `archive` receives the archive's path.
    [[nodiscard]] ::testing::AssertionResult installPackage(std::string& folder,
                                                            std::string* archive = nullptr);

    // Goes through the onboarding flow as a user does with the agents it found: connects them,
    // moves on past the boundaries and the check, and opens the dashboard. With `pictures`, a
    // screenshot of each step.
    [[nodiscard]] ::testing::AssertionResult finishOnboarding(bool pictures);
    // The command the agent's settings run for `event` to ask Tarnwell; absent while there is none.
    [[nodiscard]] std::optional<std::string> hookCommand(const std::string& agent,
                                                         const std::string& event) const;
    // Runs a hook's command through the shell as the agent does, with a request on its input.
    struct HookRun
    {
        int status = -1;
        std::string out;
        std::string err;
    };
    [[nodiscard]] HookRun runHook(const std::string& command, const std::string& event) const;

    // The stand-in services; a tray host's watcher only with `tray`.
    void startServices(bool tray);
    // Starts `program` (the built application when empty) in the scratch home.
    void startApp(const std::string& program = {});
    // Another start of the same program, run to its end; its exit status.
    [[nodiscard]] std::optional<int> runAgain(const std::string& program = {});
    // Ends the application and waits for it; its exit status when it exits by itself in time.
    std::optional<int> waitForExit(int timeoutMs = 20'000);

    // The application's largest window on screen; absent while it shows none.
    [[nodiscard]] std::optional<std::uint32_t> shownWindow() const;
    // The accessibility tree of the application (once it announced itself).
    [[nodiscard]] std::optional<AccessibleClient> accessibility() const;
    // The application's tray menu (once it registered its tray item).
    [[nodiscard]] std::optional<TrayItemClient> trayItem() const;
    [[nodiscard]] std::optional<DBusMenuClient> trayMenu() const;
    // Waits for the control to show and be enabled, then presses it.
    // `role` (AT-SPI's role name, "push button", "menu item"...) narrows the search when given.
    [[nodiscard]] ::testing::AssertionResult pressWhenEnabled(const QString& name, const QString& role = {},
                                                              int timeoutMs = 30'000);

    // Saves a picture of the windows on screen (the dashboard and an open menu) as
    // <output folder>/<nn>-<name>.png.
    void screenshot(const std::string& name);

    // The environment the application runs in.
    [[nodiscard]] virtual QProcessEnvironment appEnvironment() const;

    std::string root;
    std::string home;
    std::string data;
    std::string bin;
    std::string outputFolder;
    std::unique_ptr<DesktopServices> services;
    std::unique_ptr<QProcess> app;

private:
    int m_shots = 0;
};

} // namespace tarnwell::testing
