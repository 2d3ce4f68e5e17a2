// Launch at login through the autostart entry, in a scratch XDG_CONFIG_HOME. The entry is read
// back with the tests' own reader of the desktop-entry rules.

#include "store/desktop/AutostartLoginItem.h"

#include "DesktopEntryReader.h"
#include "store/desktop/DesktopEntry.h"
#include "testsupport/Fifo.h"
#include "testsupport/TestFiles.h"
#include "testsupport/qt/Fakes.h"
#include "testsupport/qt/ScopedEnvironment.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace tarnwell::testing {

namespace {

namespace fs = std::filesystem;
using tarnwell::store::AutostartLoginItem;
using tarnwell::testing::readText;
using tarnwell::testing::writeText;
using LoginStatus = tarnwell::uimodel::PlatformInfo::LoginStatus;
using tarnwell::testing::parseExec;
using tarnwell::testing::readDesktopEntry;

// Mirrors the two layouts: an installed copy runs from Contents/bin inside its bundle, a
// development build straight from its folder. Nothing is created on disk, so a bundle path may
// hold characters that no real folder here needs to have.
tarnwell::testing::FakeInstallation installationAt(bool installed, const std::string& bundle)
{
    tarnwell::testing::FakeInstallation installation;
    installation.installed = installed;
    installation.bundle = bundle;
    installation.executableDir = installed ? bundle + "/Contents/bin" : bundle;
    return installation;
}

// HOME and XDG_CONFIG_HOME both point into the scratch folder, which keeps the tests away from the
// autostart entry of whoever runs them.
class AutostartLoginItemTest : public tarnwell::testing::ScratchFolderTest
{
protected:
    AutostartLoginItemTest() : ScratchFolderTest("tw-autostart") {}

    void SetUp() override
    {
        ScratchFolderTest::SetUp();
        m_environment.set("HOME", (scratch() / "home").string());
        m_environment.set("XDG_CONFIG_HOME", (scratch() / "config").string());
    }

    // Spelled out here rather than asked of AutostartLoginItem, so an entry written to the wrong
    // place is noticed.
    [[nodiscard]] fs::path entry() const { return scratch() / "config/autostart/tarnwell.desktop"; }

    tarnwell::testing::ScopedEnvironment m_environment;
    tarnwell::testing::FakeUrlOpener m_opener;
};

// Each folder goes through setEnabled() into the file and back through a separate reader. The
// names hold characters with a meaning to a shell, to Exec quoting or to the line format. One that
// was missed would change the program started at login or add a line to the entry.
TEST_F(AutostartLoginItemTest, OddProgramPathsParseBackToExactlyThatProgram)
{
    const std::vector<std::string> folders = {
        "/opt/Tarnwell",
        "/home/me/My Apps/Tarnwell",
        "/tmp/\"; rm -rf ~",
        "/tmp/`rm -rf ~`/$(id)/$HOME/${PATH}",
        "/tmp/back\\slash\\\\double\\",
        "/tmp/100%/%f %u %%/%",
        "/tmp/'single' \"double\"",
        "/tmp/line\nbreak\ttab\rreturn",
        "/tmp/#;=[]<>|&*?()~",
        "/tmp/é ü 日本 ’",
        "/tmp/\\s\\n\\t \\\" \\$",
    };
    for (const std::string& folder : folders) {
        SCOPED_TRACE(folder);
        const auto installation = installationAt(true, folder);
        AutostartLoginItem item(installation, &m_opener);
        const std::string program = folder + "/Contents/bin/tarnwell-app";
        ASSERT_EQ(item.programPath(), program);
        ASSERT_TRUE(item.setEnabled(true));
        EXPECT_EQ(item.status(), LoginStatus::enabled);

        // The six newlines end the group header and the five keys. The path stands in both Icon
        // and Exec, so the folder with a raw line break would give eight if it were not escaped.
        const std::string text = readText(entry());
        // Exactly one line per key: nothing in the path broke a line.
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 6);
        const auto keys = readDesktopEntry(text);
        EXPECT_EQ(keys.size(), 5U);
        EXPECT_EQ(keys.at("Type"), "Application");
        EXPECT_EQ(keys.at("Name"), "Tarnwell");
        // Icon is a plain string value: it gets the escapes for backslashes and line breaks, but
        // not the quoting and percent doubling of Exec.
        EXPECT_EQ(keys.at("Icon"), folder + "/Contents/Resources/icons/tarnwell.svg");
        EXPECT_EQ(keys.at("X-GNOME-Autostart-enabled"), "true");
        const auto arguments = parseExec(keys.at("Exec"));
        // Must hold before the value is dereferenced below.
        ASSERT_TRUE(arguments.has_value()) << keys.at("Exec");
        EXPECT_EQ(*arguments, std::vector<std::string>{program});
    }
}

// Two layers apply in this order. First the program is put in double quotes, with a backslash
// before each quote, dollar sign, backtick and backslash, and with percent signs doubled. Then the
// string rule doubles every backslash and writes a line break as \n. One backslash thus becomes
// two, then four. In the other order a line break would end up with two backslashes before its n.
TEST_F(AutostartLoginItemTest, ExecQuotingAsWritten)
{
    struct Case
    {
        std::string program;
        std::string exec; // as it stands in the file
    };
    const Case cases[] = {
        {"/opt/Tarnwell/Contents/bin/tarnwell-app", R"("/opt/Tarnwell/Contents/bin/tarnwell-app")"},
        {"/a b/x", R"("/a b/x")"},
        {"/a\"b", R"("/a\\"b")"},
        {"/a$b`c", R"("/a\\$b\\`c")"},
        {"/a\\b", R"("/a\\\\b")"},
        {"/100%", R"("/100%%")"},
        {"/a\nb", R"("/a\nb")"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        EXPECT_EQ(tarnwell::store::DesktopEntry::execValue(c.program), c.exec);
    }
}

// A bell, a delete character and a lone Latin-1 byte, which is not valid UTF-8, have no form in an
// entry. Tabs and line breaks differ: they have escapes and are accepted. The refusal comes before
// any writing, so no partial entry is left to be read at login.
TEST_F(AutostartLoginItemTest, APathNoEntryCanHoldIsRefusedAndNothingIsWritten)
{
    for (const std::string& folder :
         {std::string("/tmp/bell\x07"), std::string("/tmp/del\x7f"), std::string("/tmp/latin1-\xe9")}) {
        SCOPED_TRACE(folder);
        const auto installation = installationAt(true, folder);
        AutostartLoginItem item(installation, &m_opener);
        EXPECT_FALSE(item.setEnabled(true));
        EXPECT_FALSE(fs::exists(entry()));
        EXPECT_EQ(item.status(), LoginStatus::disabled);
    }
}

// Opening a FIFO for reading normally blocks until a writer comes, so a plain read would hang the
// application as it starts. The entry must be opened without waiting, or its type checked first.
TEST_F(AutostartLoginItemTest, AFifoAtTheEntryIsNeverWaitedOn)
{
    fs::create_directories(entry().parent_path());
    tarnwell::testing::FifoTrap fifo(entry());
    ASSERT_TRUE(fifo.made());
    // An installed copy reads its entry as it starts (to follow a moved folder) and for the status.
    const auto installation = installationAt(true, "/opt/Tarnwell");
    AutostartLoginItem item(installation, &m_opener);
    EXPECT_EQ(item.status(), LoginStatus::disabled);
    // Asked only after the constructor and status() have both had their chance to read.
    EXPECT_FALSE(fifo.stop()) << "the login item waited on the FIFO";
    // Switching it on puts a real entry in its place.
    ASSERT_TRUE(item.setEnabled(true));
    // Opening the FIFO for writing could block as well, and would leave it a FIFO. A regular file
    // here shows that it was replaced, not written into.
    EXPECT_EQ(fs::status(entry()).type(), fs::file_type::regular);
    EXPECT_EQ(item.status(), LoginStatus::enabled);
}

// One item serves all rows, so status() has to read the file on each call. An existing entry
// counts as enabled unless its main group says Hidden=true or X-GNOME-Autostart-enabled=false.
// Spaces around the equals sign do not matter, and keys of other groups are ignored.
TEST_F(AutostartLoginItemTest, StatusFollowsTheEntry)
{
    const auto installation = installationAt(true, "/opt/Tarnwell");
    AutostartLoginItem item(installation, &m_opener);
    const std::string ours =
        "[Desktop Entry]\nType=Application\nExec=\"/opt/Tarnwell/Contents/bin/tarnwell-app\"\n";
    struct Case
    {
        const char* name;
        std::optional<std::string> text;
        LoginStatus status;
    };
    const Case cases[] = {
        {"no entry", std::nullopt, LoginStatus::disabled},
        {"plain entry", ours, LoginStatus::enabled},
        {"hidden", ours + "Hidden=true\n", LoginStatus::disabled},
        {"hidden false", ours + "Hidden=false\n", LoginStatus::enabled},
        {"switched off", ours + "X-GNOME-Autostart-enabled=false\n", LoginStatus::disabled},
        {"switched off with spaces", ours + "X-GNOME-Autostart-enabled = false\n", LoginStatus::disabled},
        {"switched on", ours + "X-GNOME-Autostart-enabled=true\n", LoginStatus::enabled},
        {"another group's Hidden", ours + "[Desktop Action x]\nHidden=true\n", LoginStatus::enabled},
        {"empty file", "", LoginStatus::enabled},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the entry of the row before. In the first pass neither the file nor its folder
        // exists, which remove() reports as false without throwing.
        std::filesystem::remove(entry());
        if (c.text) {
            writeText(entry(), *c.text);
        }
        EXPECT_EQ(item.status(), c.status);
    }
}

// Goes through the whole cycle with one item: off, on, hidden from outside, on again, off, and off
// once more.
TEST_F(AutostartLoginItemTest, RegisterAndUnregister)
{
    const auto installation = installationAt(true, "/opt/Tarnwell");
    AutostartLoginItem item(installation, &m_opener);
    EXPECT_EQ(item.status(), LoginStatus::disabled);
    // The autostart folder does not exist yet.
    ASSERT_FALSE(fs::exists(scratch() / "config/autostart"));
    // Has to create the missing autostart folder itself before it can write the entry.
    ASSERT_TRUE(item.setEnabled(true));
    EXPECT_EQ(item.status(), LoginStatus::enabled);
    // Registering again over a hidden entry replaces it whole.
    writeText(entry(), readText(entry()) + "Hidden=true\n");
    // The added line falls into the entry's only group, so it counts and switches the entry off.
    EXPECT_EQ(item.status(), LoginStatus::disabled);
    ASSERT_TRUE(item.setEnabled(true));
    EXPECT_EQ(item.status(), LoginStatus::enabled);
    // No temporary file is left beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(scratch() / "config/autostart"), fs::directory_iterator()),
              1);

    ASSERT_TRUE(item.setEnabled(false));
    // Switching off deletes the file; it does not leave one marked as hidden.
    EXPECT_FALSE(fs::exists(entry()));
    EXPECT_EQ(item.status(), LoginStatus::disabled);
    // Removing what is not there is no failure.
    EXPECT_TRUE(item.setEnabled(false));
}

// Both failures come from the file system, not from the path, and must come back as false rather
// than as an exception.
TEST_F(AutostartLoginItemTest, FailuresAreReported)
{
    const auto installation = installationAt(true, "/opt/Tarnwell");
    AutostartLoginItem item(installation, &m_opener);
    // The autostart folder's place is taken by a file: nothing can be written.
    writeText(scratch() / "config/autostart", "not a folder");
    EXPECT_FALSE(item.setEnabled(true));
    // The file has to go first, or create_directories() below would throw on finding it in the
    // place of a folder.
    std::filesystem::remove(scratch() / "config/autostart");
    // The entry's place is taken by a folder that cannot be removed as a file.
    std::filesystem::create_directories(entry() / "inside");
    EXPECT_FALSE(item.setEnabled(false));
}

// A development build may share the home folder with an installed copy. Switching on would point
// the login entry at the build, and switching off would delete the installed copy's entry, so both
// are refused.
TEST_F(AutostartLoginItemTest, ADevelopmentBuildIsUnavailableAndLeavesTheEntryAlone)
{
    // An entry of the installed copy is there.
    const std::string installed = "[Desktop Entry]\nExec=\"/opt/Tarnwell/Contents/bin/tarnwell-app\"\n";
    writeText(entry(), installed);
    const auto development = installationAt(false, (scratch() / "build/app").string());
    AutostartLoginItem item(development, &m_opener);
    EXPECT_EQ(item.status(), LoginStatus::unavailable);
    EXPECT_FALSE(item.setEnabled(true));
    EXPECT_FALSE(item.setEnabled(false));
    EXPECT_EQ(readText(entry()), installed);
}

// The constructor rewrites an entry when three things hold: the copy is installed, the entry is
// enabled, and its Exec does not name this program. This is how launch at login survives a moved
// folder. An entry the user switched off stays off, whatever program it names.
TEST_F(AutostartLoginItemTest, AnInstalledCopyRepointsAnEnabledEntryNamingAnotherProgram)
{
    const std::string program = "/home/me/Applications/Tarnwell/Contents/bin/tarnwell-app";
    struct Case
    {
        const char* name;
        std::string text;
        bool installed;
        bool rewritten;
    };
    // Exec is compared after parsing, not as text, so an unquoted path to the same program counts
    // as ours. The Comment line in those rows would be lost in a rewrite, which makes an unneeded
    // one visible.
    const Case cases[] = {
        {"moved copy", "[Desktop Entry]\nExec=\"/home/me/Downloads/Tarnwell/Contents/bin/tarnwell-app\"\n",
         true, true},
        {"no Exec", "[Desktop Entry]\nType=Application\n", true, true},
        {"ours, quoted another way",
         "[Desktop Entry]\nComment=kept\nExec=/home/me/Applications/Tarnwell/Contents/bin/tarnwell-app\n",
         true, false},
        {"ours", "[Desktop Entry]\nComment=kept\nExec=\"" + program + "\"\n", true, false},
        {"switched off", "[Desktop Entry]\nExec=/elsewhere/tarnwell-app\nX-GNOME-Autostart-enabled=false\n",
         true, false},
        {"hidden", "[Desktop Entry]\nExec=/elsewhere/tarnwell-app\nHidden=true\n", true, false},
        {"development build", "[Desktop Entry]\nExec=/elsewhere/tarnwell-app\n", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeText(entry(), c.text);
        const auto installation = installationAt(c.installed, "/home/me/Applications/Tarnwell");
        // Building the item is the whole action under test, so the entry must be written before
        // this line and read back after it.
        const AutostartLoginItem item(installation, &m_opener);
        const std::string now = readText(entry());
        if (c.rewritten) {
            // The entry is replaced whole with the standard text, not patched in its Exec line.
            EXPECT_EQ(now, AutostartLoginItem::entryText(
                               program, "/home/me/Applications/Tarnwell/Contents/Resources/icons/"
                                        "tarnwell.svg"));
        } else {
            EXPECT_EQ(now, c.text);
        }
    }
}

// The autostart folder lies in XDG_CONFIG_HOME when that is an absolute path. When it is unset or
// relative, $HOME/.config takes its place, so a relative value cannot make the folder depend on
// the current directory.
TEST_F(AutostartLoginItemTest, TheFolderFollowsTheConfigHome)
{
    struct Case
    {
        const char* name;
        std::optional<std::string> configHome;
        fs::path folder;
    };
    const Case cases[] = {
        {"set", (scratch() / "config").string(), scratch() / "config/autostart"},
        {"unset", std::nullopt, scratch() / "home/.config/autostart"},
        {"empty", "", scratch() / "home/.config/autostart"},
        {"relative, so ignored", "relative/config", scratch() / "home/.config/autostart"},
    };
    const auto installation = installationAt(true, "/opt/Tarnwell");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Lives for one pass and overrides the value set by the fixture. HOME keeps its scratch
        // value, so the fallback rows stay inside the scratch folder.
        tarnwell::testing::ScopedEnvironment environment;
        if (c.configHome) {
            environment.set("XDG_CONFIG_HOME", *c.configHome);
        } else {
            environment.unset("XDG_CONFIG_HOME");
        }
        EXPECT_EQ(AutostartLoginItem::autostartFolder(), c.folder.string());
        // Built after the variable is changed, so that it works with this row's folder.
        AutostartLoginItem item(installation, &m_opener);
        EXPECT_EQ(item.folder(), c.folder.string());
        // The opener is shared by all passes. Emptying its list lets the check below demand
        // exactly one opened address.
        m_opener.opened.clear();
        item.openSettings();
        // Created first, then opened.
        EXPECT_TRUE(fs::is_directory(c.folder));
        EXPECT_EQ(m_opener.opened, std::vector<std::string>{"file://" + c.folder.string()});
    }
}

} // namespace

} // namespace tarnwell::testing
