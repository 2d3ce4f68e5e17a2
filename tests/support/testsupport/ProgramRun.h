#pragma once
// Runs a program to its end as a test or a benchmark needs it: given arguments, exactly the given
// environment, bytes on standard input; collects the exit status and both output streams.

#include "core/ChildProcess.h"

#include <chrono>
#include <string>
#include <vector>

namespace tarnwell::testing {

struct ProgramRun
{
    int status = -1; // exit status, or 128 + signal; -1 when the program could not be started
    std::string out;
    std::string err;
    bool stdinWritten = true; // every byte of the input reached the program
    std::chrono::steady_clock::duration elapsed{};
};

// Runs words[0] (a path: no search of PATH) with words[1...] as its arguments and `environment` as
// its whole environment, started through core::ChildProcess (default signal actions, whatever this
// process set). Writes `input` to its standard input while reading both output streams, until both
// end (a run that stays silent for 20 s is given up), then waits for it.
ProgramRun runProgram(const std::vector<std::string>& words, const core::ChildEnvironment& environment,
                      const std::string& input = {});

} // namespace tarnwell::testing
