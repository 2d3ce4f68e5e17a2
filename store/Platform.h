#pragma once
// Everything the store reaches outside its own memory, as small interfaces handed to it at
// construction: the clock, the preference file, desktop notifications, the system log, engine
// runs, the installation it runs from, the login item, the file manager, the Trash, the move to
// ~/Applications and the window layer's hooks. The application builds the real adapters; tests
// hand in fakes, so the whole store runs headless under QCoreApplication.
//
// Every interface is used on the main thread only. Callbacks are delivered on the main thread.

#include "ui-model/DashboardUIState.h"
#include "ui-model/LocaleInfo.h"
#include "ui-model/Models.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarnwell::store {

// Wall time for stamps and the schedule, monotonic time for intervals (the 30-second scan rule).
class Clock
{
public:
    virtual ~Clock() = default;
    // Seconds since 1970.
    [[nodiscard]] virtual double now() const = 0;
    [[nodiscard]] virtual std::chrono::steady_clock::time_point monotonicNow() const = 0;
};

// The application's preference file. Extends the dashboard's string/boolean store with the other
// kinds the store keeps. A value stored under a key as another kind reads as absent.
class AppPreferences : public uimodel::Preferences
{
public:
    [[nodiscard]] virtual std::optional<double> number(std::string_view key) const = 0;
    [[nodiscard]] virtual std::optional<std::vector<std::string>> stringList(std::string_view key) const = 0;
    virtual void setNumber(std::string_view key, double value) = 0;
    virtual void setStringList(std::string_view key, const std::vector<std::string>& value) = 0;
    virtual void remove(std::string_view key) = 0;
};

// Desktop notifications.
class Notifier
{
public:
    virtual ~Notifier() = default;
    // Shows one notification now; failures are ignored.
    virtual void post(const std::string& title, const std::string& body) = 0;
    // Asks whether notifications can be shown; `answer` runs later, on the main thread, once.
    virtual void requestPermission(std::function<void(bool granted)> answer) = 0;
};

// The system log.
class SystemLog
{
public:
    virtual ~SystemLog() = default;
    virtual void write(const std::string& line) = 0;
};

// How one engine run ended.
struct EngineRunResult
{
    enum class Outcome
    {
        exited,        // ran to its end; exitCode holds its status
        crashed,       // ended by a signal
        timedOut,      // still running at the time limit: signalled, no status
        failedToStart, // could not be started
    };
    Outcome outcome = Outcome::failedToStart;
    int exitCode = -1;
    // Standard output and standard error together, at most 1 MiB (the rest is dropped).
    std::string output;
};

// Runs the engine executable as a child process: its own session and process group, standard input
// from /dev/null, the application's environment plus `environment` (replacing variables of the
// same name). With a time limit, a run still going at the limit gets SIGTERM to every process group
// of its session, then SIGKILL two seconds later, and reports timedOut at once. `done` runs on the main
// thread, exactly once, never before run() has returned.
class EngineRunner
{
public:
    virtual ~EngineRunner() = default;
    virtual void run(const std::string& program, const std::vector<std::string>& arguments,
                     const std::map<std::string, std::string>& environment,
                     std::optional<std::chrono::milliseconds> timeLimit,
                     std::function<void(EngineRunResult)> done) = 0;
};

// Where the application runs from. An installed copy is a folder `Tarnwell/` holding
// `Contents/Info.json`, `Contents/bin/tarnwell-app` and `Contents/Helpers/tarnwell`; anything else
// (the build tree) is a development build. Decided once at start.
class Installation
{
public:
    virtual ~Installation() = default;
    // The installed-app rule held at start.
    [[nodiscard]] virtual bool isInstalledApp() const = 0;
    // The application folder (`.../Tarnwell`) of an installed copy; the executable's folder
    // otherwise.
    [[nodiscard]] virtual std::string bundlePath() const = 0;
    // The folder of the running executable.
    [[nodiscard]] virtual std::string executableFolder() const = 0;
    // A text entry of Contents/Info.json; absent when missing, not text, or not installed.
    [[nodiscard]] virtual std::optional<std::string> info(std::string_view key) const = 0;
    // Contents/Info.json is still there (checked afresh on each call).
    [[nodiscard]] virtual bool stillPresent() const = 0;
    // Removes what an installed copy added to the desktop's application launcher, as the last
    // step of an uninstall before the folder goes to the Trash. Failures are ignored.
    virtual void removeLauncherEntry() {}
};

// The application's own entry in the desktop's autostart.
class LoginItem
{
public:
    virtual ~LoginItem() = default;
    [[nodiscard]] virtual uimodel::PlatformInfo::LoginStatus status() const = 0;
    // Registers (true) or removes (false) the entry. Returns false when that failed.
    [[nodiscard]] virtual bool setEnabled(bool enabled) = 0;
    // Shows where the entries live (the autostart folder) to the user.
    virtual void openSettings() = 0;
    // The folder the entry lives in (the autostart folder), named in the message shown when
    // setEnabled failed.
    [[nodiscard]] virtual std::string folder() const = 0;
};

// Shows a file or folder selected in the file manager.
class Revealer
{
public:
    virtual ~Revealer() = default;
    virtual void reveal(const std::string& path) = 0;
};

// Moves a file or folder to the user's Trash.
class Trash
{
public:
    virtual ~Trash() = default;
    // False when it could not be moved.
    [[nodiscard]] virtual bool moveToTrash(const std::string& path) = 0;
};

// Offers to move an application started from Downloads, the Desktop or a read-only place into
// ~/Applications. Blocks while its questions are shown.
class Relocator
{
public:
    virtual ~Relocator() = default;
    // True when the move was done and the application is quitting.
    [[nodiscard]] virtual bool offerIfNeeded() = 0;
};

// What the window layer does for the store.
class Scene
{
public:
    virtual ~Scene() = default;
    // Raises every visible window of the application and activates it (best effort).
    virtual void bringDashboardForward() = 0;
    // Ends the application's event loop.
    virtual void quit() = 0;
};

class AppUpdater;

// The store's outside world. Nothing here is owned by the store; everything must outlive it.
struct StorePlatform
{
    Clock* clock = nullptr;
    AppPreferences* preferences = nullptr;
    uimodel::Scheduler* scheduler = nullptr;
    Notifier* notifier = nullptr;
    SystemLog* systemLog = nullptr;
    EngineRunner* engineRunner = nullptr;
    Installation* installation = nullptr;
    LoginItem* loginItem = nullptr;
    Revealer* revealer = nullptr;
    Trash* trash = nullptr;
    Relocator* relocator = nullptr;
    Scene* scene = nullptr;
    AppUpdater* updater = nullptr;
    // The process environment as the store sees it (TARNWELL_HOME and the engine's environment).
    std::map<std::string, std::string> environment;
    // The user's home folder.
    std::string homePath;
    // The locale the dashboard's texts follow.
    uimodel::LocaleInfo locale;
};

} // namespace tarnwell::store
