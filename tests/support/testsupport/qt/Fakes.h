/*
 * Replaces the store's surroundings with in-memory objects that a test drives by hand. Calls from
 * the code under test are kept in public fields, and the answers come from other public fields
 * that the test sets beforehand. Work that would finish later, such as a scheduled task, a
 * permission request or an engine run, is held as a callback until the test releases it, and then
 * runs inside the test's own call. FakeServices owns the set the store needs and hands out
 * pointers to it.
 */
#pragma once
// Stand-ins for every outside service of the store (store/Platform.h, ui-model/Desktop.h and
// the update backend), for tests that run the store, the updater or the window layer
// headless. Each records what it was asked and answers what the test set up; nothing touches the
// desktop, the home folder or a real clock.

#include "store/Platform.h"
#include "store/update/AppUpdater.h"
#include "ui-model/Desktop.h"

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace tarnwell::testing {

using namespace tarnwell::store;

// Wall and monotonic time that move only when the test says so.
class FakeClock final : public Clock
{
public:
    explicit FakeClock(double now = 1'780'000'000) : m_now(now) {}

    [[nodiscard]] double now() const override { return m_now; }
    [[nodiscard]] std::chrono::steady_clock::time_point monotonicNow() const override { return m_monotonic; }

    // Moves both clocks forward.
    void advance(double seconds)
    {
        m_now += seconds;
        // The cast cuts the seconds to whole ticks of the steady clock, while the wall clock keeps
        // the full double.
        m_monotonic += std::chrono::duration_cast<std::chrono::steady_clock::duration>(
            std::chrono::duration<double>(seconds));
    }
    // Sets the wall clock alone (a clock set back or forward by the user); monotonic time stays.
    void setWall(double now) { m_now = now; }

private:
    double m_now;
    // Starts 1000 hours after the clock's epoch, so an earlier moment, such as an hour before now,
    // is still a positive time point.
    std::chrono::steady_clock::time_point m_monotonic{std::chrono::hours(1000)};
};

// A preference file in memory. A value read as another kind than it was stored as is absent.
class FakePreferences final : public AppPreferences
{
public:
    using Value = std::variant<std::string, bool, double, std::vector<std::string>>;

    [[nodiscard]] std::optional<std::string> string(std::string_view key) const override
    {
        return get<std::string>(key);
    }
    [[nodiscard]] std::optional<bool> boolean(std::string_view key) const override { return get<bool>(key); }
    [[nodiscard]] std::optional<double> number(std::string_view key) const override
    {
        return get<double>(key);
    }
    [[nodiscard]] std::optional<std::vector<std::string>> stringList(std::string_view key) const override
    {
        return get<std::vector<std::string>>(key);
    }
    void setString(std::string_view key, const std::string& value) override { put(key, value); }
    void setBoolean(std::string_view key, bool value) override { put(key, value); }
    void setNumber(std::string_view key, double value) override { put(key, value); }
    void setStringList(std::string_view key, const std::vector<std::string>& value) override
    {
        put(key, value);
    }
    void remove(std::string_view key) override
    {
        // Removing a key that is not there changes nothing but still counts as a write.
        values.erase(std::string(key));
        ++writes;
    }

    // The transparent std::less<> lets find() take a string_view without building a string first.
    std::map<std::string, Value, std::less<>> values;
    int writes = 0;

private:
    // Shared by the typed getters. Checking the held type first keeps std::get from throwing:
    // after setNumber("k", 1), number("k") gives 1 while string("k") gives nothing.
    template <typename T> [[nodiscard]] std::optional<T> get(std::string_view key) const
    {
        const auto found = values.find(key);
        if (found == values.end() || !std::holds_alternative<T>(found->second)) {
            return std::nullopt;
        }
        return std::get<T>(found->second);
    }
    void put(std::string_view key, Value value)
    {
        // Replaces the old value together with its type, so a key set first as a number and then
        // as a string no longer reads as a number.
        values[std::string(key)] = std::move(value);
        ++writes;
    }
};

// Delayed tasks that run when the test advances time, in due order (then in order of request).
class FakeScheduler final : public uimodel::Scheduler
{
public:
    void after(std::chrono::milliseconds delay, std::function<void()> task) override
    {
        // The due time counts from the scheduler's own elapsed time. Inside a running task that is
        // normally the task's due moment, not the end of the advance, so chained delays add up
        // exactly.
        m_tasks.push_back({m_elapsed + delay, m_sequence++, std::move(task)});
    }

    // Runs every task due within `by` from now, including tasks those tasks schedule.
    void advance(std::chrono::milliseconds by)
    {
        const auto until = m_elapsed + by;
        // Searches the whole list again after each task, because the task may have added others.
        // With tasks due at 100 and 300 ms, advance(250) runs the first; if that one asks for
        // another 100 ms, the new task is due at 200 and runs too.
        while (true) {
            auto next = m_tasks.end();
            for (auto it = m_tasks.begin(); it != m_tasks.end(); ++it) {
                if (it->due <= until && (next == m_tasks.end() || it->due < next->due ||
                                         (it->due == next->due && it->sequence < next->sequence))) {
                    next = it;
                }
            }
            if (next == m_tasks.end()) {
                break;
            }
            // The max keeps time from going backwards when a task was already overdue, as with a
            // negative delay.
            m_elapsed = std::max(m_elapsed, next->due);
            // Taken out of the list before it runs: a task that calls after() may make the vector
            // reallocate, which would invalidate the iterator and the stored function.
            auto task = std::move(next->task);
            m_tasks.erase(next);
            task();
        }
        // Time ends at the full step even if the last task was due earlier. In the example above,
        // the task due at 300 ms is then 50 ms away.
        m_elapsed = until;
    }

    // The delays of the tasks still waiting, relative to now.
    [[nodiscard]] std::vector<std::chrono::milliseconds> pending() const
    {
        // Listed in order of request, not by due time.
        std::vector<std::chrono::milliseconds> delays;
        for (const auto& task : m_tasks) {
            delays.push_back(task.due - m_elapsed);
        }
        return delays;
    }

private:
    struct Task
    {
        std::chrono::milliseconds due;
        // Breaks ties between equal due times, so the task requested first runs first.
        std::size_t sequence;
        std::function<void()> task;
    };
    std::vector<Task> m_tasks;
    std::chrono::milliseconds m_elapsed{0};
    std::size_t m_sequence = 0;
};

// Keeps notifications and permission requests apart: posts are only recorded, whether or not
// permission was ever granted.
class FakeNotifier final : public Notifier
{
public:
    struct Post
    {
        std::string title;
        std::string body;
        // Lets a test compare a whole post, or the list of posts, with the expected one.
        friend bool operator==(const Post&, const Post&) = default;
    };

    void post(const std::string& title, const std::string& body) override { posts.push_back({title, body}); }
    // Keeps the answer for the test to give with answerPermission().
    void requestPermission(std::function<void(bool)> answer) override
    {
        pendingAnswers.push_back(std::move(answer));
    }

    // Answers the oldest pending permission request.
    void answerPermission(bool granted)
    {
        if (pendingAnswers.empty()) {
            throw std::logic_error("no permission request is waiting");
        }
        // Removed from the queue before it is called, so an answer that asks for permission again
        // joins the back of the queue and is not dropped by the pop.
        auto answer = std::move(pendingAnswers.front());
        pendingAnswers.pop_front();
        answer(granted);
    }

    std::vector<Post> posts;
    std::deque<std::function<void(bool)>> pendingAnswers;
};

class FakeSystemLog final : public SystemLog
{
public:
    void write(const std::string& line) override { lines.push_back(line); }
    std::vector<std::string> lines;
};

// Records every run; the test ends each with finish(). Nothing runs on its own.
class FakeEngineRunner final : public EngineRunner
{
public:
    struct Call
    {
        std::string program;
        std::vector<std::string> arguments;
        std::map<std::string, std::string> environment;
        std::optional<std::chrono::milliseconds> timeLimit;
        std::function<void(EngineRunResult)> done;
        bool finished = false;
    };

    void run(const std::string& program, const std::vector<std::string>& arguments,
             const std::map<std::string, std::string>& environment,
             std::optional<std::chrono::milliseconds> timeLimit,
             std::function<void(EngineRunResult)> done) override
    {
        // Returns at once with the run still open, so the caller's code after run() comes before
        // its done callback.
        calls.push_back({program, arguments, environment, timeLimit, std::move(done), false});
    }

    // Ends run `index` (in order of start) with `result`.
    void finish(std::size_t index, EngineRunResult result)
    {
        // An index that was never started makes at() throw std::out_of_range.
        Call& call = calls.at(index);
        if (call.finished) {
            throw std::logic_error("run already finished");
        }
        // Marked finished and its callback moved out before the call. The callback may start
        // another run, which can reallocate the vector and leave `call` dangling, so `call` is not
        // used afterwards.
        call.finished = true;
        auto done = std::move(call.done);
        done(std::move(result));
    }
    // Ends the latest run that has not ended yet.
    void finishLatest(EngineRunResult result)
    {
        // Counts down with i one above the index, because an unsigned index could not go below
        // zero to end the loop.
        for (std::size_t i = calls.size(); i > 0; --i) {
            if (!calls[i - 1].finished) {
                finish(i - 1, std::move(result));
                return;
            }
        }
        throw std::logic_error("no run is waiting");
    }
    [[nodiscard]] std::size_t running() const
    {
        std::size_t count = 0;
        for (const auto& call : calls) {
            count += call.finished ? 0 : 1;
        }
        return count;
    }

    // A run that exited with `status` after printing `output`.
    [[nodiscard]] static EngineRunResult exited(int status, std::string output)
    {
        return {EngineRunResult::Outcome::exited, status, std::move(output)};
    }

    std::vector<Call> calls;
};

class FakeInstallation final : public Installation
{
public:
    [[nodiscard]] bool isInstalledApp() const override { return installed; }
    [[nodiscard]] std::string bundlePath() const override { return bundle; }
    [[nodiscard]] std::string executableFolder() const override { return executableDir; }
    [[nodiscard]] std::optional<std::string> info(std::string_view key) const override
    {
        // Without an installed app there are no entries at all, even if the test filled
        // infoEntries; set `installed` as well.
        if (!installed) {
            return std::nullopt;
        }
        const auto found = infoEntries.find(key);
        return found == infoEntries.end() ? std::nullopt : std::optional<std::string>(found->second);
    }
    [[nodiscard]] bool stillPresent() const override { return present; }
    void removeLauncherEntry() override { ++launcherEntriesRemoved; }

    bool installed = false;
    std::string bundle = "/nonexistent/Tarnwell";
    std::string executableDir = "/nonexistent/Tarnwell/Contents/bin";
    std::map<std::string, std::string, std::less<>> infoEntries;
    bool present = true;
    int launcherEntriesRemoved = 0;
};

class FakeLoginItem final : public LoginItem
{
public:
    [[nodiscard]] uimodel::PlatformInfo::LoginStatus status() const override { return currentStatus; }
    [[nodiscard]] bool setEnabled(bool enabled) override
    {
        // Records the request even when it is about to be refused; a refusal leaves the status as
        // it was.
        requests.push_back(enabled);
        if (!succeeds) {
            return false;
        }
        currentStatus = enabled ? uimodel::PlatformInfo::LoginStatus::enabled
                                : uimodel::PlatformInfo::LoginStatus::disabled;
        return true;
    }
    void openSettings() override { ++settingsOpened; }
    [[nodiscard]] std::string folder() const override { return autostartFolder; }

    uimodel::PlatformInfo::LoginStatus currentStatus = uimodel::PlatformInfo::LoginStatus::disabled;
    bool succeeds = true;
    std::vector<bool> requests;
    int settingsOpened = 0;
    std::string autostartFolder = "/home/test/.config/autostart";
};

class FakeRevealer final : public Revealer
{
public:
    void reveal(const std::string& path) override { revealed.push_back(path); }
    std::vector<std::string> revealed;
};

class FakeTrash final : public Trash
{
public:
    [[nodiscard]] bool moveToTrash(const std::string& path) override
    {
        // Only notes the path, also when the move is set to fail. The file itself stays where it
        // is, so a test must not expect it to disappear.
        trashed.push_back(path);
        return succeeds;
    }
    bool succeeds = true;
    std::vector<std::string> trashed;
};

class FakeRelocator final : public Relocator
{
public:
    [[nodiscard]] bool offerIfNeeded() override
    {
        // Counts each offer, whatever the answer; the answer says whether the app is to be taken
        // as moved.
        ++offers;
        return moves;
    }
    bool moves = false;
    int offers = 0;
};

// Counts requests to show or quit the application without acting on them, so the test goes on
// running after quit().
class FakeScene final : public Scene
{
public:
    void bringDashboardForward() override { ++broughtForward; }
    void quit() override { ++quits; }
    int broughtForward = 0;
    int quits = 0;
};

// An update backend whose state the test sets; it calls its delegate only when the test does.
class FakeUpdateBackend final : public UpdateBackend
{
public:
    void start(Delegate& startedWith) override
    {
        // Keeps only a pointer, so the delegate must outlive any call the test makes through it.
        // It is null until start().
        delegate = &startedWith;
        ++starts;
    }
    [[nodiscard]] bool canCheck() const override { return checkable; }
    [[nodiscard]] std::optional<double> lastChecked() const override { return lastCheck; }
    [[nodiscard]] bool automaticChecks() const override { return checks; }
    [[nodiscard]] bool automaticDownloads() const override { return downloads; }
    void setAutomaticChecks(bool on) override { checks = on; }
    void setAutomaticDownloads(bool on) override { downloads = on; }
    // Counts the request and reports nothing back; a test that needs an outcome calls the delegate
    // itself.
    void checkForUpdates() override { ++userChecks; }

    Delegate* delegate = nullptr;
    int starts = 0;
    int userChecks = 0;
    bool checkable = true;
    std::optional<double> lastCheck;
    bool checks = true;
    bool downloads = false;
};

// Answers alerts from a queue of preset answers (the first button when none is left).
class FakePrompter final : public uimodel::Prompter
{
public:
    Answer ask(const Alert& alert) override
    {
        alerts.push_back(alert);
        // Gives a default-constructed answer when the queue is empty, so a test has to queue
        // answers only for alerts where another choice matters.
        if (answers.empty()) {
            return {};
        }
        Answer answer = answers.front();
        answers.pop_front();
        return answer;
    }
    void about(const std::string& title, const std::string& text) override
    {
        abouts.emplace_back(title, text);
    }

    std::deque<Answer> answers;
    std::vector<Alert> alerts;
    std::vector<std::pair<std::string, std::string>> abouts;
};

class FakeFileChooser final : public uimodel::FileChooser
{
public:
    std::optional<std::string> saveFile(const std::string& title, const std::string& suggestedName,
                                        const std::string& filterName, const std::string& extension) override
    {
        // Records the request before answering, so a cancelled dialog is seen too.
        requests.push_back({title, suggestedName, filterName, extension});
        return answer;
    }

    struct Request
    {
        std::string title, suggestedName, filterName, extension;
    };
    std::optional<std::string> answer; // the chosen path; none: cancelled
    std::vector<Request> requests;
};

class FakeUrlOpener final : public uimodel::UrlOpener
{
public:
    bool open(const std::string& url) override
    {
        // Noted even when opening is set to fail, so a test can check both the address and how the
        // failure is handled.
        opened.push_back(url);
        return succeeds;
    }
    bool succeeds = true;
    std::vector<std::string> opened;
};

class FakeFocusQuery final : public uimodel::FocusQuery
{
public:
    [[nodiscard]] bool applicationHasFocus() const override { return focused; }
    bool focused = false;
};

// One of each stand-in the store needs, and the store's platform record pointing at them.
struct FakeServices
{
    explicit FakeServices(double now = 1'780'000'000) : clock(now) {}

    // The record holds plain pointers into this object, so it must outlive the store and must not
    // be copied or moved in its place. The prompter, file chooser, URL opener, focus query and
    // update backend are not part of it; a test creates those separately.
    [[nodiscard]] StorePlatform platform(const std::string& homePath)
    {
        StorePlatform record;
        record.clock = &clock;
        record.preferences = &preferences;
        record.scheduler = &scheduler;
        record.notifier = &notifier;
        record.systemLog = &systemLog;
        record.engineRunner = &runner;
        record.installation = &installation;
        record.loginItem = &loginItem;
        record.revealer = &revealer;
        record.trash = &trash;
        record.relocator = &relocator;
        record.scene = &scene;
        record.homePath = homePath;
        return record;
    }

    FakeClock clock;
    FakePreferences preferences;
    FakeScheduler scheduler;
    FakeNotifier notifier;
    FakeSystemLog systemLog;
    FakeEngineRunner runner;
    FakeInstallation installation;
    FakeLoginItem loginItem;
    FakeRevealer revealer;
    FakeTrash trash;
    FakeRelocator relocator;
    FakeScene scene;
};

} // namespace tarnwell::testing
