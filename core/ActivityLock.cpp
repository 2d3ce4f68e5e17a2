#include "core/ActivityLock.h"

#include "core/EngineError.h"

#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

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

namespace {

// Opens (creating it with 0666 before the umask) the lock file. Never through a symbolic link: a
// dangling "activity.lock" link would create a file wherever it points. Never waits: a FIFO in its
// place would block the open. Only a regular file is a lock file.
FileDescriptor openLockFile(const std::filesystem::path& lockFile)
{
    // The lock file is never written: append mode and no truncation keep it as it is.
    FileDescriptor fd;
    do {
        fd.reset(::open(lockFile.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK,
                        0666));
    } while (!fd && errno == EINTR);
    struct stat st
    {
    };
    if (!fd || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) {
        throw EngineError::os("Could not open the activity lock");
    }
    return fd;
}

// Whether the locked file is still the one named "activity.lock". When the file was deleted or
// replaced while we waited, the lock we hold guards nothing: a process that opens the name now
// gets another file and would run alongside us.
bool stillAtPath(int fd, const std::filesystem::path& lockFile)
{
    struct stat held
    {
    };
    struct stat named
    {
    };
    return ::fstat(fd, &held) == 0 && ::lstat(lockFile.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
           held.st_ino == named.st_ino;
}

} // namespace

ActivityLock::ActivityLock(const std::filesystem::path& lockFile, std::chrono::milliseconds timeout)
{
    // The deadline runs on the monotonic clock, so a wall clock stepped while we wait neither
    // stretches nor cuts the wait.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        m_fd = openLockFile(lockFile);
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
        if (stillAtPath(m_fd.get(), lockFile)) {
            return;
        }
        // Lock the file that is there now (creating it when it is gone), within the same deadline.
        m_fd.reset();
        if (std::chrono::steady_clock::now() >= deadline) {
            throw EngineError(std::string(EngineError::timeoutError), "Activity is busy");
        }
    }
}

} // namespace tarnwell::core
