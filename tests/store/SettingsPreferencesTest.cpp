// The preference file: every key of the table written, read back from the file's text by a fresh
// reader, and text of the wrong kind read as absent. Each reader gets a file path of its own,
// because QSettings shares what it has parsed between objects on one path within a process, and
// that would hide how the text itself reads back.

#include "store/desktop/SettingsPreferences.h"

#include "store/PreferenceKeys.h"
#include "testsupport/Fifo.h"
#include "testsupport/TestFiles.h"
#include "testsupport/qt/ScopedEnvironment.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace tarnwell::testing {

namespace {

namespace fs = std::filesystem;
using tarnwell::store::PreferenceType;
using tarnwell::store::SettingsPreferences;
namespace PreferenceKeys = tarnwell::store::PreferenceKeys;

using Value = std::variant<std::string, bool, double, std::vector<std::string>>;

class SettingsPreferencesTest : public tarnwell::testing::ScratchFolderTest
{
protected:
    SettingsPreferencesTest() : ScratchFolderTest("tw-preferences") {}

    // A path no reader in this process has opened yet.
    fs::path freshPath() { return scratch() / ("preferences-" + std::to_string(m_files++) + ".ini"); }

    // A copy of the file under a fresh path, read from its text alone.
    std::unique_ptr<SettingsPreferences> reread(const fs::path& path)
    {
        const fs::path copy = freshPath();
        fs::copy_file(path, copy);
        return std::make_unique<SettingsPreferences>(copy.string());
    }

    static void write(SettingsPreferences& preferences, std::string_view key, const Value& value)
    {
        if (const auto* text = std::get_if<std::string>(&value)) {
            preferences.setString(key, *text);
        } else if (const auto* flag = std::get_if<bool>(&value)) {
            preferences.setBoolean(key, *flag);
        } else if (const auto* number = std::get_if<double>(&value)) {
            preferences.setNumber(key, *number);
        } else {
            preferences.setStringList(key, std::get<std::vector<std::string>>(value));
        }
    }

    static std::optional<Value> read(const SettingsPreferences& preferences, std::string_view key,
                                     PreferenceType type)
    {
        switch (type) {
        case PreferenceType::text:
        case PreferenceType::jsonText:
            if (auto text = preferences.string(key)) {
                return Value(*text);
            }
            break;
        case PreferenceType::boolean:
            if (auto flag = preferences.boolean(key)) {
                return Value(*flag);
            }
            break;
        case PreferenceType::number:
            if (auto number = preferences.number(key)) {
                return Value(*number);
            }
            break;
        case PreferenceType::textList:
            if (auto list = preferences.stringList(key)) {
                return Value(*list);
            }
            break;
        }
        return std::nullopt;
    }

private:
    int m_files = 0;
};

TEST_F(SettingsPreferencesTest, EveryKeyRoundTripsThroughTheFile)
{
    using List = std::vector<std::string>;
    // Values that the file's text form could turn into something else: commas, a leading @,
    // texts that look like other kinds, line breaks, a list of one, an empty list.
    const std::map<PreferenceType, std::vector<Value>> samples = {
        {PreferenceType::text,
         {std::string("1.2.0"), std::string(""), std::string("a, b"), std::string("@Invalid()"),
          std::string("true"), std::string("42"), std::string("line\nbreak \"quoted\" ’ é"),
          std::string("a\\b;c=d#e")}},
        {PreferenceType::jsonText,
         {std::string("{}"), std::string(R"({"claude": "Hooks updated, check them", "codex": "x"})")}},
        {PreferenceType::boolean, {true, false}},
        {PreferenceType::number, {0.0, -0.5, 1781234567.123456, 1e300, 5e-324}},
        {PreferenceType::textList,
         {List{}, List{"claude"}, List{"claude", "codex"}, List{"a, b"}, List{""}, List{"@x", "true"}}},
    };
    for (const auto& key : PreferenceKeys::all) {
        for (const Value& value : samples.at(key.type)) {
            SCOPED_TRACE(std::string(key.name));
            const fs::path path = freshPath();
            {
                SettingsPreferences preferences(path.string());
                write(preferences, key.name, value);
            }
            // On disk at once, without waiting for the object to go.
            ASSERT_TRUE(fs::exists(path));
            const auto reader = reread(path);
            const std::optional<Value> back = read(*reader, key.name, key.type);
            ASSERT_TRUE(back.has_value());
            EXPECT_TRUE(*back == value);
        }
    }
}

TEST_F(SettingsPreferencesTest, TextOfTheWrongKindReadsAsAbsent)
{
    const fs::path path = freshPath();
    tarnwell::testing::writeText(path, "[General]\n"
                                       "lastLaunchedVersion=1.0, 2.0\n"
                                       "dismissedChangesBefore=soon\n"
                                       "migrationNotices=not json\n"
                                       "migratedEngine=\"abc\"\n"
                                       "skipMoveToApplications=yes\n"
                                       "sidebarCollapsed=1\n"
                                       "dashboardSection=agents\n"
                                       "knownInstalledAgents=claude\n");
    const SettingsPreferences preferences(path.string());
    EXPECT_FALSE(preferences.string("lastLaunchedVersion")); // a list of two
    EXPECT_FALSE(preferences.number("dismissedChangesBefore"));
    EXPECT_FALSE(preferences.string("migrationNotices"));
    EXPECT_EQ(preferences.string("migratedEngine"), "abc");
    EXPECT_FALSE(preferences.boolean("skipMoveToApplications"));
    EXPECT_FALSE(preferences.boolean("sidebarCollapsed"));
    EXPECT_EQ(preferences.string("dashboardSection"), "agents");
    // A text under a list key is a list of one.
    EXPECT_EQ(preferences.stringList("knownInstalledAgents"), std::vector<std::string>{"claude"});

    // Asking for another kind than the table gives the key is absent too.
    EXPECT_FALSE(preferences.boolean("dashboardSection"));
    EXPECT_FALSE(preferences.string("knownInstalledAgents"));
    EXPECT_FALSE(preferences.stringList("dashboardSection"));
    EXPECT_FALSE(preferences.number("migratedEngine"));

    // Missing keys are absent, not empty.
    const SettingsPreferences empty(freshPath().string());
    for (const auto& key : PreferenceKeys::all) {
        SCOPED_TRACE(std::string(key.name));
        EXPECT_FALSE(read(empty, key.name, key.type).has_value());
    }
}

TEST_F(SettingsPreferencesTest, RemoveAndOverwrite)
{
    const fs::path path = freshPath();
    SettingsPreferences preferences(path.string());
    preferences.setString("migratedEngine", "first");
    preferences.setStringList("knownInstalledAgents", {"claude", "codex"});
    preferences.setString("migratedEngine", "second");
    preferences.setStringList("knownInstalledAgents", {"codex"});
    preferences.remove("lastLaunchedVersion"); // not there: nothing happens
    auto reader = reread(path);
    EXPECT_EQ(reader->string("migratedEngine"), "second");
    EXPECT_EQ(reader->stringList("knownInstalledAgents"), std::vector<std::string>{"codex"});

    preferences.remove("migratedEngine");
    reader = reread(path);
    EXPECT_FALSE(reader->string("migratedEngine"));
    EXPECT_EQ(reader->stringList("knownInstalledAgents"), std::vector<std::string>{"codex"});
}

// QSettings reads whatever lies at its path and waits forever on a FIFO. Anything but a preference
// file there is moved aside, as it is, and a fresh file takes its place.
TEST_F(SettingsPreferencesTest, WhatIsNoPreferenceFileIsMovedAsideWithoutWaiting)
{
    struct Case
    {
        const char* name;
        fs::file_type type; // of what is moved aside
    };
    for (const Case& c : {Case{"fifo", fs::file_type::fifo}, Case{"folder", fs::file_type::directory},
                          Case{"too large", fs::file_type::regular}}) {
        SCOPED_TRACE(c.name);
        const fs::path folder = scratch() / c.name;
        fs::create_directories(folder);
        const fs::path path = folder / "preferences.ini";
        std::optional<tarnwell::testing::FifoTrap> fifo;
        if (c.type == fs::file_type::fifo) {
            fifo.emplace(path);
            ASSERT_TRUE(fifo->made());
        } else if (c.type == fs::file_type::directory) {
            fs::create_directories(path / "inside");
        } else {
            tarnwell::testing::writeText(path, "[General]\nmigratedEngine=big\n" +
                                                   std::string(SettingsPreferences::limit, '#'));
        }
        {
            SettingsPreferences preferences(path.string());
            EXPECT_FALSE(preferences.string("migratedEngine"));
            preferences.setString("migratedEngine", "fresh");
        }
        if (fifo) {
            EXPECT_FALSE(fifo->stop()) << "the preferences waited on the FIFO";
        }
        EXPECT_EQ(reread(path)->string("migratedEngine"), "fresh");
        const std::vector<std::string> names = tarnwell::testing::fileNames(folder);
        ASSERT_EQ(names.size(), 2u);
        EXPECT_EQ(names[0], "preferences.ini");
        EXPECT_TRUE(names[1].starts_with("preferences.unreadable-") && names[1].ends_with(".ini"))
            << names[1];
        EXPECT_EQ(fs::symlink_status(folder / names[1]).type(), c.type);
    }
}

TEST_F(SettingsPreferencesTest, TheFileLivesInTheConfigHomeOutsideTheDataFolder)
{
    tarnwell::testing::ScopedEnvironment environment;
    environment.set("HOME", (scratch() / "home").string());
    environment.set("XDG_CONFIG_HOME", (scratch() / "config").string());
    environment.set("TARNWELL_HOME", (scratch() / "data").string());
    EXPECT_EQ(SettingsPreferences::defaultPath(),
              (scratch() / "config/tarnwell-app/preferences.ini").string());
    {
        SettingsPreferences preferences;
        preferences.setBoolean("sidebarCollapsed", true);
    }
    EXPECT_TRUE(fs::is_regular_file(scratch() / "config/tarnwell-app/preferences.ini"));
    EXPECT_FALSE(fs::exists(scratch() / "data"));

    environment.unset("XDG_CONFIG_HOME");
    EXPECT_EQ(SettingsPreferences::defaultPath(),
              (scratch() / "home/.config/tarnwell-app/preferences.ini").string());
}

} // namespace

} // namespace tarnwell::testing
