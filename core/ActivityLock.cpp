#include "core/ActivityLock.h"

#include "core/EngineError.h"

#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <sys/file.h>

namespace tarnwell::core {

namespace {

void sleepFor(std::chrono::nanoseconds duration)
{
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(duration);
    struct timespec request
    {
    };
    request.tv_sec = static_cast<time_t>(seconds.count());
    request.tv_nsec = static_cast<long>((duration - seconds).count());
    struct timespec remaining
    {
    };
    while (::nanosleep(&request, &remaining) != 0 && errno == EINTR) {
        request = remaining;
    }
}

} // namespace

ActivityLock::ActivityLock(const std::filesystem::path& lockFile, std::chrono::milliseconds timeout)
{
    // The lock file is never written: append mode and no truncation keep it as it is.
    int fd;
    do {
        fd = ::open(lockFile.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        throw EngineError::os("Could not open the activity lock");
    }
    m_fd.reset(fd);

    // The deadline runs on the monotonic clock, so a wall clock stepped while we wait neither
    // stretches nor cuts the wait.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    std::chrono::nanoseconds interval = firstRetryInterval;
    while (::flock(m_fd.get(), LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) {
            continue;
        }
        if (errno != EWOULDBLOCK && errno != EAGAIN) {
            m_fd.reset();
            throw EngineError::os("Could not lock activity");
        }
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline) {
            m_fd.reset();
            throw EngineError(std::string(EngineError::timeoutError), "Activity is busy");
        }
        sleepFor(std::min<std::chrono::nanoseconds>(interval, deadline - now));
        interval = std::min<std::chrono::nanoseconds>(interval * 2, retryInterval);
    }
}

} // namespace tarnwell::core
