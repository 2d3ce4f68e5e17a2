#pragma once
// Shared pieces of the engine's tests: a scratch folder per test (kept and printed when the test
// fails), an engine over a scratch data folder with a fixed clock in UTC, and small file helpers.

#include "core/FileUtil.h"
#include "core/JSONValue.h"
#include "engine/Engine.h"
#include "testsupport/ScopedTimeZone.h"
#include "testsupport/TestFiles.h"

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <system_error>
#include <utility>

namespace tarnwell::testing {

using namespace tarnwell::engine;

// Monday 2026-12-14 10:00:00 UTC, on shift for the default schedule.
inline constexpr double mondayTen = 1797242400;

using tarnwell::testing::readText;
using tarnwell::testing::ScratchFolderTest;
using tarnwell::testing::writeText;

inline core::JSONObject parseObject(const std::string& text)
{
    return *core::JSON::parse(text).objectValue();
}

// The text the engine writes for an object, so that comparisons see key order and number forms.
inline std::string layout(const core::JSONObject& object)
{
    return core::JSON::format(core::JSONValue(object));
}

// A fresh data folder and an engine over it with a clock the test moves by hand.
class EngineFolderTest : public ScratchFolderTest
{
protected:
    EngineFolderTest() : ScratchFolderTest("tw-engine-") {}

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(ScratchFolderTest::SetUp());
        root = scratch() / "data";
        engine = std::make_unique<TarnwellEngine>(makeContext(root));
    }

    EngineContext makeContext(const std::filesystem::path& dataFolder)
    {
        EngineContext context(dataFolder, scratch(), {}, scratch() / "tarnwell");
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

    [[nodiscard]] core::JSONObject activity() const { return parseObject(readText(root / "activity.json")); }

    tarnwell::testing::ScopedTimeZone zone{"UTC"};
    double clock = mondayTen;
    std::filesystem::path root;
    std::unique_ptr<TarnwellEngine> engine;
};

} // namespace tarnwell::testing
