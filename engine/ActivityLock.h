#pragma once
// The exclusive advisory lock on "activity.lock" that serialises every change to "activity.json"
// between engine processes. Held from construction to destruction; the operating system releases
// it when the process dies, so no stale lock can remain.

#include "core/FileDescriptor.h"

#include <chrono>
#include <filesystem>

namespace tarnwell::engine {

class ActivityLock
{
public:
    static constexpr std::chrono::milliseconds defaultTimeout{2000};
    // Only when no timer can be made for the wait: the wait between two attempts starts at 0.1 ms
    // and doubles up to 20 ms. A check holds the lock for well under a millisecond, so hooks
    // queued behind each other (an agent running tool calls in parallel) would otherwise each lose
    // a whole interval.
    static constexpr std::chrono::microseconds firstRetryInterval{100};
    static constexpr std::chrono::milliseconds retryInterval{20};

    // Opens (creating it with 0666 before the umask; never through a symbolic link, and only a
    // regular file) and locks `lockFile`. While another process holds the lock, waits in a blocking
    // flock, so the lock passes to a waiter the moment it is free; a timer of this thread
    // (SIGALRM, whose handler this installs and which does nothing) ends the wait when `timeout`
    // has passed on the monotonic clock. Once locked, the file must still be the one at the path
    // (it may have been deleted or replaced meanwhile); otherwise the file now there is locked
    // instead, within the same time.
    // Throws EngineError: "OSError" "Could not open the activity lock"; "OSError" "Could not lock
    // activity"; "TimeoutError" "Activity is busy".
    explicit ActivityLock(const std::filesystem::path& lockFile,
                          std::chrono::milliseconds timeout = defaultTimeout);
    ActivityLock(const ActivityLock&) = delete;
    ActivityLock& operator=(const ActivityLock&) = delete;
    // Closing the descriptor releases the lock.
    ~ActivityLock() = default;

private:
    core::FileDescriptor m_fd;
};

} // namespace tarnwell::engine
