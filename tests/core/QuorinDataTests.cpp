/*
 * Checks how saved data files are read and validated, using files written to a scratch folder.
 * QuorinData::object accepts any JSON object, while QuorinData::activity also checks the values of
 * the keys it knows. Failures come as three kinds of exception: std::system_error for reading,
 * JSONParseError for malformed text and PolicyError for content that breaks a rule. Accepted files
 * come back unchanged, with unknown keys kept and nothing filled in.
 */
#include "core/FileUtil.h"
#include "core/PolicyError.h"
#include "core/QuorinData.h"
#include "testsupport/TestFiles.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iostream>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

namespace tarnwell::testing {

using namespace tarnwell::core;

namespace fs = std::filesystem;

namespace {

// Supplies a scratch folder and two helpers: write() puts bytes on disk, and activityError() turns
// the reader's verdict into a value that a table can compare.
class QuorinDataTest : public tarnwell::testing::ScratchFolderTest
{
protected:
    QuorinDataTest() : ScratchFolderTest("tarnwell-data-test-") {}

    void SetUp() override
    {
        // The base class has to prepare the folder before scratch() is used; if that fails
        // fatally, the macro returns here and m_folder is not set.
        ASSERT_NO_FATAL_FAILURE(ScratchFolderTest::SetUp());
        m_folder = scratch();
    }

    fs::path write(const std::string& name, const std::string& bytes)
    {
        fs::path path = m_folder / name;
        // The stream is a temporary, so it is closed at the end of this statement and the bytes
        // can be read once the path is returned. A file of the same name is replaced.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    // The PolicyError text the activity reader gives, or absent when it accepts the file.
    std::optional<std::string> activityError(const std::string& bytes)
    {
        // Each call overwrites the same file, so a verdict belongs to the latest bytes only.
        const fs::path path = write("activity.json", bytes);
        try {
            (void)QuorinData::activity(path);
            return std::nullopt;
        } catch (const PolicyError& error) {
            // Other exceptions pass through, so a typing mistake in a row's JSON ends the test
            // instead of looking like a rule violation.
            return error.text();
        }
    }

    fs::path m_folder;
};

} // namespace

// The last rows remove one fault at a time to pin the order of checks: numbers, flags, date,
// history, dayHistory, agentEvents.
TEST_F(QuorinDataTest, ActivityChecks)
{
    struct Case
    {
        const char* json;
        // An absent error means that the file must be accepted.
        std::optional<std::string> error;
    };
    // Numbers must lie between 0 and 1e12, both included: 1e12 passes, 1000000000001 and -0.5 do
    // not, and a boolean is no number. Dates need the exact form 2026-12-01 and must exist, so
    // February 29 passes for 2024 but not for 2026; the date keys inside history and dayHistory
    // follow the same rule. Unknown keys such as "note" are ignored, yet under agentEvents an
    // unknown agent or event name is an error.
    const std::vector<Case> cases = {
        {"{}", std::nullopt},
        {R"({"minutes": 0, "lastCheck": 1766051290.0831, "overtimeMinutes": 1e12})", std::nullopt},
        {R"({"minutes": true})", "activity number"},
        {R"({"minutes": -1})", "activity number"},
        {R"({"minutes": -0.5})", "activity number"},
        {R"({"minutes": 1e13})", "activity number"},
        {R"({"minutes": 1000000000001})", "activity number"},
        {R"({"minutes": 9223372036854775807})", "activity number"},
        {R"({"minutes": 1e300})", "activity number"},
        {R"({"overtimeMinutes": "5"})", "activity number"},
        {R"({"firstAllowed": null})", "activity number"},
        {R"({"claude": 1})", "activity flag"},
        {R"({"lastAllowed": "true"})", "activity flag"},
        {R"({"codex": false, "lastAllowed": true})", std::nullopt},
        {R"({"date": "2026-02-29"})", "activity date"},
        {R"({"date": "2024-02-29"})", std::nullopt},
        {R"({"date": "2026-2-03"})", "activity date"},
        {R"({"date": "+024-01-01"})", "activity date"},
        {R"({"date": 20260101})", "activity date"},
        {R"({"history": []})", "history"},
        {R"({"history": {"2026-12-01": 30, "2026-12-02": 12.5}})", std::nullopt},
        {R"({"history": {"2026-13-01": 30}})", "activity date"},
        {R"({"history": {"2026-12-01": -3}})", "activity number"},
        {R"({"dayHistory": 5})", "dayHistory"},
        {R"({"dayHistory": {"2026-12-01": {"minutes": 3, "breaks": 1, "note": "x"}}})", std::nullopt},
        {R"({"dayHistory": {"2026-12-01": {"breaks": "2"}}})", "activity number"},
        {R"({"dayHistory": {"2026-12-01": 3}})", "day history"},
        {R"({"dayHistory": {"12/01/2026": {}}})", "activity date"},
        {R"({"agentEvents": {"claude": {"PreToolUse": 1766051290.5}}})", std::nullopt},
        {R"({"agentEvents": []})", "agent events"},
        {R"({"agentEvents": {"cursor": {}}})", "agent events"},
        {R"({"agentEvents": {"codex": 1}})", "agent events"},
        {R"({"agentEvents": {"claude": {"Stop": 1}}})", "agent event"},
        {R"({"agentEvents": {"claude": {"PreToolUse": -1}}})", "activity number"},
        {R"({"agentAllowedEvents": {"codex": {"UserPromptSubmit": true}}})", "activity number"},
        // The order of the checks decides which fault is reported.
        {R"({"agentEvents": 1, "history": 1, "date": "x", "claude": 1, "minutes": -1})", "activity number"},
        {R"({"agentEvents": 1, "history": 1, "date": "x", "claude": 1})", "activity flag"},
        {R"({"agentEvents": 1, "history": 1, "date": "x"})", "activity date"},
        {R"({"agentEvents": 1, "dayHistory": 1, "history": 1})", "history"},
        {R"({"agentEvents": 1, "dayHistory": 1})", "dayHistory"},
        // Keys outside the table are not looked at.
        {R"({"someday": "never", "sessions": [-1]})", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(activityError(c.json), c.error);
    }
}

TEST_F(QuorinDataTest, ReadAndParseFailuresArePassedOn)
{
    // Has to come before the loop below, which creates a file of this name.
    const fs::path missing = m_folder / "state.json";
    try {
        (void)QuorinData::object(missing);
        ADD_FAILURE() << "a missing file was read";
    } catch (const std::system_error& error) {
        EXPECT_EQ(error.code().value(), ENOENT);
    }

    const fs::path empty = write("setup.json", "");
    try {
        (void)QuorinData::object(empty);
        ADD_FAILURE() << "an empty file was read";
    } catch (const JSONParseError& error) {
        // An empty file is read successfully and fails in the parser, at offset 0.
        EXPECT_EQ(error.description(), "Expecting value: char 0");
    }
    EXPECT_THROW((void)QuorinData::activity(empty), JSONParseError);
    // A folder in place of a file counts as a read failure, not as a parse error.
    EXPECT_THROW((void)QuorinData::object(m_folder), std::system_error);

    // The last text is a JSON string that merely looks like an object, so it must be refused as
    // well.
    for (const char* notAnObject : {"[1, 2]", "3", "null", "\"{}\""}) {
        SCOPED_TRACE(notAnObject);
        const fs::path path = write("state.json", notAnObject);
        // Both readers have the same signature, so they can stand in one list and are held to the
        // same message.
        for (const auto reader : {&QuorinData::object, &QuorinData::activity}) {
            try {
                (void)reader(path);
                ADD_FAILURE() << "not an object, yet read";
            } catch (const PolicyError& error) {
                EXPECT_EQ(error.text(), "saved data must be a JSON object");
                // text() is the bare detail, while what() puts it into a full sentence with a
                // prefix and a final period.
                EXPECT_STREQ(error.what(), "Invalid Tarnwell setting: saved data must be a JSON object.");
            }
        }
    }
}

TEST_F(QuorinDataTest, ReturnsTheFileAsRead)
{
    // The line break and indentation inside the raw string become part of the file, where they
    // count as JSON whitespace.
    const fs::path path = write("activity.json", R"({"date": "2026-12-17", "minutes": 3, "longest": 2.0,
        "zeta": [1], "claude": true, "lastCheck": 1766051290.0831})");
    const JSONObject activity = QuorinData::activity(path);
    // The keys come back in file order, including zeta, whose array value is not checked.
    EXPECT_EQ(activity.keys(),
              (std::vector<std::string>{"date", "minutes", "longest", "zeta", "claude", "lastCheck"}));
    // Validation must not convert numbers: 3 stays an integer and 2.0 stays a real.
    EXPECT_TRUE(activity.get("minutes")->isInt());
    EXPECT_TRUE(activity.get("longest")->isDouble());
    EXPECT_FALSE(activity.contains("history")); // nothing is defaulted

    // The realistic 60-day file passes as it stands.
    const JSONObject full =
        QuorinData::activity(std::string(TW_TEST_DATA_DIR) + "/json/activity-60-days.json");
    EXPECT_EQ(full.object("history")->size(), 60U);
}

} // namespace tarnwell::testing
