/*
 * Checks how an agent's command-line tool is found and probed: the folders searched, the PATH a
 * probe gets, how version and feature output is read, and the report built from the answers.
 * FakeBin writes small scripts to disk for the lookup test. The report tests start no process:
 * ScriptedRunner gives details() a function that answers from a table and notes the calls. Such a
 * test fills the table first, passes run.runner(), then compares the report and, in some cases,
 * the calls.
 */
#include "integration/AgentDiscovery.h"

#include "integration/PathNames.h"
#include "testsupport/ScopedCurrentFolder.h"
#include "testsupport/TestFiles.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace tarnwell::testing {

using namespace tarnwell::integration;

namespace fs = std::filesystem;
using tarnwell::core::JSONValue;
namespace JSON = tarnwell::core::JSON;

namespace {

// Small executables in a fresh folder per test.
class FakeBin : public tarnwell::testing::ScratchFolderTest
{
protected:
    FakeBin() : ScratchFolderTest("tw-discovery-") {}
    // With executable set to false the file can be read but not run, which gives which() a file of
    // the right name that it has to pass over.
    std::string tool(const std::string& folder, const std::string& name, bool executable = true)
    {
        std::string path = root() + "/" + folder + "/" + name;
        tarnwell::testing::writeText(path, "#!/bin/sh\nexit 0\n",
                                     executable ? fs::perms::owner_all : fs::perms::owner_read);
        return path;
    }
    // Results are compared as whole strings, so the test builds its paths from this one spelling
    // of the scratch folder.
    [[nodiscard]] std::string root() const { return PathNames::resolved(scratch().string()); }
};

struct ScriptedRunner
{
    // Answers per executable and first argument; everything else fails to start.
    std::map<std::string, std::optional<std::pair<int, std::string>>> answers;
    std::vector<std::string> calls;

    AgentDiscovery::Runner runner()
    {
        // The function captures this, so the ScriptedRunner must outlive it. The arguments must
        // not be empty, because front() is read unchecked.
        return [this](const std::string& exe, const std::vector<std::string>& args,
                      const AgentDiscovery::Environment&,
                      double limit) -> std::optional<std::pair<int, std::string>> {
            EXPECT_EQ(limit, 3.0);
            // Noted before the lookup, so a call without an answer is counted too.
            calls.push_back(exe + " " + args.front());
            const auto found = answers.find(exe + " " + args.front());
            return found == answers.end() ? std::nullopt : found->second;
        };
    }
};

} // namespace

TEST(AgentDiscovery, SearchFoldersReplaceHomebrewWithLinuxbrew)
{
    // The comparison covers the order as well as the folders. Five of the seven lie below the home
    // folder, which is why two remain when it is empty.
    EXPECT_EQ(
        AgentDiscovery::defaultSearchDirectories("/h"),
        (std::vector<std::string>{"/h/.local/bin", "/h/.claude/local", "/home/linuxbrew/.linuxbrew/bin",
                                  "/usr/local/bin", "/h/.npm-global/bin", "/h/.bun/bin", "/h/.volta/bin"}));
    // No home folder: no folders below "/" in its place.
    EXPECT_EQ(AgentDiscovery::defaultSearchDirectories(""),
              (std::vector<std::string>{"/home/linuxbrew/.linuxbrew/bin", "/usr/local/bin"}));
    EXPECT_TRUE(AgentDiscovery::defaultDesktopCodexCandidates().empty());
}

TEST_F(FakeBin, WhichSearchesOnlyAbsolutePathFolders)
{
    const auto second = tool("b", "claude");
    tool("a", "claude", false);
    const auto relative = tool("rel", "codex");
    // The empty entries are skipped, a/claude is passed over because it lacks execute permission,
    // and the search goes on to b.
    EXPECT_EQ(AgentDiscovery::which("claude", {{"PATH", "::" + root() + "/a:" + root() + "/b:"}}), second);
    // An absolute path needs no PATH: it is returned as it is if it can be run, and otherwise
    // gives nothing.
    EXPECT_EQ(AgentDiscovery::which(second, {}), second);
    EXPECT_EQ(AgentDiscovery::which(root() + "/a/claude", {}), std::nullopt);
    // A relative entry would search the current folder; it is skipped.
    {
        // From this folder "rel" does lead to an existing rel/codex, so the empty result shows
        // that the entry was skipped and not merely that nothing was there.
        const tarnwell::testing::ScopedCurrentFolder inRoot(root());
        EXPECT_EQ(AgentDiscovery::which("codex", {{"PATH", "rel:."}}), std::nullopt);
    }
    EXPECT_EQ(AgentDiscovery::which("codex", {{"PATH", root() + "/rel"}}), relative);
}

TEST(AgentDiscovery, ProbeEnvironmentOrdersFoldersOnce)
{
    const std::vector<std::string> search{"/s1", "/usr/bin", "/s2"};
    const auto absent = AgentDiscovery::probeEnvironment("/opt/x/codex", search, {{"HOME", "/h"}});
    // The executable's own folder comes first, then the search folders, then the system folders
    // because PATH is absent. /usr/bin keeps its earlier place and is not repeated.
    EXPECT_EQ(absent.at("PATH"), "/opt/x:/s1:/usr/bin:/s2:/bin:/usr/sbin:/sbin");
    EXPECT_EQ(absent.at("HOME"), "/h");
    const auto given = AgentDiscovery::probeEnvironment("/s2/codex", search, {{"PATH", "/a::.:/s1:rel:/b:"}});
    // /s2 moves to the front as the executable's folder and is dropped from its later place. Of
    // the given PATH only /a and /b are added: /s1 is already there, and the empty and relative
    // entries are left out. No system folders are appended when PATH is set.
    EXPECT_EQ(given.at("PATH"), "/s2:/s1:/usr/bin:/a:/b");
}

TEST(AgentDiscovery, VersionTextIsTrimmedAndCut)
{
    EXPECT_EQ(AgentDiscovery::versionText("  2.1.349 (Claude Code)\n"), "2.1.349 (Claude Code)");
    // The bytes are a no-break space (U+00A0) and an ideographic space (U+3000), so trimming has
    // to know more than ASCII white space.
    EXPECT_EQ(AgentDiscovery::versionText("\xC2\xA0v1\xE3\x80\x80\r\n"), "v1");
    EXPECT_EQ(AgentDiscovery::versionText(std::string(200, 'x')), std::string(120, 'x'));
    // 119 ASCII characters then a two-byte letter: the letter is the 120th character, kept whole.
    const std::string accented = std::string(119, 'a') + "é" + "zz";
    // The limit counts characters, not bytes: this result is 121 bytes long.
    EXPECT_EQ(AgentDiscovery::versionText(accented), std::string(119, 'a') + "é");
}

TEST(AgentDiscovery, HooksFeatureLine)
{
    struct Case
    {
        const char* output;
        std::optional<bool> enabled;
    };
    // A line counts when it has exactly three words, the first being "hooks" and the last true or
    // false. Lines that do not fit are passed over, so in the fourth case the second line decides.
    const Case cases[] = {
        {"apply_patch  stable  true\nhooks  stable  true\n", true},
        {"hooks\tstable\tfalse   \n", false},
        {"hooks under development false\n", std::nullopt},
        {"hooks  stable  true extra\nhooks stable false\n", false},
        {"hooks  stable  maybe\n", std::nullopt},
        {"codex_hooks  stable  true\n", std::nullopt},
        {"hooks\nstable true\n", std::nullopt},
        {"hooks  stable  true\r\n", true},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.output);
        EXPECT_EQ(AgentDiscovery::hooksFeature(c.output), c.enabled);
    }
}

TEST(AgentDiscovery, DetailsReportFirstAnsweringCandidate)
{
    const std::string cliPath = "/cli/codex";
    const std::string desktop = "/Applications/Codex.app/Contents/Resources/codex";
    {
        SCOPED_TRACE("claude answers");
        ScriptedRunner run;
        run.answers["/c/claude --version"] = std::make_pair(0, std::string(" 2.1.349 (Claude Code)\n"));
        const auto report = AgentDiscovery::details("claude", "/c/claude", {desktop}, {}, {}, run.runner());
        EXPECT_EQ(JSON::format(JSONValue(report)),
                  R"js({
  "executable": "/c/claude",
  "version": "2.1.349 (Claude Code)",
  "executableUsable": true
})js");
        // For claude the version call is enough: no features call follows, and the desktop
        // candidate is not tried.
        EXPECT_EQ(run.calls, std::vector<std::string>{"/c/claude --version"});
    }
    {
        SCOPED_TRACE("broken CLI falls back to the desktop CLI, listed twice, tried once each");
        ScriptedRunner run;
        run.answers[cliPath + " --version"] = std::make_pair(1, std::string());
        run.answers[desktop + " --version"] = std::make_pair(0, std::string("codex-cli 0.177.3\n"));
        // The features call exits with 1, yet its output is still used and hooksEnabled becomes
        // false.
        run.answers[desktop + " features"] = std::make_pair(1, std::string("hooks  stable  false\n"));
        const auto report =
            AgentDiscovery::details("codex", cliPath, {cliPath, desktop, desktop}, {}, {}, run.runner());
        EXPECT_EQ(report.keys(), (std::vector<std::string>{"executable", "version", "executableUsable",
                                                           "launcherWarning", "hooksEnabled"}));
        EXPECT_EQ(*report.get("executable"), JSONValue(desktop));
        EXPECT_EQ(*report.get("launcherWarning"),
                  JSONValue("The terminal launcher is broken. Using the desktop app’s CLI instead."));
        EXPECT_EQ(*report.get("hooksEnabled"), JSONValue(false));
        // The three calls are the version of the CLI, then the version and the features of the
        // desktop tool. A repeated candidate would raise the number.
        EXPECT_EQ(run.calls.size(), 3u);
    }
    {
        SCOPED_TRACE("features list that does not run makes the candidate fail");
        ScriptedRunner run;
        // "features" has no answer here, so it fails to start. The good version is then left out
        // of the report as well.
        run.answers[cliPath + " --version"] = std::make_pair(0, std::string("codex-cli 0.177.3"));
        const auto report = AgentDiscovery::details("codex", cliPath, {}, {}, {}, run.runner());
        EXPECT_EQ(JSON::format(JSONValue(report)), R"({
  "executable": "/cli/codex",
  "executableUsable": false,
  "executableError": "The agent executable could not start. Repair or update the agent, then scan again."
})");
    }
    {
        SCOPED_TRACE("no hooks line gives null");
        ScriptedRunner run;
        run.answers[cliPath + " --version"] = std::make_pair(0, std::string("codex-cli 0.177.3"));
        run.answers[cliPath + " features"] = std::make_pair(0, std::string("other  stable  true\n"));
        const auto report = AgentDiscovery::details("codex", cliPath, {}, {}, {}, run.runner());
        // The key is present and holds null, which tells "unknown" apart from false.
        EXPECT_TRUE(report.get("hooksEnabled")->isNull());
        EXPECT_FALSE(report.contains("launcherWarning"));
    }
    {
        SCOPED_TRACE("only failing desktop candidates give an empty report");
        ScriptedRunner run;
        // Without a CLI path a failing desktop candidate yields no error entry, unlike the failing
        // CLI above.
        EXPECT_TRUE(AgentDiscovery::details("codex", std::nullopt, {desktop}, {}, {}, run.runner()).empty());
        EXPECT_TRUE(AgentDiscovery::details("claude", std::nullopt, {desktop}, {}, {}, run.runner()).empty());
    }
}

} // namespace tarnwell::testing
