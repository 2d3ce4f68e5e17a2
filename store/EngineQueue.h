#pragma once
// The engine commands whose results the dashboard shows ("doctor", "connect", "verify", the
// disconnections, the reset, the engine refresh, the uninstall) run one at a time through an
// EngineRunner, every one the user asked for, in the order asked. Only scans merge: a "doctor"
// asked for right behind another scan would report the same again.
//
// Main thread only. The owner says how a request becomes a run and what happens with its end.

#include "core/EngineCommand.h"
#include "store/Platform.h"

#include <QObject>
#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tarnwell::store {

class EngineQueue
{
public:
    struct Request
    {
        core::EngineCommand command;
        std::vector<std::string> agents;

        friend bool operator==(const Request&, const Request&) = default;
    };

    // One run of the engine executable.
    struct Run
    {
        std::string program;
        std::vector<std::string> arguments;
        std::map<std::string, std::string> environment;
        std::optional<std::chrono::milliseconds> timeLimit;
    };

    // Called as a request's turn comes: its run, or absent when there is nothing to run (no
    // engine), which ends the request at once.
    using Prepare = std::function<std::optional<Run>(const Request&)>;
    // Called once per request when it has ended: the run's result, or absent when nothing ran.
    // Requests submitted meanwhile wait behind those already waiting; the next one starts once
    // this returns.
    using Finished = std::function<void(const Request&, const std::optional<EngineRunResult>&)>;

    // `runner` must outlive the queue. A run still going when the queue goes away is left to the
    // runner; its end is then ignored.
    EngineQueue(EngineRunner& runner, Prepare prepare, Finished finished);
    EngineQueue(const EngineQueue&) = delete;
    EngineQueue& operator=(const EngineQueue&) = delete;
    ~EngineQueue();

    // Starts the request when nothing runs, else queues it behind every request waiting. A scan
    // ("doctor") merges into the scan that would run just before it: the last one waiting, or
    // the running one when nothing waits. Returns false when it merged.
    bool submit(Request request);

    // From the start of a request until its Finished call has returned.
    [[nodiscard]] bool busy() const { return m_current.has_value(); }
    // The request running (or being finished), if any.
    [[nodiscard]] const std::optional<Request>& current() const { return m_current; }
    // The requests waiting, in the order they will run.
    [[nodiscard]] const std::deque<Request>& waiting() const { return m_waiting; }

private:
    // Starts waiting requests until one is running or none is left.
    void startWaiting();
    // Hands the current request's end to the owner and makes it no longer current.
    void complete(const std::optional<EngineRunResult>& result);

    EngineRunner& m_runner;
    Prepare m_prepare;
    Finished m_finished;
    std::optional<Request> m_current;
    std::deque<Request> m_waiting;
    // Lives as long as the queue: a run's end is handed on only while it does.
    QObject m_lifetime;
};

} // namespace tarnwell::store
