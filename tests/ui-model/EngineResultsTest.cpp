// The dashboard's readers over what the built engine really prints and writes: connect, doctor and
// verify results and the activity file after two hook calls. Each side has its own unit tests;
// only this catches a key that the engine writes under one name and the dashboard reads under
// another.

#include "core/JSONValue.h"
#include "testsupport/EngineRun.h"
#include "testsupport/TestFiles.h"
#include "ui-model/AgentCardPresentation.h"
#include "ui-model/Models.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace tarnwell::testing {

using namespace tarnwell::uimodel;

namespace fs = std::filesystem;

namespace {

using core::JSONObject;
namespace JSON = core::JSON;

using tarnwell::testing::readText;

// Runs a copy of the real engine in a scratch folder with its own environment. engine() returns
// the raw output and result() parses it, and the test passes that to the dashboard's readers.
class EngineResultsTest : public tarnwell::testing::ScratchFolderTest
{
protected:
    EngineResultsTest() : ScratchFolderTest("tw-uimodel-engine-") {}

    void SetUp() override
    {
        // Stops here if the base class could not prepare the scratch folder, since the paths below
        // are built on it.
        ASSERT_NO_FATAL_FAILURE(ScratchFolderTest::SetUp());
        // Resolves symbolic links, so that the paths handed to the engine stay the same if a
        // program resolves them again.
        m_scratch = fs::canonical(scratch()).string();
        fs::create_directories(m_scratch + "/home");
        fs::create_directories(m_scratch + "/app");
        fs::copy_file(TW_ENGINE_BINARY, m_scratch + "/app/tarnwell");
        // HOME and the data folder both lie in the scratch folder, which keeps files placed
        // relative to them away from the real user's. The bundled engine is the copy made above.
        m_environment = {{"HOME", m_scratch + "/home"},
                         {"TARNWELL_HOME", m_scratch + "/data"},
                         {"TARNWELL_BUNDLED_ENGINE", m_scratch + "/app/tarnwell"},
                         {"PATH", "/usr/bin:/bin"},
                         {"TMPDIR", m_scratch}};
    }

    // The engine's standard output, after checking that the command succeeded.
    std::string engine(const std::vector<std::string>& arguments, const std::string& input = "") const
    {
        const tarnwell::testing::EngineRun run =
            tarnwell::testing::runEngine(arguments, m_environment, input);
        // An ASSERT cannot be used in a function that returns a value. A failed command is
        // therefore recorded and its output returned all the same.
        EXPECT_EQ(run.status, 0) << arguments.front() << ": " << run.err;
        return run.out;
    }

    JSONObject result(const std::vector<std::string>& arguments) const
    {
        const core::JSONValue parsed = JSON::parse(engine(arguments));
        // Output that is no JSON object becomes an empty object, so the caller's expectations fail
        // instead of a null pointer being dereferenced.
        return parsed.objectValue() != nullptr ? *parsed.objectValue() : JSONObject{};
    }

    std::string m_scratch;
    std::map<std::string, std::string> m_environment;
};

TEST_F(EngineResultsTest, ConnectDoctorVerifyAndHookEventsReadAsTheyWereMeant)
{
    const IntegrationInfo connected =
        IntegrationInfo::read(result({"connect", "--agents", "claude", "codex"}));
    EXPECT_TRUE(connected.scanned());
    EXPECT_TRUE(connected.connectionErrors.empty());
    EXPECT_EQ(connected.stateValid, true);
    for (const AgentID agent : allAgentIDs) {
        SCOPED_TRACE(std::string(rawValue(agent)));
        const AgentInfo info = connected.agent(agent);
        EXPECT_TRUE(info.installed);
        EXPECT_FALSE(info.runtimeMissing);
        EXPECT_FALSE(info.hooksChanged);
        // 1.5e9 seconds falls in July 2017, so a time that was not read and stayed at zero fails
        // here.
        EXPECT_GT(info.configuredAt, 1.5e9) << "seconds since 1970";
    }

    const IntegrationInfo doctor = IntegrationInfo::read(result({"doctor", "--json"}));
    EXPECT_TRUE(doctor.scanned());
    EXPECT_TRUE(doctor.runtimeScriptExists);
    EXPECT_EQ(doctor.stateValid, true);
    EXPECT_TRUE(doctor.engineId.has_value());
    EXPECT_TRUE(doctor.agent(AgentID::claude).installed);

    const IntegrationInfo verified = IntegrationInfo::read(result({"verify"}));
    ASSERT_TRUE(verified.selfTest.has_value());
    EXPECT_TRUE(verified.selfTest->passed);

    // Both of Claude Code's hook events pass an open schedule; the activity file then shows the
    // agent as protected.
    std::ofstream(m_scratch + "/data/state.json")
        << R"({"paused": false, "workingEnabled": false, "limitEnabled": false, "breaksEnabled": false})";
    for (const std::string event : {"UserPromptSubmit", "PreToolUse"}) {
        // The event is given both as an argument and in the JSON input, and the two must agree.
        engine({"hook", "--agent", "claude", "--event", event},
               R"({"hook_event_name": ")" + event + R"(", "tool_name": "Bash"})");
    }
    const core::JSONValue activity = JSON::parse(readText(m_scratch + "/data/activity.json"));
    ASSERT_NE(activity.objectValue(), nullptr);

    DashboardModel model;
    // Uses the result of connect, so the card combines the integration as first reported with the
    // activity written by the hooks afterwards.
    model.integration = connected;
    model.activity = ActivitySnapshot::read(*activity.objectValue());
    EXPECT_TRUE(model.activity.date.has_value());
    EXPECT_TRUE(model.activity.firstAllowed.has_value());
    EXPECT_TRUE(AgentCardPresentation::receiptsArrived(AgentID::claude, model));
    const AgentCardPresentation card(AgentID::claude, model);
    EXPECT_EQ(card.status, "Protected");
    EXPECT_GT(card.lastAllowed, 1.5e9);
    // Codex was connected as well but sent no hook event, so being installed is not enough to be
    // shown as protected.
    EXPECT_EQ(AgentCardPresentation(AgentID::codex, model).status, "Review hooks in Codex");
}

} // namespace

} // namespace tarnwell::testing
