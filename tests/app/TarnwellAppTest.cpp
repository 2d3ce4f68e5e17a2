// The whole application in a scratch home, on the offscreen platform, with the engine's runs
// faked: the tray, the menus and the launch wait for the window's first frame (or a moment, when
// it is never drawn), each time the window comes on screen one scan is asked for, menu rows do
// their work, the tray's absence or presence decides what closing the window does, and the window
// comes back when the tray goes away while it is hidden.

#include "app/TarnwellApp.h"

#include "app/DashboardWindow.h"
#include "app/QuorinMenu.h"
#include "app/TrayIcon.h"
#include "store/QuorinStore.h"
#include "testsupport/TestFiles.h"
#include "testsupport/qt/Fakes.h"
#include "testsupport/qt/ScopedEnvironment.h"
#include "ui/shell/DashboardView.h"
#include "ui/theme/QuorinResources.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QIcon>
#include <QImage>
#include <QMenu>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace tarnwell::testing {

using namespace tarnwell::app;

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
    TarnwellAppTest() : ScratchFolderTest("tw-app-") {}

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

    // Starts the application; the event loop has not turned yet.
    TarnwellApp& launch()
    {
        TarnwellApp::Options options;
        options.engineRunner = &runner;
        options.trayAvailable = [this] {
            ++trayQueries;
            return tray;
        };
        options.runtimeFolder = runtime;
        app = std::make_unique<TarnwellApp>(*qApp, options);
        EXPECT_EQ(app->start(), std::nullopt);
        return *app;
    }

    // Starts the application and lets it draw its window and finish starting.
    TarnwellApp& start()
    {
        launch();
        settle();
        EXPECT_TRUE(app->started());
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
                store::EngineRunResult result;
                result.outcome = store::EngineRunResult::Outcome::exited;
                result.exitCode = 0;
                result.output = "{}";
                runner.finish(i, result);
            }
        }
        settle();
    }

    tarnwell::testing::ScopedEnvironment environment;
    tarnwell::testing::FakeEngineRunner runner;
    bool tray = true;
    int trayQueries = 0;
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

TEST_F(TarnwellAppTest, TheTrayTheMenusAndTheLaunchWaitForTheWindowsFirstFrame)
{
    TarnwellApp& a = launch();
    // Only the window and its page before the first frame: no tray, nothing asked of the desktop,
    // no engine run.
    EXPECT_TRUE(a.window().isVisible());
    EXPECT_FALSE(a.started());
    EXPECT_EQ(trayQueries, 0);
    EXPECT_TRUE(runner.calls.empty());
    EXPECT_FALSE(a.window().menuRows()->action(MenuSlot::pause)->isVisible());
    EXPECT_NE(a.window().view()->onboarding(), nullptr); // a first start

    ASSERT_TRUE(QTest::qWaitFor([&] { return a.started(); }, 5'000));
    EXPECT_TRUE(a.trayIcon().isVisible());
    EXPECT_GE(trayQueries, 1);
    // The first showing's scan, with the launch's engine refresh queued behind it.
    ASSERT_EQ(runner.calls.size(), 1u);
    EXPECT_EQ(scans(), 1);
    finishRuns();
    ASSERT_GE(runner.calls.size(), 2u);
    EXPECT_EQ(runner.calls[1].arguments, std::vector<std::string>{"refresh-engine"});

    // The first frame's pictures are kept for the next start; later drawings are not.
    const QDir kept(QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
                    QStringLiteral("/tarnwell-app/art"));
    const qsizetype drawings = kept.entryList(QDir::Files).size();
    EXPECT_GE(drawings, 1);
    EXPECT_FALSE(ui::QuorinResources::artImage(QStringLiteral("app-mark"), QSize(77, 77)).isNull());
    EXPECT_EQ(kept.entryList(QDir::Files).size(), drawings);

    // The windows' icon: the desktop icon at each size the window system takes, none a blank,
    // on the dashboard and on the dialogs it opens.
    for (const QIcon& icon : {a.window().windowIcon(), QApplication::windowIcon()}) {
        ASSERT_EQ(icon.availableSizes().size(), 5);
        for (const QSize& size : icon.availableSizes()) {
            SCOPED_TRACE(size.width());
            const QImage picture = icon.pixmap(size).toImage();
            ASSERT_EQ(picture.size(), size);
            EXPECT_EQ(qAlpha(picture.pixel(size.width() / 2, size.height() / 2)), 255);
        }
    }
}

TEST_F(TarnwellAppTest, AWindowNeverDrawnHoldsTheStartBackOnlyBriefly)
{
    // No tray, and the window closed before its first frame: it only hid, since the tray was not
    // asked about yet. The start finishes all the same, and the window comes back, as it is the
    // only way left to reach the application.
    tray = false;
    TarnwellApp& a = launch();
    a.window().close();
    settle();
    EXPECT_FALSE(a.window().isVisible());
    EXPECT_FALSE(a.started());
    QElapsedTimer waited;
    waited.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return a.started(); }, 5'000));
    EXPECT_GE(waited.elapsed(), TarnwellApp::finishStartLimitMs / 2);
    EXPECT_TRUE(a.windowMode());
    EXPECT_TRUE(a.window().isVisible());
    EXPECT_EQ(scans(), 1);
}

TEST_F(TarnwellAppTest, AWindowClosedIntoTheTrayBeforeItsFirstFrameIsNotScanned)
{
    TarnwellApp& a = launch();
    a.window().close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return a.started(); }, 5'000));
    EXPECT_FALSE(a.windowMode());
    EXPECT_FALSE(a.window().isVisible());
    EXPECT_TRUE(a.trayIcon().isVisible());
    // No scan while hidden; the launch's engine refresh runs all the same.
    EXPECT_EQ(scans(), 0);
    ASSERT_EQ(runner.calls.size(), 1u);
    EXPECT_EQ(runner.calls[0].arguments, std::vector<std::string>{"refresh-engine"});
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

} // namespace tarnwell::testing
