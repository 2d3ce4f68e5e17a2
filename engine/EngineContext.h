#pragma once
// Everything the engine needs from its surroundings, gathered in one value: the data folder, the
// home folder, the environment, the clock, the calendar, the engine executable to install, Claude
// Code's managed-settings file, the agent lookup overrides and the child-process runner. The
// engine reads the world only through it, so every operation can run against a scratch folder, a
// fixed clock or stubbed child processes.

#include "core/Calendar.h"
#include "engine/ProcessOutput.h"
#include "engine/ProcessRunner.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tarnwell::engine {

// A moment in time with nanosecond resolution (so time stamps keep exact microseconds).
using Moment = std::chrono::system_clock::time_point;

// Seconds since 1970 as a double, the form the policy and the data files use.
[[nodiscard]] double epochSeconds(Moment moment);
[[nodiscard]] Moment momentFromEpochSeconds(double seconds);

// How the engine runs child processes: executable path, arguments, environment, time limit in
// seconds; absent when the child did not start or did not finish in time.
using RunProcess = std::function<std::optional<ProcessOutput>(
    const std::string& executable, const std::vector<std::string>& arguments, const Environment& environment,
    double timeLimit)>;

// Finds an agent's executable by name; absent when there is none.
using Locate = std::function<std::optional<std::string>(const std::string& name)>;

struct EngineContext
{
    // The context over explicit values; every other field takes its default.
    EngineContext(std::filesystem::path root, std::filesystem::path home, Environment environment,
                  std::filesystem::path bundledEngine);

    // The context of the running engine executable, built from the process environment:
    // - home: HOME when set and not empty, else the password database's home of the current user;
    // - root: TARNWELL_HOME when set and not empty (made absolute against the current folder,
    //   no tilde expansion), else home + "/.config/tarnwell"; empty when there is no home folder
    //   either (no data folder: every data-folder operation then fails);
    // - bundledEngine: TARNWELL_BUNDLED_ENGINE when set and not empty, else `executable`.
    // Never fails.
    [[nodiscard]] static EngineContext current(const std::filesystem::path& executable);
    // The same over an explicit environment (what current() passes is the process's own).
    // `passwordFile` is where the home folder is looked up when HOME is unset.
    [[nodiscard]] static EngineContext
    fromEnvironment(Environment environment, const std::filesystem::path& executable,
                    const std::filesystem::path& passwordFile = "/etc/passwd");

    // The process's whole environment.
    [[nodiscard]] static Environment processEnvironment();
    // The running executable (/proc/self/exe, without a trailing " (deleted)"); empty when unknown.
    [[nodiscard]] static std::filesystem::path runningExecutable();
    // The home folder of the current user from the password file; empty when unknown.
    [[nodiscard]] static std::filesystem::path
    passwordDatabaseHome(const std::filesystem::path& passwordFile = "/etc/passwd");

    // The default child-process runner (ProcessRunner::run).
    [[nodiscard]] static std::optional<ProcessOutput> run(const std::string& executable,
                                                          const std::vector<std::string>& arguments,
                                                          const Environment& environment, double timeLimit);

    std::filesystem::path root; // the data folder
    std::filesystem::path home; // the user's home folder
    Environment environment;    // read for agent folders and PATH; the base of children's environments
    std::function<Moment()> now = [] { return std::chrono::system_clock::now(); };
    core::Calendar calendar;             // the process time zone, Gregorian
    std::filesystem::path bundledEngine; // the engine executable copied into the runtime folder
    std::filesystem::path managedClaudeSettings = "/etc/claude-code/managed-settings.json";
    Locate locate;                                                  // empty: the built-in lookup
    std::optional<std::vector<std::string>> desktopCodexCandidates; // absent: the built-in list
    std::optional<std::vector<std::string>> searchDirectories;      // absent: the built-in list
    RunProcess runProcess = &EngineContext::run;
};

} // namespace tarnwell::engine
