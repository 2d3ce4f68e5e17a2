#include "engine/ActivityLock.h"

#include "engine/EngineError.h"

#include <cerrno>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tarnwell::engine {

using core::FileDescriptor;

namespace {

using Clock = std::chrono::steady_clock;

// The signal that ends a blocking flock at the deadline. Its handler does nothing: all that
// matters is that flock returns with EINTR (the handler is installed without SA_RESTART).
constexpr int wakeSignal = SIGALRM;

void ignoreWake(int /*signal*/) {}

void installWakeHandler()
{
    static std::once_flag once;
    std::call_once(once, [] {
        struct sigaction action
        {
        };
        action.sa_handler = &ignoreWake;
        sigemptyset(&action.sa_mask);
        action.sa_flags = 0;
        ::sigaction(wakeSignal, &action, nullptr);
    });
}

struct timespec toTimespec(std::chrono::nanoseconds duration)
{
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(duration);
    struct timespec out
    {
    };
    out.tv_sec = static_cast<time_t>(seconds.count());
    out.tv_nsec = static_cast<long>((duration - seconds).count());
    return out;
}

// A timer of this thread that sends it wakeSignal at the deadline and every few milliseconds
// after it, so a signal that arrives just before the blocking call is followed by another. The
// signal is unblocked in this thread while the timer lives.
class DeadlineTimer
{
public:
    explicit DeadlineTimer(Clock::time_point deadline)
    {
        installWakeHandler();
        sigset_t wake;
        sigemptyset(&wake);
        sigaddset(&wake, wakeSignal);
        if (::pthread_sigmask(SIG_UNBLOCK, &wake, &m_previousMask) != 0) {
            return;
        }
        m_maskChanged = true;
        struct sigevent event
        {
        };
        event.sigev_notify = SIGEV_THREAD_ID;
        event.sigev_signo = wakeSignal;
        event._sigev_un._tid = ::gettid();
        if (::timer_create(CLOCK_MONOTONIC, &event, &m_timer) != 0) {
            return;
        }
        m_created = true;
        struct itimerspec when
        {
        };
        // A zero value would disarm the timer: a deadline already passed fires at once.
        when.it_value = toTimespec(
            std::max<std::chrono::nanoseconds>(deadline - Clock::now(), std::chrono::nanoseconds(1)));
        when.it_interval = toTimespec(std::chrono::milliseconds(5));
        m_armed = ::timer_settime(m_timer, 0, &when, nullptr) == 0;
    }
    DeadlineTimer(const DeadlineTimer&) = delete;
    DeadlineTimer& operator=(const DeadlineTimer&) = delete;
    ~DeadlineTimer()
    {
        if (m_created) {
            ::timer_delete(m_timer);
        }
        if (m_maskChanged) {
            ::pthread_sigmask(SIG_SETMASK, &m_previousMask, nullptr);
        }
    }

    [[nodiscard]] bool armed() const { return m_armed; }

private:
    timer_t m_timer{};
    sigset_t m_previousMask{};
    bool m_maskChanged = false;
    bool m_created = false;
    bool m_armed = false;
};

void sleepFor(std::chrono::nanoseconds duration)
{
    struct timespec request = toTimespec(duration);
    struct timespec remaining
    {
    };
    while (::nanosleep(&request, &remaining) != 0 && errno == EINTR) {
        request = remaining;
    }
}

[[noreturn]] void busy()
{
    throw EngineError(std::string(EngineError::timeoutError), "Activity is busy");
}

[[noreturn]] void lockFailed()
{
    throw EngineError::os("Could not lock activity");
}

// Waits for the lock in the kernel's queue: the moment the holder lets go, a waiter is woken, so
// hooks that arrive together pass the lock on without losing time. The timer ends the wait at
// the deadline.
bool waitBlocking(int fd, Clock::time_point deadline)
{
    DeadlineTimer timer(deadline);
    if (!timer.armed()) {
        return false;
    }
    while (::flock(fd, LOCK_EX) != 0) {
        if (errno != EINTR) {
            lockFailed();
        }
        if (Clock::now() >= deadline) {
            busy();
        }
    }
    return true;
}

// Without a timer (none could be created): tries again after 0.1 ms, doubling the wait up to
// 20 ms, until the deadline.
void waitPolling(int fd, Clock::time_point deadline)
{
    std::chrono::nanoseconds interval = ActivityLock::firstRetryInterval;
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) {
            continue;
        }
        if (errno != EWOULDBLOCK && errno != EAGAIN) {
            lockFailed();
        }
        const auto now = Clock::now();
        if (now >= deadline) {
            busy();
        }
        sleepFor(std::min<std::chrono::nanoseconds>(interval, deadline - now));
        interval = std::min<std::chrono::nanoseconds>(interval * 2, ActivityLock::retryInterval);
    }
}

// Takes the lock on the open file, waiting until the deadline.
void lock(int fd, Clock::time_point deadline)
{
    // The usual case, nobody holding it, costs one call and no timer.
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        return;
    }
    if (errno != EWOULDBLOCK && errno != EAGAIN && errno != EINTR) {
        lockFailed();
    }
    if (Clock::now() >= deadline) {
        busy();
    }
    if (!waitBlocking(fd, deadline)) {
        waitPolling(fd, deadline);
    }
}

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
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        m_fd = openLockFile(lockFile);
        lock(m_fd.get(), deadline); // on failure m_fd closes with this half-made object
        if (stillAtPath(m_fd.get(), lockFile)) {
            return;
        }
        // Lock the file that is there now (creating it when it is gone), within the same deadline.
        m_fd.reset();
        if (Clock::now() >= deadline) {
            busy();
        }
    }
}

} // namespace tarnwell::engine
