// How long the agents wait for a policy check. Prints, for a data folder with full 60-day
// histories:
//   - the wall time of one `tarnwell hook` run, against /bin/true started the same way (the floor
//     any executable pays), and their ratio;
//   - the in-process time of one check, the time of the one fsync it makes, and the check
//     without it;
//   - the throughput of 8 hooks started at once, against hooks run one after another, and the same
//     for checks in 8 threads of this process (the lock's hand-over without program starts).
// Usage: tarnwell-bench [iterations] [folder for the data]  (defaults: 300, /tmp)

#include "core/ChildProcess.h"
#include "core/FileUtil.h"
#include "engine/Engine.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <latch>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace tarnwell::core;
using namespace tarnwell::engine;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

double millis(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// Starts `words` (a program and its arguments) with standard input on /dev/null, output shared.
ChildProcess start(const std::vector<std::string>& words, const ChildEnvironment& environment)
{
    auto child = ChildProcess::start(
        words[0], {words.begin() + 1, words.end()}, environment,
        {.input = ChildStream::null, .output = ChildStream::parent, .error = ChildStream::parent});
    if (!child) {
        std::fprintf(stderr, "cannot start %s: %s\n", words[0].c_str(), child.error().message.c_str());
        std::exit(1);
    }
    return std::move(*child);
}

int finish(const ChildProcess& child)
{
    const auto status = child.wait();
    return status && WIFEXITED(*status) ? WEXITSTATUS(*status) : -1;
}

// A data folder whose activity carries 60 days of history, as after two months of use.
void prepare(TarnwellEngine& engine)
{
    fs::create_directories(engine.context.root);
    JSONObject state = TarnwellEngine::defaults();
    state.set("workingEnabled", JSONValue(false));
    state.set("limitEnabled", JSONValue(false));
    state.set("breaksEnabled", JSONValue(false));
    engine.atomicJSON(engine.stateFile(), JSONValue(state), 0600);
    (void)engine.check("claude", std::string_view("PreToolUse"));
    JSONObject activity = engine.readObject(engine.activityFile(), {});
    JSONObject history;
    JSONObject dayHistory;
    const double now = epochSeconds(engine.context.now());
    for (int day = 60; day >= 1; --day) {
        const std::string key = engine.dayString(now - day * 86400.0);
        history.set(key, JSONValue(123.45));
        dayHistory.set(key, JSONValue(JSONObject{{"minutes", JSONValue(123.45)},
                                                 {"breaks", JSONValue(2)},
                                                 {"violations", JSONValue(1)},
                                                 {"longest", JSONValue(61.5)},
                                                 {"overtimePasses", JSONValue(0)}}));
    }
    activity.set("history", JSONValue(history));
    activity.set("dayHistory", JSONValue(dayHistory));
    engine.atomicJSON(engine.activityFile(), JSONValue(activity), 0600);
}

} // namespace

int main(int argc, char** argv)
{
    int iterations = 300;
    if (argc > 1) {
        std::from_chars(argv[1], argv[1] + std::strlen(argv[1]), iterations);
    }
    const fs::path base = argc > 2 ? fs::path(argv[2]) : fs::path("/tmp");
    auto folder = FileUtil::createUniqueDirectory(base, "tarnwell-bench-");
    if (!folder) {
        std::fprintf(stderr, "cannot create a folder in %s\n", base.c_str());
        return 1;
    }
    TarnwellEngine engine(EngineContext(*folder / "data", *folder, {}, TW_ENGINE_BINARY));
    prepare(engine);
    const auto activitySize = fs::file_size(engine.activityFile());

    const ChildEnvironment environment{{"TARNWELL_HOME", engine.context.root.string()},
                                       {"HOME", folder->string()},
                                       {"PATH", "/usr/bin:/bin"}};
    const std::vector<std::string> hook{TW_ENGINE_BINARY, "hook",    "--agent",
                                        "claude",         "--event", "PreToolUse"};
    const std::vector<std::string> truth{"/bin/true"};

    // 1. One run each, interleaved so both see the same machine.
    std::vector<double> hookTimes;
    std::vector<double> trueTimes;
    for (int i = 0; i < iterations; ++i) {
        auto t0 = Clock::now();
        if (finish(start(hook, environment)) != 0) {
            std::fprintf(stderr, "the hook did not allow the request\n");
            return 1;
        }
        hookTimes.push_back(millis(Clock::now() - t0));
        t0 = Clock::now();
        (void)finish(start(truth, environment));
        trueTimes.push_back(millis(Clock::now() - t0));
    }
    const double hookWall = median(hookTimes);
    const double trueWall = median(trueTimes);

    // 2. In process: the whole check, and the one fsync of a file of the same size on its own.
    std::vector<double> checkTimes;
    std::vector<double> fsyncTimes;
    const std::string filler(activitySize, 'x');
    for (int i = 0; i < iterations; ++i) {
        auto t0 = Clock::now();
        (void)engine.check("codex", std::string_view("PreToolUse"));
        checkTimes.push_back(millis(Clock::now() - t0));

        auto file = FileUtil::createUniqueFile(engine.context.root, "bench-");
        (void)FileUtil::writeAll(file->fd.get(), filler);
        t0 = Clock::now();
        ::fsync(file->fd.get());
        fsyncTimes.push_back(millis(Clock::now() - t0));
        ::unlink(file->path.c_str());
    }
    const double check = median(checkTimes);
    const double fsyncOnly = median(fsyncTimes);

    // 3. Throughput: 8 hooks started together, against 8 run one after another, round by round so
    // that both see the same machine.
    constexpr int parallel = 8;
    const int rounds = std::max(1, iterations / parallel);
    Clock::duration parallelTime{};
    Clock::duration serialTime{};
    for (int round = 0; round < rounds; ++round) {
        auto t0 = Clock::now();
        std::vector<ChildProcess> hooks;
        hooks.reserve(parallel);
        for (int i = 0; i < parallel; ++i) {
            hooks.push_back(start(hook, environment));
        }
        for (const ChildProcess& child : hooks) {
            if (finish(child) != 0) {
                std::fprintf(stderr, "a parallel hook failed\n");
                return 1;
            }
        }
        parallelTime += Clock::now() - t0;
        t0 = Clock::now();
        for (int i = 0; i < parallel; ++i) {
            (void)finish(start(hook, environment));
        }
        serialTime += Clock::now() - t0;
    }
    const double parallelRate = rounds * parallel / std::chrono::duration<double>(parallelTime).count();
    const double serialRate = rounds * parallel / std::chrono::duration<double>(serialTime).count();

    // 4. The lock's hand-over alone, without program starts: 8 threads checking at once against
    // the same number of checks one after another, round by round.
    Clock::duration threadsTime{};
    Clock::duration oneThreadTime{};
    for (int round = 0; round < rounds; ++round) {
        // The threads are started first and released together, so their start is not counted.
        std::latch go(1);
        std::latch done(parallel);
        std::vector<std::thread> threads;
        threads.reserve(parallel);
        for (int i = 0; i < parallel; ++i) {
            threads.emplace_back([&] {
                go.wait();
                (void)engine.check("claude", std::string_view("PreToolUse"));
                done.count_down();
            });
        }
        auto t0 = Clock::now();
        go.count_down();
        done.wait();
        threadsTime += Clock::now() - t0;
        for (std::thread& thread : threads) {
            thread.join();
        }
        t0 = Clock::now();
        for (int i = 0; i < parallel; ++i) {
            (void)engine.check("claude", std::string_view("PreToolUse"));
        }
        oneThreadTime += Clock::now() - t0;
    }

    std::printf("data folder: %s (activity.json %ju bytes), %d iterations, medians\n", folder->c_str(),
                static_cast<std::uintmax_t>(activitySize), iterations);
    std::printf("hook run (wall)              %8.3f ms\n", hookWall);
    std::printf("/bin/true run (wall)         %8.3f ms\n", trueWall);
    std::printf("  ratio hook / true          %8.2f x   (target at most 1.50)\n", hookWall / trueWall);
    std::printf("check in process             %8.3f ms\n", check);
    std::printf("  of which one fsync         %8.3f ms\n", fsyncOnly);
    std::printf("  check without the fsync    %8.3f ms\n", std::max(0.0, check - fsyncOnly));
    std::printf("  ratio fsync / check        %8.2f\n", fsyncOnly / check);
    std::printf("  ratio check w/o fsync / true run %8.2f\n", std::max(0.0, check - fsyncOnly) / trueWall);
    std::printf("8 hooks at once              %8.1f hooks/s\n", parallelRate);
    std::printf("one after another            %8.1f hooks/s\n", serialRate);
    std::printf("  ratio parallel / serial    %8.2f x\n", parallelRate / serialRate);
    std::printf("  checks in 8 threads at once : one after another (throughput) %6.2f x\n",
                std::chrono::duration<double>(oneThreadTime).count() /
                    std::chrono::duration<double>(threadsTime).count());

    std::error_code ignored;
    fs::remove_all(*folder, ignored);
    return 0;
}
