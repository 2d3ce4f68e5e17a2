#pragma once
// Shared pieces of the engine's data-side tests: a scratch data folder per test (kept and printed
// when the test fails), a fixed clock in UTC, and small file helpers.

#include "core/Engine.h"
#include "core/JSONValue.h"

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>

namespace tarnwell::core::testing {

// Monday 2026-12-14 10:00:00 UTC, on shift for the default schedule.
inline constexpr double mondayTen = 1797242400;

inline void useUTC()
{
    ::setenv("TZ", "UTC", 1);
    ::tzset();
}

inline std::string readText(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

inline void writeText(const std::filesystem::path& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

inline JSONObject parseObject(const std::string& text)
{
    return *JSON::parse(text).objectValue();
}

// The text the engine writes for an object, so that comparisons see key order and number forms.
inline std::string layout(const JSONObject& object)
{
    return JSON::format(JSONValue(object));
}

// A fresh data folder and an engine over it with a clock the test moves by hand.
class EngineFolderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        useUTC();
        std::string pattern = (std::filesystem::temp_directory_path() / "tw-engine-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_scratch = pattern;
        root = m_scratch / "data";
        engine = std::make_unique<TarnwellEngine>(makeContext(root));
    }

    void TearDown() override
    {
        if (HasFailure()) {
            std::cerr << "kept the data folder of the failed test: " << root << '\n';
        } else {
            std::error_code ignored;
            std::filesystem::remove_all(m_scratch, ignored);
        }
    }

    EngineContext makeContext(const std::filesystem::path& dataFolder)
    {
        EngineContext context(dataFolder, m_scratch, {}, m_scratch / "tarnwell");
        context.now = [this] { return momentFromEpochSeconds(clock); };
        return context;
    }

    void writeState(const std::string& text)
    {
        std::filesystem::create_directories(root);
        writeText(root / "state.json", text);
    }

    void writeActivity(const std::string& text)
    {
        std::filesystem::create_directories(root);
        writeText(root / "activity.json", text);
    }

    [[nodiscard]] JSONObject activity() const { return parseObject(readText(root / "activity.json")); }

    double clock = mondayTen;
    std::filesystem::path root;
    std::unique_ptr<TarnwellEngine> engine;

private:
    std::filesystem::path m_scratch;
};

} // namespace tarnwell::core::testing
