/*
 * Takes requests in order and keeps at most one current. submit only queues while one is current;
 * otherwise it enters startWaiting, which prepares the next request and hands it to the runner.
 * The runner's callback then goes through complete and back to startWaiting, so each end starts
 * the next run.
 */
#include "store/EngineQueue.h"

#include "store/WhileAlive.h"

#include <utility>

namespace tarnwell::store {

namespace {

constexpr core::EngineCommand scan = core::EngineCommand::doctor;

} // namespace

EngineQueue::EngineQueue(EngineRunner& runner, Prepare prepare, Finished finished)
    : m_runner(runner), m_prepare(std::move(prepare)), m_finished(std::move(finished))
{
}

EngineQueue::~EngineQueue() = default;

bool EngineQueue::submit(Request request)
{
    if (request.command == scan) {
        // Only the direct predecessor matters: with a scan and then a connect waiting, a new scan
        // is queued, since the connect may change what it reports.
        const Request* before = !m_waiting.empty() ? &m_waiting.back() : (m_current ? &*m_current : nullptr);
        if (before != nullptr && before->command == scan) {
            return false;
        }
    }
    m_waiting.push_back(std::move(request));
    if (!m_current) {
        startWaiting();
    }
    return true;
}

void EngineQueue::startWaiting()
{
    while (!m_current && !m_waiting.empty()) {
        m_current = std::move(m_waiting.front());
        m_waiting.pop_front();
        std::optional<Run> run = m_prepare(*m_current);
        if (!run) {
            // Nothing will call back for this request, so it ends here and the loop moves on.
            complete(std::nullopt);
            continue;
        }
        m_runner.run(run->program, run->arguments, run->environment, run->timeLimit,
                     whileAlive(&m_lifetime, [this](const EngineRunResult& result) {
                         complete(result);
                         startWaiting();
                     }));
    }
}

void EngineQueue::complete(const std::optional<EngineRunResult>& result)
{
    // Still current while the owner handles it, so what it submits waits its turn.
    const Request request = *m_current;
    m_finished(request, result);
    m_current.reset();
}

} // namespace tarnwell::store
