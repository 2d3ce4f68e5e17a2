/*
 * Checks how the agent side names the engine it runs from, copies it into the runtime folder under
 * the data folder, and remembers which application the copy came from. The engine path and the
 * root are handed over when the engine is built, so a test that changes them calls rebuild()
 * before asking again, while changes to files on disk are seen by the next call. The connection
 * record and the removed-application answer are read back from JSON files in the same root. The
 * last two tests need no engine, since they call static functions on plain paths and on a made-up
 * process folder.
 */
#include "EngineAgentsFixture.h"

#include <filesystem>

namespace tarnwell::testing {

using namespace tarnwell::integration;

namespace {

using Runtime = AgentWorld;

// The inode tells a replaced file from one left alone, even when the bytes are equal. A failed
// stat leaves the zeroed struct, so a missing path gives 0.
ino_t inodeOf(const std::string& path)
{
    struct stat info = {};
    stat(path.c_str(), &info);
    return info.st_ino;
}

} // namespace

TEST_F(Runtime, EngineIdAndApplicationFolder)
{
    EXPECT_EQ(agents().runtime().engineID(), "current");
    EXPECT_EQ(agents().runtime().bundledApp(), PathNames::resolved(app));
    EXPECT_EQ(agents().runtime().engineVersion(), "1.2.0");

    // Without the Info.json marker the folder is no application.
    fs::remove(app + "/Contents/Info.json");
    // No rebuild() here: the marker is looked up again on each call. Without it the version falls
    // back to the engine's own "0.5.2".
    EXPECT_EQ(agents().runtime().bundledApp(), std::nullopt);
    EXPECT_EQ(agents().runtime().engineVersion(), "0.5.2");

    // One level too shallow.
    writeText(app + "/Contents/Info.json", R"({"CFBundleShortVersionString": 3})");
    // The marker is back in place, so the engine's position alone must rule the application out:
    // it sits directly in Contents instead of Contents/Helpers.
    engineBinary = app + "/Contents/tarnwell";
    writeText(engineBinary, "x", fs::perms::owner_all);
    rebuild();
    EXPECT_EQ(agents().runtime().bundledApp(), std::nullopt);
    EXPECT_EQ(agents().runtime().engineVersion(), "0.5.2");

    // Running from a copy in the runtime folder: the folder's name is the id.
    engineBinary = root + "/runtime/abc/tarnwell";
    writeText(engineBinary, "x", fs::perms::owner_all);
    rebuild();
    EXPECT_EQ(agents().runtime().engineID(), "abc");

    // Nothing is written at this path, so asking for the id has to throw.
    engineBinary = scratch() + "/missing/tarnwell";
    rebuild();
    try {
        (void)agents().runtime().engineID();
        ADD_FAILURE() << "no error";
    } catch (const EngineError& error) {
        EXPECT_EQ(error.kind(), "OSError");
        EXPECT_EQ(error.message(), "The policy engine is missing. Reinstall Tarnwell.");
    }
    // Unlike engineID(), these two answer false for a missing engine instead of throwing.
    EXPECT_FALSE(agents().runtime().engineInstalled());
    EXPECT_FALSE(agents().runtime().engineStale());
}

TEST_F(Runtime, PrepareCopiesOnceAndUpdatesInPlace)
{
    const std::string copy = root + "/runtime/current/tarnwell";
    agents().runtime().prepareRuntime();
    // This inode is the baseline: a second prepare with equal contents must keep it, and a refresh
    // after a change must not.
    const auto firstInode = inodeOf(copy);
    EXPECT_TRUE(agents().runtime().engineInstalled());
    EXPECT_FALSE(agents().runtime().engineStale());

    agents().runtime().prepareRuntime();
    EXPECT_EQ(inodeOf(copy), firstInode);

    // The new script is as long as the old one, 17 bytes, and differs in one digit, so comparing
    // sizes would not show that the copy is stale.
    writeText(engineBinary, "#!/bin/sh\nexit 2\n", fs::perms::owner_all);
    EXPECT_TRUE(agents().runtime().engineStale());
    agents().runtime().refreshEngine();
    // A different inode means the copy was swapped for a new file, not overwritten, so a process
    // still running the old one keeps its contents.
    EXPECT_NE(inodeOf(copy), firstInode);
    EXPECT_EQ(readText(copy), "#!/bin/sh\nexit 2\n");
    // The source is 0700, so the copy's mode is set on its own and not carried over.
    EXPECT_EQ(modeOf(copy), 0755u);
    EXPECT_FALSE(agents().runtime().engineStale());
    // No temporary file is left beside the copy.
    EXPECT_EQ(std::distance(fs::directory_iterator(root + "/runtime/current"), fs::directory_iterator()), 1);
}

TEST_F(Runtime, RefreshWithoutInstalledCopyDoesNothing)
{
    // Refreshing only updates a copy that is already there; it must not even create the data
    // folder.
    agents().runtime().refreshEngine();
    EXPECT_FALSE(fs::exists(root));
}

TEST_F(Runtime, FolderInTheWayIsMovedAsideAndPrunedLater)
{
    // A folder takes the name the engine copy needs, so a plain copy or rename onto it would fail.
    fs::create_directories(root + "/runtime/current/tarnwell");
    agents().runtime().prepareRuntime();
    EXPECT_TRUE(fs::is_regular_file(root + "/runtime/current/tarnwell"));
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(root + "/runtime")) {
        names.push_back(entry.path().filename().string());
    }
    // Directory iteration has no fixed order. After sorting, "current" comes first because it is a
    // prefix of the other name.
    std::sort(names.begin(), names.end());
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[0], "current");
    EXPECT_EQ(names[1].rfind("current.previous-", 0), 0u);
    // No agent settings name the folder moved aside, so pruning may delete it.
    agents().pruneRuntimes();
    EXPECT_FALSE(fs::exists(root + "/runtime/" + names[1]));
}

TEST_F(Runtime, LinkedEngineIsCopiedAsAFile)
{
    const std::string link = scratch() + "/bin/tarnwell";
    fs::create_directories(scratch() + "/bin");
    fs::create_symlink(engineBinary, link);
    engineBinary = link;
    rebuild();
    // The copy must hold the bytes of the link's target. Setting the copy's mode must not reach
    // the original through the link, which would turn its 0700 into 0755.
    agents().runtime().prepareRuntime();
    const std::string copy = root + "/runtime/current/tarnwell";
    EXPECT_FALSE(fs::is_symlink(copy));
    EXPECT_EQ(readText(copy), "#!/bin/sh\nexit 0\n");
    // The original keeps its own mode.
    EXPECT_EQ(modeOf(app + "/Contents/Helpers/tarnwell"), 0700u);
}

TEST_F(Runtime, InstalledCopyKeepsTheRecordedApplication)
{
    agents().runtime().prepareRuntime();
    // The engine now runs from the installed copy, which has no application folder around it.
    // Preparing again must keep the application recorded the first time, or appRemoved() would
    // have nothing to check.
    engineBinary = root + "/runtime/current/tarnwell";
    rebuild();
    agents().runtime().prepareRuntime();
    EXPECT_EQ(JSON::parse(readText(root + "/runtime.json")),
              JSON::parse(R"({"id": "current", "executable": "tarnwell", "app": ")" +
                          PathNames::resolved(app) + R"("})"));
    EXPECT_FALSE(agents().runtime().appRemoved());
    // A marker that cannot be looked at is not a removed application: the hooks keep enforcing.
    fs::rename(app + "/Contents", app + "/Contents.moved");
    // The link points to itself, so looking up the marker fails with a loop error and not with "no
    // such file". Only the latter, after remove_all below, counts as removed.
    fs::create_symlink("Contents", app + "/Contents");
    EXPECT_FALSE(agents().runtime().appRemoved());
    fs::remove_all(app);
    EXPECT_TRUE(agents().runtime().appRemoved());
}

TEST_F(Runtime, AppRemovedNeedsARecordedApplication)
{
    // With no record, an empty application path or unreadable JSON, there is no known application
    // that could have gone, so the answer stays false.
    EXPECT_FALSE(agents().runtime().appRemoved());
    writeText(root + "/runtime.json", R"({"id": "current", "app": ""})");
    EXPECT_FALSE(agents().runtime().appRemoved());
    writeText(root + "/runtime.json", "not json");
    EXPECT_FALSE(agents().runtime().appRemoved());
}

TEST_F(Runtime, ConnectionRecordKeepsOnlyAgentNumbers)
{
    // "other" is no known agent and the "codex" value is no number, so only "claude" is left.
    writeText(root + "/connections.json", R"({"other": 1, "codex": "x", "claude": 17})");
    EXPECT_EQ(JSON::format(JSONValue(agents().runtime().connectionTimes())), "{\n  \"claude\": 17\n}");
    // The time comes from the fixture's clock. The file is written from the filtered record, so
    // "other" disappears, and 17 stays an integer beside the new decimal value.
    agents().runtime().recordConnection("codex", EngineRuntime::Record::connected);
    EXPECT_EQ(readText(root + "/connections.json"), "{\n  \"claude\": 17,\n  \"codex\": 1800000000.0\n}\n");
    agents().runtime().recordConnection("claude", EngineRuntime::Record::removed);
    EXPECT_EQ(readText(root + "/connections.json"), "{\n  \"codex\": 1800000000.0\n}\n");
}

TEST(RuntimeProcesses, ApplicationExecutableMatcher)
{
    struct Case
    {
        const char* path;
        bool match;
    };
    // Linux adds " (deleted)" to the exe link of a process whose file was removed, as happens in
    // an update, so that form must match too. The name must match to its end and sit in
    // Contents/bin.
    const Case cases[] = {
        {"/home/u/Applications/Tarnwell/Contents/bin/tarnwell-app", true},
        {"/home/u/Applications/Tarnwell/Contents/bin/tarnwell-app (deleted)", true},
        {"/opt/x/Contents/bin/tarnwell-app2", false},
        {"/usr/bin/tarnwell-app", false},
        {"/home/u/Tarnwell/Contents/Helpers/tarnwell", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(EngineRuntime::isAppExecutable(c.path), c.match);
    }
}

class ProcessFolder : public tarnwell::testing::ScratchFolderTest
{
protected:
    ProcessFolder() : ScratchFolderTest("tw-proc-") {}
};

TEST_F(ProcessFolder, ScansNumericProcessEntries)
{
    // The scan takes the folder to read as an argument, so a scratch folder can stand for /proc.
    const std::string proc = scratch().string();
    fs::create_directories(proc + "/12");
    fs::create_symlink("/usr/bin/bash", proc + "/12/exe");
    fs::create_directories(proc + "/self");
    // This link would match, but "self" is not a process number and must be skipped. Entry 12 is
    // numeric but runs another program, so the first answer is false.
    fs::create_symlink("/x/Contents/bin/tarnwell-app", proc + "/self/exe");
    EXPECT_FALSE(EngineRuntime::appIsRunning(proc));
    fs::create_directories(proc + "/40");
    // The target does not exist, so the match has to come from the link's text and not from
    // opening the file.
    fs::create_symlink("/x/Tarnwell/Contents/bin/tarnwell-app (deleted)", proc + "/40/exe");
    EXPECT_TRUE(EngineRuntime::appIsRunning(proc));
}

} // namespace tarnwell::testing
