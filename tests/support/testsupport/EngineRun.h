#pragma once
// Runs the built engine executable as the agents and the application do: given arguments, a
// given environment, bytes on standard input; collects the exit status and both output streams.

#include "testsupport/ProgramRun.h"
#include "testsupport/TestFiles.h"

#include <map>
#include <string>
#include <vector>

namespace tarnwell::testing {

using EngineRun = tarnwell::testing::ProgramRun;

// Limits the engine runs under, as a shell's ulimit would set them.
struct RunLimits
{
    long fileSizeBytes = -1; // RLIMIT_FSIZE, soft and hard; -1: none
};

// Runs TW_ENGINE_BINARY with `arguments` and exactly `environment`. Signals start with their
// default action, whatever this test process set.
EngineRun runEngine(const std::vector<std::string>& arguments,
                    const std::map<std::string, std::string>& environment, const std::string& input = {},
                    RunLimits limits = {});

using tarnwell::testing::readText;
using tarnwell::testing::ScratchFolderTest;
using tarnwell::testing::writeText;

} // namespace tarnwell::testing
