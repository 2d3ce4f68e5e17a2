// Launch at login through the autostart entry, in a scratch XDG_CONFIG_HOME. The entry is read
// back with this test's own reader of the desktop-entry rules (string escapes, then quoting, then
// field codes), so a writer that quotes wrongly cannot agree with itself.

#include "app/AutostartLoginItem.h"

#include "app/FakeUrlOpener.h"
#include "app/ScopedEnvironment.h"
#include "support/TestFiles.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using tarnwell::app::AutostartLoginItem;
using tarnwell::testing::readText;
using tarnwell::testing::writeText;
using LoginStatus = tarnwell::uimodel::PlatformInfo::LoginStatus;

// An installation made of two constructor values. It does not touch the disk, so tests can name
// program folders that do not exist, including ones with odd characters, and switch between an
// installed copy and a development build with one flag.
class FakeInstallation final : public tarnwell::app::Installation
{
public:
    FakeInstallation(bool installed, std::string bundle) : m_installed(installed), m_bundle(std::move(bundle))
    {
    }
    [[nodiscard]] bool isInstalledApp() const override { return m_installed; }
    [[nodiscard]] std::string bundlePath() const override { return m_bundle; }
    [[nodiscard]] std::string executableFolder() const override
    {
        // Mirrors the real layout: an installed copy keeps its program in Contents/bin, a
        // development build directly in its folder.
        return m_installed ? m_bundle + "/Contents/bin" : m_bundle;
    }
    [[nodiscard]] std::optional<std::string> info(std::string_view) const override { return std::nullopt; }
    [[nodiscard]] bool stillPresent() const override { return m_installed; }

private:
    bool m_installed;
    std::string m_bundle;
};

// ---- A reader of desktop entries, written from the format's rules --------------------------

// The keys of the [Desktop Entry] group, values with the string escapes undone.
std::map<std::string, std::string> readDesktopEntry(const std::string& text)
{
    std::map<std::string, std::string> keys;
    std::string group;
    std::size_t start = 0;
    while (start < text.size()) {
        // When the last line has no newline, find returns npos and min clamps it to the text's
        // size; start then lands past the end and the loop stops.
        const std::size_t end = std::min(text.find('\n', start), text.size());
        const std::string line = text.substr(start, end - start);
        start = end + 1;
        if (line.empty() || line[0] == '#') {
            continue;
        }
        if (line[0] == '[') {
            group = line;
            continue;
        }
        const std::size_t equals = line.find('=');
        // The group is empty until the first header, so keys before it are dropped along with
        // those of other groups.
        if (group != "[Desktop Entry]" || equals == std::string::npos) {
            continue;
        }
        std::string value;
        // Nothing is trimmed around the equals sign: a space written there would become part of
        // the key or the value and show up in the comparisons.
        const std::string raw = line.substr(equals + 1);
        for (std::size_t i = 0; i < raw.size(); ++i) {
            if (raw[i] != '\\') {
                value += raw[i];
                continue;
            }
            // Steps onto the character after the backslash. The file's /a\\"b becomes /a\"b here,
            // which is still quoted for Exec; parseExec then reduces it to /a"b.
            if (++i == raw.size()) {
                ADD_FAILURE() << "a backslash ends the value";
                break;
            }
            static const std::map<char, char> escapes{
                {'s', ' '}, {'n', '\n'}, {'t', '\t'}, {'r', '\r'}, {'\\', '\\'}};
            const auto known = escapes.find(raw[i]);
            if (known == escapes.end()) {
                // The failure is recorded without stopping the test, and the unknown pair is left
                // out of the value.
                ADD_FAILURE() << "unknown string escape \\" << raw[i];
                continue;
            }
            value += known->second;
        }
        // A repeated key replaces the earlier value, so duplicates cannot be seen in the map's
        // size.
        keys[line.substr(0, equals)] = value;
    }
    return keys;
}

// The argument vector of an Exec value (escapes already undone): arguments split at spaces,
// double-quoted arguments with \" \` \$ \\ undone, reserved characters refused outside quotes,
// then %% as a literal percent sign and any other field code refused.
std::optional<std::vector<std::string>> parseExec(const std::string& exec)
{
    // A space is not in this list because it ends an unquoted argument. Neither is the percent
    // sign, which is handled after unquoting for both kinds of argument.
    const std::string reserved = "\t\n\"'\\><~|&;$*?#()`";
    std::vector<std::string> arguments;
    std::size_t i = 0;
    while (i < exec.size()) {
        if (exec[i] == ' ') {
            ++i;
            continue;
        }
        std::string argument;
        if (exec[i] == '"') {
            ++i;
            while (true) {
                if (i == exec.size()) {
                    return std::nullopt; // unterminated quote
                }
                if (exec[i] == '"') {
                    ++i;
                    break;
                }
                if (exec[i] == '\\') {
                    if (i + 1 == exec.size() ||
                        std::string("\"`$\\").find(exec[i + 1]) == std::string::npos) {
                        return std::nullopt; // a backslash that quotes nothing it may
                    }
                    // Skips the backslash; the character it quotes is then appended below like any
                    // other, so an escaped quote does not end the argument.
                    ++i;
                } else if (exec[i] == '`' || exec[i] == '$') {
                    return std::nullopt; // must be escaped inside quotes
                }
                argument += exec[i++];
            }
            // After a closing quote just a space or the end may follow, so "a"b is refused rather
            // than joined into one argument.
            if (i < exec.size() && exec[i] != ' ') {
                return std::nullopt; // text glued to a quoted argument
            }
        } else {
            while (i < exec.size() && exec[i] != ' ') {
                if (reserved.find(exec[i]) != std::string::npos) {
                    return std::nullopt;
                }
                argument += exec[i++];
            }
        }
        // Field codes come last, on the unquoted text, so percent signs count the same inside and
        // outside quotes. "/100%%" becomes "/100%", while "%f" or a single percent sign at the end
        // refuses the whole value.
        std::string expanded;
        for (std::size_t k = 0; k < argument.size(); ++k) {
            if (argument[k] != '%') {
                expanded += argument[k];
            } else if (k + 1 < argument.size() && argument[k + 1] == '%') {
                expanded += '%';
                ++k;
            } else {
                return std::nullopt; // a field code the entry must not hold
            }
        }
        arguments.push_back(expanded);
    }
    // An empty value, or one of spaces alone, gives an empty vector, not an absent one.
    return arguments;
}

class AutostartLoginItemTest : public tarnwell::testing::ScratchFolderTest
{
protected:
    AutostartLoginItemTest() : ScratchFolderTest("tw-autostart") {}

    void SetUp() override
    {
        ScratchFolderTest::SetUp();
        // HOME is redirected too because the folder falls back to HOME/.config when
        // XDG_CONFIG_HOME is unusable; without this a test could reach the real user's autostart
        // entry.
        m_environment.set("HOME", (scratch() / "home").string());
        m_environment.set("XDG_CONFIG_HOME", (scratch() / "config").string());
    }

    [[nodiscard]] fs::path entry() const { return scratch() / "config/autostart/tarnwell.desktop"; }

    tarnwell::testing::ScopedEnvironment m_environment;
    tarnwell::testing::FakeUrlOpener m_opener;
};

// A round trip: the path goes through setEnabled into the file, and readDesktopEntry and parseExec
// bring it back. The result must be a single argument equal to the program, so a path can neither
// split into several arguments nor smuggle in a field code.
TEST_F(AutostartLoginItemTest, OddProgramPathsParseBackToExactlyThatProgram)
{
    // The folders cover spaces, both kinds of quotes, shell substitutions, backslashes, percent
    // signs, line breaks, reserved characters, text beyond ASCII, and text that already looks
    // escaped and so must be escaped once more.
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
        const FakeInstallation installation(true, folder);
        AutostartLoginItem item(installation, &m_opener);
        const std::string program = folder + "/Contents/bin/tarnwell-app";
        ASSERT_EQ(item.programPath(), program);
        ASSERT_TRUE(item.setEnabled(true));
        // The entry from the previous folder is still there on later rounds, so this alone would
        // not show that the new one was written; the Exec comparison below does.
        EXPECT_EQ(item.status(), LoginStatus::enabled);

        const std::string text = readText(entry());
        // Exactly one line per key: nothing in the path broke a line.
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 6);
        const auto keys = readDesktopEntry(text);
        // Five keys and the group header account for the six newlines counted above. A raw newline
        // from the path, or a repeated key, would raise that count.
        EXPECT_EQ(keys.size(), 5U);
        EXPECT_EQ(keys.at("Type"), "Application");
        EXPECT_EQ(keys.at("Name"), "Tarnwell");
        // Icon is a plain string value, so it takes the string escapes but neither Exec's quoting
        // nor its doubled percent signs; undoing the escapes must already give the exact path.
        EXPECT_EQ(keys.at("Icon"), folder + "/Contents/Resources/icons/tarnwell.svg");
        EXPECT_EQ(keys.at("X-GNOME-Autostart-enabled"), "true");
        const auto arguments = parseExec(keys.at("Exec"));
        ASSERT_TRUE(arguments.has_value()) << keys.at("Exec");
        EXPECT_EQ(*arguments, std::vector<std::string>{program});
    }
}

// Pins the exact characters, where the round trip above would accept any equivalent spelling. Two
// layers apply in order: Exec quoting, then string escapes. For /a\b the quoting gives /a\\b and
// the escapes double that to four backslashes; for /a"b the quote becomes \" and then \\". A
// newline needs the second layer alone and ends up as \n.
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
        EXPECT_EQ(AutostartLoginItem::execValue(c.program), c.exec);
    }
}

// The bell and delete characters have no string escape, unlike newline, tab and carriage return,
// and a lone 0xE9 byte is not valid UTF-8. The refusal must come before anything is written, so
// neither a file nor an enabled status is left behind.
TEST_F(AutostartLoginItemTest, APathNoEntryCanHoldIsRefusedAndNothingIsWritten)
{
    for (const std::string& folder :
         {std::string("/tmp/bell\x07"), std::string("/tmp/del\x7f"), std::string("/tmp/latin1-\xe9")}) {
        SCOPED_TRACE(folder);
        const FakeInstallation installation(true, folder);
        AutostartLoginItem item(installation, &m_opener);
        EXPECT_FALSE(item.setEnabled(true));
        EXPECT_FALSE(fs::exists(entry()));
        EXPECT_EQ(item.status(), LoginStatus::disabled);
    }
}

// One item serves all the cases while the file changes beneath it, so status has to read the entry
// on each call. The file's presence means enabled, even when it is empty; Hidden=true or
// X-GNOME-Autostart-enabled=false turns it off, but just inside the [Desktop Entry] group.
TEST_F(AutostartLoginItemTest, StatusFollowsTheEntry)
{
    const FakeInstallation installation(true, "/opt/Tarnwell");
    AutostartLoginItem item(installation, &m_opener);
    // Has neither switch, so each case's extra line is the one thing that decides its status.
    const std::string ours =
        "[Desktop Entry]\nType=Application\nExec=\"/opt/Tarnwell/Contents/bin/tarnwell-app\"\n";
    struct Case
    {
        const char* name;
        // Absent means no file at all, which differs from an empty text: the first is disabled,
        // the second enabled.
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
        // Clears the previous case's entry. Removing a path that does not exist returns false
        // without throwing, so the first round is fine.
        std::filesystem::remove(entry());
        if (c.text) {
            writeText(entry(), *c.text);
        }
        EXPECT_EQ(item.status(), c.status);
    }
}

TEST_F(AutostartLoginItemTest, RegisterAndUnregister)
{
    const FakeInstallation installation(true, "/opt/Tarnwell");
    AutostartLoginItem item(installation, &m_opener);
    EXPECT_EQ(item.status(), LoginStatus::disabled);
    // The autostart folder does not exist yet.
    ASSERT_FALSE(fs::exists(scratch() / "config/autostart"));
    // Has to create the missing autostart folder itself.
    ASSERT_TRUE(item.setEnabled(true));
    EXPECT_EQ(item.status(), LoginStatus::enabled);
    // Registering again over a hidden entry replaces it whole.
    writeText(entry(), readText(entry()) + "Hidden=true\n");
    EXPECT_EQ(item.status(), LoginStatus::disabled);
    // Were the old text kept or appended to, its Hidden=true would still hold and the status below
    // would stay disabled.
    ASSERT_TRUE(item.setEnabled(true));
    EXPECT_EQ(item.status(), LoginStatus::enabled);
    // No temporary file is left beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(scratch() / "config/autostart"), fs::directory_iterator()),
              1);

    // Switching off deletes the entry rather than marking it hidden.
    ASSERT_TRUE(item.setEnabled(false));
    EXPECT_FALSE(fs::exists(entry()));
    EXPECT_EQ(item.status(), LoginStatus::disabled);
    // Removing what is not there is no failure.
    EXPECT_TRUE(item.setEnabled(false));
}

TEST_F(AutostartLoginItemTest, FailuresAreReported)
{
    const FakeInstallation installation(true, "/opt/Tarnwell");
    AutostartLoginItem item(installation, &m_opener);
    // The autostart folder's place is taken by a file: nothing can be written.
    writeText(scratch() / "config/autostart", "not a folder");
    EXPECT_FALSE(item.setEnabled(true));
    // The file has to go first, or the folders below could not be created in its place.
    std::filesystem::remove(scratch() / "config/autostart");
    // The entry's place is taken by a folder that cannot be removed as a file.
    std::filesystem::create_directories(entry() / "inside");
    // The child folder matters: a plain remove can delete an empty folder, but not one with
    // something in it.
    EXPECT_FALSE(item.setEnabled(false));
}

// A development build must not touch the entry that an installed copy may own. Both directions are
// refused, so even switching off reports failure, where an installed copy reports success with no
// entry present.
TEST_F(AutostartLoginItemTest, ADevelopmentBuildIsUnavailableAndLeavesTheEntryAlone)
{
    // An entry of the installed copy is there.
    const std::string installed = "[Desktop Entry]\nExec=\"/opt/Tarnwell/Contents/bin/tarnwell-app\"\n";
    writeText(entry(), installed);
    const FakeInstallation development(false, (scratch() / "build/app").string());
    AutostartLoginItem item(development, &m_opener);
    EXPECT_EQ(item.status(), LoginStatus::unavailable);
    EXPECT_FALSE(item.setEnabled(true));
    EXPECT_FALSE(item.setEnabled(false));
    // The text is compared whole, so a rewrite that merely kept the same meaning would fail too.
    EXPECT_EQ(readText(entry()), installed);
}

// An entry is rewritten when three things hold: the copy is installed, the entry is enabled, and
// its Exec does not name this program. A missing Exec counts as naming another program. Entries
// that are switched off or hidden stay as they are, so a moved copy does not turn launch at login
// back on.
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
    // The "Comment=kept" lines show that a matching entry is left alone, since a rewrite would
    // drop them. The unquoted variant shows that the program named is compared, not the spelling
    // of the Exec line.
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
        const FakeInstallation installation(c.installed, "/home/me/Applications/Tarnwell");
        // Construction alone does the rewriting; no method is called on the item, so the entry
        // must be in place before this line.
        const AutostartLoginItem item(installation, &m_opener);
        const std::string now = readText(entry());
        if (c.rewritten) {
            // A rewritten entry is the full standard text for the new program and icon; nothing of
            // the old entry is carried over.
            EXPECT_EQ(now, AutostartLoginItem::entryText(
                               program, "/home/me/Applications/Tarnwell/Contents/Resources/icons/"
                                        "tarnwell.svg"));
        } else {
            EXPECT_EQ(now, c.text);
        }
    }
}

// XDG_CONFIG_HOME counts when it holds an absolute path. Unset, empty and relative values all lead
// to .config under HOME, which the fixture has pointed into the scratch folder.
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
    const FakeInstallation installation(true, "/opt/Tarnwell");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Made anew for each case, on top of the values the fixture has set.
        tarnwell::testing::ScopedEnvironment environment;
        if (c.configHome) {
            environment.set("XDG_CONFIG_HOME", *c.configHome);
        } else {
            environment.unset("XDG_CONFIG_HOME");
        }
        EXPECT_EQ(AutostartLoginItem::autostartFolder(), c.folder.string());
        AutostartLoginItem item(installation, &m_opener);
        // The opener is shared by all cases, so without this the second case would find two
        // addresses in the list.
        m_opener.opened.clear();
        item.openSettings();
        // Created first, then opened.
        EXPECT_TRUE(fs::is_directory(c.folder));
        EXPECT_EQ(m_opener.opened, std::vector<std::string>{"file://" + c.folder.string()});
    }
}

} // namespace
