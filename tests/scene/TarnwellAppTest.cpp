// The whole application in a scratch home, on the offscreen platform, with the engine's runs
// faked: each time the window comes on screen one scan is asked for, menu rows do their work,
// the tray's absence or presence decides what closing the window does, and the window comes back
// when the tray goes away while it is hidden.

#include "app/scene/TarnwellApp.h"

#include "app/Fakes.h"
#include "app/QuorinStore.h"
#include "app/ScopedEnvironment.h"
#include "app/scene/DashboardWindow.h"
#include "app/scene/QuorinMenu.h"
#include "support/TestFiles.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QTimer>
#include <gtest/gtest.h>

namespace tarnwell::scene {
namespace {

using uimodel::DashboardSection;
using uimodel::MenuCommand;
using uimodel::MenuSlot;

void settle()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
    }
}

class TarnwellAppTest : public tarnwell::testing::ScratchFolderTest
{
protected:
    TarnwellAppTest() : ScratchFolderTest("tw-scene-") {}

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(ScratchFolderTest::SetUp());
        const std::string root = std::filesystem::canonical(scratch()).string();
        home = root + "/home";
        std::filesystem::create_directories(home);
        environment.set("HOME", home);
        environment.set("XDG_CONFIG_HOME", home + "/.config");
        environment.set("XDG_DATA_HOME", home + "/.local/share");
        runtime = root + "/runtime";
        std::filesystem::create_directories(runtime);
        std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
        // Any hour, any day: the status stays "working" whenever the test runs.
        tarnwell::testing::writeText(
            home + "/.config/tarnwell/state.json",
            R"({"workingEnabled": false, "limitEnabled": false, "breaksEnabled": false})");
    }

    void TearDown() override
    {
        app.reset();
        settle();
        ScratchFolderTest::TearDown();
    }

    TarnwellApp& start()
    {
        TarnwellApp::Options options;
        options.engineRunner = &runner;
        options.trayAvailable = [this] { return tray; };
        options.runtimeFolder = runtime;
        app = std::make_unique<TarnwellApp>(*qApp, options);
        EXPECT_EQ(app->start(), std::nullopt);
        settle();
        return *app;
    }

    // How many scans the engine was asked for.
    int scans() const
    {
        return static_cast<int>(std::count_if(runner.calls.begin(), runner.calls.end(), [](const auto& call) {
            return !call.arguments.empty() && call.arguments.front() == "doctor";
        }));
    }

    void finishRuns()
    {
        for (std::size_t i = 0; i < runner.calls.size(); ++i) {
            if (!runner.calls[i].finished) {
                app::EngineRunResult result;
                result.outcome = app::EngineRunResult::Outcome::exited;
                result.exitCode = 0;
                result.output = "{}";
                runner.finish(i, result);
            }
        }
        settle();
    }

    tarnwell::testing::ScopedEnvironment environment;
    app::fakes::FakeEngineRunner runner;
    bool tray = true;
    std::string home;
    std::string runtime;
    std::unique_ptr<TarnwellApp> app;
};

TEST_F(TarnwellAppTest, EachShowAsksForOneScan)
{
    TarnwellApp& a = start();
    ASSERT_TRUE(a.window().isVisible());
    EXPECT_EQ(scans(), 1);
    // The scan, then the engine refresh the launch queued behind it, and the scan after that.
    finishRuns();
    finishRuns();
    finishRuns();
    EXPECT_EQ(scans(), 2);

    a.window().close();
    EXPECT_FALSE(a.window().isVisible());
    EXPECT_FALSE(a.store().ui().isVisible());
    a.showDashboard();
    EXPECT_EQ(scans(), 3);
    // Shown twice in a row while the first scan runs: the second request is dropped.
    a.window().hide();
    a.showDashboard();
    EXPECT_EQ(scans(), 3);
}

TEST_F(TarnwellAppTest, MenuRowsDoTheirWork)
{
    TarnwellApp& a = start();
    EXPECT_FALSE(a.windowMode());
    QAction* pause = a.trayRows().action(MenuSlot::pause);
    EXPECT_EQ(pause->text(), QStringLiteral("Pause all agents"));
    EXPECT_EQ(a.trayIcon().toolTip(), QStringLiteral("Tarnwell: On the clock. 9:00 AM – 10:00 PM"));

    // Chosen rows run on the next turn of the event loop.
    pause->trigger();
    EXPECT_FALSE(a.store().paused());
    settle();
    EXPECT_TRUE(a.store().paused());
    EXPECT_NE(tarnwell::testing::readText(home + "/.config/tarnwell/state.json").find("\"paused\": true"),
              std::string::npos);
    EXPECT_EQ(pause->text(), QStringLiteral("Resume agents"));
    EXPECT_EQ(a.trayIcon().toolTip(),
              QStringLiteral("Tarnwell: On strike. New requests wait until you resume"));

    a.window().close();
    a.perform(MenuCommand::openReport);
    EXPECT_TRUE(a.window().isVisible());
    EXPECT_EQ(a.store().ui().section(), DashboardSection::report);
    a.perform(MenuCommand::openSettings);
    EXPECT_EQ(a.store().ui().section(), DashboardSection::settings);
    a.perform(MenuCommand::openHome);
    EXPECT_EQ(a.store().ui().section(), DashboardSection::home);

    a.perform(MenuCommand::startBreak);
    EXPECT_EQ(a.trayRows().action(MenuSlot::status)->text(), QStringLiteral("On strike")); // paused wins
    a.perform(MenuCommand::togglePause);
    settle();
    EXPECT_EQ(a.trayRows().action(MenuSlot::status)->text(), QStringLiteral("On a coffee break"));
    EXPECT_EQ(a.trayRows().action(MenuSlot::firstQuickAction)->text(), QStringLiteral("End break early"));
}

TEST_F(TarnwellAppTest, WithoutATrayClosingTheWindowQuits)
{
    tray = false;
    TarnwellApp& a = start();
    EXPECT_TRUE(a.windowMode());
    EXPECT_TRUE(a.window().menuRows()->shown());
    EXPECT_TRUE(a.window().menuRows()->action(MenuSlot::pause)->isVisible());

    QTimer::singleShot(0, &a.window(), &QWidget::close);
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    deadline.start(10'000);
    EXPECT_EQ(QApplication::exec(), 0); // the application's own quit ended it
}

TEST_F(TarnwellAppTest, FollowsTheTrayComingAndGoing)
{
    TarnwellApp& a = start();
    a.window().close();
    ASSERT_FALSE(a.window().isVisible());
    EXPECT_FALSE(a.window().menuRows()->shown());

    // The tray goes away while the window is hidden: the window comes back, with the rows.
    tray = false;
    a.store().tick();
    settle();
    EXPECT_TRUE(a.windowMode());
    EXPECT_TRUE(a.window().isVisible());
    EXPECT_TRUE(a.window().menuRows()->shown());

    tray = true;
    a.store().tick();
    settle();
    EXPECT_FALSE(a.windowMode());
    EXPECT_FALSE(a.window().menuRows()->shown());
    a.window().close();
    EXPECT_FALSE(a.window().isVisible());
}

} // namespace
} // namespace tarnwell::scene
