#pragma once
// A FIFO where a file is expected, for tests that show a reader never waits on one. Opening a FIFO
// for reading waits until a writer comes; code that does so would hang the test, so a watchdog
// plays that writer once `patience` has passed, letting the reader go on (it then reads nothing),
// and reports that it had to.

#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace tarnwell::testing {

class FifoTrap
{
public:
    // Makes the FIFO at `path` (its folder must exist) and starts watching.
    explicit FifoTrap(std::filesystem::path path,
                      std::chrono::milliseconds patience = std::chrono::milliseconds(5000))
        : m_path(std::move(path)), m_made(::mkfifo(m_path.c_str(), 0600) == 0),
          m_watchdog([this, patience] { watch(patience); })
    {
    }
    FifoTrap(const FifoTrap&) = delete;
    FifoTrap& operator=(const FifoTrap&) = delete;
    ~FifoTrap() { static_cast<void>(stop()); }

    [[nodiscard]] bool made() const { return m_made; }

    // Stops watching. True when a reader had waited on the FIFO past the patience and had to be
    // let go.
    [[nodiscard]] bool stop()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stopped = true;
        }
        m_wake.notify_all();
        if (m_watchdog.joinable()) {
            m_watchdog.join();
        }
        return m_released;
    }

private:
    void watch(std::chrono::milliseconds patience)
    {
        std::unique_lock lock(m_mutex);
        if (m_wake.wait_for(lock, patience, [this] { return m_stopped; })) {
            return;
        }
        // Still running after the patience: whoever waits to read the FIFO is let go. An open for
        // writing that does not wait succeeds only while somebody has it open for reading.
        while (!m_stopped) {
            const int fd = ::open(m_path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) {
                ::close(fd);
                m_released = true;
            }
            m_wake.wait_for(lock, std::chrono::milliseconds(20), [this] { return m_stopped; });
        }
    }

    std::filesystem::path m_path;
    bool m_made;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stopped = false;
    bool m_released = false;
    std::thread m_watchdog;
};

} // namespace tarnwell::testing
