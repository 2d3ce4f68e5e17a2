#pragma once
// The policy engine. It holds one EngineContext and reads the world only through it. This file
// declares the engine's data side: its constants, its data files (reading JSON with a fallback,
// folders, atomic replacement), the activity lock and the two date formats. The per-event check,
// the validation and roll-over, overtime and the reset are further operations of the same class.
// The agent side (runtime, hooks, discovery, reports) lives in the integration layer, over an
// engine reference.

#include "core/ActivityLock.h"
#include "core/EngineContext.h"
#include "core/EngineError.h"
#include "core/JSONValue.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>

namespace tarnwell::core {

class TarnwellEngine
{
public:
    // The two hook events the engine installs and accepts, in this order.
    static constexpr std::array<std::string_view, 2> events{"UserPromptSubmit", "PreToolUse"};
    // The supported agents, in this order; also the keys of "activity.json" and "connections.json".
    static constexpr std::array<std::string_view, 2> agents{"claude", "codex"};
    // Overtime passes allowed per activity day.
    static constexpr int maxOvertimePasses = 3;

    [[nodiscard]] static bool isEvent(std::string_view name);
    [[nodiscard]] static bool isAgent(std::string_view name);

    explicit TarnwellEngine(EngineContext context);

    EngineContext context;

    // ---- Data files ---------------------------------------------------------------------

    // Files of the data folder.
    [[nodiscard]] std::filesystem::path stateFile() const { return context.root / "state.json"; }
    [[nodiscard]] std::filesystem::path activityFile() const { return context.root / "activity.json"; }
    [[nodiscard]] std::filesystem::path lockFile() const { return context.root / "activity.lock"; }

    // Reads and parses a whole file. Throws "OSError" "Could not read " + file name, or
    // "JSONDecodeError" with the parser's message.
    [[nodiscard]] JSONValue readJSON(const std::filesystem::path& file) const;
    // As readJSON, but a missing file (ENOENT/ENOTDIR, links followed) gives `fallback`, and a
    // value that is not an object throws "ValueError" "Expected a JSON object".
    [[nodiscard]] JSONObject readObject(const std::filesystem::path& file, const JSONObject& fallback) const;
    // Creates the folder and missing parents with default permissions; an existing folder is
    // fine. Throws "OSError" "Could not create " + the folder's full path.
    void makeDirectory(const std::filesystem::path& folder) const;
    // Replaces `file` with exactly `bytes` and permissions `mode`, or leaves it untouched. Creates
    // the parent folder first (its error propagates). Throws "OSError" "Could not write " + name.
    void atomicWrite(const std::filesystem::path& file, std::string_view bytes, std::uint16_t mode) const;
    // The value's text (level 0, non-ASCII escaped) plus one line feed, through atomicWrite.
    void atomicJSON(const std::filesystem::path& file, const JSONValue& value, std::uint16_t mode) const;

    // Runs `body` while holding the exclusive lock on "activity.lock" in the data folder (created
    // with the data folder when missing) and returns its value. The lock is released whether the
    // body returns or throws; the body's exception passes through unchanged. Throws the lock's
    // EngineError ("Activity is busy" after 2 s of contention) without running the body.
    template <typename Body> decltype(auto) withActivityLock(Body&& body) const
    {
        makeDirectory(context.root);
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
    [[nodiscard]] static JSONObject defaults();

    // ---- Validation and roll-over, the event check, overtime and reset ----------------------
    // (declared below by their own part of the engine)
};

} // namespace tarnwell::core
