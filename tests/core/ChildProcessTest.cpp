#include "core/ChildProcess.h"

#include <gtest/gtest.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace tarnwell::testing {

namespace {

using tarnwell::core::ChildProcess;
using tarnwell::core::ChildStream;
using tarnwell::core::FileDescriptor;

// Everything until end-of-file.
std::string readAll(FileDescriptor& fd)
{
    std::string text;
    char buffer[4096];
    ssize_t got = 0;
    while ((got = ::read(fd.get(), buffer, sizeof buffer)) > 0) {
        text.append(buffer, static_cast<std::size_t>(got));
    }
    return text;
}

// The engine's runner (tests/engine/ProcessRunnerTest.cpp) covers the process group, the signal
// defaults and what the child inherits; these cover the streams it does not use.
TEST(ChildProcess, ConnectsEachStandardStreamThroughItsPipe)
{
    auto child = ChildProcess::start(
        "/bin/sh", {"-c", R"(read line; printf '%s|%s' "$line" "$ONLY"; printf oops >&2; exit 3)"},
        {{"ONLY", "x y"}},
        {.input = ChildStream::pipe, .output = ChildStream::pipe, .error = ChildStream::pipe});
    ASSERT_TRUE(child.ok()) << child.error().message;
    ASSERT_EQ(::write(child->input().get(), "hello\n", 6), 6);
    child->input().reset();
    EXPECT_EQ(readAll(child->output()), "hello|x y");
    EXPECT_EQ(readAll(child->error()), "oops");
    const auto status = child->wait();
    ASSERT_TRUE(status.ok());
    ASSERT_TRUE(WIFEXITED(*status));
    EXPECT_EQ(WEXITSTATUS(*status), 3);
}

TEST(ChildProcess, TryWaitIsAbsentUntilTheChildEnds)
{
    // cat ends when its input does: the test decides when.
    auto child = ChildProcess::start("/bin/cat", {}, {}, {.input = ChildStream::pipe});
    ASSERT_TRUE(child.ok()) << child.error().message;
    const auto running = child->tryWait();
    ASSERT_TRUE(running.ok());
    EXPECT_FALSE(running->has_value());
    child->input().reset();
    const auto status = child->wait();
    ASSERT_TRUE(status.ok());
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
    // Reaped: nothing is left to wait for.
    EXPECT_FALSE(child->tryWait().ok());
}

TEST(ChildProcess, AProgramThatCannotRunFailsToStart)
{
    for (const char* program : {"/nonexistent/program", "/etc/passwd"}) {
        SCOPED_TRACE(program);
        const auto child = ChildProcess::start(program, {}, {});
        ASSERT_FALSE(child.ok());
        EXPECT_EQ(child.error().message, std::string("Could not start ") + program);
    }
}

} // namespace

} // namespace tarnwell::testing
