#pragma once
// The default way the engine runs a child process: no shell, exactly the given environment,
// standard input and standard error on /dev/null, standard output read through a pipe while the
// child runs. The child leads its own process group, so a timeout reaches its helpers too.

#include "core/ChildProcess.h"
#include "engine/ProcessOutput.h"

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarnwell::engine {

using Environment = core::ChildEnvironment;

namespace ProcessRunner {

// Output beyond this many bytes is read and dropped, so a chatty child never blocks.
inline constexpr std::size_t outputLimit = std::size_t{1024} * 1024;
// How long a finished child's output pipe may stay open (held by a grandchild) before the output
// is given up as empty.
inline constexpr double readerGraceSeconds = 1.0;

// Runs `executable` (a relative path is taken relative to the current folder) with `arguments`
// (argv[1...]; argv[0] is the executable path) and `environment` as its whole environment.
// Returns absent when the child cannot be started, or when it has not ended within `timeLimit`
// seconds: its process group then gets SIGTERM and the call returns at once. Otherwise returns
// the exit status (or signal number) and the output. Blocks at most timeLimit + 1 s; never throws
// except std::bad_alloc.
[[nodiscard]] std::optional<ProcessOutput> run(const std::string& executable,
                                               const std::vector<std::string>& arguments,
                                               const Environment& environment, double timeLimit);

} // namespace ProcessRunner

} // namespace tarnwell::engine
