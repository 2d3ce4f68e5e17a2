// The release archive as a user meets it: unpacked into ~/Applications, the Tarnwell folder has
// the installed layout and its engine needs no library (no Qt). The started application lists
// itself in the launcher, points an enabled autostart entry of an older copy at itself, and the
// agents it connects run a copy of its own engine that knows the installed folder.

#include "DesktopFixture.h"
#include "core/JSONValue.h"
#include "core/Shell.h"
#include "store/desktop/DesktopEntry.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace tarnwell::testing {

namespace {

namespace fs = std::filesystem;

class Package : public DesktopTest
{
};

// What the Exec line of an entry file starts.
std::optional<std::string> program(const std::string& entry)
{
    const auto keys = store::DesktopEntry::read(entry);
    if (!keys || !keys->contains("Exec")) {
        return std::nullopt;
    }
    return store::DesktopEntry::execProgram(keys->at("Exec"));
}

TEST_F(Package, UnpackedIntoApplicationsItRunsFromItsFolder)
{
    std::string folder;
    std::string archive;
    ASSERT_TRUE(installPackage(folder, &archive));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^Tarnwell-%1-linux-[a-z0-9_]+\\.tar\\.gz$")
                                       .arg(QRegularExpression::escape(QStringLiteral(TW_PROJECT_VERSION))))
                    .match(QString::fromStdString(fs::path(archive).filename().string()))
                    .hasMatch())
        << archive;

    const std::string installedApp = folder + "/Contents/bin/tarnwell-app";
    const std::string engine = folder + "/Contents/Helpers/tarnwell";
    for (const std::string& executable : {installedApp, engine}) {
        EXPECT_TRUE(QFileInfo(QString::fromStdString(executable)).isExecutable()) << executable;
    }
    for (const char* file :
         {"Resources/icons/tarnwell.svg", "Resources/icons/tarnwell-256.png", "Resources/tarnwell.desktop.in",
          "Resources/fonts/OFL-BarlowCondensed.txt", "Resources/fonts/LICENSE-Apache-2.0.txt",
          "Resources/icons/COPYRIGHT-MaterialIcons.txt"}) {
        EXPECT_TRUE(fs::is_regular_file(folder + "/Contents/" + file)) << file;
    }
    EXPECT_EQ(readText(folder + "/Contents/Info.json"),
              "{\n  \"CFBundleShortVersionString\": \"" TW_PROJECT_VERSION "\"\n}\n");

    // The engine is copied into the data folder and run by the agents' hooks: no Qt, and no
    // library beside the C library's own.
    QProcess ldd;
    ldd.setProcessChannelMode(QProcess::MergedChannels);
    ldd.start(QStringLiteral("ldd"), {QString::fromStdString(engine)});
    ASSERT_TRUE(ldd.waitForFinished(30'000));
    const QString libraries = QString::fromLocal8Bit(ldd.readAll());
    EXPECT_FALSE(libraries.contains(QStringLiteral("Qt"), Qt::CaseInsensitive)) << libraries.toStdString();
    EXPECT_FALSE(libraries.contains(QStringLiteral("libstdc++"))) << libraries.toStdString();

    // Launch at login was turned on in a copy that ran from Downloads.
    const std::string autostart = home + "/.config/autostart/tarnwell.desktop";
    writeText(autostart,
              "[Desktop Entry]\nType=Application\nName=Tarnwell\nExec=\"" + home +
                  "/Downloads/Tarnwell/Contents/bin/tarnwell-app\"\nX-GNOME-Autostart-enabled=true\n");

    addStandInAgents();
    writeSchedule(R"({"workingEnabled": false, "limitEnabled": false, "breaksEnabled": false})");
    ASSERT_NO_FATAL_FAILURE(startServices(true));
    ASSERT_NO_FATAL_FAILURE(startApp(installedApp));
    ASSERT_TRUE(eventually([&] { return shownWindow().has_value() && trayMenu().has_value(); }));
    screenshot("installed");
    ASSERT_TRUE(finishOnboarding(false));

    // The hooks run the data folder's copy of the installed engine, which records the installed
    // folder as its application.
    const auto command = hookCommand("claude", "PreToolUse");
    ASSERT_TRUE(command.has_value());
    const std::vector<std::string> words = core::Shell::split(*command);
    ASSERT_GE(words.size(), 3u) << *command;
    EXPECT_EQ(words[0], "env");
    const std::string& engineCopy = words[2];
    EXPECT_TRUE(engineCopy.starts_with(data + "/")) << engineCopy;
    EXPECT_EQ(readText(engineCopy), readText(engine));
    const core::JSONValue runtime = core::JSON::parse(readText(data + "/runtime.json"));
    ASSERT_NE(runtime.objectValue(), nullptr);
    const core::JSONValue* recorded = runtime.objectValue()->get("app");
    ASSERT_NE(recorded, nullptr);
    ASSERT_NE(recorded->stringValue(), nullptr);
    EXPECT_EQ(*recorded->stringValue(), folder);
    const HookRun allowed = runHook(*command, "PreToolUse");
    EXPECT_EQ(allowed.status, 0) << allowed.err;
    EXPECT_TRUE(eventually([&] { return program(autostart) == installedApp; }))
        << program(autostart).value_or("none");
    EXPECT_TRUE(eventually(
        [&] { return program(home + "/.local/share/applications/tarnwell.desktop") == installedApp; }));
    EXPECT_EQ(store::DesktopEntry::read(home + "/.local/share/applications/tarnwell.desktop")->at("Icon"),
              folder + "/Contents/Resources/icons/tarnwell.svg");
    // An installed copy, without a feed and key in its Info.json, offers no update check.
    for (const MenuEntry& entry : trayMenu()->visibleEntries()) {
        EXPECT_NE(entry.label, QStringLiteral("Check for Updates…"));
    }
}

} // namespace

} // namespace tarnwell::testing
