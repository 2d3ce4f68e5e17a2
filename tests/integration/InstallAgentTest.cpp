/*
 * Runs connect and disconnect for both agents against real files and checks what is left on disk.
 * A connect edits the agent's own settings file and also sets up the engine copy, the launcher and
 * the records under the data folder; a disconnect takes out only the entries that belong to
 * Tarnwell. Settings are backed up before an existing file is changed, and input that is refused
 * must be refused before the first write. Most checks compare exact text, with the resolved data
 * folder filled into the fixtures. The last tests run the written command in a shell and prune
 * engine copies that no settings name any more.
 */
#include "EngineAgentsFixture.h"
#include "core/Shell.h"

#include <filesystem>
#include <unistd.h>

namespace tarnwell::testing {

using namespace tarnwell::integration;

namespace {

// Two equal values mean the file was not touched: the inode shows a replacement with the same
// bytes, and the bytes show a change made in place.
struct FileIdentity
{
    ino_t inode = 0;
    std::string bytes;
    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

FileIdentity identity(const std::string& path)
{
    struct stat info = {};
    stat(path.c_str(), &info);
    return {info.st_ino, readText(path)};
}

using InstallAgent = AgentWorld;

} // namespace

TEST_F(InstallAgent, FreshConnectWritesExactFilesLauncherAndRecords)
{
    // Both agents share one data folder, so the second connect must add to the records of the
    // first and leave its settings alone.
    agents().installAgent("claude", HookChange::connect);
    agents().installAgent("codex", HookChange::connect);

    EXPECT_EQ(readText(claudeSettings()), fixture("claude-settings-fresh.json", resolvedRoot()));
    EXPECT_EQ(readText(codexHooks()), fixture("codex-hooks-fresh.json", resolvedRoot()));
    EXPECT_EQ(modeOf(claudeSettings()), 0600u);
    EXPECT_EQ(modeOf(codexHooks()), 0600u);
    // There was no settings file before, so there was nothing to back up.
    EXPECT_TRUE(backupsIn(home + "/.claude").empty());

    const std::string launcher = root + "/tarnwell";
    // The launcher fixes the data folder through env and uses exec, so the engine takes the
    // shell's place and its exit status reaches the caller directly. The quoted "$@" keeps
    // arguments with spaces whole.
    EXPECT_EQ(readText(launcher), "#!/bin/sh\nexec env TARNWELL_HOME=" + resolvedRoot() + " " +
                                      resolvedRoot() + "/runtime/current/tarnwell \"$@\"\n");
    // The launcher is for the owner alone, while the engine copy below is 0755.
    EXPECT_EQ(modeOf(launcher), 0700u);

    const std::string copy = root + "/runtime/current/tarnwell";
    EXPECT_EQ(readText(copy), readText(engineBinary));
    EXPECT_EQ(modeOf(copy), 0755u);
    EXPECT_EQ(readText(root + "/runtime.json"),
              "{\n  \"id\": \"current\",\n  \"executable\": \"tarnwell\",\n  \"app\": \"" +
                  PathNames::resolved(app) + "\"\n}\n");
    EXPECT_EQ(modeOf(root + "/runtime.json"), 0600u);
    EXPECT_EQ(readText(root + "/connections.json"),
              "{\n  \"claude\": 1800000000.0,\n  \"codex\": 1800000000.0\n}\n");
}

TEST_F(InstallAgent, SecondConnectWritesNothingAndKeepsTheConnectionTime)
{
    agents().installAgent("claude", HookChange::connect);
    const auto settingsBefore = identity(claudeSettings());
    const auto connectionsBefore = readText(root + "/connections.json");
    const auto runtimeCopy = identity(root + "/runtime/current/tarnwell");

    // An hour later a rewritten connection time would read 1800003600.0, so unchanged text proves
    // that the first time was kept.
    now += 3600;
    rebuild();
    agents().installAgent("claude", HookChange::connect);
    // Equal bytes are not enough here: the same inode shows that the file was not even replaced by
    // an identical one.
    EXPECT_EQ(identity(claudeSettings()), settingsBefore);
    EXPECT_EQ(readText(root + "/connections.json"), connectionsBefore);
    EXPECT_EQ(identity(root + "/runtime/current/tarnwell"), runtimeCopy);
    EXPECT_TRUE(backupsIn(home + "/.claude").empty());
}

TEST_F(InstallAgent, HandlerWithADecimalTimeoutIsNotOursAndIsRewritten)
{
    // Codex refuses a whole hooks.json whose timeout is not an integer, so our handler saved as 10.0
    // must neither count as installed nor be left in place by a reconnect.
    agents().installAgent("codex", HookChange::connect);
    const std::string fresh = readText(codexHooks());
    std::string decimal = fresh;
    // The search goes on from at + 1 because the text just edited still begins with the same
    // pattern; starting at the same place would loop forever.
    for (std::size_t at = decimal.find("\"timeout\": 10"); at != std::string::npos;
         at = decimal.find("\"timeout\": 10", at + 1)) {
        // The pattern is 13 characters long, so the insert lands right after the 10 and makes it
        // 10.0.
        decimal.insert(at + 13, ".0");
    }
    // If the fresh file held no such timeout, nothing would have been edited and the rest of the
    // test would prove nothing.
    ASSERT_NE(decimal, fresh);
    writeText(codexHooks(), decimal);

    const auto report = agents().agentDiagnostics("codex", JSONObject{}, Probe::skip);
    EXPECT_EQ(*report.get("installed"), JSONValue(false));

    agents().installAgent("codex", HookChange::connect);
    EXPECT_EQ(readText(codexHooks()), fresh);
    // The first connect created the file and needed no backup; the one backup is from the repair.
    EXPECT_EQ(backupsIn(home + "/.codex").size(), 1u);
}

TEST_F(InstallAgent, ForeignHooksAndKeysSurviveConnectAndDisconnect)
{
    const std::string original = fixture("claude-settings-foreign.json", resolvedRoot());
    // Group read is added so that a kept mode, 0640, can be told from the 0600 a new settings file
    // gets.
    writeText(claudeSettings(), original,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

    agents().installAgent("claude", HookChange::connect);
    EXPECT_EQ(readText(claudeSettings()), fixture("claude-settings-foreign-connected.json", resolvedRoot()));
    EXPECT_EQ(modeOf(claudeSettings()), 0640u);
    const auto backups = backupsIn(home + "/.claude");
    ASSERT_EQ(backups.size(), 1u);
    EXPECT_EQ(readText(home + "/.claude/" + backups[0]), original);
    // The backup does not take over the wider mode of the settings file; it is private to the
    // owner.
    EXPECT_EQ(modeOf(home + "/.claude/" + backups[0]), 0600u);
    // The first 24 characters are the settings file's name without its extension, followed by the
    // backup mark.
    EXPECT_EQ(backups[0].substr(0, 24), "settings.tarnwell-backup");
    // Only the length is compared, so the digits of the time stamp may differ but their layout may
    // not.
    EXPECT_EQ(backups[0].size(), std::string("settings.tarnwell-backup-20270115-084000-250000.json").size());

    // The clock moves on before the second change, and both changes leave a backup of their own,
    // two in all.
    now += 1;
    rebuild();
    agents().installAgent("claude", HookChange::disconnect);
    EXPECT_EQ(readText(claudeSettings()),
              fixture("claude-settings-foreign-disconnected.json", resolvedRoot()));
    EXPECT_EQ(backupsIn(home + "/.claude").size(), 2u);
    // Removing the last agent leaves an empty object; the record file itself is not deleted.
    EXPECT_EQ(readText(root + "/connections.json"), "{}\n");
}

TEST_F(InstallAgent, DisconnectRemovesEmptyHooksUnlessTheyStartedEmpty)
{
    // The two texts differ only in having an empty "hooks" at the start. The first disconnect
    // keeps that difference, but after a connect and disconnect both end as {"a": 1}, since
    // nothing remembers that "hooks" was there before.
    for (const std::string before : {R"({"hooks": {}, "a": 1})", R"({"a": 1})"}) {
        SCOPED_TRACE(before);
        // Nothing of ours in the file: an empty "hooks" stays, and the file is not rewritten.
        writeText(claudeSettings(), before);
        agents().installAgent("claude", HookChange::disconnect);
        EXPECT_EQ(readText(claudeSettings()), before);
        // Our entries were the only ones: the event keys and "hooks" go.
        agents().installAgent("claude", HookChange::connect);
        agents().installAgent("claude", HookChange::disconnect);
        const auto text = readText(claudeSettings());
        // The file has been rewritten by now and its spacing may differ from the start, so values
        // are compared and not text.
        EXPECT_EQ(JSON::parse(text), JSON::parse(R"({"a": 1})"));
    }
}

TEST_F(InstallAgent, DisconnectWithoutSettingsFileDoesNothing)
{
    // With nothing to remove, a disconnect must create neither the settings file nor the data
    // folder.
    agents().installAgent("codex", HookChange::disconnect);
    EXPECT_FALSE(fs::exists(codexHooks()));
    EXPECT_FALSE(fs::exists(root));
}

TEST_F(InstallAgent, UnsupportedShapesStopBeforeAnyWrite)
{
    struct Case
    {
        const char* settings;
        const char* message;
    };
    // The three shapes fail at different depths: "hooks" is a list, an event holds an object
    // instead of a list, and a group has no "hooks" list of its own.
    const Case cases[] = {
        {R"({"hooks": []})", "Hooks must be an object; repair the agent settings and scan again."},
        {R"({"hooks": {"PreToolUse": {}}})", "Hooks have an unsupported shape; no changes were made."},
        {R"({"hooks": {"UserPromptSubmit": [{"matcher": "*"}]}})",
         "Hooks have an unsupported shape; no changes were made."},
    };
    for (const auto& c : cases) {
        // Disconnect is refused like connect, because it too would have to rewrite a structure it
        // does not understand.
        for (const auto change : {HookChange::connect, HookChange::disconnect}) {
            SCOPED_TRACE(c.settings);
            writeText(claudeSettings(), c.settings);
            try {
                agents().installAgent("claude", change);
                ADD_FAILURE() << "no error";
            } catch (const EngineError& error) {
                EXPECT_EQ(error.kind(), "ValueError");
                EXPECT_EQ(error.message(), c.message);
            }
            EXPECT_EQ(readText(claudeSettings()), c.settings);
            EXPECT_TRUE(backupsIn(home + "/.claude").empty());
        }
    }
    // The settings are checked before the engine is copied, so even a refused connect leaves no
    // runtime folder.
    EXPECT_FALSE(fs::exists(root + "/runtime"));
}

TEST_F(InstallAgent, OldBackupsArePrunedToTheFiveNewest)
{
    const std::string folder = home + "/.claude";
    // Six old backups, dated 1 to 6 January, plus the one made by the connect below give seven.
    // The five newest are 3 to 6 January and the new one, so the first two go.
    for (int day = 1; day <= 6; ++day) {
        writeText(folder + "/settings.tarnwell-backup-2020010" + std::to_string(day) + "-000000-000000.json",
                  "{}");
    }
    // The ending is not .json, so this file is neither counted nor removed, although it is the
    // oldest. backupsIn() looks only for the mark in the name and still lists it, which makes six.
    writeText(folder + "/settings.tarnwell-backup-20000101-000000-000000.txt", "keep");
    writeText(claudeSettings(), R"({"a": 1})");
    agents().installAgent("claude", HookChange::connect);
    const auto backups = backupsIn(folder);
    ASSERT_EQ(backups.size(), 6u);
    EXPECT_EQ(backups[0], "settings.tarnwell-backup-20000101-000000-000000.txt");
    EXPECT_EQ(backups[1], "settings.tarnwell-backup-20200103-000000-000000.json");
    // The names sort by their time stamp, so the last is the new backup, holding the text from
    // before the connect.
    EXPECT_EQ(readText(folder + "/" + backups.back()), R"({"a": 1})");
}

TEST_F(InstallAgent, SymbolicLinkSettingsKeepTheLinkAndWriteItsTarget)
{
    const std::string dotfiles = scratch() + "/dotfiles";
    // The target has its own mode and lies outside the agent's folder, so the test can tell a
    // write through the link from a file put in the link's place.
    writeText(dotfiles + "/claude.json", R"({"a": 1})",
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    fs::create_directories(home + "/.claude");
    fs::create_symlink(dotfiles + "/claude.json", claudeSettings());
    agents().installAgent("claude", HookChange::connect);
    EXPECT_TRUE(fs::is_symlink(claudeSettings()));
    EXPECT_EQ(modeOf(dotfiles + "/claude.json"), 0640u);
    EXPECT_NE(readText(dotfiles + "/claude.json").find("hook --agent claude"), std::string::npos);
    // The backup goes beside the link, where the agent's settings are, and not into the folder of
    // the target.
    EXPECT_EQ(backupsIn(home + "/.claude").size(), 1u);
    EXPECT_TRUE(backupsIn(dotfiles).empty());

    // A link whose target does not exist yet: the link stays and the target is created.
    fs::create_directories(home + "/.codex");
    // Counted from home/.codex, the two steps up lead to the scratch folder, so the target is
    // dotfiles/new/codex-hooks.json. The folder "new" does not exist either and has to be created.
    fs::create_symlink("../../dotfiles/new/codex-hooks.json", codexHooks());
    agents().installAgent("codex", HookChange::connect);
    EXPECT_TRUE(fs::is_symlink(codexHooks()));
    EXPECT_EQ(readText(dotfiles + "/new/codex-hooks.json"),
              fixture("codex-hooks-fresh.json", resolvedRoot()));
}

TEST_F(InstallAgent, DanglingLinkInALinkedFolderIsWrittenWhereTheLinkPoints)
{
    // The settings folder is itself a link, so the dangling link's relative target counts from the
    // real folder, not from the path the settings were found under.
    const std::string real = scratch() + "/store/deep/claude";
    fs::create_directories(real);
    fs::create_directory_symlink(real, home + "/.claude");
    // From store/deep/claude the two steps up lead to store, giving store/dotfiles/settings.json.
    // Counted from home/.claude they would lead to the scratch folder itself, and the check below
    // makes sure no dotfiles folder appears there.
    fs::create_symlink("../../dotfiles/settings.json", real + "/settings.json");
    agents().installAgent("claude", HookChange::connect);

    EXPECT_TRUE(fs::is_symlink(real + "/settings.json"));
    EXPECT_EQ(readText(scratch() + "/store/dotfiles/settings.json"),
              fixture("claude-settings-fresh.json", resolvedRoot()));
    EXPECT_FALSE(fs::exists(scratch() + "/dotfiles"));
    // The agent reads the file through the link: the hooks are in place.
    EXPECT_EQ(*agents().agentDiagnostics("claude", JSONObject{}, Probe::skip).get("installed"),
              JSONValue(true));
}

TEST_F(InstallAgent, EmptyConfigVariablesCountAsUnset)
{
    // An empty value must lead to the default folder under home, not to a path built from an empty
    // name. The variable for Codex is set and moves hooks.json away from its default place.
    environment["CLAUDE_CONFIG_DIR"] = "";
    environment["CODEX_HOME"] = scratch() + "/codex-home";
    rebuild();
    agents().installAgent("claude", HookChange::connect);
    agents().installAgent("codex", HookChange::connect);
    EXPECT_TRUE(fs::exists(claudeSettings()));
    EXPECT_TRUE(fs::exists(scratch() + "/codex-home/hooks.json"));
    EXPECT_FALSE(fs::exists(codexHooks()));
}

TEST_F(InstallAgent, DataFolderWithEqualsSignIsRefusedBeforeAnyWrite)
{
    // The launcher and the hook commands run "env TARNWELL_HOME=... path". env takes every leading
    // word with "=" in it as an assignment, so an engine path under "/data=1" would be read as a
    // variable and never run. The second name holds a line break, which is a control character.
    for (const char* name : {"/data=1", "/data\nx"}) {
        SCOPED_TRACE(name);
        root = scratch() + name;
        rebuild();
        try {
            agents().installAgent("claude", HookChange::connect);
            ADD_FAILURE() << "no error";
        } catch (const EngineError& error) {
            EXPECT_EQ(error.message(),
                      "The Tarnwell data folder path can’t contain “=” or control characters. "
                      "Choose another folder.");
        }
        EXPECT_FALSE(fs::exists(root));
        EXPECT_FALSE(fs::exists(claudeSettings()));
    }
}

TEST_F(InstallAgent, OlderScriptFormIsReplaced)
{
    // This command has no env and no engine copy, yet it must be known as Tarnwell's own;
    // otherwise the connect would add a second handler beside it and the old script would go on
    // running.
    writeText(claudeSettings(), R"({"hooks": {"PreToolUse": [{"matcher": "*", "hooks": [
        {"type": "command", "command": "/usr/bin/python3 -I -B /old/tarnwell.py hook --agent claude --event PreToolUse"}]}]}})");
    agents().installAgent("claude", HookChange::connect);
    const auto settings = JSON::parse(readText(claudeSettings()));
    EXPECT_EQ(settings.objectValue()->object("hooks")->keys(),
              (std::vector<std::string>{"PreToolUse", "UserPromptSubmit"}));
    EXPECT_EQ(readText(claudeSettings()).find("tarnwell.py"), std::string::npos);
}

TEST_F(InstallAgent, WrittenCommandRunsThroughTheShell)
{
    // A data folder with a space and a quote, and an engine that reports what it was given.
    root = scratch() + "/my data/it's";
    writeText(engineBinary,
              "#!/bin/sh\nprintf '%s\\n' \"$TARNWELL_HOME\" \"$0\" \"$@\" > "
              "\"$TARNWELL_HOME/../seen.txt\"\nexit 2\n",
              fs::perms::owner_all);
    rebuild();
    agents().installAgent("claude", HookChange::connect);
    const auto settings = JSON::parse(readText(claudeSettings()));
    // The path leads from "hooks" to the event, its first group, that group's "hooks" list and the
    // first handler in it.
    const auto& handler = settings.objectValue()
                              ->object("hooks")
                              ->get("PreToolUse")
                              ->arrayValue()
                              ->at(0)
                              .objectValue()
                              ->get("hooks")
                              ->arrayValue()
                              ->at(0);
    const std::string command = *handler.objectValue()->get("command")->stringValue();
    // std::system already starts a shell, so the command is quoted once more to reach the inner sh
    // as one word. Only the inner shell then reads the quoting that the connect wrote around the
    // space and the apostrophe.
    const std::string line = "/bin/sh -c " + tarnwell::core::Shell::quote(command) + " </dev/null";
    const int status = std::system(line.c_str()); // NOLINT(bugprone-command-processor): as the agent runs it
    // The engine's 2 must come through env and both shells unchanged.
    EXPECT_EQ(WEXITSTATUS(status), 2);
    EXPECT_EQ(readText(scratch() + "/my data/seen.txt"),
              resolvedRoot() + "\n" + resolvedRoot() +
                  "/runtime/current/tarnwell\nhook\n--agent\nclaude\n--event\n"
                  "PreToolUse\n");

    // The launcher passes its arguments on unchanged.
    const std::string launch = tarnwell::core::Shell::join({root + "/tarnwell", "run", "--", "codex", "a b"});
    EXPECT_EQ(WEXITSTATUS(std::system(launch.c_str())), 2); // NOLINT(bugprone-command-processor)
    EXPECT_EQ(readText(scratch() + "/my data/seen.txt"),
              resolvedRoot() + "\n" + resolvedRoot() + "/runtime/current/tarnwell\nrun\n--\ncodex\na b\n");
}

TEST_F(InstallAgent, PruneRuntimesKeepsWhatIsStillNamed)
{
    agents().installAgent("claude", HookChange::connect);
    const std::string runtime = root + "/runtime";
    // Neither this folder nor current.previous-123 is named by any settings, so both must go,
    // while "current" stays because Claude's hooks run from it.
    fs::create_directories(runtime + "/old1");
    fs::create_directories(runtime + "/current.previous-123");
    fs::create_directories(runtime + "/.runtime-abcdefgh");
    fs::create_directories(runtime + "/named");
    writeText(runtime + "/plain-file", "x");
    // After pruning, this link points to nothing, but the directory listing still shows it.
    fs::create_directory_symlink(runtime + "/old1", runtime + "/link");
    // Codex's hooks name "named" through a foreign data folder word: still a copy in use.
    writeText(
        codexHooks(),
        R"({"hooks": {"PreToolUse": [{"hooks": [{"type": "command", "command": "env TARNWELL_HOME=/x )" +
            resolvedRoot() + R"(/runtime/named/tarnwell hook --agent codex"}]}]}})");

    agents().pruneRuntimes();
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(runtime)) {
        left.push_back(entry.path().filename().string());
    }
    std::sort(left.begin(), left.end());
    // Links and plain files are never removed; the folder a link points to is not kept by it.
    EXPECT_EQ(left,
              (std::vector<std::string>{".runtime-abcdefgh", "current", "link", "named", "plain-file"}));
}

TEST_F(InstallAgent, PruneRuntimesRemovesNothingWhenSettingsCannotBeRead)
{
    agents().installAgent("claude", HookChange::connect);
    fs::create_directories(root + "/runtime/old");
    // The list makes Codex's hooks unreadable, so nobody can tell which copies they use. Pruning
    // then keeps even "old", although Claude's settings are readable and do not name it.
    writeText(codexHooks(), R"({"hooks": []})");
    agents().pruneRuntimes();
    EXPECT_TRUE(fs::exists(root + "/runtime/old"));
    // A missing settings file is different from an unreadable one: it names no copy, so "old" can
    // go.
    fs::remove(codexHooks());
    agents().pruneRuntimes();
    EXPECT_FALSE(fs::exists(root + "/runtime/old"));
}

} // namespace tarnwell::testing
