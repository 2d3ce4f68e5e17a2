// The single-instance guard between real processes (a probe program beside this one) and within
// this process, in a scratch runtime folder: the second instance asks the first to show itself,
// a lock left by a killed instance is taken over, and the key and the private folder rules.

#include "store/desktop/SingleInstance.h"

#include "testsupport/TestFiles.h"

#include <QCoreApplication>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <sys/stat.h>

namespace tarnwell::testing {

namespace {

namespace fs = std::filesystem;
using tarnwell::store::SingleInstance;
using Role = SingleInstance::Role;

class SingleInstanceTest : public tarnwell::testing::ScratchFolderTest
{
protected:
    SingleInstanceTest() : ScratchFolderTest("tw-single") {}

    void SetUp() override
    {
        ScratchFolderTest::SetUp();
        fs::create_directories(scratch() / "run");
        fs::permissions(scratch() / "run", fs::perms::owner_all);
        fs::create_directories(scratch() / "data");
    }

    void TearDown() override
    {
        for (auto& probe : m_probes) {
            if (probe->state() != QProcess::NotRunning) {
                probe->kill();
                probe->waitForFinished();
            }
        }
        ScratchFolderTest::TearDown();
    }

    [[nodiscard]] std::string runtime() const { return (scratch() / "run").string(); }

    // Starts the probe program for a data folder; it prints its role first.
    QProcess& startProbe(const fs::path& dataFolder)
    {
        auto probe = std::make_unique<QProcess>();
        probe->setProgram(QCoreApplication::applicationDirPath() + QStringLiteral("/single_instance_probe"));
        probe->setArguments({QString::fromStdString(dataFolder.string()), QString::fromStdString(runtime())});
        probe->start();
        EXPECT_TRUE(probe->waitForStarted());
        m_probes.push_back(std::move(probe));
        return *m_probes.back();
    }

    // The probe's next line of output, without its newline.
    static std::string nextLine(QProcess& probe)
    {
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return probe.canReadLine() || probe.state() == QProcess::NotRunning; }, 10'000));
        return probe.readLine().trimmed().toStdString();
    }

    std::vector<std::unique_ptr<QProcess>> m_probes;
};

TEST_F(SingleInstanceTest, ASecondInstanceAsksTheFirstToShowItselfAndLeaves)
{
    // The probe runs first; this process comes second.
    QProcess& first = startProbe(scratch() / "data");
    ASSERT_EQ(nextLine(first), "primary");
    {
        SingleInstance second((scratch() / "data").string(), runtime());
        EXPECT_EQ(second.start(), Role::secondary);
        EXPECT_EQ(nextLine(first), "show");
    }

    // And the other way round, on another data folder: this process first, the probe second.
    SingleInstance primary((scratch() / "other").string(), runtime());
    ASSERT_EQ(primary.start(), Role::primary);
    QSignalSpy shown(&primary, &SingleInstance::showRequested);
    QProcess& later = startProbe(scratch() / "other");
    EXPECT_EQ(nextLine(later), "secondary");
    ASSERT_TRUE(QTest::qWaitFor([&] { return later.state() == QProcess::NotRunning; }, 10'000));
    EXPECT_EQ(later.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(later.exitCode(), 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return shown.count() == 1; }, 5'000));
}

TEST_F(SingleInstanceTest, TheLockOfAKilledInstanceIsTakenOver)
{
    QProcess& killed = startProbe(scratch() / "data");
    ASSERT_EQ(nextLine(killed), "primary");
    killed.kill();
    ASSERT_TRUE(killed.waitForFinished());
    // It left its lock and its socket behind.
    SingleInstance guard((scratch() / "data").string(), runtime());
    ASSERT_TRUE(fs::exists(guard.lockPath()));
    ASSERT_TRUE(fs::exists(guard.socketPath()));

    ASSERT_EQ(guard.start(), Role::primary);
    QSignalSpy shown(&guard, &SingleInstance::showRequested);
    QProcess& later = startProbe(scratch() / "data");
    EXPECT_EQ(nextLine(later), "secondary");
    EXPECT_TRUE(QTest::qWaitFor([&] { return shown.count() == 1; }, 5'000));

    // The socket is for this user alone.
    struct stat status
    {
    };
    ASSERT_EQ(::stat(guard.socketPath().c_str(), &status), 0);
    EXPECT_TRUE(S_ISSOCK(status.st_mode));
    EXPECT_EQ(status.st_mode & 077, 0U);
}

TEST_F(SingleInstanceTest, TwoGuardsInOneProcess)
{
    SingleInstance first((scratch() / "data").string(), runtime());
    ASSERT_EQ(first.start(), Role::primary);
    QSignalSpy shown(&first, &SingleInstance::showRequested);
    {
        // The first cannot answer while the second waits on the same thread, so the second
        // gives up waiting for the reply and leaves all the same.
        SingleInstance second((scratch() / "data/../data/").string(), runtime());
        EXPECT_EQ(second.start(), Role::secondary);
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return shown.count() == 1; }, 5'000));

    // A different data folder has its own guard.
    SingleInstance elsewhere((scratch() / "elsewhere").string(), runtime());
    EXPECT_EQ(elsewhere.start(), Role::primary);
}

TEST_F(SingleInstanceTest, ReleasedOnDestruction)
{
    std::string lock;
    {
        SingleInstance first((scratch() / "data").string(), runtime());
        ASSERT_EQ(first.start(), Role::primary);
        lock = first.lockPath();
    }
    EXPECT_FALSE(fs::exists(lock));
    SingleInstance next((scratch() / "data").string(), runtime());
    EXPECT_EQ(next.start(), Role::primary);
}

TEST_F(SingleInstanceTest, WithoutAUsableRuntimeFolderTheGuardIsOff)
{
    SingleInstance guard((scratch() / "data").string(), (scratch() / "missing").string());
    EXPECT_EQ(guard.start(), Role::unguarded);
}

TEST_F(SingleInstanceTest, OneKeyPerResolvedDataFolder)
{
    fs::create_directories(scratch() / "real/tarnwell");
    fs::create_directory_symlink(scratch() / "real", scratch() / "link");
    const std::string key = SingleInstance::key((scratch() / "real/tarnwell").string());
    EXPECT_EQ(key.size(), 16U);
    EXPECT_EQ(key.find_first_not_of("0123456789abcdef"), std::string::npos);
    for (const fs::path& same : {scratch() / "real/tarnwell/", scratch() / "real/./x/../tarnwell",
                                 scratch() / "link/tarnwell", scratch() / "link/tarnwell/"}) {
        SCOPED_TRACE(same.string());
        EXPECT_EQ(SingleInstance::key(same.string()), key);
    }
    // A folder that does not exist yet resolves through the part that does.
    EXPECT_EQ(SingleInstance::key((scratch() / "link/new").string()),
              SingleInstance::key((scratch() / "real/new").string()));
    EXPECT_NE(SingleInstance::key((scratch() / "real/other").string()), key);
}

TEST_F(SingleInstanceTest, ThePrivateFolderIsOursAndClosedToOthers)
{
    const std::string name = "tarnwell-app-" + std::to_string(::getuid());
    struct Case
    {
        const char* name;
        std::function<void(const fs::path&)> prepare;
        bool accepted;
    };
    const Case cases[] = {
        {"made here", [](const fs::path&) {}, true},
        {"already private",
         [](const fs::path& p) { fs::create_directory(p), fs::permissions(p, fs::perms::owner_all); }, true},
        {"open to others",
         [](const fs::path& p) {
             fs::create_directory(p);
             fs::permissions(p, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                    fs::perms::others_read | fs::perms::others_exec);
         },
         false},
        {"a link to a private folder",
         [](const fs::path& p) {
             fs::create_directory(p.string() + "-target");
             fs::permissions(p.string() + "-target", fs::perms::owner_all);
             fs::create_directory_symlink(p.string() + "-target", p);
         },
         false},
        {"a file", [](const fs::path& p) { tarnwell::testing::writeText(p, ""); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path base = scratch() / "bases" / c.name;
        fs::create_directories(base);
        c.prepare(base / name);
        const auto folder = SingleInstance::privateFolder(base.string());
        EXPECT_EQ(folder.has_value(), c.accepted);
        if (folder) {
            EXPECT_EQ(*folder, (base / name).string());
            EXPECT_EQ(fs::status(*folder).permissions() & fs::perms::all, fs::perms::owner_all);
        }
    }
}

TEST_F(SingleInstanceTest, TheRuntimeFolderIsUsedOnlyWhenItIsOursAndClosedToOthers)
{
    // Anywhere another user can put names, they could hold the lock or answer in our place.
    const fs::path fallbackBase = scratch() / "tmp";
    fs::create_directories(fallbackBase);
    const std::string fallback = (fallbackBase / ("tarnwell-app-" + std::to_string(::getuid()))).string();
    const auto folder = [&](const char* name, fs::perms perms) {
        const fs::path path = scratch() / "runtimes" / name;
        fs::create_directories(path);
        fs::permissions(path, perms);
        return path.string();
    };
    const std::string own = folder("own", fs::perms::owner_all);
    fs::create_directory_symlink(own, scratch() / "runtimes" / "link");
    tarnwell::testing::writeText(scratch() / "runtimes" / "file", "");
    struct Case
    {
        const char* name;
        std::string runtime;
        std::string expected;
    };
    std::vector<Case> cases = {
        {"ours and private", own, own},
        {"ours, with a trailing slash", own + "/", own},
        {"unset", "", fallback},
        {"relative", "runtimes/own", fallback},
        {"missing", (scratch() / "runtimes" / "missing").string(), fallback},
        {"a file", (scratch() / "runtimes" / "file").string(), fallback},
        {"open to the group",
         folder("group", fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec), fallback},
        {"writable by all", folder("all", fs::perms::all), fallback},
        {"a link to our private folder", (scratch() / "runtimes" / "link").string(), fallback},
        {"a link with a trailing slash", (scratch() / "runtimes" / "link/").string(), fallback},
    };
    // Only root can give a folder to another user.
    if (::geteuid() == 0) {
        const std::string others = folder("others", fs::perms::owner_all);
        ASSERT_EQ(::chown(others.c_str(), 65534, 65534), 0);
        cases.push_back({"another user's", others, fallback});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SingleInstance::runtimeFolder(c.runtime, fallbackBase.string()),
                  std::optional<std::string>(c.expected));
    }
}

} // namespace

} // namespace tarnwell::testing
