#pragma once
// The policy engine. It holds one EngineContext and reads the world only through it. This file
// declares the engine's data side: its constants, its data files (reading JSON with a fallback,
// folders, atomic replacement), the activity lock and the two date formats. The per-event check,
// the validation and roll-over, overtime and the reset are further operations of the same class.
// The agent side (runtime, hooks, discovery, reports) lives in the integration layer, over an
// engine reference.

#include "core/AgentNames.h"
#include "core/JSONValue.h"
#include "core/QuorinPolicy.h"
#include "core/QuorinSchedule.h"
#include "engine/ActivityLock.h"
#include "engine/EngineContext.h"
#include "engine/EngineError.h"

#include <array>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace tarnwell::engine {

class TarnwellEngine
{
public:
    // The two hook events the engine installs and accepts, in this order.
    static constexpr const std::array<std::string_view, 2>& events = core::hookEventNames;
    // The supported agents, in this order; also the keys of "activity.json" and "connections.json".
    static constexpr const std::array<std::string_view, 2>& agents = core::agentKeys;
    // Overtime passes allowed per activity day.
    static constexpr int maxOvertimePasses = 3;
    // Why there is no data folder (dataFolder()).
    static constexpr std::string_view noDataFolderMessage =
        "There is no data folder: HOME is not set and this user has no home folder. Set HOME or "
        "TARNWELL_HOME.";

    [[nodiscard]] static bool isEvent(std::string_view name) { return core::isHookEventName(name); }
    [[nodiscard]] static bool isAgent(std::string_view name) { return core::isAgentName(name); }

    explicit TarnwellEngine(EngineContext context);

    EngineContext context;

    // ---- Data files ---------------------------------------------------------------------

    // The data folder (context.root). Throws "OSError" when there is none (no HOME, no home
    // folder in the password file and no TARNWELL_HOME), so nothing is read or written elsewhere.
    [[nodiscard]] const std::filesystem::path& dataFolder() const;
    // Refuses a data folder that someone else can change: one that belongs to another user, or
    // that other users may write in. Its files decide what the agents may do, and the hooks run
    // the engine copy kept there, so such a folder is never read or written. Throws "OSError"
    // naming the folder and what to do; a folder not there yet passes (it is created as ours).
    void checkDataFolder() const;
    // Files of the data folder; throw what dataFolder() throws.
    [[nodiscard]] std::filesystem::path stateFile() const { return dataFolder() / "state.json"; }
    [[nodiscard]] std::filesystem::path activityFile() const { return dataFolder() / "activity.json"; }
    [[nodiscard]] std::filesystem::path lockFile() const { return dataFolder() / "activity.lock"; }

    // Reads and parses a whole file. Throws "OSError" "Could not read " + file name, or
    // "JSONDecodeError" with the parser's message.
    [[nodiscard]] core::JSONValue readJSON(const std::filesystem::path& file) const;
    // As readJSON, but a missing file (ENOENT/ENOTDIR, links followed) gives `fallback`, and a
    // value that is not an object throws "ValueError" "Expected a JSON object".
    [[nodiscard]] core::JSONObject readObject(const std::filesystem::path& file,
                                              const core::JSONObject& fallback) const;
    // Creates the folder and missing parents with default permissions; an existing folder is
    // fine. Throws "OSError" "Could not create " + the folder's full path.
    void makeDirectory(const std::filesystem::path& folder) const;
    // Replaces `file` with exactly `bytes` and permissions `mode`, or leaves it untouched. Creates
    // the parent folder first (its error propagates). Throws "OSError" "Could not write " + name.
    void atomicWrite(const std::filesystem::path& file, std::string_view bytes, std::uint16_t mode) const;
    // The value's text (level 0, non-ASCII escaped) plus one line feed, through atomicWrite. A
    // number that is not finite is refused: "ValueError" "Could not write <name>: Number is not
    // finite", nothing written.
    void atomicJSON(const std::filesystem::path& file, const core::JSONValue& value,
                    std::uint16_t mode) const;

    // Runs `body` while holding the exclusive lock on "activity.lock" in the data folder (created
    // with the data folder when missing) and returns its value. The lock is released whether the
    // body returns or throws; the body's exception passes through unchanged. Throws the lock's
    // EngineError ("Activity is busy" after 2 s of contention) without running the body.
    template <typename Body> decltype(auto) withActivityLock(Body&& body) const
    {
        makeDirectory(dataFolder());
        ActivityLock lock(lockFile());
        return std::forward<Body>(body)();
    }

    // Moves an unreadable "activity.json" aside to "activity.unreadable-" + stamp(context.now())
    // + ".json" in the data folder and returns the new path. Throws "OSError" "Could not set
    // aside activity.json". Call under the activity lock.
    std::filesystem::path setAsideActivity() const;

    // "YYYYMMDD-HHMMSS-uuuuuu" in the context's calendar (microseconds truncated).
    [[nodiscard]] std::string stamp(Moment moment) const;
    // "YYYY-MM-DD" in the context's calendar.
    [[nodiscard]] std::string dayString(Moment moment) const;
    [[nodiscard]] std::string dayString(double epochSeconds) const;

    // The default settings object: the 14 schedule keys in order, every number a JSON integer.
    // A new object on every call.
    [[nodiscard]] static core::JSONObject defaults();

    // ---- Validation and roll-over -----------------------------------------------------------

    // Lays the settings read from "state.json" over `defaults()` (unknown keys dropped, the 14
    // keys in their default order) and checks them. Returns the schedule and the merged object.
    // Throws "ValueError" naming the first bad value ("Invalid dailyLimit", "Invalid working
    // days", "Unsupported settings version", ...).
    [[nodiscard]] static std::pair<core::QuorinSchedule, core::JSONObject>
    validateState(const core::JSONObject& object);
    // Checks the shape of an activity object; absent keys pass. Throws "ValueError" naming the
    // first bad value ("Invalid minutes", "Invalid isoformat string", "Invalid agent events", ...).
    static void validateActivity(const core::JSONObject& object);
    // Whether `text` is a day key "YYYY-MM-DD" of a real Gregorian date (the one strict test).
    [[nodiscard]] static bool isDay(std::string_view text);
    // Validates the activity and moves it to the activity day of `now`: rolls a past day (or one
    // more than one civil day ahead, which is stale) into the 60-day histories, settles a break
    // that has ended and applies the idle reset. Throws what validateActivity throws.
    [[nodiscard]] core::JSONObject normalize(core::JSONObject activity, Moment now,
                                             const core::QuorinSchedule& state,
                                             const core::JSONObject& stateObject) const;

    // ---- Event check ------------------------------------------------------------------------

    // What the doctor shows: the merged settings, the normalized activity, and the message a
    // check would give at that moment without counting the gap since the last check.
    struct Snapshot
    {
        core::JSONObject state;
        core::JSONObject activity;
        std::optional<std::string> reason;
    };

    // The policy check of one agent event, under the activity lock: counts agent time, decides,
    // records the check in "activity.json" and returns the block message (absent when allowed).
    // An agent outside `agents` or an event outside `events` is refused ("ValueError") before
    // anything is locked or written. `now` absent: context.now(). Throws EngineError.
    std::optional<std::string> check(std::string_view agent, std::optional<std::string_view> event,
                                     std::optional<Moment> now = std::nullopt) const;
    // The same data read without lock or write. Throws EngineError.
    [[nodiscard]] Snapshot snapshot(std::optional<Moment> now = std::nullopt) const;
    // The day key of the activity day `moment` belongs to under `schedule`.
    [[nodiscard]] std::string activityDay(Moment moment, const core::QuorinSchedule& schedule) const;
    // The policy's decision on a normalized activity's "minutes", "sessionMinutes" and
    // "overtimeUntil".
    [[nodiscard]] core::PolicyDecision evaluate(const core::QuorinSchedule& schedule,
                                                const core::JSONObject& activity, Moment now) const;
    // "state.json" (missing: the defaults) through validateState.
    [[nodiscard]] std::pair<core::QuorinSchedule, core::JSONObject> loadState() const;

    // What an operation on the activity works from: the moment, the schedule and merged settings,
    // and "activity.json" (missing: an empty object) normalized to the moment.
    struct Today
    {
        Moment moment;
        core::QuorinSchedule schedule;
        core::JSONObject stateObject;
        core::JSONObject activity;
    };
    // Reads the clock (`now` absent: context.now()), then both files. Operations that write take
    // it under the activity lock, so the moment never precedes what the previous holder wrote.
    [[nodiscard]] Today loadToday(std::optional<Moment> now) const;

    // ---- Overtime and reset -----------------------------------------------------------------

    // A refused overtime request; `description` is the text shown.
    class OvertimeRefused : public std::exception
    {
    public:
        explicit OvertimeRefused(std::string text) : description(std::move(text)) {}
        [[nodiscard]] const char* what() const noexcept override { return description.c_str(); }
        std::string description;
    };

    // Starts an overtime pass of `minutes` (at most maxOvertimePasses a day, never extending a
    // running one), or ends the running pass when `minutes` < 1. Returns the activity as written.
    // Throws OvertimeRefused for the two refusals, EngineError "Invalid overtime minutes" for a
    // pass the activity file could not hold, and EngineError for every other failure; nothing is
    // written then.
    core::JSONObject grantOvertime(std::int64_t minutes, std::optional<Moment> now = std::nullopt) const;
    // Sets an unreadable "activity.json" aside so counting can start again. Refuses a readable
    // file ("ValueError" "Activity is readable, so it was not reset."); no file: nothing to do.
    void resetActivity() const;
};

} // namespace tarnwell::engine
