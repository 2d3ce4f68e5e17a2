#pragma once
// Runs the engine executable with an asynchronous QProcess on the main thread, so the event loop
// never blocks on a child. Each child gets its own session and process group, so a time-out or the
// runner's end reaches the engine's own children too (it starts the agent probes and the
// self-test's hook runs in groups of their own, which stay in its session), and a child that
// prints without end cannot fill a pipe: output is read as it arrives and everything past 1 MiB is dropped.

#include "store/Platform.h"

#include <QObject>
#include <chrono>

namespace tarnwell::store {

class ProcessEngineRunner final : public QObject, public EngineRunner
{
    Q_OBJECT

public:
    // Bytes of output kept per run; the rest is read and dropped.
    static constexpr qsizetype outputLimit = 1'048'576;

    // killGrace is the wait between SIGTERM and SIGKILL after a time-out (two seconds in the
    // application; tests shorten it).
    explicit ProcessEngineRunner(std::chrono::milliseconds killGrace = std::chrono::seconds(2),
                                 QObject* parent = nullptr);
    // Kills every child still running, with every process group of its session.
    ~ProcessEngineRunner() override;

    void run(const std::string& program, const std::vector<std::string>& arguments,
             const std::map<std::string, std::string>& environment,
             std::optional<std::chrono::milliseconds> timeLimit,
             std::function<void(EngineRunResult)> done) override;

    // Children started and not yet ended, timed-out ones still being stopped included.
    [[nodiscard]] int runningCount() const { return m_running; }

private:
    std::chrono::milliseconds m_killGrace;
    int m_running = 0;
};

} // namespace tarnwell::store
