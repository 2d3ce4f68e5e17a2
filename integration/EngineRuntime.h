#pragma once
// The engine's own copy in the data folder (runtime/<id>/tarnwell), which the hooks run instead of
// the executable inside the application folder, and the two records beside it: "runtime.json"
// (which copy is current and which application it came from) and "connections.json" (when each
// agent was last connected). Also the questions the doctor and the command line ask about the
// copy and about the application itself.

#include "core/JSONValue.h"
#include "engine/Engine.h"

#include <optional>
#include <string>

namespace tarnwell::integration {

class EngineRuntime
{
public:
    // The id of a copy taken from an application folder.
    static constexpr const char* stableEngineID = "current";
    // Reported when the application's version cannot be read.
    static constexpr const char* engineVersionFallback = "0.5.2";

    explicit EngineRuntime(engine::TarnwellEngine& engine) : m_engine(engine) {}

    // The id of the running engine: its folder's name when it runs from a copy in the runtime
    // folder, else "current"; throws OSError "The policy engine is missing. Reinstall Tarnwell."
    [[nodiscard]] std::string engineID() const;
    // The application folder that holds the engine (<app>/Contents/<folder>/<engine> with
    // <app>/Contents/Info.json present), resolved; absent otherwise.
    [[nodiscard]] std::optional<std::string> bundledApp() const;
    // The application's "CFBundleShortVersionString" from Contents/Info.json, else "0.5.2".
    [[nodiscard]] std::string engineVersion() const;
    // root/runtime/<id>/tarnwell, for file tests; throws what engineID() throws.
    [[nodiscard]] std::string installedEngine() const;
    // The same file under the resolved data folder, for text written into commands.
    [[nodiscard]] std::string installedEngineCommandPath() const;
    [[nodiscard]] bool engineInstalled() const;
    // The installed copy differs from the engine that would be installed.
    [[nodiscard]] bool engineStale() const;
    // Installs or updates the copy and writes "runtime.json"; throws EngineError.
    void prepareRuntime() const;
    // prepareRuntime() where a copy was installed before; nothing otherwise.
    void refreshEngine() const;
    // "claude"/"codex" members of "connections.json" holding numbers; {} on any error.
    [[nodiscard]] core::JSONObject connectionTimes() const;
    enum class Record
    {
        connected,
        removed
    };
    void recordConnection(const std::string& agent, Record record) const;
    // "runtime.json" names an application folder whose Contents/Info.json no longer exists.
    [[nodiscard]] bool appRemoved() const;
    // Whether some process runs an installed application's executable (…/Contents/bin/tarnwell-app).
    [[nodiscard]] static bool appIsRunning(const std::string& procRoot = "/proc");
    // Whether an executable path (from /proc/<pid>/exe) is an installed application's.
    [[nodiscard]] static bool isAppExecutable(std::string path);

    [[nodiscard]] std::string root() const;
    [[nodiscard]] std::string bundledEngine() const;

private:
    engine::TarnwellEngine& m_engine;
};

} // namespace tarnwell::integration
