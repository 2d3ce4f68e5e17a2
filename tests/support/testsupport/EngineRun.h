#pragma once
// Runs the built engine executable as the agents and the application do: given arguments, a
// given environment, bytes on standard input; collects the exit status and both output streams.

#include "testsupport/TestFiles.h"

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

// Limits the engine runs under, as a shell's ulimit would set them.
struct RunLimits
{
    long fileSizeBytes = -1; // RLIMIT_FSIZE; -1: none
};

// Runs TW_ENGINE_BINARY with `arguments` and exactly `environment`. Signals start with their
// default action, whatever this test process set.
EngineRun runEngine(const std::vector<std::string>& arguments,
                    const std::map<std::string, std::string>& environment, const std::string& input = {},
                    RunLimits limits = {});

using tarnwell::testing::readText;
using tarnwell::testing::ScratchFolderTest;
using tarnwell::testing::writeText;

} // namespace tarnwell::tests
