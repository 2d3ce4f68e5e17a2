// What the application's 3-second refresh costs. Prints, for a data folder whose "activity.json"
// holds full 60-day histories:
//   - one parse of that file (read, JSON parse and type check, as the store's reader does it);
//   - one refresh tick of the store with the window hidden (the outside-change check, the reload
//     and roll-over of the activity, the week's figures, the status and the notification rules);
//   - their ratio, measured side by side in the same run;
//   - the engine processes the ticks started: none while the window is hidden, and one scan per
//     30 seconds while it shows.
// Usage: tarnwell-store-bench [iterations] [folder for the data]  (defaults: 2000, /tmp)

#include "core/Calendar.h"
#include "core/FileUtil.h"
#include "core/QuorinData.h"
#include "core/QuorinSchedule.h"
#include "store/QuorinStore.h"
#include "store/desktop/SystemClock.h"
#include "testsupport/qt/Fakes.h"

#include <QCoreApplication>
#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace tarnwell;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using core::JSONObject;
using core::JSONValue;

namespace {

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

void write(const fs::path& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// Today's activity after two months of use: 60 days in both histories and both agents' events.
std::string fullActivity(double now)
{
    const core::Calendar calendar;
    const core::CivilDate today = calendar.localDate(now);
    JSONObject history;
    JSONObject dayHistory;
    for (int day = 60; day >= 1; --day) {
        const std::string key = today.addingDays(-day).dayKey();
        history.set(key, JSONValue(123.45));
        dayHistory.set(key, JSONValue(JSONObject{{"minutes", JSONValue(123.45)},
                                                 {"breaks", JSONValue(2)},
                                                 {"violations", JSONValue(1)},
                                                 {"longest", JSONValue(61.5)},
                                                 {"overtimePasses", JSONValue(0)}}));
    }
    const JSONObject events{{"UserPromptSubmit", JSONValue(now - 30)}, {"PreToolUse", JSONValue(now - 10)}};
    JSONObject activity{
        {"date", JSONValue(today.dayKey())},
        {"minutes", JSONValue(84.25)},
        {"sessionMinutes", JSONValue(12.5)},
        {"breaks", JSONValue(1)},
        {"violations", JSONValue(0)},
        {"longest", JSONValue(40.0)},
        {"lastCheck", JSONValue(now - 10)},
        {"lastAllowed", JSONValue(true)},
        {"lastBreak", JSONValue(now - 3600)},
        {"firstAllowed", JSONValue(now - 7200)},
        {"overtimeUntil", JSONValue(0)},
        {"overtimePasses", JSONValue(0)},
        {"claude", JSONValue(true)},
        {"codex", JSONValue(true)},
        {"agentEvents", JSONValue(JSONObject{{"claude", JSONValue(events)}, {"codex", JSONValue(events)}})},
        {"agentAllowedEvents",
         JSONValue(JSONObject{{"claude", JSONValue(events)}, {"codex", JSONValue(events)}})},
        {"history", JSONValue(history)},
        {"dayHistory", JSONValue(dayHistory)}};
    return core::JSON::format(JSONValue(activity));
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    int iterations = 2000;
    if (argc > 1) {
        std::from_chars(argv[1], argv[1] + std::strlen(argv[1]), iterations);
    }
    const fs::path base = argc > 2 ? fs::path(argv[2]) : fs::path("/tmp");
    auto folder = core::FileUtil::createUniqueDirectory(base, "tarnwell-store-bench-");
    if (!folder) {
        std::fprintf(stderr, "cannot create a folder in %s\n", base.c_str());
        return 1;
    }
    const fs::path home = *folder / "home";
    const fs::path data = home / ".config" / "tarnwell";
    const fs::path build = *folder / "build";
    fs::create_directories(data);
    fs::create_directories(build);
    write(build / "tarnwell-cli", "#!/bin/sh\nexit 0\n");
    fs::permissions(build / "tarnwell-cli", fs::perms::owner_all);

    // The wall time is now; it moves only in the visible phase, 3 seconds per tick.
    tarnwell::testing::FakeServices services(store::SystemClock().now());
    tarnwell::testing::FakeClock& clock = services.clock;
    tarnwell::testing::FakeEngineRunner& runner = services.runner;
    write(data / "state.json", core::JSON::format(JSONValue(core::QuorinSchedule{}.dictionary())));
    const fs::path activityPath = data / "activity.json";
    write(activityPath, fullActivity(clock.now()));

    services.installation.executableDir = build.string();
    const store::StorePlatform platform = services.platform(home.string());
    store::QuorinStore store(platform);
    store.ui().setIsVisible(false);
    // The launch handler's one engine run ("refresh-engine") belongs to the start, not to a tick.
    store.didFinishLaunching();
    runner.finishLatest(tarnwell::testing::FakeEngineRunner::exited(0, "{}"));
    const std::size_t startRuns = runner.calls.size();

    // Interleaved rounds, so both measurements see the same machine; the figure is the median of
    // the rounds' per-operation times.
    constexpr int rounds = 20;
    const int perRound = std::max(1, iterations / rounds);
    std::vector<double> parseTimes;
    std::vector<double> tickTimes;
    std::size_t checksum = 0;
    for (int round = 0; round < rounds; ++round) {
        auto start = Clock::now();
        for (int i = 0; i < perRound; ++i) {
            checksum += core::QuorinData::activity(activityPath).size();
        }
        parseTimes.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count() /
                             perRound);
        start = Clock::now();
        for (int i = 0; i < perRound; ++i) {
            store.tick();
        }
        tickTimes.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count() /
                            perRound);
        QCoreApplication::processEvents();
    }
    const std::size_t hiddenRuns = runner.calls.size() - startRuns;

    // Ticks 3 seconds apart with the window on screen start the scan once per 30 seconds.
    store.ui().setIsVisible(true);
    for (int i = 0; i < perRound; ++i) {
        clock.advance(3);
        store.tick();
        if (runner.running() > 0) {
            runner.finishLatest(tarnwell::testing::FakeEngineRunner::exited(0, "{}"));
        }
    }
    const std::size_t visibleRuns = runner.calls.size() - startRuns - hiddenRuns;

    const double parse = median(parseTimes);
    const double tick = median(tickTimes);
    std::printf("activity.json: %ju bytes, 60 days of history (checksum %zu)\n",
                static_cast<std::uintmax_t>(fs::file_size(activityPath)), checksum);
    std::printf("one parse of activity.json      %8.1f us\n", parse);
    std::printf("one tick, window hidden         %8.1f us\n", tick);
    std::printf("tick : parse                    %8.2f   (goal: at most 3)\n", tick / parse);
    std::printf("engine runs started by %d hidden ticks: %zu\n", rounds * perRound, hiddenRuns);
    std::printf("engine runs started by %d visible ticks 3 s apart: %zu\n", perRound, visibleRuns);

    std::error_code ignored;
    fs::remove_all(*folder, ignored);
    return hiddenRuns == 0 ? 0 : 1;
}
