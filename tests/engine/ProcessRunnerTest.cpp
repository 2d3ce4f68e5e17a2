// The child-process runner: exit status and signals, the environment, the time limit with its
// group signal, a grandchild holding the pipe, the output cap and descriptor hygiene.

#include "engine/ProcessRunner.h"

#include "engine/EngineContext.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace tarnwell::testing {

using namespace tarnwell::core;
using namespace tarnwell::engine;

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

std::optional<ProcessOutput> shell(const std::string& script, double limit = 10.0, Environment env = {})
{
    env.emplace("PATH", "/usr/bin:/bin");
    return ProcessRunner::run("/bin/sh", {"-c", script}, env, limit);
}

// Running and not a zombie waiting for its new parent to reap it.
bool processRunning(pid_t pid)
{
    FILE* file = std::fopen(("/proc/" + std::to_string(pid) + "/stat").c_str(), "r");
    if (file == nullptr) {
        return false;
    }
    char line[512] = {};
    const bool read = std::fgets(line, sizeof line, file) != nullptr;
    std::fclose(file);
    const char* close = read ? std::strrchr(line, ')') : nullptr;
    return close != nullptr && close[1] == ' ' && close[2] != 'Z' && close[2] != 'X';
}

} // namespace

TEST(ProcessRunner, ReportsExitStatusSignalAndOutput)
{
    struct Case
    {
        const char* script;
        int status;
        std::string output;
    } cases[] = {
        {"printf x; exit 2", 2, "x"},
        {"exit 0", 0, ""},
        {"printf 'a\\nb\\n'", 0, "a\nb\n"},
        {"kill -KILL $$", SIGKILL, ""},
        {"kill -TERM $$", SIGTERM, ""},
        // Invalid UTF-8 is repaired: a lone continuation byte and a truncated sequence.
        {"printf 'a\\200b\\342\\202'", 0,
         "a\xEF\xBF\xBD"
         "b\xEF\xBF\xBD"},
        // Standard input reads end-of-file at once; standard error is discarded.
        {"cat; echo err >&2; printf done", 0, "done"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        auto result = shell(c.script);
        ASSERT_TRUE(result.has_value());
        EXPECT_EQ(result->status, c.status);
        EXPECT_EQ(result->stdout, c.output);
    }
}

TEST(ProcessRunner, PassesArgumentsUnchangedAndOnlyTheGivenEnvironment)
{
    ::setenv("TARNWELL_RUNNER_LEAK", "leaked", 1);
    auto result = ProcessRunner::run(
        "/bin/sh",
        {"-c", "printf '%s|%s|%s' \"$1\" \"$ONLY\" \"$TARNWELL_RUNNER_LEAK\"", "sh", "two words; $(x)"},
        {{"ONLY", "here"}}, 10.0);
    ::unsetenv("TARNWELL_RUNNER_LEAK");
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->stdout, "two words; $(x)|here|");
}

TEST(ProcessRunner, MissingOrUnrunnableExecutableIsAbsentAtOnce)
{
    const auto start = Clock::now();
    EXPECT_FALSE(ProcessRunner::run("/nonexistent/tarnwell-nothing", {}, {}, 10.0).has_value());
    EXPECT_FALSE(ProcessRunner::run("/etc/hostname", {}, {}, 10.0).has_value()); // not executable
    EXPECT_FALSE(ProcessRunner::run("/", {}, {}, 10.0).has_value());             // a folder
    EXPECT_LT(secondsSince(start), 1.0);
}

TEST(ProcessRunner, TimeoutSignalsTheWholeGroupAndReturnsAtOnce)
{
    // The child starts a helper in its own group and records both pids, then sleeps.
    const std::string pidFile = ::testing::TempDir() + "/runner-pids-" + std::to_string(::getpid());
    const auto start = Clock::now();
    auto result = shell("sleep 30 & echo $! > '" + pidFile + "'; echo $$ >> '" + pidFile + "'; wait", 0.5);
    const double elapsed = secondsSince(start);
    EXPECT_FALSE(result.has_value());
    EXPECT_GE(elapsed, 0.45);
    EXPECT_LT(elapsed, 1.5);

    std::ifstream file(pidFile);
    long helper = 0;
    long child = 0;
    ASSERT_TRUE(file >> helper >> child);
    file.close();
    std::filesystem::remove(pidFile);
    // Both got SIGTERM; give the kernel a moment to finish them (the helper is reparented).
    const auto until = Clock::now() + std::chrono::seconds(3);
    while (processRunning(static_cast<pid_t>(helper)) && Clock::now() < until) {
        ::waitpid(static_cast<pid_t>(child), nullptr, WNOHANG);
        ::usleep(10000);
    }
    EXPECT_FALSE(processRunning(static_cast<pid_t>(helper))) << "the helper in the child's group survived";
}

TEST(ProcessRunner, EndlessWriterStillTimesOut)
{
    const auto start = Clock::now();
    EXPECT_FALSE(shell("yes tarnwell", 0.5).has_value());
    EXPECT_LT(secondsSince(start), 1.5);

    // A grandchild that writes without end after the child exits: the 1-second grace still ends.
    const std::string pidFile = ::testing::TempDir() + "/runner-yes-" + std::to_string(::getpid());
    const auto graceStart = Clock::now();
    auto result = shell("yes tarnwell & echo $! > '" + pidFile + "'; exit 5");
    const double elapsed = secondsSince(graceStart);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->status, 5);
    EXPECT_EQ(result->stdout, "");
    EXPECT_LT(elapsed, 2.5);
    std::ifstream file(pidFile);
    long writer = 0;
    EXPECT_TRUE(file >> writer);
    file.close();
    std::filesystem::remove(pidFile);
    if (writer > 0) {
        ::kill(static_cast<pid_t>(writer), SIGKILL);
    }
}

TEST(ProcessRunner, GrandchildHoldingThePipeGivesEmptyOutputAfterOneSecond)
{
    const auto start = Clock::now();
    // The background sleep inherits standard output and keeps the pipe open after the child exits.
    auto result = shell("printf early; (sleep 5 &) ; exit 3");
    const double elapsed = secondsSince(start);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->status, 3);
    EXPECT_EQ(result->stdout, "");
    EXPECT_GE(elapsed, 0.9);
    EXPECT_LT(elapsed, 2.5);
}

TEST(ProcessRunner, OutputIsCappedAndTheRestDrained)
{
    // 1 MiB + 1 byte: the child is never blocked, the output keeps exactly the first 1 MiB.
    auto result = shell("head -c 1048577 /dev/zero | tr '\\000' a; exit 4");
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->status, 4);
    EXPECT_EQ(result->stdout.size(), ProcessRunner::outputLimit);
    EXPECT_EQ(result->stdout.find_first_not_of('a'), std::string::npos);

    // Far more than the cap still finishes promptly.
    const auto start = Clock::now();
    auto big = shell("head -c 20000000 /dev/zero");
    ASSERT_TRUE(big.has_value());
    EXPECT_EQ(big->status, 0);
    EXPECT_LT(secondsSince(start), 5.0);
}

TEST(ProcessRunner, ChildSeesNeitherOurPipeEndNorThePidfd)
{
    // The child's standard output is the pipe; no other descriptor of the child may lead to the
    // same pipe (our read end) or be a pidfd, or a leaked copy would keep the pipe open.
    auto result = shell("for f in /proc/$$/fd/*; do printf '%s=%s\\n' \"${f##*/}\" \"$(readlink $f)\"; done");
    ASSERT_TRUE(result.has_value());
    std::string pipeOne;
    std::vector<std::pair<std::string, std::string>> links;
    std::size_t at = 0;
    while (at < result->stdout.size()) {
        const auto end = result->stdout.find('\n', at);
        const std::string line = result->stdout.substr(at, end - at);
        at = end == std::string::npos ? result->stdout.size() : end + 1;
        const auto eq = line.find('=');
        links.emplace_back(line.substr(0, eq), line.substr(eq + 1));
        if (links.back().first == "1") {
            pipeOne = links.back().second;
        }
    }
    ASSERT_EQ(pipeOne.rfind("pipe:", 0), 0U) << result->stdout;
    for (const auto& [fd, target] : links) {
        SCOPED_TRACE(fd + " -> " + target);
        if (fd != "1") {
            EXPECT_NE(target, pipeOne);
        }
        EXPECT_EQ(target.find("pidfd"), std::string::npos);
    }
}

} // namespace tarnwell::testing
