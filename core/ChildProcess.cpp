#include "core/ChildProcess.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tarnwell::core {

namespace {

// Moves a descriptor above the standard three, so that dup2 onto 0, 1 or 2 in the child always
// makes a new descriptor without close-on-exec (a parent started with a standard stream closed
// gets its pipes there).
bool moveAboveStandard(FileDescriptor& fd)
{
    if (fd.get() > 2) {
        return true;
    }
    const int moved = ::fcntl(fd.get(), F_DUPFD_CLOEXEC, 3);
    if (moved < 0) {
        return false;
    }
    fd.reset(moved);
    return true;
}

class SpawnResources
{
public:
    SpawnResources()
    {
        m_actionsReady = ::posix_spawn_file_actions_init(&actions) == 0;
        m_attrReady = ::posix_spawnattr_init(&attr) == 0;
    }
    SpawnResources(const SpawnResources&) = delete;
    SpawnResources& operator=(const SpawnResources&) = delete;
    ~SpawnResources()
    {
        if (m_actionsReady) {
            ::posix_spawn_file_actions_destroy(&actions);
        }
        if (m_attrReady) {
            ::posix_spawnattr_destroy(&attr);
        }
    }
    [[nodiscard]] bool ready() const { return m_actionsReady && m_attrReady; }

    posix_spawn_file_actions_t actions{};
    posix_spawnattr_t attr{};

private:
    bool m_actionsReady = false;
    bool m_attrReady = false;
};

// One standard stream of the child: the file action that connects it, and for a pipe the end the
// parent keeps (`parentEnd`) and the end the child gets (`childEnd`, closed after the start).
struct StreamPlan
{
    FileDescriptor parentEnd;
    FileDescriptor childEnd;
};

Result<void> plan(SpawnResources& spawn, ChildStream stream, int target, StreamPlan& out)
{
    switch (stream) {
    case ChildStream::parent:
        return {};
    case ChildStream::null:
        if (::posix_spawn_file_actions_addopen(&spawn.actions, target, "/dev/null",
                                               target == 0 ? O_RDONLY : O_WRONLY, 0) != 0) {
            return failure(errno, "Could not prepare the child's standard streams");
        }
        return {};
    case ChildStream::pipe: {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0) {
            return failure(errno, "Could not make a pipe to the child");
        }
        // fds[0] reads, fds[1] writes: the child reads its input and writes its output.
        FileDescriptor readEnd(fds[0]);
        FileDescriptor writeEnd(fds[1]);
        if (!moveAboveStandard(readEnd) || !moveAboveStandard(writeEnd)) {
            return failure(errno, "Could not make a pipe to the child");
        }
        if (target == 0) {
            out.parentEnd = std::move(writeEnd);
            out.childEnd = std::move(readEnd);
        } else {
            out.parentEnd = std::move(readEnd);
            out.childEnd = std::move(writeEnd);
        }
        if (::posix_spawn_file_actions_adddup2(&spawn.actions, out.childEnd.get(), target) != 0) {
            return failure(errno, "Could not prepare the child's standard streams");
        }
        return {};
    }
    }
    return {};
}

// The NULL-terminated pointer array that exec takes, over strings that outlive it.
std::vector<char*> pointersTo(std::vector<std::string>& words)
{
    std::vector<char*> pointers;
    pointers.reserve(words.size() + 1); // and the closing null pointer
    for (std::string& word : words) {
        pointers.push_back(word.data());
    }
    pointers.push_back(nullptr);
    return pointers;
}

// The wait status, or absent when WNOHANG is among `options` and the child still runs.
Result<std::optional<int>> waitFor(pid_t pid, int options)
{
    int status = 0;
    pid_t reaped = -1;
    do {
        reaped = ::waitpid(pid, &status, options);
    } while (reaped < 0 && errno == EINTR);
    if (reaped < 0) {
        // Someone else reaped the child (a SIGCHLD handler set to ignore): no status to give.
        return failure(errno, "Could not wait for the child");
    }
    return reaped == 0 ? std::nullopt : std::optional<int>(status);
}

} // namespace

Result<ChildProcess> ChildProcess::start(const std::string& executable,
                                         const std::vector<std::string>& arguments,
                                         const ChildEnvironment& environment, const ChildSetup& setup)
{
    SpawnResources spawn;
    if (!spawn.ready()) {
        return failure(errno, "Could not prepare to start " + executable);
    }
    StreamPlan streams[3];
    const ChildStream kinds[3] = {setup.input, setup.output, setup.error};
    for (int target = 0; target < 3; ++target) {
        if (auto planned = plan(spawn, kinds[target], target, streams[target]); !planned) {
            return unexpected(planned.error());
        }
    }
    // A clean signal mask and default SIGPIPE and SIGXFSZ whatever this process set; on request a
    // process group of its own.
    sigset_t empty;
    sigemptyset(&empty);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGXFSZ);
    short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
    if (setup.group == ProcessGroup::own) {
        flags |= POSIX_SPAWN_SETPGROUP;
    }
    if (::posix_spawnattr_setflags(&spawn.attr, flags) != 0 ||
        ::posix_spawnattr_setpgroup(&spawn.attr, 0) != 0 ||
        ::posix_spawnattr_setsigmask(&spawn.attr, &empty) != 0 ||
        ::posix_spawnattr_setsigdefault(&spawn.attr, &defaults) != 0) {
        return failure(errno, "Could not prepare to start " + executable);
    }

    std::vector<std::string> words;
    words.reserve(arguments.size() + 1);
    words.push_back(executable);
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<std::string> entries;
    entries.reserve(environment.size());
    for (const auto& [name, value] : environment) {
        entries.push_back(name + "=" + value);
    }
    const std::vector<char*> argv = pointersTo(words);
    const std::vector<char*> envp = pointersTo(entries);

    pid_t pid = -1;
    if (const int error =
            ::posix_spawn(&pid, executable.c_str(), &spawn.actions, &spawn.attr, argv.data(), envp.data());
        error != 0) {
        return failure(error, "Could not start " + executable);
    }
    ChildProcess child(pid);
    child.m_input = std::move(streams[0].parentEnd);
    child.m_output = std::move(streams[1].parentEnd);
    child.m_error = std::move(streams[2].parentEnd);
    // The child's ends close here, with `streams`: end-of-file then comes when the child is done.
    return child;
}

Result<int> ChildProcess::wait() const
{
    auto status = waitFor(m_pid, 0);
    if (!status) {
        return unexpected(status.error());
    }
    return status->value_or(0); // without WNOHANG, waitpid returns only for an ended child
}

Result<std::optional<int>> ChildProcess::tryWait() const
{
    return waitFor(m_pid, WNOHANG);
}

} // namespace tarnwell::core
