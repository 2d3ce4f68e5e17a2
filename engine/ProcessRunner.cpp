#include "engine/ProcessRunner.h"

#include "core/ChildProcess.h"
#include "core/FileDescriptor.h"
#include "core/UTF8.h"

#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tarnwell::engine::ProcessRunner {

using core::FileDescriptor;

namespace {

using Clock = std::chrono::steady_clock;

// Milliseconds until `deadline` for poll, rounded up so we never wake early and spin.
int pollTimeout(Clock::time_point deadline)
{
    const auto left = deadline - Clock::now();
    if (left <= Clock::duration::zero()) {
        return 0;
    }
    const auto ms = std::chrono::ceil<std::chrono::milliseconds>(left).count();
    return ms > 60000 ? 60000 : static_cast<int>(ms);
}

Clock::time_point deadlineAfter(double seconds)
{
    if (!(seconds > 0)) {
        return Clock::now();
    }
    // A day is far beyond any caller's limit and keeps the conversion in range.
    const double bounded = std::min(seconds, 86400.0);
    return Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(bounded));
}

int openPidFd(pid_t pid)
{
#ifdef SYS_pidfd_open
    // A pidfd is close-on-exec by default.
    return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
#else
    (void)pid;
    errno = ENOSYS;
    return -1;
#endif
}

int statusOf(int waitStatus)
{
    if (WIFEXITED(waitStatus)) {
        return WEXITSTATUS(waitStatus);
    }
    if (WIFSIGNALED(waitStatus)) {
        return WTERMSIG(waitStatus);
    }
    return waitStatus;
}

// Collects the child's output up to the limit and drains the rest.
struct OutputReader
{
    FileDescriptor pipe;
    std::string bytes;

    // Reads what is available. Returns false at end-of-file (or a read error), after closing.
    bool readAvailable()
    {
        char buffer[65536];
        // A bounded number of full reads, so an endless writer cannot keep us from the deadline.
        for (int reads = 0; reads < 16; ++reads) {
            const ssize_t got = ::read(pipe.get(), buffer, sizeof buffer);
            if (got > 0) {
                const std::size_t room = outputLimit - std::min(outputLimit, bytes.size());
                bytes.append(buffer, std::min(room, static_cast<std::size_t>(got)));
                if (static_cast<std::size_t>(got) < sizeof buffer) {
                    return true;
                }
                continue;
            }
            if (got < 0 && errno == EINTR) {
                continue;
            }
            if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                return true;
            }
            pipe.reset();
            return false;
        }
        return true;
    }
};

} // namespace

std::optional<ProcessOutput> run(const std::string& executable, const std::vector<std::string>& arguments,
                                 const Environment& environment, double timeLimit)
{
    // Standard input reads end-of-file at once, standard error is discarded, standard output is
    // our pipe. Its own process group, so a timeout signal reaches the helpers it started.
    auto child = core::ChildProcess::start(executable, arguments, environment,
                                           {.input = core::ChildStream::null,
                                            .output = core::ChildStream::pipe,
                                            .error = core::ChildStream::null,
                                            .group = core::ProcessGroup::own});
    if (!child) {
        return std::nullopt;
    }
    OutputReader reader{std::move(child->output()), {}};

    const int flags = ::fcntl(reader.pipe.get(), F_GETFL);
    if (flags >= 0) {
        ::fcntl(reader.pipe.get(), F_SETFL, flags | O_NONBLOCK);
    }
    // Without a pidfd (an old kernel, a sandbox) we look for the child's end every few ms.
    FileDescriptor pidfd(openPidFd(child->pid()));
    constexpr int fallbackPollMs = 5;

    const auto deadline = deadlineAfter(timeLimit);
    bool ended = false;
    int waitStatus = 0;
    while (!ended) {
        pollfd fdsToWatch[2];
        nfds_t count = 0;
        if (reader.pipe) {
            fdsToWatch[count++] = {reader.pipe.get(), POLLIN, 0};
        }
        if (pidfd) {
            fdsToWatch[count++] = {pidfd.get(), POLLIN, 0};
        }
        int timeout = pollTimeout(deadline);
        if (!pidfd) {
            timeout = std::min(timeout, fallbackPollMs);
        }
        const int ready = ::poll(fdsToWatch, count, timeout);
        if (ready < 0 && errno != EINTR) {
            break;
        }
        if (reader.pipe && ready > 0 && fdsToWatch[0].revents != 0) {
            reader.readAvailable();
        }
        const auto status = child->tryWait();
        if (!status) {
            // Someone else reaped our child (a SIGCHLD handler set to ignore); no status to give.
            return std::nullopt;
        }
        if (*status) {
            waitStatus = **status;
            ended = true;
        } else if (Clock::now() >= deadline) {
            break;
        }
    }

    if (!ended) {
        // Over time: ask the whole group to stop and return at once. One reap attempt keeps a
        // quick exit from lingering as a zombie; a slower one is reaped when we exit.
        ::kill(-child->pid(), SIGTERM);
        (void)child->tryWait(); // the reap is all it is for; its outcome changes nothing here
        return std::nullopt;
    }

    // The child has ended; a grandchild that inherited the pipe may still hold it open. Wait a
    // little for end-of-file, then give the output up.
    const auto readerDeadline = deadlineAfter(readerGraceSeconds);
    while (reader.pipe) {
        if (Clock::now() >= readerDeadline) {
            // Still open (a grandchild holds it, perhaps writing without end): no output.
            reader.pipe.reset();
            reader.bytes.clear();
            break;
        }
        pollfd watch{reader.pipe.get(), POLLIN, 0};
        const int ready = ::poll(&watch, 1, pollTimeout(readerDeadline));
        if (ready < 0 && errno != EINTR) {
            reader.pipe.reset();
            break;
        }
        if (ready > 0 && !reader.readAvailable()) {
            break;
        }
    }

    return ProcessOutput{statusOf(waitStatus), core::UTF8::repaired(reader.bytes)};
}

} // namespace tarnwell::engine::ProcessRunner
