#include "testsupport/EngineRun.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tarnwell::tests {

EngineRun runEngine(const std::vector<std::string>& arguments,
                    const std::map<std::string, std::string>& environment, const std::string& input,
                    RunLimits limits)
{
    ::signal(SIGPIPE, SIG_IGN);
    int in[2];
    int out[2];
    int err[2];
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) {
        return {};
    }
    std::vector<std::string> words{TW_ENGINE_BINARY};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    argv.reserve(words.size() + 1); // and the closing null pointer
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    std::vector<std::string> entries;
    entries.reserve(environment.size());
    for (const auto& [name, value] : environment) {
        entries.push_back(name + "=" + value);
    }
    std::vector<char*> envp;
    envp.reserve(entries.size() + 1); // and the closing null pointer
    for (std::string& entry : entries) {
        envp.push_back(entry.data());
    }
    envp.push_back(nullptr);

    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(in[0], 0);
        ::dup2(out[1], 1);
        ::dup2(err[1], 2);
        // What the agents' shells give the engine: default signal actions (an ignored signal
        // would stay ignored across exec and hide what the engine does on its own).
        ::signal(SIGPIPE, SIG_DFL);
        ::signal(SIGXFSZ, SIG_DFL);
        if (limits.fileSizeBytes >= 0) {
            const rlimit limit{static_cast<rlim_t>(limits.fileSizeBytes),
                               static_cast<rlim_t>(limits.fileSizeBytes)};
            ::setrlimit(RLIMIT_FSIZE, &limit);
        }
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    ::close(err[1]);

    EngineRun run;
    std::size_t written = 0;
    int inFd = in[1];
    if (input.empty()) {
        ::close(inFd);
        inFd = -1;
    } else {
        ::fcntl(inFd, F_SETFL, O_NONBLOCK);
    }
    int outFd = out[0];
    int errFd = err[0];
    while (outFd >= 0 || errFd >= 0) {
        pollfd fds[3];
        int count = 0;
        if (inFd >= 0) {
            fds[count++] = {inFd, POLLOUT, 0};
        }
        if (outFd >= 0) {
            fds[count++] = {outFd, POLLIN, 0};
        }
        if (errFd >= 0) {
            fds[count++] = {errFd, POLLIN, 0};
        }
        if (::poll(fds, static_cast<nfds_t>(count), 20000) <= 0) {
            break;
        }
        for (int i = 0; i < count; ++i) {
            if (fds[i].revents == 0) {
                continue;
            }
            if (fds[i].fd == inFd) {
                const ssize_t n = ::write(inFd, input.data() + written, input.size() - written);
                if (n > 0) {
                    written += static_cast<std::size_t>(n);
                }
                if (n < 0 && errno != EAGAIN && errno != EINTR) {
                    run.stdinWritten = false;
                }
                if (written == input.size() || !run.stdinWritten) {
                    ::close(inFd);
                    inFd = -1;
                }
                continue;
            }
            char buffer[65536];
            const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
            std::string& target = fds[i].fd == outFd ? run.out : run.err;
            if (n > 0) {
                target.append(buffer, static_cast<std::size_t>(n));
            } else {
                ::close(fds[i].fd);
                (fds[i].fd == outFd ? outFd : errFd) = -1;
            }
        }
    }
    if (inFd >= 0) {
        run.stdinWritten = written == input.size();
        ::close(inFd);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    run.elapsed = std::chrono::steady_clock::now() - start;
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return run;
}

} // namespace tarnwell::tests
