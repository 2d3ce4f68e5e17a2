#pragma once
// A started child process, the one way this code starts one: posix_spawn with no shell, exactly
// the given arguments and environment, each standard stream from /dev/null, through a pipe to the
// parent, or shared with the parent; a clean signal mask and default SIGPIPE and SIGXFSZ whatever
// the parent set (an ignored signal would stay ignored across exec and change what the child does
// on its own); on request a process group of its own. The engine's runner builds its time limit and
// output collection on it, the tests and benchmarks their runs of the built programs.

#include "core/FileDescriptor.h"
#include "core/Result.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace tarnwell::core {

// A child's whole environment: name to value.
using ChildEnvironment = std::map<std::string, std::string, std::less<>>;

// Where one of the child's standard streams goes.
enum class ChildStream
{
    null,   // /dev/null: input reads end-of-file at once, output is discarded
    pipe,   // a pipe whose other end the parent holds (ChildProcess::input(), output(), error())
    parent, // the parent's own descriptor
};

enum class ProcessGroup
{
    parent, // the child stays in the parent's process group
    own,    // the child leads a new group, so that a signal to the group reaches its helpers too
};

struct ChildSetup
{
    ChildStream input = ChildStream::null;
    ChildStream output = ChildStream::null;
    ChildStream error = ChildStream::null;
    ProcessGroup group = ProcessGroup::parent;
};

class ChildProcess
{
public:
    // Starts `executable` (a relative path is taken relative to the current folder; no search of
    // PATH) with `arguments` as argv[1...] (argv[0] is the executable path) and `environment` as
    // its whole environment. Fails when a pipe cannot be made or the child cannot be started (glibc's
    // posix_spawn reports a failed exec, no such file or not executable, as its result). Every pipe
    // end the parent keeps is close-on-exec.
    [[nodiscard]] static Result<ChildProcess> start(const std::string& executable,
                                                    const std::vector<std::string>& arguments,
                                                    const ChildEnvironment& environment,
                                                    const ChildSetup& setup = {});

    ChildProcess(ChildProcess&&) noexcept = default;
    ChildProcess& operator=(ChildProcess&&) noexcept = default;
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    // Closes the parent's pipe ends. The child is neither waited for nor signalled: a caller that
    // gives up on it decides what it deserves (see wait() and tryWait()).
    ~ChildProcess() = default;

    [[nodiscard]] pid_t pid() const { return m_pid; }
    // The parent's ends of the pipes asked for; empty for the other streams.
    [[nodiscard]] FileDescriptor& input() { return m_input; }
    [[nodiscard]] FileDescriptor& output() { return m_output; }
    [[nodiscard]] FileDescriptor& error() { return m_error; }

    // Waits for the child to end and returns its wait status (see waitpid; WIFEXITED and the other
    // macros read it). Retries on EINTR; fails when the child was reaped elsewhere.
    [[nodiscard]] Result<int> wait() const;
    // The wait status if the child has ended, absent while it runs; never blocks. Fails as wait().
    [[nodiscard]] Result<std::optional<int>> tryWait() const;

private:
    explicit ChildProcess(pid_t pid) : m_pid(pid) {}

    pid_t m_pid = -1;
    FileDescriptor m_input;
    FileDescriptor m_output;
    FileDescriptor m_error;
};

} // namespace tarnwell::core
