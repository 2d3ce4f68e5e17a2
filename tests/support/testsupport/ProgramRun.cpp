/*
 * Starts a child, then feeds its input and drains both outputs from a single poll loop, so a full
 * pipe in one direction does not hold up the others. The child is waited for only after that loop,
 * since a program blocked on an unread pipe would not exit. An empty word list or a failed start
 * returns the result with its defaults.
 */
#include "testsupport/ProgramRun.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tarnwell::testing {

ProgramRun runProgram(const std::vector<std::string>& words, const core::ChildEnvironment& environment,
                      const std::string& input)
{
    // A program that exits before reading all of its input makes our writes fail with EPIPE,
    // which the run reports, instead of killing the test.
    ::signal(SIGPIPE, SIG_IGN);
    ProgramRun run;
    if (words.empty()) {
        return run;
    }
    const auto start = std::chrono::steady_clock::now();
    auto child = core::ChildProcess::start(words[0], {words.begin() + 1, words.end()}, environment,
                                           {.input = core::ChildStream::pipe,
                                            .output = core::ChildStream::pipe,
                                            .error = core::ChildStream::pipe});
    if (!child) {
        return run;
    }

    std::size_t written = 0;
    core::FileDescriptor& in = child->input();
    // With no input the pipe is closed at once, so a program that reads it sees the end. Otherwise
    // writes must not block: the child may itself be blocked until its output is read here.
    if (input.empty()) {
        in.reset();
    } else {
        ::fcntl(in.get(), F_SETFL, O_NONBLOCK);
    }
    core::FileDescriptor& out = child->output();
    core::FileDescriptor& err = child->error();
    while (out || err) {
        pollfd fds[3];
        core::FileDescriptor* owners[3];
        nfds_t count = 0;
        // Closed streams are skipped, so positions shift: once the input is closed, fds[0] is the
        // output and fds[1] the errors. `owners` maps each position back to its stream.
        for (core::FileDescriptor* fd : {&in, &out, &err}) {
            if (*fd) {
                fds[count] = {fd->get(), static_cast<short>(fd == &in ? POLLOUT : POLLIN), 0};
                owners[count++] = fd;
            }
        }
        if (::poll(fds, count, 20000) <= 0) {
            break;
        }
        for (nfds_t i = 0; i < count; ++i) {
            if (fds[i].revents == 0) {
                continue;
            }
            if (owners[i] == &in) {
                const ssize_t n = ::write(in.get(), input.data() + written, input.size() - written);
                if (n > 0) {
                    written += static_cast<std::size_t>(n);
                }
                // A full pipe or an interrupted call is no failure; the rest goes out in a later
                // round.
                if (n < 0 && errno != EAGAIN && errno != EINTR) {
                    run.stdinWritten = false;
                }
                if (written == input.size() || !run.stdinWritten) {
                    in.reset();
                }
                continue;
            }
            char buffer[65536];
            // A hang-up also sets revents; read then returns 0 and the stream is closed, which is
            // what ends the outer loop.
            const ssize_t n = ::read(owners[i]->get(), buffer, sizeof buffer);
            if (n > 0) {
                (owners[i] == &out ? run.out : run.err).append(buffer, static_cast<std::size_t>(n));
            } else {
                owners[i]->reset();
            }
        }
    }
    // Still open means the loop ended before all input was taken: 100 of 300 bytes written reports
    // false.
    if (in) {
        run.stdinWritten = written == input.size();
        in.reset();
    }
    const auto status = child->wait();
    run.elapsed = std::chrono::steady_clock::now() - start;
    if (status) {
        // A normal exit with 3 gives 3; death by signal 9 gives 137.
        run.status = WIFEXITED(*status) ? WEXITSTATUS(*status) : 128 + WTERMSIG(*status);
    }
    return run;
}

} // namespace tarnwell::testing
