// The engine runner against stand-in engines written as shell scripts: how each kind of ending is
// reported, the output cap, the environment and process group the child gets, and the time limit
// that stops the whole group (grandchildren included) while reporting at once.

#include "store/desktop/ProcessEngineRunner.h"

#include "testsupport/TestFiles.h"
#include "testsupport/qt/PostedEvents.h"

#include <QProcess>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <unistd.h>

namespace tarnwell::testing {

namespace {

using namespace std::chrono_literals;
using tarnwell::store::EngineRunResult;
using tarnwell::store::ProcessEngineRunner;
using Outcome = EngineRunResult::Outcome;

// A process that is gone or only a zombie no longer runs (a container's first process may never
// reap orphans).
bool isRunning(pid_t pid)
{
    const std::string stat = tarnwell::testing::readText("/proc/" + std::to_string(pid) + "/stat");
    const std::size_t close = stat.rfind(')');
    if (close == std::string::npos || close + 2 >= stat.size()) {
        return false;
    }
    const char state = stat[close + 2];
    return state != 'Z' && state != 'X';
}

class ProcessEngineRunnerTest : public tarnwell::testing::ScratchFolderTest
{
protected:
    ProcessEngineRunnerTest() : ScratchFolderTest("tw-runner") {}

    // A stand-in engine: an executable /bin/sh script with this body.
    std::string script(const std::string& name, const std::string& body)
    {
        const auto path = scratch() / name;
        tarnwell::testing::writeText(path, "#!/bin/sh\n" + body + "\n", std::filesystem::perms::owner_all);
        return path.string();
    }

    struct Delivery
    {
        std::optional<EngineRunResult> result;
        int calls = 0;
        bool calledInsideRun = false;
    };

    // Starts one run and waits until `done` has been called.
    Delivery runToEnd(ProcessEngineRunner& runner, const std::string& program,
                      const std::vector<std::string>& arguments = {},
                      const std::map<std::string, std::string>& environment = {},
                      std::optional<std::chrono::milliseconds> timeLimit = std::nullopt)
    {
        auto outcome = std::make_shared<Delivery>();
        bool inside = true;
        runner.run(program, arguments, environment, timeLimit, [outcome, &inside](EngineRunResult result) {
            outcome->calledInsideRun = outcome->calledInsideRun || inside;
            ++outcome->calls;
            outcome->result = std::move(result);
        });
        inside = false;
        EXPECT_TRUE(QTest::qWaitFor([&] { return outcome->calls > 0; }, 20'000));
        m_latest = outcome;
        return *outcome;
    }

    // The latest run's delivery as it stands now, later calls included (runToEnd returns a copy).
    std::shared_ptr<const Delivery> m_latest;
};

TEST_F(ProcessEngineRunnerTest, ReportsHowTheEngineEnded)
{
    struct Case
    {
        const char* name;
        std::string body;
        Outcome outcome;
        int exitCode;
        std::string output;
    };
    const Case cases[] = {
        {"json", R"(printf '{"ok": true}\n')", Outcome::exited, 0, "{\"ok\": true}\n"},
        {"status3", "printf '  word\\n'; exit 3", Outcome::exited, 3, "  word\n"},
        // Standard error lands in the same buffer, in the order written.
        {"merged", "echo out; echo err >&2; echo out2", Outcome::exited, 0, "out\nerr\nout2\n"},
        {"sigkill", "echo before; kill -9 $$", Outcome::crashed, -1, "before\n"},
        {"sigterm", "kill -TERM $$", Outcome::crashed, -1, ""},
        // A child left running in the background does not hold up the result.
        {"leavesChild", "echo a; (sleep 1) & echo b; exit 2", Outcome::exited, 2, "a\nb\n"},
        // Standard input is the null device: reading it ends at once.
        {"stdin", "cat; readlink /proc/self/fd/0", Outcome::exited, 0, "/dev/null\n"},
    };
    ProcessEngineRunner runner;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto outcome = runToEnd(runner, script(c.name, c.body));
        ASSERT_TRUE(outcome.result);
        EXPECT_EQ(outcome.calls, 1);
        EXPECT_FALSE(outcome.calledInsideRun);
        EXPECT_EQ(outcome.result->outcome, c.outcome);
        if (c.outcome == Outcome::exited) {
            EXPECT_EQ(outcome.result->exitCode, c.exitCode);
        }
        EXPECT_EQ(outcome.result->output, c.output);
    }
    EXPECT_EQ(runner.runningCount(), 0);
}

TEST_F(ProcessEngineRunnerTest, AFailedStartIsReportedLaterAndOnce)
{
    const auto notExecutable = scratch() / "plain";
    tarnwell::testing::writeText(notExecutable, "#!/bin/sh\necho hi\n", std::filesystem::perms::owner_read);
    ProcessEngineRunner runner;
    for (const std::string& program : {(scratch() / "missing").string(), notExecutable.string()}) {
        SCOPED_TRACE(program);
        const auto outcome = runToEnd(runner, program);
        ASSERT_TRUE(outcome.result);
        EXPECT_EQ(outcome.result->outcome, Outcome::failedToStart);
        EXPECT_FALSE(outcome.calledInsideRun);
        // Once the process object is gone nothing is left to report again, and a report already
        // on its way is ahead of the marker.
        ASSERT_TRUE(QTest::qWaitFor([&] { return runner.findChildren<QProcess*>().isEmpty(); }, 10'000));
        ASSERT_TRUE(tarnwell::testing::deliverPostedEvents(runner));
        EXPECT_EQ(m_latest->calls, 1);
    }
    EXPECT_EQ(runner.runningCount(), 0);
}

TEST_F(ProcessEngineRunnerTest, ArgumentsAndEnvironmentReachTheChildUnchanged)
{
    // An inherited variable, one replaced by the given environment, and one only given.
    qputenv("TW_RUNNER_INHERITED", "from the application");
    qputenv("TARNWELL_HOME", "/inherited/home");
    const std::string program = script("echoes", R"(for a in "$@"; do printf '[%s]' "$a"; done; echo
printf '%s|%s|%s\n' "$TW_RUNNER_INHERITED" "$TARNWELL_HOME" "$TARNWELL_UI_GRANT"
cut -d' ' -f1,5,6 /proc/$$/stat)");
    ProcessEngineRunner runner;
    const auto outcome = runToEnd(runner, program, {"connect", "--agents", "a b", "$HOME", "\"; rm -rf ~"},
                                  {{"TARNWELL_HOME", "/data folder"}, {"TARNWELL_UI_GRANT", "1"}});
    qunsetenv("TW_RUNNER_INHERITED");
    qunsetenv("TARNWELL_HOME");
    ASSERT_TRUE(outcome.result);
    ASSERT_EQ(outcome.result->outcome, Outcome::exited);
    const std::string& output = outcome.result->output;
    const std::size_t firstLine = output.find('\n');
    const std::size_t secondLine = output.find('\n', firstLine + 1);
    ASSERT_NE(secondLine, std::string::npos);
    EXPECT_EQ(output.substr(0, firstLine), "[connect][--agents][a b][$HOME][\"; rm -rf ~]");
    EXPECT_EQ(output.substr(firstLine + 1, secondLine - firstLine - 1),
              "from the application|/data folder|1");
    // The child leads its own process group and session: its pid, process-group id and session id
    // are equal.
    const std::string ids = output.substr(secondLine + 1);
    const std::string pid = ids.substr(0, ids.find(' '));
    EXPECT_EQ(ids, pid + " " + pid + " " + pid + "\n");
}

TEST_F(ProcessEngineRunnerTest, OutputIsCappedAtOneMebibyteAndTheRestDrained)
{
    ProcessEngineRunner runner;
    struct Case
    {
        const char* name;
        long bytes;
    };
    // One byte over the cap, and far more than a pipe holds: the child must still run to its end.
    for (const Case c : {Case{"justOver", ProcessEngineRunner::outputLimit + 1}, Case{"huge", 8L << 20}}) {
        SCOPED_TRACE(c.name);
        const auto outcome = runToEnd(
            runner, script(c.name, "head -c " + std::to_string(c.bytes) + " /dev/zero | tr '\\0' x; exit 4"));
        ASSERT_TRUE(outcome.result);
        EXPECT_EQ(outcome.result->outcome, Outcome::exited);
        EXPECT_EQ(outcome.result->exitCode, 4);
        EXPECT_EQ(outcome.result->output.size(), static_cast<std::size_t>(ProcessEngineRunner::outputLimit));
        EXPECT_EQ(outcome.result->output.find_first_not_of('x'), std::string::npos);
    }
}

TEST_F(ProcessEngineRunnerTest, TimeLimitReportsAtOnceAndStopsTheWholeGroup)
{
    struct Case
    {
        const char* name;
        std::string body;
    };
    // A grandchild that holds the output pipe; and a group that ignores SIGTERM, so only the
    // SIGKILL that follows stops it.
    const Case cases[] = {
        {"grandchild", "(sleep 30; echo late) &\necho $! > grandchild.pid\necho started\nsleep 30"},
        {"ignoresTerm", "trap '' TERM\n(sleep 30) &\necho $! > grandchild.pid\necho started\nsleep 30"},
    };
    ProcessEngineRunner runner(200ms);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::filesystem::path pidFile = scratch() / "grandchild.pid";
        const std::string program = script(c.name, "cd \"$(dirname \"$0\")\"\n" + c.body);
        // A loaded machine may take longer than the limit just to start the script and its
        // grandchild; then the case runs again with a longer limit, since what is checked here is
        // what happens to a group that is fully set up.
        bool checked = false;
        for (const auto limit : {300ms, 1'000ms, 3'000ms, 10'000ms}) {
            std::filesystem::remove(pidFile);
            const auto start = std::chrono::steady_clock::now();
            const auto outcome = runToEnd(runner, program, {}, {}, limit);
            const auto waited = std::chrono::steady_clock::now() - start;
            ASSERT_TRUE(outcome.result);
            EXPECT_EQ(outcome.result->outcome, Outcome::timedOut);
            // Reported at the limit, not after the grace period or the sleeps.
            EXPECT_LT(waited, limit + 5s);
            EXPECT_TRUE(QTest::qWaitFor([&] { return runner.runningCount() == 0; }, 10'000));
            const std::string pidText = tarnwell::testing::readText(pidFile);
            if (outcome.result->output != "started\n" || pidText.empty()) {
                continue;
            }
            const auto grandchild = static_cast<pid_t>(std::stol(pidText));
            // The child is reaped and the grandchild stopped; `done` came only once.
            EXPECT_TRUE(QTest::qWaitFor([&] { return !isRunning(grandchild); }, 10'000));
            EXPECT_EQ(outcome.calls, 1);
            checked = true;
            break;
        }
        EXPECT_TRUE(checked) << "the script never got going within the limits";
    }
}

// The real engine's scan probes each agent in a process group of its own. An agent that hangs
// while the engine is stopped (its time limit, or the application quitting) stops with it.
TEST_F(ProcessEngineRunnerTest, StoppingTheEngineStopsTheAgentsItProbes)
{
    const std::filesystem::path bin = scratch() / "bin";
    const std::filesystem::path data = scratch() / "data";
    std::filesystem::create_directories(bin);
    const std::filesystem::path pidFile = scratch() / "agent.pid";
    // The stand-in agent and the program it waits on both leave their ids.
    tarnwell::testing::writeText(bin / "claude",
                                 "#!/bin/sh\nsleep 60 &\necho \"$$ $!\" > '" + pidFile.string() + "'\nwait\n",
                                 std::filesystem::perms::owner_all);
    const std::map<std::string, std::string> environment{{"HOME", scratch().string()},
                                                         {"PATH", bin.string() + ":/usr/bin:/bin"},
                                                         {"TARNWELL_HOME", data.string()}};
    // Both ids once the agent has written them.
    const auto agentIds = [&]() -> std::vector<pid_t> {
        const std::string text = tarnwell::testing::readText(pidFile);
        const std::size_t space = text.find(' ');
        if (space == std::string::npos || text.back() != '\n') {
            return {};
        }
        return {static_cast<pid_t>(std::stol(text.substr(0, space))),
                static_cast<pid_t>(std::stol(text.substr(space + 1)))};
    };
    const auto stopped = [&](const std::vector<pid_t>& ids) {
        return QTest::qWaitFor(
            [&] { return std::none_of(ids.begin(), ids.end(), [](pid_t id) { return isRunning(id); }); },
            10'000);
    };

    {
        SCOPED_TRACE("time limit");
        ProcessEngineRunner runner(100ms);
        // Under the engine's own 3-second limit for a probe; a longer one when a loaded machine
        // did not get the engine to the probe in time.
        bool checked = false;
        for (const auto limit : {500ms, 1'500ms, 2'500ms}) {
            std::filesystem::remove(pidFile);
            const auto outcome = runToEnd(runner, TW_ENGINE_BINARY, {"doctor", "--json"}, environment, limit);
            ASSERT_TRUE(outcome.result);
            const std::vector<pid_t> ids = agentIds();
            if (outcome.result->outcome != Outcome::timedOut || ids.empty()) {
                EXPECT_TRUE(stopped(ids));
                continue;
            }
            EXPECT_TRUE(stopped(ids));
            checked = true;
            break;
        }
        EXPECT_TRUE(checked) << "the engine never reached the agent within the limits";
    }
    {
        SCOPED_TRACE("quit");
        std::filesystem::remove(pidFile);
        auto runner = std::make_unique<ProcessEngineRunner>();
        runner->run(TW_ENGINE_BINARY, {"doctor", "--json"}, environment, std::nullopt,
                    [](const EngineRunResult&) {});
        ASSERT_TRUE(QTest::qWaitFor([&] { return !agentIds().empty(); }, 10'000));
        const std::vector<pid_t> ids = agentIds();
        runner.reset();
        EXPECT_TRUE(stopped(ids));
    }
}

TEST_F(ProcessEngineRunnerTest, RunsSideBySide)
{
    ProcessEngineRunner runner;
    int finished = 0;
    std::vector<std::string> outputs(3);
    for (int i = 0; i < 3; ++i) {
        runner.run(script("side" + std::to_string(i), "sleep 0.2; echo " + std::to_string(i)), {}, {}, 10s,
                   [&, i](const EngineRunResult& result) {
                       outputs[static_cast<std::size_t>(i)] = result.output;
                       ++finished;
                   });
    }
    EXPECT_EQ(runner.runningCount(), 3);
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished == 3; }, 10'000));
    EXPECT_EQ(outputs, (std::vector<std::string>{"0\n", "1\n", "2\n"}));
}

} // namespace

} // namespace tarnwell::testing
