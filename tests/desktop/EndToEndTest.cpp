// The whole way a user goes, with the real engine: the first start's onboarding connects the
// stand-in agents, and "Pause all agents" in the tray menu puts the agents' real hooks on strike
// until "Resume agents". And what the user's files survive: FIFOs where the application reads its
// files, an unreadable schedule, an edit made by another program just before a save. Pictures of
// each step go to the test's output folder.

#include "DesktopFixture.h"
#include "core/JSONValue.h"
#include "testsupport/Fifo.h"

#include <filesystem>

namespace tarnwell::testing {

namespace {

class EndToEnd : public DesktopTest
{
};

struct Hook
{
    const char* agent;
    const char* event;
};
constexpr Hook hooks[] = {
    {"claude", "UserPromptSubmit"},
    {"claude", "PreToolUse"},
    {"codex", "UserPromptSubmit"},
    {"codex", "PreToolUse"},
};

TEST_F(EndToEnd, PausingFromTheTrayPutsTheAgentsHooksOnStrike)
{
    addStandInAgents();
    // Any hour, any day: the hooks allow until the strike.
    writeSchedule(R"({"workingEnabled": false, "limitEnabled": false, "breaksEnabled": false})");
    ASSERT_NO_FATAL_FAILURE(startServices(true));
    ASSERT_NO_FATAL_FAILURE(startApp());
    ASSERT_TRUE(eventually([&] { return shownWindow().has_value() && trayMenu().has_value(); }));
    ASSERT_TRUE(finishOnboarding(true));
    screenshot("dashboard");

    std::vector<std::string> commands;
    for (const Hook& hook : hooks) {
        SCOPED_TRACE(std::string(hook.agent) + " " + hook.event);
        const auto command = hookCommand(hook.agent, hook.event);
        ASSERT_TRUE(command.has_value());
        const HookRun allowed = runHook(*command, hook.event);
        EXPECT_EQ(allowed.status, 0) << allowed.err;
        EXPECT_EQ(allowed.err, "");
        commands.push_back(*command);
    }

    ASSERT_TRUE(trayMenu()->click(QStringLiteral("Pause all agents")));
    ASSERT_TRUE(eventually([&] {
        const auto entries = trayMenu()->visibleEntries();
        return std::any_of(entries.begin(), entries.end(), [](const MenuEntry& entry) {
            return entry.label == QStringLiteral("Resume agents");
        });
    }));
    screenshot("on-strike");
    for (std::size_t i = 0; i < commands.size(); ++i) {
        SCOPED_TRACE(std::string(hooks[i].agent) + " " + hooks[i].event);
        const HookRun blocked = runHook(commands[i], hooks[i].event);
        EXPECT_EQ(blocked.status, 2);
        EXPECT_EQ(
            blocked.err,
            "On strike. You paused your agents. Resume them from the Tarnwell menu when you’re ready.\n");
    }

    ASSERT_TRUE(trayMenu()->click(QStringLiteral("Resume agents")));
    ASSERT_TRUE(eventually([&] {
        const auto entries = trayMenu()->visibleEntries();
        return std::any_of(entries.begin(), entries.end(), [](const MenuEntry& entry) {
            return entry.label == QStringLiteral("Pause all agents");
        });
    }));
    screenshot("resumed");
    for (std::size_t i = 0; i < commands.size(); ++i) {
        SCOPED_TRACE(std::string(hooks[i].agent) + " " + hooks[i].event);
        const HookRun allowed = runHook(commands[i], hooks[i].event);
        EXPECT_EQ(allowed.status, 0) << allowed.err;
        EXPECT_EQ(allowed.err, "");
    }
}

// The tray menu shows a row with that label.
bool showsRow(const std::optional<DBusMenuClient>& menu, const QString& label)
{
    if (!menu) {
        return false;
    }
    const auto entries = menu->visibleEntries();
    return std::any_of(entries.begin(), entries.end(),
                       [&](const MenuEntry& entry) { return entry.label == label; });
}

// The files in `folder` whose names start with `prefix`.
std::vector<std::string> filesStartingWith(const std::string& folder, const std::string& prefix)
{
    std::vector<std::string> names;
    for (const std::string& name : fileNames(folder)) {
        if (name.starts_with(prefix)) {
            names.push_back(folder + "/" + name);
        }
    }
    return names;
}

core::JSONObject objectIn(const std::string& path)
{
    try {
        core::JSONValue value = core::JSON::parse(readText(path));
        if (const core::JSONObject* object = value.objectValue()) {
            return *object;
        }
    } catch (const std::exception&) {
        // Not (yet) JSON: an empty object.
    }
    return {};
}

TEST_F(EndToEnd, TheUsersFilesSurviveFifosAnUnreadableScheduleAndAnEditJustBeforeASave)
{
    std::string folder;
    ASSERT_TRUE(installPackage(folder));
    const std::string installedApp = folder + "/Contents/bin/tarnwell-app";

    // FIFOs where an installed copy reads its autostart entry and its preferences as it starts:
    // opening one to read would wait for a writer that never comes.
    const std::string preferences = home + "/.config/tarnwell-app";
    std::filesystem::create_directories(preferences);
    std::filesystem::create_directories(home + "/.config/autostart");
    FifoTrap preferencesFifo(preferences + "/preferences.ini", std::chrono::seconds(10));
    FifoTrap autostartFifo(home + "/.config/autostart/tarnwell.desktop", std::chrono::seconds(10));
    ASSERT_TRUE(preferencesFifo.made() && autostartFifo.made());
    // A schedule that cannot be read, and setup already done.
    const std::string unreadable = "{\"dailyLimit\": 60, \"days\": [1, 2";
    writeSchedule(unreadable);
    writeText(data + "/setup.json", R"({"version":1,"completed":true,"skipped":false})");

    ASSERT_NO_FATAL_FAILURE(startServices(true));
    ASSERT_NO_FATAL_FAILURE(startApp(installedApp));
    ASSERT_TRUE(eventually([&] { return shownWindow().has_value() && trayMenu().has_value(); }));
    EXPECT_FALSE(preferencesFifo.stop()) << "the start waited on the preferences FIFO";
    EXPECT_FALSE(autostartFifo.stop()) << "the start waited on the autostart FIFO";
    // The FIFO is kept aside and a preference file takes its place.
    const auto asidePreferences = filesStartingWith(preferences, "preferences.unreadable-");
    ASSERT_EQ(asidePreferences.size(), 1u);
    EXPECT_EQ(std::filesystem::symlink_status(asidePreferences[0]).type(), std::filesystem::file_type::fifo);
    screenshot("unreadable-schedule");

    // The unreadable schedule keeps the agents paused until the first save, which keeps the
    // user's bytes beside the new file.
    ASSERT_TRUE(eventually([&] { return showsRow(trayMenu(), QStringLiteral("Resume agents")); }));
    ASSERT_TRUE(trayMenu()->click(QStringLiteral("Resume agents")));
    ASSERT_TRUE(eventually([&] { return showsRow(trayMenu(), QStringLiteral("Pause all agents")); }));
    const auto asideSchedules = filesStartingWith(data, "state.unreadable-");
    ASSERT_EQ(asideSchedules.size(), 1u);
    EXPECT_EQ(readText(asideSchedules[0]), unreadable);
    core::JSONObject saved = objectIn(data + "/state.json");
    ASSERT_NE(saved.get("paused"), nullptr);
    EXPECT_EQ(saved.get("paused")->boolValue(), std::optional<bool>(false));

    // Another program rewrites the schedule, and "Pause all agents" is chosen at once, before the
    // refresh comes round: the edit is taken in and logged, and the pause goes on top of it.
    saved.set("dailyLimit", core::JSONValue(90));
    saved.set("days", core::JSONValue(core::JSONValue::Array{core::JSONValue(0), core::JSONValue(6)}));
    writeText(data + "/state.json.new", core::JSON::format(core::JSONValue(saved)));
    std::filesystem::rename(data + "/state.json.new", data + "/state.json");
    ASSERT_TRUE(trayMenu()->click(QStringLiteral("Pause all agents")));
    ASSERT_TRUE(eventually([&] { return showsRow(trayMenu(), QStringLiteral("Resume agents")); }));
    const core::JSONObject onDisk = objectIn(data + "/state.json");
    const auto text = [&onDisk](std::string_view key) {
        const core::JSONValue* value = onDisk.get(key);
        return value != nullptr ? core::JSON::format(*value) : std::string("(none)");
    };
    EXPECT_EQ(onDisk.number("dailyLimit", -1), 90) << text("dailyLimit");
    EXPECT_TRUE(onDisk.get("days") != nullptr && *onDisk.get("days") == *saved.get("days")) << text("days");
    EXPECT_EQ(text("paused"), "true");
    const std::string notices = readText(data + "/notices.json");
    EXPECT_NE(notices.find("daily limit changed to"), std::string::npos) << notices;
    screenshot("edit-taken-in");
}

} // namespace

} // namespace tarnwell::testing
