#pragma once
// The engine's agent side: connecting and disconnecting the two hooks in each agent's settings
// (with backups and the launcher script; EngineAgentsHooks.cpp), finding and probing the agents'
// executables and the per-agent report (EngineAgentsReport.cpp), and the doctor, connect and verify
// results the application reads (EngineAgents.cpp). Works on a TarnwellEngine and reads the world
// only through its context.

#include "core/JSONValue.h"
#include "core/Result.h"
#include "engine/Engine.h"
#include "integration/AgentDiscovery.h"
#include "integration/AgentHooks.h"
#include "integration/EngineRuntime.h"

#include <exception>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace tarnwell::integration {

// Whether agent executables are run to learn their version and hook support.
enum class Probe
{
    skip,
    run
};

class EngineAgents
{
public:
    explicit EngineAgents(engine::TarnwellEngine& engine) : m_engine(engine), m_runtime(engine) {}

    [[nodiscard]] const EngineRuntime& runtime() const { return m_runtime; }

    // Hooks in the agents' settings.
    // The agent's settings file (AgentHooks::settingsPath); throws EngineError "OSError" when there
    // is none (no home folder and no folder variable), so nothing is read or written elsewhere.
    [[nodiscard]] std::string settingsURL(const std::string& agent) const;
    // The settings object and its validated "hooks" object; throws EngineError.
    [[nodiscard]] HookData hookData(const std::string& agent) const;
    [[nodiscard]] std::string hookCommand(const std::string& agent, std::string_view event) const;
    [[nodiscard]] core::JSONObject policyHandler(const std::string& agent, std::string_view event) const;
    // Connects or disconnects the agent's hooks; throws EngineError. Connecting refuses a data
    // folder that cannot be written safely into a command line before anything is written.
    void installAgent(const std::string& agent, HookChange change) const;
    // Replaces a settings file atomically; a symbolic link stays and its target is written (also a
    // target that does not exist yet); the file keeps its permissions (0600 for a new file).
    void writeSettings(const std::string& path, const std::string& bytes) const;
    // Keeps the 5 newest backups of a settings file; never fails.
    void pruneBackups(const std::string& settingsPath) const;
    // The engine ids still named by "runtime.json" or an own hook command; a failure when that
    // cannot be known (a record or settings file that cannot be read).
    [[nodiscard]] core::Result<std::set<std::string>> referencedRuntimes() const;
    // Removes engine copies no longer in use; never fails.
    void pruneRuntimes() const;
    // Disconnects both agents, trying both; throws the first failure.
    void uninstall() const;

    // Discovery and probing.
    [[nodiscard]] std::vector<std::string> searchDirectories() const;
    [[nodiscard]] std::optional<std::string> which(const std::string& name) const;
    [[nodiscard]] std::optional<std::string> executablePath(const std::string& agent) const;
    [[nodiscard]] AgentDiscovery::Environment probeEnvironment(const std::string& executable) const;
    [[nodiscard]] core::JSONObject executableDetails(const std::string& agent) const;

    // Per-agent report; never throws.
    [[nodiscard]] core::JSONObject agentDiagnostics(const std::string& agent,
                                                    const core::JSONObject& activity, Probe probe) const;
    [[nodiscard]] std::optional<std::string> claudeHooksDisabled(const core::JSONObject& settings) const;

    // The integration's health report; never throws.
    [[nodiscard]] core::JSONObject doctor(Probe probe) const;
    // Connects the named agents and reports each attempt after the doctor result; never throws.
    [[nodiscard]] core::JSONObject connect(const std::vector<std::string>& agents, Probe probe) const;
    // Runs the installed copy's "hook" against a throw-away data folder, allowed then blocked;
    // throws EngineError.
    [[nodiscard]] core::JSONObject verify(Probe probe) const;

private:
    [[nodiscard]] std::string root() const;
    // An EngineError's message, or what() of any other error.
    [[nodiscard]] static std::string errorText(const std::exception& error);

    engine::TarnwellEngine& m_engine;
    EngineRuntime m_runtime;
};

} // namespace tarnwell::integration
