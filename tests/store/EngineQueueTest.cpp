// The engine-command queue on a stand-in runner: one run at a time, every request in the order
// asked, scans merged only with the scan right before them, a request with nothing to run ended
// at once, and what the owner asks for while handling an end.

#include "store/EngineQueue.h"

#include "testsupport/qt/Fakes.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace tarnwell::testing {

using namespace tarnwell::store;

namespace {

using tarnwell::testing::FakeEngineRunner;
using Request = EngineQueue::Request;

class EngineQueueTest : public ::testing::Test
{
protected:
    EngineQueueTest()
        : queue(std::make_unique<EngineQueue>(
              runner,
              [this](const Request& request) -> std::optional<EngineQueue::Run> {
                  if (!engineThere) {
                      return std::nullopt;
                  }
                  return EngineQueue::Run{
                      "/engine", {std::string(core::engineCommandName(request.command))}, {}, std::nullopt};
              },
              [this](const Request& request, const std::optional<EngineRunResult>& result) {
                  ended.push_back(std::string(core::engineCommandName(request.command)) +
                                  (result ? "" : " (not run)"));
                  if (onEnd) {
                      onEnd(request);
                  }
              }))
    {
    }

    // The commands the runner was asked to run, in order.
    std::vector<std::string> started() const
    {
        std::vector<std::string> commands;
        commands.reserve(runner.calls.size());
        for (const auto& call : runner.calls) {
            commands.push_back(call.arguments.front());
        }
        return commands;
    }
    void finishAll()
    {
        while (runner.running() > 0) {
            runner.finishLatest(FakeEngineRunner::exited(0, "{}"));
        }
    }

    FakeEngineRunner runner;
    bool engineThere = true;
    std::vector<std::string> ended;
    std::function<void(const Request&)> onEnd;
    std::unique_ptr<EngineQueue> queue;
};

TEST_F(EngineQueueTest, RunsEveryRequestOneAtATimeInOrder)
{
    queue->submit({core::EngineCommand::connect, {"claude"}});
    EXPECT_TRUE(queue->busy());
    queue->submit({core::EngineCommand::uninstallClaude, {}});
    queue->submit({core::EngineCommand::verify, {}});
    queue->submit({core::EngineCommand::verify, {}}); // asked twice, run twice
    EXPECT_EQ(runner.calls.size(), 1u);
    EXPECT_EQ(runner.calls[0].arguments, std::vector<std::string>{"connect"});
    EXPECT_EQ(queue->waiting().size(), 3u);
    while (runner.running() > 0) {
        EXPECT_EQ(runner.running(), 1u);
        runner.finishLatest(FakeEngineRunner::exited(0, "{}"));
    }
    EXPECT_EQ(started(), (std::vector<std::string>{"connect", "uninstall-claude", "verify", "verify"}));
    EXPECT_EQ(ended, started());
    EXPECT_FALSE(queue->busy());
}

TEST_F(EngineQueueTest, AScanMergesOnlyWithTheScanRightBeforeIt)
{
    struct Case
    {
        const char* name;
        std::vector<std::string> asked; // the first runs at once
        std::vector<std::string> runs;
    };
    const Case cases[] = {
        {"behind the running scan", {"doctor", "doctor"}, {"doctor"}},
        {"behind a waiting scan", {"connect", "doctor", "doctor"}, {"connect", "doctor"}},
        {"behind another command", {"doctor", "verify", "doctor"}, {"doctor", "verify", "doctor"}},
        {"a scan waiting earlier does not count",
         {"connect", "doctor", "uninstall-codex", "doctor"},
         {"connect", "doctor", "uninstall-codex", "doctor"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        runner.calls.clear();
        std::size_t merged = 0;
        for (const std::string& command : c.asked) {
            merged += queue->submit({core::engineCommandNamed(command).value(), {}}) ? 0 : 1;
        }
        finishAll();
        EXPECT_EQ(started(), c.runs);
        EXPECT_EQ(merged, c.asked.size() - c.runs.size());
    }
}

TEST_F(EngineQueueTest, ARequestWithNothingToRunEndsAtOnce)
{
    engineThere = false;
    queue->submit({core::EngineCommand::installClaude, {}});
    EXPECT_FALSE(queue->busy());
    EXPECT_TRUE(runner.calls.empty());
    EXPECT_EQ(ended, std::vector<std::string>{"install-claude (not run)"});

    // Behind a run: ended when its turn comes, and the next one still runs.
    engineThere = true;
    queue->submit({core::EngineCommand::connect, {}});
    queue->submit({core::EngineCommand::verify, {}});
    queue->submit({core::EngineCommand::doctor, {}});
    engineThere = false;
    runner.finishLatest(FakeEngineRunner::exited(0, "{}"));
    EXPECT_EQ(ended, (std::vector<std::string>{"install-claude (not run)", "connect", "verify (not run)",
                                               "doctor (not run)"}));
    EXPECT_FALSE(queue->busy());
}

TEST_F(EngineQueueTest, WhatTheOwnerAsksForWhileHandlingAnEndWaitsItsTurn)
{
    // A follow-up scan asked for while "install-claude" ends runs after the request already
    // waiting, and the queue counts as busy until the end has been handled.
    onEnd = [this](const Request& request) {
        EXPECT_TRUE(queue->busy());
        if (request.command == core::EngineCommand::installClaude) {
            queue->submit({core::EngineCommand::doctor, {}});
        }
    };
    queue->submit({core::EngineCommand::installClaude, {}});
    queue->submit({core::EngineCommand::verify, {}});
    finishAll();
    EXPECT_EQ(started(), (std::vector<std::string>{"install-claude", "verify", "doctor"}));
}

TEST_F(EngineQueueTest, ARunEndingAfterTheQueueIsGoneIsIgnored)
{
    queue->submit({core::EngineCommand::verify, {}});
    queue.reset();
    runner.finishLatest(FakeEngineRunner::exited(0, "{}"));
    EXPECT_TRUE(ended.empty());
}

} // namespace

} // namespace tarnwell::testing
