// The installed-app rule and Info.json, on folders laid out in a scratch folder.

#include "store/update/AppInstallation.h"

#include "DesktopEntryReader.h"
#include "testsupport/TestFiles.h"
#include "testsupport/qt/ScopedEnvironment.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace tarnwell::testing {

namespace {

namespace fs = std::filesystem;
using tarnwell::store::AppInstallation;
using tarnwell::testing::writeText;

// Each test builds its own folders under scratch(), because AppInstallation decides from what is
// really on disk.
class AppInstallationTest : public tarnwell::testing::ScratchFolderTest
{
protected:
    AppInstallationTest() : ScratchFolderTest("tw-installation") {}
};

// A copy counts as installed when the folder two levels above the executable is named exactly
// Contents and holds Info.json as a file. The bundle is then the folder above Contents, so
// A/Tarnwell/Contents/bin/tarnwell-app gives A/Tarnwell. Otherwise it is the executable's own
// folder, so C/build/app/tarnwell-app gives C/build/app.
TEST_F(AppInstallationTest, TheInstalledAppRule)
{
    struct Case
    {
        const char* name;
        std::string executable; // relative to the scratch folder
        std::string info;       // Contents/Info.json's text; empty: no file
        bool infoIsFolder;
        bool installed;
        std::string bundle; // relative to the scratch folder
    };
    // The rows share one scratch folder, so each has its own top folder, A to F. An Info.json left
    // by one row can then not make a later row look installed.
    const Case cases[] = {
        {"installed", "A/Tarnwell/Contents/bin/tarnwell-app", "{}", false, true, "A/Tarnwell"},
        {"installed under any name", "B/My Apps/Tw 2/Contents/bin/tarnwell-app", "{}", false, true,
         "B/My Apps/Tw 2"},
        {"build tree", "C/build/app/tarnwell-app", "", false, false, "C/build/app"},
        {"Contents without Info.json", "D/Tarnwell/Contents/bin/tarnwell-app", "", false, false,
         "D/Tarnwell/Contents/bin"},
        {"Info.json is a folder", "E/Tarnwell/Contents/bin/tarnwell-app", "", true, false,
         "E/Tarnwell/Contents/bin"},
        {"folder not named Contents", "F/Tarnwell/contents/bin/tarnwell-app", "{}", false, false,
         "F/Tarnwell/contents/bin"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path executable = scratch() / c.executable;
        writeText(executable, "#!/bin/sh\n");
        const fs::path infoFile = executable.parent_path().parent_path() / "Info.json";
        if (!c.info.empty()) {
            writeText(infoFile, c.info);
        }
        // Something named Info.json does exist in this row, so a test for mere existence would
        // wrongly accept it. The expected result needs a look at the file type.
        if (c.infoIsFolder) {
            fs::create_directories(infoFile);
        }
        // Must come after the files are laid out, because the installed rule is decided in the
        // constructor.
        const AppInstallation installation(executable.string());
        EXPECT_EQ(installation.isInstalledApp(), c.installed);
        EXPECT_EQ(installation.bundlePath(), (scratch() / c.bundle).string());
        EXPECT_EQ(installation.executableFolder(), executable.parent_path().string());
        // For a copy that was not installed at the start, the answer is false even though its
        // executable is there.
        EXPECT_EQ(installation.stillPresent(), c.installed);
    }
}

// Only JSON strings become entries. The number 42, null, an object and true all read as absent,
// just like a key that is not there, so callers need no type checks of their own.
TEST_F(AppInstallationTest, InfoEntriesAreReadOnceAndOnlyAsText)
{
    const fs::path executable = scratch() / "Tarnwell/Contents/bin/tarnwell-app";
    writeText(executable, "");
    writeText(scratch() / "Tarnwell/Contents/Info.json",
              R"({"CFBundleShortVersionString": "1.2.0", "TWUpdateFeedURL": "https://example.test/feed",
                  "TWUpdatePublicKey": 42, "TWReleaseNotesBaseURL": null, "nested": {"a": "b"},
                  "flag": true, "empty": ""})");
    const AppInstallation installation(executable.string());
    // Stops here on failure, since the entries below mean nothing for a copy that is not
    // installed.
    ASSERT_TRUE(installation.isInstalledApp());
    EXPECT_EQ(installation.info("CFBundleShortVersionString"), "1.2.0");
    EXPECT_EQ(installation.info("TWUpdateFeedURL"), "https://example.test/feed");
    EXPECT_EQ(installation.info("empty"), "");
    for (const char* absent : {"TWUpdatePublicKey", "TWReleaseNotesBaseURL", "nested", "flag", "missing"}) {
        SCOPED_TRACE(absent);
        EXPECT_FALSE(installation.info(absent).has_value());
    }

    // Decided at start: a later edit of Info.json changes nothing.
    writeText(scratch() / "Tarnwell/Contents/Info.json", R"({"CFBundleShortVersionString": "9.9"})");
    EXPECT_EQ(installation.info("CFBundleShortVersionString"), "1.2.0");
}

// Being installed depends on Info.json being there, not on its content. The three texts fail in
// different ways: an object without its closing brace, valid JSON whose top level is an array, and
// bytes that are not UTF-8.
TEST_F(AppInstallationTest, AMalformedInfoJsonLeavesAnInstalledCopyWithoutEntries)
{
    for (const char* text : {"{\"CFBundleShortVersionString\": \"1.2.0\"", "[\"1.2.0\"]", "\xff\xfe"}) {
        SCOPED_TRACE(text);
        const fs::path executable = scratch() / "Tarnwell/Contents/bin/tarnwell-app";
        writeText(executable, "");
        writeText(scratch() / "Tarnwell/Contents/Info.json", text);
        // The path is the same in each pass, but the entries are read once per object, so each
        // text needs a new one.
        const AppInstallation installation(executable.string());
        EXPECT_TRUE(installation.isInstalledApp());
        EXPECT_FALSE(installation.info("CFBundleShortVersionString").has_value());
    }
}

// Two kinds of answer are told apart here: stillPresent() goes back to the disk on each call,
// while bundlePath() keeps what the constructor found, even when that folder is gone.
TEST_F(AppInstallationTest, StillPresentLooksAgainEachTime)
{
    const fs::path executable = scratch() / "Tarnwell/Contents/bin/tarnwell-app";
    writeText(executable, "");
    writeText(scratch() / "Tarnwell/Contents/Info.json", "{}");
    const AppInstallation installation(executable.string());
    EXPECT_TRUE(installation.stillPresent());
    // The folder is moved away while running, then put back.
    fs::rename(scratch() / "Tarnwell", scratch() / "Tarnwell moved");
    EXPECT_FALSE(installation.stillPresent());
    EXPECT_EQ(installation.bundlePath(), (scratch() / "Tarnwell").string());
    fs::rename(scratch() / "Tarnwell moved", scratch() / "Tarnwell");
    EXPECT_TRUE(installation.stillPresent());
}

TEST_F(AppInstallationTest, TheLauncherEntryOfAnInstalledCopy)
{
    tarnwell::testing::ScopedEnvironment environment;
    environment.set("HOME", (scratch() / "home").string());
    environment.set("XDG_DATA_HOME", (scratch() / "data home").string());
    const fs::path entry = scratch() / "data home/applications/tarnwell.desktop";
    // Checked before anything is written: if the path ignored XDG_DATA_HOME, the steps below would
    // write and delete an entry outside the scratch folder.
    ASSERT_EQ(AppInstallation::launcherEntryPath(), entry.string());

    // A development build lists nothing.
    const AppInstallation development((scratch() / "build/app/tarnwell-app").string());
    // This path has no Contents folder above it, so the copy is not installed and the call reports
    // false without creating the file.
    EXPECT_FALSE(development.writeLauncherEntry());
    EXPECT_FALSE(fs::exists(entry));

    // Spaces, double quotes, a dollar sign and a percent sign all have a meaning inside Exec, so
    // each must be escaped for the path to come back unchanged.
    const fs::path bundle = scratch() / "home/Applications/Tw \"$x\" 100%";
    const fs::path executable = bundle / "Contents/bin/tarnwell-app";
    writeText(executable, "");
    writeText(bundle / "Contents/Info.json", "{}");
    AppInstallation installed(executable.string());
    ASSERT_TRUE(installed.writeLauncherEntry());
    const auto keys = tarnwell::testing::readDesktopEntry(tarnwell::testing::readText(entry));
    EXPECT_EQ(keys.at("Type"), "Application");
    EXPECT_EQ(keys.at("Name"), "Tarnwell");
    EXPECT_EQ(keys.at("Icon"), (bundle / "Contents/Resources/icons/tarnwell.svg").string());
    // The whole path must come back as one argument. Split at its spaces, it would give several.
    EXPECT_EQ(tarnwell::testing::parseExec(keys.at("Exec")), std::vector<std::string>{executable.string()});

    // Unchanged text is not written again.
    const auto inode = [&] {
        struct stat status
        {
        };
        ::stat(entry.c_str(), &status);
        return status.st_ino;
    };
    const auto before = inode();
    ASSERT_TRUE(installed.writeLauncherEntry());
    // A file replaced by a new one renamed over it gets another inode, so an equal number shows
    // that the entry was not replaced.
    EXPECT_EQ(inode(), before);

    // Uninstalling removes an entry that starts this copy, and leaves one naming another.
    const std::string ours = tarnwell::testing::readText(entry);
    // Removal goes by the program that Exec names, not by the file name, which is the same for
    // both copies.
    const std::string other = "[Desktop Entry]\nExec=\"/elsewhere/Tarnwell/Contents/bin/tarnwell-app\"\n";
    writeText(entry, other);
    installed.removeLauncherEntry();
    EXPECT_EQ(tarnwell::testing::readText(entry), other);
    writeText(entry, ours);
    installed.removeLauncherEntry();
    EXPECT_FALSE(fs::exists(entry));
    // Nothing to remove is no failure.
    installed.removeLauncherEntry();
}

// Without an argument the constructor takes the running program. The test program does not sit in
// a Contents/bin folder, so its own folder is the bundle path.
TEST(AppInstallationRunning, TheTestProgramIsADevelopmentBuild)
{
    const AppInstallation installation;
    const std::string executable = AppInstallation::runningExecutable();
    ASSERT_FALSE(executable.empty());
    EXPECT_EQ(installation.executablePath(), executable);
    // Compares the files themselves rather than the spelling of the two paths.
    EXPECT_TRUE(fs::equivalent(executable, "/proc/self/exe"));
    EXPECT_FALSE(installation.isInstalledApp());
    EXPECT_EQ(installation.bundlePath(), fs::path(executable).parent_path().string());
}

} // namespace

} // namespace tarnwell::testing
