// The small desktop adapters: the Trash, the system log, the clocks and the scheduler.

#include "store/desktop/DesktopTrash.h"
#include "store/desktop/QtScheduler.h"
#include "store/desktop/Syslog.h"
#include "store/desktop/SystemClock.h"
#include "testsupport/ScopedCurrentFolder.h"
#include "testsupport/TestFiles.h"
#include "testsupport/qt/ScopedEnvironment.h"

#include <QDateTime>
#include <QTest>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>

namespace tarnwell::testing {

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using tarnwell::testing::readText;
using tarnwell::testing::writeText;

class DesktopTrashTest : public tarnwell::testing::ScratchFolderTest
{
protected:
    DesktopTrashTest() : ScratchFolderTest("tw-trash") {}
};

TEST_F(DesktopTrashTest, ItemsLandInTheTrashOfTheDataHome)
{
    // Home and data home both in the scratch folder, so the item is on the home volume and goes
    // to $XDG_DATA_HOME/Trash.
    tarnwell::testing::ScopedEnvironment environment;
    environment.set("HOME", (scratch() / "home").string());
    environment.set("XDG_DATA_HOME", (scratch() / "home/.local/share").string());
    fs::create_directories(scratch() / "home/.local/share");

    // An application folder with contents, and a file with an awkward name.
    writeText(scratch() / "home/Applications/Tarnwell/Contents/Info.json", "{}");
    writeText(scratch() / "home/odd name %20 é.txt", "text");
    tarnwell::store::DesktopTrash trash;
    ASSERT_TRUE(trash.moveToTrash((scratch() / "home/Applications/Tarnwell").string()));
    ASSERT_TRUE(trash.moveToTrash((scratch() / "home/odd name %20 é.txt").string()));

    const fs::path trashFolder = scratch() / "home/.local/share/Trash";
    EXPECT_FALSE(fs::exists(scratch() / "home/Applications/Tarnwell"));
    EXPECT_EQ(readText(trashFolder / "files/Tarnwell/Contents/Info.json"), "{}");
    EXPECT_EQ(readText(trashFolder / "files/odd name %20 é.txt"), "text");
    const std::string info = readText(trashFolder / "info/Tarnwell.trashinfo");
    EXPECT_NE(info.find("[Trash Info]"), std::string::npos);
    EXPECT_NE(info.find("Path="), std::string::npos);

    // Nothing there: a failure, not a success.
    EXPECT_FALSE(trash.moveToTrash((scratch() / "home/missing").string()));
}

TEST_F(DesktopTrashTest, AMissingDataHomeIsMadeRatherThanTrashingIntoTheCurrentFolder)
{
    // Qt 6.4 reports success but moves the item into ./files/ when the data home is missing.
    tarnwell::testing::ScopedEnvironment environment;
    environment.set("HOME", (scratch() / "home").string());
    environment.set("XDG_DATA_HOME", (scratch() / "home/.local/share").string());
    writeText(scratch() / "home/Applications/Tarnwell/Contents/Info.json", "{}");
    fs::create_directories(scratch() / "elsewhere");
    bool moved = false;
    {
        const tarnwell::testing::ScopedCurrentFolder elsewhere(scratch() / "elsewhere");
        tarnwell::store::DesktopTrash trash;
        moved = trash.moveToTrash((scratch() / "home/Applications/Tarnwell").string());
    }

    EXPECT_TRUE(moved);
    EXPECT_FALSE(fs::exists(scratch() / "elsewhere/files"));
    EXPECT_EQ(readText(scratch() / "home/.local/share/Trash/files/Tarnwell/Contents/Info.json"), "{}");
}

// Catches what the log writes to Qt's warning channel.
std::vector<std::string>* g_warnings = nullptr;

void captureWarnings(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (g_warnings != nullptr && type == QtWarningMsg) {
        g_warnings->push_back(message.toStdString());
    }
}

TEST(SyslogTest, WritesTheLineAsItStands)
{
    std::vector<std::string> warnings;
    g_warnings = &warnings;
    const QtMessageHandler previous = qInstallMessageHandler(captureWarnings);
    {
        tarnwell::store::Syslog log;
        // Format directives in the text are logged, never interpreted.
        log.write("Tarnwell settings error: 100%s done %n %x");
        log.write("Tarnwell notices error: ’ – …");
    }
    qInstallMessageHandler(previous);
    g_warnings = nullptr;
    EXPECT_EQ(warnings, (std::vector<std::string>{"Tarnwell settings error: 100%s done %n %x",
                                                  "Tarnwell notices error: ’ – …"}));
}

TEST(SystemClockTest, WallAndMonotonicTime)
{
    const tarnwell::store::SystemClock clock;
    const double now = clock.now();
    EXPECT_NEAR(now, static_cast<double>(QDateTime::currentMSecsSinceEpoch()) / 1000.0, 5.0);
    // Fractions of a second are kept.
    const auto first = clock.monotonicNow();
    double later = clock.now();
    while (later == now) {
        later = clock.now();
    }
    EXPECT_GT(later, now);
    EXPECT_LT(later - now, 1.0);
    EXPECT_GE(clock.monotonicNow(), first);
}

TEST(QtSchedulerTest, RunsTasksLaterInTheOrderOfTheirTimes)
{
    tarnwell::store::QtScheduler scheduler;
    std::vector<std::string> ran;
    scheduler.after(40ms, [&] { ran.emplace_back("40"); });
    scheduler.after(0ms, [&] { ran.emplace_back("0"); });
    scheduler.after(-5ms, [&] { ran.emplace_back("negative"); });
    scheduler.after(10ms, [&] { ran.emplace_back("10"); });
    EXPECT_TRUE(ran.empty());
    ASSERT_TRUE(QTest::qWaitFor([&] { return ran.size() == 4; }, 5'000));
    EXPECT_EQ(ran, (std::vector<std::string>{"0", "negative", "10", "40"}));
}

TEST(QtSchedulerTest, TasksOfADestroyedSchedulerNeverRun)
{
    bool ran = false;
    {
        auto scheduler = std::make_unique<tarnwell::store::QtScheduler>();
        scheduler->after(0ms, [&] { ran = true; });
    }
    // A task due as soon, given later to a scheduler that lives: once it has run, the other one
    // has had its turn.
    tarnwell::store::QtScheduler witness;
    bool witnessRan = false;
    witness.after(0ms, [&] { witnessRan = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return witnessRan; }, 5'000));
    EXPECT_FALSE(ran);
}

} // namespace

} // namespace tarnwell::testing
