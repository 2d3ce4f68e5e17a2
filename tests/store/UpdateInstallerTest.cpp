// Staging and installing an update beside the installed folder: the swap leaves a complete copy
// under the installed name whenever the process ends, a start after an interrupted swap puts the
// copy set aside back, and what is staged never goes past what a release can hold.
#include "store/update/UpdateInstaller.h"

#include "UpdaterTestSupport.h"
#include "store/update/UpdateMessages.h"
#include "testsupport/TestFiles.h"

#include <QProcess>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <gtest/gtest.h>

namespace tarnwell::testing {

using namespace tarnwell::store;

namespace {

namespace fs = std::filesystem;
using tarnwell::testing::eventually;

int realRename(const fs::path& from, const fs::path& to, bool exchange)
{
    return ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), exchange ? RENAME_EXCHANGE : 0U) == 0
               ? 0
               : errno;
}

class UpdateInstallerTest : public testing::ScratchFolderTest
{
protected:
    UpdateInstallerTest() : ScratchFolderTest("tw-installer-") {}

    // A Tarnwell folder of `version`, with or without the engine.
    static void makeCopy(const fs::path& app, const std::string& version, bool withHelper = true)
    {
        testing::writeText(app / "Contents" / "Info.json", infoOf(version));
        testing::writeText(app / "Contents" / "bin" / "tarnwell-app", "#!/bin/sh\n", fs::perms(0755));
        if (withHelper) {
            testing::writeText(app / "Contents" / "Helpers" / "tarnwell", "#!/bin/sh\n", fs::perms(0755));
        }
    }
    [[nodiscard]] static std::string infoOf(const std::string& version)
    {
        return R"({"CFBundleShortVersionString": ")" + version + "\"}";
    }
    [[nodiscard]] static std::string versionOf(const fs::path& app)
    {
        return testing::readText(app / "Contents" / "Info.json");
    }

    // The release archive of `version`: a gzip'd tar holding Tarnwell/Contents/…
    fs::path pack(const std::string& version)
    {
        const fs::path source = scratch() / ("release-" + version);
        makeCopy(source / "Tarnwell", version);
        fs::path archive = scratch() / ("Tarnwell-" + version + ".tar.gz");
        EXPECT_EQ(QProcess::execute(QStringLiteral("tar"),
                                    {QStringLiteral("-czf"), QString::fromStdString(archive.string()),
                                     QStringLiteral("-C"), QString::fromStdString(source.string()),
                                     QStringLiteral("Tarnwell")}),
                  0);
        return archive;
    }

    // Stages `archive` and waits for the outcome: absent when it staged.
    static std::optional<std::string> stage(UpdateInstaller& installer, const fs::path& archive,
                                            const std::string& version)
    {
        bool finished = false;
        std::optional<std::string> reason;
        if (auto refused =
                installer.stage(archive.string(), version, [&](std::optional<std::string> outcome) {
                    reason = std::move(outcome);
                    finished = true;
                })) {
            return refused;
        }
        EXPECT_TRUE(eventually([&] { return finished; }));
        return reason;
    }
};

TEST_F(UpdateInstallerTest, EveryStepOfTheSwapLeavesACompleteCopyInPlaceOrOneTheNextStartPutsBack)
{
    // Whether this file system can exchange two names (ext4, tmpfs and btrfs can).
    fs::create_directories(scratch() / "probe" / "a");
    fs::create_directories(scratch() / "probe" / "b");
    const bool exchanges = realRename(scratch() / "probe" / "a", scratch() / "probe" / "b", true) == 0;

    struct Case
    {
        const char* name;
        bool refuseExchange;
        std::size_t steps;
    };
    std::vector<Case> cases = {{"a file system that cannot exchange (NFS)", true, 2}};
    if (exchanges) {
        cases.insert(cases.begin(), {"a file system that exchanges", false, 1});
    }
    const fs::path archive = pack("2.0.0");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path apps = scratch() / c.name / "Apps";
        makeCopy(apps / "Tarnwell", "1.0.0");
        // Another copy there, which the user can start when Tarnwell's place stands empty.
        makeCopy(apps / "Other", "1.0.0");
        // After every rename, the folder as a kill at that moment would leave it.
        std::vector<fs::path> snapshots;
        const auto rename = [&](const fs::path& from, const fs::path& to, bool exchange) {
            if (exchange && c.refuseExchange) {
                return EINVAL;
            }
            const int result = realRename(from, to, exchange);
            if (result == 0) {
                const fs::path snapshot =
                    scratch() / c.name / ("killed after step " + std::to_string(snapshots.size() + 1));
                fs::copy(apps, snapshot, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
                snapshots.push_back(snapshot);
            }
            return result;
        };
        {
            UpdateInstaller installer(apps / "Tarnwell", {.rename = rename});
            ASSERT_EQ(stage(installer, archive, "2.0.0"), std::nullopt);
            EXPECT_EQ(installer.install(), std::nullopt);
        }
        EXPECT_EQ(versionOf(apps / "Tarnwell"), infoOf("2.0.0"));
        EXPECT_EQ(testing::fileNames(apps), (std::vector<std::string>{"Other", "Tarnwell"}));
        ASSERT_EQ(snapshots.size(), c.steps);

        for (const fs::path& snapshot : snapshots) {
            SCOPED_TRACE(snapshot.filename().string());
            if (!c.refuseExchange) {
                // The exchange leaves no moment without the installed folder.
                EXPECT_TRUE(UpdateInstaller::isCompleteCopy(snapshot / "Tarnwell"));
            }
            // The next start of a copy there.
            UpdateInstaller(snapshot / "Other").removeLeftovers();
            ASSERT_TRUE(UpdateInstaller::isCompleteCopy(snapshot / "Tarnwell"));
            const std::string version = versionOf(snapshot / "Tarnwell");
            EXPECT_TRUE(version == infoOf("1.0.0") || version == infoOf("2.0.0")) << version;
            EXPECT_EQ(testing::fileNames(snapshot), (std::vector<std::string>{"Other", "Tarnwell"}));
        }
    }
}

TEST_F(UpdateInstallerTest, AFailedSwapLeavesTheInstalledFolderAsItWas)
{
    const fs::path archive = pack("2.0.0");
    for (const bool refuseExchange : {false, true}) {
        SCOPED_TRACE(refuseExchange ? "two renames" : "one exchange");
        const fs::path apps = scratch() / (refuseExchange ? "two" : "one") / "Apps";
        makeCopy(apps / "Tarnwell", "1.0.0");
        UpdateInstaller installer(
            apps / "Tarnwell", {.rename = [&](const fs::path& from, const fs::path& to, bool exchange) {
                return exchange && refuseExchange ? EINVAL : realRename(from, to, exchange);
            }});
        ASSERT_EQ(stage(installer, archive, "2.0.0"), std::nullopt);
        // The staged copy vanishes (a cleaner, a full disk): the step that puts it in place fails.
        for (const std::string& name : testing::fileNames(apps)) {
            if (name.starts_with(UpdateInstaller::stagingPrefix)) {
                fs::remove_all(apps / name / "Tarnwell");
            }
        }
        EXPECT_EQ(installer.install(), UpdateMessages::cannotReplace(apps.string()));
        EXPECT_EQ(versionOf(apps / "Tarnwell"), infoOf("1.0.0"));
        EXPECT_TRUE(UpdateInstaller::isCompleteCopy(apps / "Tarnwell"));
        EXPECT_EQ(testing::fileNames(apps), std::vector<std::string>{"Tarnwell"});
    }
}

TEST_F(UpdateInstallerTest, AnArchiveThatUnpacksPastTheLimitIsStoppedAndLeavesNothing)
{
    // A release of 2.0.0 with a file of zeros of the given size beside its executables, packed by
    // the shell command `pack` ($1: the source folder, $2: the archive).
    const auto release = [&](const char* name, std::size_t zeros, const char* packCommand) {
        const fs::path source = scratch() / name;
        makeCopy(source / "Tarnwell", "2.0.0");
        testing::writeText(source / "Tarnwell" / "Contents" / "Resources" / "zeros",
                           std::string(zeros, '\0'));
        fs::path archive = scratch() / (std::string(name) + ".tar.gz");
        EXPECT_EQ(QProcess::execute(QStringLiteral("/bin/sh"),
                                    {QStringLiteral("-c"), QString::fromUtf8(packCommand),
                                     QStringLiteral("sh"), QString::fromStdString(source.string()),
                                     QString::fromStdString(archive.string())}),
                  0);
        return archive;
    };
    const char* gzipped = "tar -cf - -C \"$1\" Tarnwell | gzip > \"$2\"";
    // gzip allows members one after another; tar -z took them, so they still unpack.
    const char* twoMembers =
        "tar -cf \"$1.tar\" -C \"$1\" Tarnwell && head -c 5000 \"$1.tar\" | gzip > \"$2\" && "
        "tail -c +5001 \"$1.tar\" | gzip >> \"$2\"";
    const char* cutShort = "tar -cf - -C \"$1\" Tarnwell | gzip > \"$1.gz\" && "
                           "head -c $(( $(wc -c < \"$1.gz\") - 20 )) \"$1.gz\" > \"$2\"";
    constexpr std::size_t kib = 1024;
    const std::uint64_t limit = kib * kib;
    struct Case
    {
        const char* name;
        fs::path archive;
        std::optional<std::string> reason;
    };
    const Case cases[] = {
        {"within the limit", release("within", 512 * kib, gzipped), std::nullopt},
        {"in two gzip members", release("members", 512 * kib, twoMembers), std::nullopt},
        // 8 MiB of zeros are some 8 KB packed.
        {"far past the limit", release("bomb", 8 * kib * kib, gzipped),
         UpdateMessages::unpacksTooLarge(limit)},
        {"cut short", release("cut", 1000, cutShort), std::string(UpdateMessages::unpackFailed)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path apps = scratch() / "Apps";
        fs::remove_all(apps);
        makeCopy(apps / "Tarnwell", "1.0.0");
        UpdateInstaller installer(apps / "Tarnwell", {.rename = {}, .unpackLimit = limit});
        EXPECT_EQ(stage(installer, c.archive, "2.0.0"), c.reason);
        EXPECT_EQ(installer.stagedVersion().has_value(), !c.reason.has_value());
        if (c.reason) {
            EXPECT_EQ(testing::fileNames(apps), std::vector<std::string>{"Tarnwell"});
        } else {
            EXPECT_EQ(installer.install(), std::nullopt);
            EXPECT_EQ(fs::file_size(apps / "Tarnwell" / "Contents" / "Resources" / "zeros"), 512U * 1024);
        }
    }
}

TEST_F(UpdateInstallerTest, AStartAfterAnInterruptedSwapPutsTheCopySetAsideBack)
{
    // A copy started beside the empty place (the launcher's and autostart's target is gone) finds
    // what the swap left.
    struct Case
    {
        const char* name;
        std::function<void(const fs::path& apps)> leave;
        std::vector<std::string> names; // beside the running copy "Other" afterwards
        std::string tarnwell;           // the version then in "Tarnwell"; empty: none
    };
    const Case cases[] = {
        {"set aside under its name",
         [](const fs::path& apps) {
             makeCopy(apps / ".Tarnwell-old-AbCd1234" / "Tarnwell", "1.0.0");
             makeCopy(apps / ".Tarnwell-update-EfGh5678" / "Tarnwell", "2.0.0");
         },
         {"Other", "Tarnwell"},
         "1.0.0"},
        {"set aside under its name, which is not Tarnwell",
         [](const fs::path& apps) { makeCopy(apps / ".Tarnwell-old-AbCd1234" / "Tarnwell Beta", "1.0.0"); },
         {"Other", "Tarnwell Beta"},
         ""},
        {"renamed aside itself, as earlier versions did",
         [](const fs::path& apps) {
             makeCopy(apps / ".Tarnwell-old-AbCd1234", "1.0.0");
             makeCopy(apps / ".Tarnwell-update-EfGh5678" / "Tarnwell", "2.0.0");
         },
         {"Other", "Tarnwell"},
         "1.0.0"},
        {"an incomplete copy",
         [](const fs::path& apps) { makeCopy(apps / ".Tarnwell-old-AbCd1234" / "Tarnwell", "1.0.0", false); },
         {"Other"},
         ""},
        {"a place taken since",
         [](const fs::path& apps) {
             makeCopy(apps / "Tarnwell", "3.0.0");
             makeCopy(apps / ".Tarnwell-old-AbCd1234" / "Tarnwell", "1.0.0");
         },
         {"Other", "Tarnwell"},
         "3.0.0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path apps = scratch() / c.name;
        makeCopy(apps / "Other", "1.0.0");
        c.leave(apps);
        UpdateInstaller(apps / "Other").removeLeftovers();
        EXPECT_EQ(testing::fileNames(apps), c.names);
        if (!c.tarnwell.empty()) {
            EXPECT_TRUE(UpdateInstaller::isCompleteCopy(apps / "Tarnwell"));
            EXPECT_EQ(versionOf(apps / "Tarnwell"), infoOf(c.tarnwell));
        }
    }
}

} // namespace

} // namespace tarnwell::testing
