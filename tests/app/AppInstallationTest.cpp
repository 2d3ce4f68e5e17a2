// The installed-app rule and Info.json, on folders laid out in a scratch folder.

#include "app/AppInstallation.h"

#include "support/TestFiles.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;
using tarnwell::app::AppInstallation;
using tarnwell::testing::writeText;

class AppInstallationTest : public tarnwell::testing::ScratchFolderTest
{
protected:
    AppInstallationTest() : ScratchFolderTest("tw-installation") {}
};

// Each case has its own top folder, A to F, so no case sees another's Info.json. Together they pin
// the rule: the folder two levels above the executable must be spelled exactly "Contents" and hold
// Info.json as a file. The bundle's own name does not matter.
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
        // For "A/Tarnwell/Contents/bin/tarnwell-app" this is "A/Tarnwell/Contents/Info.json".
        const fs::path infoFile = executable.parent_path().parent_path() / "Info.json";
        if (!c.info.empty()) {
            writeText(infoFile, c.info);
        }
        // The case that sets this has an empty info text, so no file stands where the folder goes.
        if (c.infoIsFolder) {
            fs::create_directories(infoFile);
        }
        const AppInstallation installation(executable.string());
        EXPECT_EQ(installation.isInstalledApp(), c.installed);
        // For an installed copy the bundle is the folder above Contents; otherwise it falls back
        // to the executable's own folder.
        EXPECT_EQ(installation.bundlePath(), (scratch() / c.bundle).string());
        EXPECT_EQ(installation.executableFolder(), executable.parent_path().string());
        // Nothing on disk has changed since construction, so the fresh look must agree with the
        // first decision.
        EXPECT_EQ(installation.stillPresent(), c.installed);
    }
}

TEST_F(AppInstallationTest, InfoEntriesAreReadOnceAndOnlyAsText)
{
    const fs::path executable = scratch() / "Tarnwell/Contents/bin/tarnwell-app";
    writeText(executable, "");
    writeText(scratch() / "Tarnwell/Contents/Info.json",
              R"({"CFBundleShortVersionString": "1.2.0", "TWUpdateFeedURL": "https://example.test/feed",
                  "TWUpdatePublicKey": 42, "TWReleaseNotesBaseURL": null, "nested": {"a": "b"},
                  "flag": true, "empty": ""})");
    const AppInstallation installation(executable.string());
    ASSERT_TRUE(installation.isInstalledApp());
    EXPECT_EQ(installation.info("CFBundleShortVersionString"), "1.2.0");
    EXPECT_EQ(installation.info("TWUpdateFeedURL"), "https://example.test/feed");
    // An empty string is still text, so the entry is present and differs from an absent one.
    EXPECT_EQ(installation.info("empty"), "");
    // A number, null, an object, a boolean and a missing key all read as absent; 42 is not turned
    // into "42".
    for (const char* absent : {"TWUpdatePublicKey", "TWReleaseNotesBaseURL", "nested", "flag", "missing"}) {
        SCOPED_TRACE(absent);
        EXPECT_FALSE(installation.info(absent).has_value());
    }

    // Decided at start: a later edit of Info.json changes nothing.
    writeText(scratch() / "Tarnwell/Contents/Info.json", R"({"CFBundleShortVersionString": "9.9"})");
    EXPECT_EQ(installation.info("CFBundleShortVersionString"), "1.2.0");
}

// Being installed rests on Info.json being there, not on its content. The texts are an object cut
// off before its closing brace, valid JSON that is an array, and bytes that are not UTF-8.
TEST_F(AppInstallationTest, AMalformedInfoJsonLeavesAnInstalledCopyWithoutEntries)
{
    for (const char* text : {"{\"CFBundleShortVersionString\": \"1.2.0\"", "[\"1.2.0\"]", "\xff\xfe"}) {
        SCOPED_TRACE(text);
        const fs::path executable = scratch() / "Tarnwell/Contents/bin/tarnwell-app";
        writeText(executable, "");
        writeText(scratch() / "Tarnwell/Contents/Info.json", text);
        // Built anew in each round, after the file is written, because the entries are fixed at
        // construction.
        const AppInstallation installation(executable.string());
        EXPECT_TRUE(installation.isInstalledApp());
        EXPECT_FALSE(installation.info("CFBundleShortVersionString").has_value());
    }
}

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
    // The path worked out at construction is kept even while nothing exists there.
    EXPECT_EQ(installation.bundlePath(), (scratch() / "Tarnwell").string());
    fs::rename(scratch() / "Tarnwell moved", scratch() / "Tarnwell");
    // The same object finds the folder again, so an earlier absence must not be remembered.
    EXPECT_TRUE(installation.stillPresent());
}

// Needs no scratch folder: it looks at the running test program itself, through the default
// constructor.
TEST(AppInstallationRunning, TheTestProgramIsADevelopmentBuild)
{
    const AppInstallation installation;
    const std::string executable = AppInstallation::runningExecutable();
    ASSERT_FALSE(executable.empty());
    EXPECT_EQ(installation.executablePath(), executable);
    // Compares the files rather than the path texts, since /proc/self/exe is a symbolic link to
    // the program.
    EXPECT_TRUE(fs::equivalent(executable, "/proc/self/exe"));
    EXPECT_FALSE(installation.isInstalledApp());
    EXPECT_EQ(installation.bundlePath(), fs::path(executable).parent_path().string());
}

} // namespace
