#pragma once
// A scratch world for the agent side: a data folder, a home folder, a fake application folder with
// a fake engine executable, a fixed clock, and no real agent executables (locate answers nothing
// unless a test says otherwise).

#include "engine/Engine.h"
#include "integration/EngineAgents.h"
#include "integration/PathNames.h"
#include "testsupport/TestFiles.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <sys/stat.h>

namespace tarnwell::testing {

using namespace tarnwell::integration;

// The names the agent-side tests use; a test file brings them in with its using-directive for this
// namespace.
namespace fs = std::filesystem;
using core::JSONObject;
using core::JSONValue;
using engine::EngineError;
namespace JSON = core::JSON;

using tarnwell::testing::readText;

// Test files are private to their owner unless a test says otherwise.
inline void writeText(const std::string& path, const std::string& text,
                      std::filesystem::perms perms = std::filesystem::perms::owner_read |
                                                     std::filesystem::perms::owner_write)
{
    // The general one, named by its own parameter types: this one, beside it, takes strings.
    tarnwell::testing::writeText(std::filesystem::path(path), std::string_view(text), perms);
}

inline unsigned modeOf(const std::string& path)
{
    struct stat info = {};
    stat(path.c_str(), &info);
    return info.st_mode & 07777;
}

inline std::string fixture(const std::string& name, const std::string& root)
{
    std::string text = readText(std::string(TW_TEST_DATA_DIR) + "/integration/" + name);
    for (std::size_t at = text.find("@ROOT@"); at != std::string::npos; at = text.find("@ROOT@", at)) {
        text.replace(at, 6, root);
    }
    return text;
}

class AgentWorld : public tarnwell::testing::ScratchFolderTest
{
public:
    AgentWorld() : ScratchFolderTest("tw-agents-") {}

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(ScratchFolderTest::SetUp());
        // Resolved, as the engine writes paths into hook commands.
        m_folder = PathNames::resolved(ScratchFolderTest::scratch().string());
        home = m_folder + "/home";
        std::filesystem::create_directories(home);
        root = home + "/.config/tarnwell";
        app = m_folder + "/Tarnwell";
        engineBinary = app + "/Contents/Helpers/tarnwell";
        writeText(app + "/Contents/Info.json", R"({"CFBundleShortVersionString": "1.2.0"})"
                                               "\n");
        writeText(engineBinary, "#!/bin/sh\nexit 0\n", std::filesystem::perms::owner_all);
        managed = m_folder + "/managed-settings.json";
        environment = {{"HOME", home}, {"PATH", "/usr/bin:/bin"}};
        rebuild();
    }

    // A fresh engine over the current fields (call after changing them).
    void rebuild()
    {
        engine::EngineContext context(root, home, environment, engineBinary);
        context.now = [this] { return engine::momentFromEpochSeconds(now); };
        context.managedClaudeSettings = managed;
        context.locate = [this](const std::string& name) -> std::optional<std::string> {
            const auto found = located.find(name);
            return found == located.end() ? std::nullopt : std::optional<std::string>(found->second);
        };
        if (runner) {
            context.runProcess = runner;
        }
        m_engine = std::make_unique<engine::TarnwellEngine>(context);
        m_agents = std::make_unique<EngineAgents>(*m_engine);
    }

    EngineAgents& agents() { return *m_agents; }
    engine::TarnwellEngine& engine() { return *m_engine; }
    std::string scratch() const { return m_folder; }
    std::string resolvedRoot() const { return PathNames::resolved(root); }
    std::string claudeSettings() const { return home + "/.claude/settings.json"; }
    std::string codexHooks() const { return home + "/.codex/hooks.json"; }

    std::vector<std::string> backupsIn(const std::string& folder) const
    {
        std::vector<std::string> names;
        if (!std::filesystem::exists(folder)) {
            return names;
        }
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            const auto name = entry.path().filename().string();
            if (name.find(".tarnwell-backup-") != std::string::npos) {
                names.push_back(name);
            }
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    std::string home;
    std::string root;
    std::string app;
    std::string engineBinary;
    std::string managed;
    engine::Environment environment;
    std::map<std::string, std::string> located;
    double now = 1'800'000'000.0;
    engine::RunProcess runner;

private:
    std::string m_folder;
    std::unique_ptr<engine::TarnwellEngine> m_engine;
    std::unique_ptr<EngineAgents> m_agents;
};

} // namespace tarnwell::testing
