// The real `tarnwell` executable in a data folder that works against it: hooks that run at once,
// a FIFO or an endless device where a data file belongs, a file too large to be ours, and a
// file-size limit below the size of "activity.json". Whatever happens, a hook answers (never
// hangs), counts no time twice, and fails closed: exit 2 with the reason.

#include "core/JSONValue.h"
#include "testsupport/EngineRun.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace tarnwell::testing {

namespace {

using core::JSONObject;
using core::JSONValue;
namespace fs = std::filesystem;

// Allowed at any hour: no working hours, no limit, no breaks.
const char* const alwaysOpen = R"({"workingEnabled": false, "limitEnabled": false, "breaksEnabled": false})";
const std::string failurePrefix = "Tarnwell couldn’t check this request: ";

class HostileFolder : public ScratchFolderTest
{
protected:
    HostileFolder() : ScratchFolderTest("tw-hostile-") {}

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(ScratchFolderTest::SetUp());
        root = scratch() / "data";
        fs::create_directories(root);
        writeText(root / "state.json", alwaysOpen);
    }

    std::map<std::string, std::string> environment() const
    {
        return {{"TARNWELL_HOME", root.string()},
                {"HOME", scratch().string()},
                {"PATH", "/usr/bin:/bin"},
                {"TZ", "UTC"}};
    }
    EngineRun hook(RunLimits limits = {}) const
    {
        return runEngine({"hook", "--agent", "claude", "--event", "PreToolUse"}, environment(), "{}", limits);
    }
    JSONObject activity() const { return *core::JSON::parse(readText(root / "activity.json")).objectValue(); }
    std::vector<std::string> names() const { return tarnwell::testing::fileNames(root); }

    fs::path root;
};

// Agents run tool calls in parallel, so hooks wait for each other at the activity lock. Each
// counts the time since the previous check; were that time taken before the wait, the next hook
// would count the wait again, and the day's minutes would outgrow the clock.
TEST_F(HostileFolder, ParallelHooksNeverCountMoreTimeThanPassed)
{
    const auto start = std::chrono::system_clock::now();
    ASSERT_EQ(hook().status, 0); // the first check counts nothing; later ones count from it
    constexpr int processes = 8;
    constexpr int hooksEach = 15;
    std::vector<std::thread> workers;
    std::atomic<int> failed{0};
    workers.reserve(processes);
    for (int p = 0; p < processes; ++p) {
        workers.emplace_back([&] {
            for (int i = 0; i < hooksEach; ++i) {
                failed += hook().status == 0 ? 0 : 1;
            }
        });
    }
    for (std::thread& worker : workers) {
        worker.join();
    }
    const double passedMinutes =
        std::chrono::duration<double>(std::chrono::system_clock::now() - start).count() / 60;
    ASSERT_EQ(failed, 0);
    const JSONObject day = activity();
    EXPECT_GT(day.number("minutes", 0), 0);
    EXPECT_LE(day.number("minutes", 0), passedMinutes);
    EXPECT_LE(day.number("sessionMinutes", 0), passedMinutes);
}

// A FIFO never has an end for a reader (or a writer) to wait for: every data file that may be one
// is refused without waiting, and the hook fails closed with the file's name.
TEST_F(HostileFolder, AFifoOrDeviceInPlaceOfADataFileFailsClosedWithoutWaiting)
{
    struct Case
    {
        const char* file;
        bool fifo; // else a link to /dev/zero, which reads without end
        int status;
        std::string err;
    };
    const Case cases[] = {
        {"state.json", true, 2, failurePrefix + "Could not read state.json\n"},
        {"activity.json", true, 2, failurePrefix + "Could not read activity.json\n"},
        {"activity.lock", true, 2, failurePrefix + "Could not open the activity lock\n"},
        {"state.json", false, 2, failurePrefix + "Could not read state.json\n"},
        {"activity.json", false, 2, failurePrefix + "Could not read activity.json\n"},
        // An unreadable runtime record does not say the application is gone, so the policy check
        // still runs and decides.
        {"runtime.json", true, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + (c.fifo ? " as a FIFO" : " as a link to /dev/zero"));
        fs::remove(root / c.file);
        if (c.fifo) {
            ASSERT_EQ(::mkfifo((root / c.file).c_str(), 0600), 0);
        } else {
            fs::create_symlink("/dev/zero", root / c.file);
        }
        const EngineRun run = hook();
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(run.err, c.err);
        fs::remove(root / c.file);
        writeText(root / "state.json", alwaysOpen);
    }

    // The reset sets a FIFO in place of the activity file aside like any unreadable file.
    fs::remove(root / "activity.json");
    ASSERT_EQ(::mkfifo((root / "activity.json").c_str(), 0600), 0);
    const EngineRun reset = runEngine({"reset-activity"}, environment());
    EXPECT_EQ(reset.status, 0) << reset.err;
    EXPECT_FALSE(fs::exists(fs::symlink_status(root / "activity.json")));
    EXPECT_EQ(hook().status, 0);
}

TEST_F(HostileFolder, ADataFileAbove16MiBIsRefusedUnread)
{
    for (const char* file : {"state.json", "activity.json"}) {
        SCOPED_TRACE(file);
        // Sparse: 17 MiB of size without 17 MiB of disk.
        writeText(root / file, "");
        fs::resize_file(root / file, std::uintmax_t{17} * 1024 * 1024);
        const EngineRun run = hook();
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.err, failurePrefix + "Could not read " + file + ": the file is larger than 16 MiB\n");
        fs::remove(root / file);
        writeText(root / "state.json", alwaysOpen);
    }
}

// A file-size limit (ulimit -f) below the size of "activity.json": the write stops short, and the
// hook must say so and fail closed, not die of SIGXFSZ (which the agents take as "let it through")
// leaving its temporary file behind.
TEST_F(HostileFolder, AFileSizeLimitBelowTheActivityFileFailsClosedAndLeavesNoTemporaryFile)
{
    ASSERT_EQ(hook().status, 0);
    // Enough history that the next activity file is larger than the limit.
    JSONObject day = activity();
    JSONObject history;
    for (int d = 1; d <= 28; ++d) {
        history.set("2000-02-" + std::string(d < 10 ? "0" : "") + std::to_string(d), JSONValue(60));
    }
    day.set("history", JSONValue(history));
    const std::string before = core::JSON::format(JSONValue(day)) + "\n";
    writeText(root / "activity.json", before);
    ASSERT_GT(before.size(), 1024U);

    const EngineRun run = hook(RunLimits{1024});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, failurePrefix + "Could not write activity.json\n");
    EXPECT_EQ(readText(root / "activity.json"), before);
    EXPECT_EQ(names(), (std::vector<std::string>{"activity.json", "activity.lock", "state.json"}));
}

} // namespace

} // namespace tarnwell::testing
