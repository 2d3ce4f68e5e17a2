#pragma once
// Runs the built engine executable as the agents and the application do: given arguments, a
// given environment, bytes on standard input; collects the exit status and both output streams.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace tarnwell::tests {

struct EngineRun
{
    int status = -1; // exit status, or 128 + signal
    std::string out;
    std::string err;
    bool stdinWritten = true; // every byte of the input reached the engine
    std::chrono::steady_clock::duration elapsed{};
};

// Runs TW_ENGINE_BINARY with `arguments` and exactly `environment`.
EngineRun runEngine(const std::vector<std::string>& arguments,
                    const std::map<std::string, std::string>& environment, const std::string& input = {});

// A fresh folder per test under the temporary folder (TMPDIR honoured), named after `prefix`.
// It is removed after a passing test and kept, with its path printed, after a failing one.
class ScratchFolderTest : public ::testing::Test
{
protected:
    explicit ScratchFolderTest(std::string prefix) : m_prefix(std::move(prefix)) {}

    void SetUp() override
    {
        std::string pattern = (std::filesystem::temp_directory_path() / (m_prefix + "XXXXXX")).string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_scratch = pattern;
    }

    void TearDown() override
    {
        if (HasFailure()) {
            std::printf("data folder kept: %s\n", m_scratch.c_str());
            return;
        }
        std::error_code ignored;
        std::filesystem::remove_all(m_scratch, ignored);
    }

    [[nodiscard]] const std::filesystem::path& scratch() const { return m_scratch; }

private:
    std::string m_prefix;
    std::filesystem::path m_scratch;
};

} // namespace tarnwell::tests
