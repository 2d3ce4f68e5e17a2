// EngineAgents, the integration's results: the doctor report, connect and the self-test.
#include "integration/EngineAgents.h"

#include "core/EngineCommand.h"
#include "core/FileUtil.h"
#include "integration/AgentDiagnostics.h"
#include "integration/PathNames.h"

#include <filesystem>

namespace tarnwell::integration {

using core::JSONObject;
using core::JSONValue;
using engine::EngineError;

namespace {

// A connection result that failed with the text.
JSONObject failure(const std::string& text)
{
    // The same two keys that connect's own results use, so a reader can test "success" alone and
    // look for "error" only when it is false.
    return JSONObject{{"success", JSONValue(false)}, {"error", JSONValue(text)}};
}

// The user's temporary folder: $TMPDIR when it names a folder, else /tmp.
std::string temporaryFolder(const engine::Environment& environment)
{
    const auto found = environment.find("TMPDIR");
    // An unset or empty variable, or one naming something that is not a folder, falls back to
    // /tmp, so a stale TMPDIR does not make the self-test fail.
    if (found != environment.end() && !found->second.empty() && PathNames::isFolder(found->second)) {
        return found->second;
    }
    return "/tmp";
}

} // namespace

std::string EngineAgents::root() const
{
    // The path as configured, with links left in it. Code that compares it with another path or
    // writes it into a command line passes it through PathNames::resolved first.
    return m_engine.context.root.string();
}

std::string EngineAgents::errorText(const std::exception& error)
{
    // Callers catch std::exception, so the engine's own error type has to be found at run time
    // before its message() can be used.
    if (const auto* engineError = dynamic_cast<const EngineError*>(&error)) {
        return engineError->message();
    }
    return error.what();
}

JSONObject EngineAgents::doctor(Probe probe) const
{
    JSONObject activity;
    JSONValue reason;
    bool stateValid = true;
    // A failing snapshot does not end the report. The activity stays empty, the reason names the
    // error's kind, and stateValid turns false, which is the flag connect checks before it changes
    // any settings.
    try {
        auto snapshot = m_engine.snapshot(std::nullopt);
        activity = std::move(snapshot.activity);
        // A reason from a good snapshot leaves stateValid true: the report then says blocked, yet
        // connect still goes ahead.
        if (snapshot.reason) {
            reason = JSONValue(*snapshot.reason);
        }
    } catch (const std::exception& error) {
        const auto* engineError = dynamic_cast<const EngineError*>(&error);
        // An error that is not an EngineError has no kind() and is reported as "ValueError".
        const std::string kind = engineError ? engineError->kind() : "ValueError";
        reason = JSONValue("Policy data needs attention (" + kind +
                           "). Review saved settings and activity before connecting.");
        stateValid = false;
    }
    const auto claude = agentDiagnostics(std::string(core::claudeKey), activity, probe);
    const auto codex = agentDiagnostics(std::string(core::codexKey), activity, probe);
    std::string engineId;
    try {
        engineId = m_runtime.engineID();
    } catch (const EngineError&) {
        // Reported as the empty id; the rest of the report still helps.
    }
    JSONObject result;
    result.set("engine", JSONValue(m_runtime.engineVersion()));
    result.set("engineId", JSONValue(engineId));
    result.set("engineStale", JSONValue(m_runtime.engineStale()));
    result.set("stateExists", JSONValue(PathNames::exists(PathNames::appending(root(), "state.json"))));
    result.set("stateValid", JSONValue(stateValid));
    // The top-level hook fields repeat the Claude Code report only. Codex's values are found under
    // "agents".
    result.set("hooksInstalled", claude.get("installed") ? *claude.get("installed") : JSONValue(false));
    result.set("hookEvents", claude.get("hookEvents") ? *claude.get("hookEvents") : JSONValue(JSONObject{}));
    // agentDiagnostics sets "executable" to JSON null when nothing was found, so the key being
    // there proves nothing; only a string means that a path is known.
    result.set("claudeAvailable",
               JSONValue(claude.get("executable") && claude.get("executable")->isString()));
    result.set("codexAvailable", JSONValue(codex.get("executable") && codex.get("executable")->isString()));
    result.set("blocked", JSONValue(!reason.isNull()));
    result.set("reason", reason);
    result.set("runtimeScriptExists", JSONValue(m_runtime.engineInstalled()));
    JSONObject agents;
    agents.set(core::claudeKey, JSONValue(claude));
    agents.set(core::codexKey, JSONValue(codex));
    result.set("agents", JSONValue(std::move(agents)));
    return result;
}

JSONObject EngineAgents::connect(const std::vector<std::string>& agents, Probe probe) const
{
    // Only "stateValid" and "reason" are needed here, so the agents' executables are not run for
    // this first report.
    const JSONObject before = doctor(Probe::skip);
    // Comparing with a JSON true makes an absent or non-boolean value count as invalid.
    const bool stateValid = before.get("stateValid") && *before.get("stateValid") == JSONValue(true);
    JSONObject results;
    for (const auto& agent : agents) {
        JSONObject outcome;
        if (!core::isAgentName(agent)) {
            // Only the two known agents: any other name would write a Claude Code hook that
            // records an agent the activity file refuses.
            outcome = failure("Unknown agent: " + agent);
        } else if (!stateValid) {
            const auto* reason = before.get("reason");
            outcome = JSONObject{{"success", JSONValue(false)},
                                 {"error", reason && reason->isString()
                                               ? *reason
                                               : JSONValue("Policy data needs attention.")}};
        } else {
            // Each agent gets its own try block, so one that fails is reported under its name and
            // the loop goes on with the next.
            try {
                installAgent(agent, HookChange::connect);
                outcome = JSONObject{{"success", JSONValue(true)}};
                // The hooks are written, but another tool's content can still make Codex ignore
                // the whole file: that is no success.
                if (AgentHooks::isCodex(agent)) {
                    // Reads the settings back from disk, so the check covers the file as just
                    // written. The hooks stay in place when it fails; only the outcome changes.
                    if (const auto refusal = AgentDiagnostics::codexRefusal(hookData(agent).settings)) {
                        outcome = failure("Tarnwell’s hooks are in hooks.json, but Codex ignores every hook "
                                          "in it because it refuses " +
                                          *refusal + ".");
                    }
                }
            } catch (const std::exception& error) {
                outcome = failure(errorText(error));
            }
        }
        results.set(agent, JSONValue(std::move(outcome)));
    }
    // Taken again after the changes, and this time with the caller's probe, because the first
    // report shows the state before connecting.
    JSONObject result = doctor(probe);
    result.set("connectionResults", JSONValue(std::move(results)));
    return result;
}

JSONObject EngineAgents::verify(Probe probe) const
{
    const std::string id = m_runtime.engineID();
    // The path is <root>/runtime/<id>/tarnwell with this engine's own id, so a copy installed
    // under a different id does not satisfy the check below.
    const std::string engine = PathNames::appending(root(), "runtime/" + id + "/tarnwell");
    if (!PathNames::isNonFolder(engine)) {
        throw EngineError::value("Connect an agent before running the policy self-test.");
    }
    const auto created = core::FileUtil::createUniqueDirectory(temporaryFolder(m_engine.context.environment),
                                                               "tarnwell-self-test-");
    if (!created) {
        throw EngineError::os("Could not create a self-test folder");
    }
    const std::string folder = created->string();
    // The destructor removes the folder on every way out, also when a run below throws. It uses
    // the error_code form because an exception leaving a destructor would end the program.
    struct Remover
    {
        std::string path;
        ~Remover()
        {
            std::error_code ignored;
            std::filesystem::remove_all(path, ignored);
        }
    } remover{folder};

    // A copy of the environment, changed for the child process only, so its data folder is the
    // throw-away one.
    auto environment = m_engine.context.environment;
    environment["TARNWELL_HOME"] = folder;
    JSONObject state = engine::TarnwellEngine::defaults();
    state.set("workingEnabled", JSONValue(false));
    const std::string statePath = PathNames::appending(folder, "state.json");
    // The state has to be on disk before the hook runs, because the child is a separate process
    // that shares nothing else with this one.
    m_engine.atomicJSON(statePath, JSONValue(state), 0600);
    auto runHook = [&]() {
        const auto output = m_engine.context.runProcess(
            engine, {std::string(core::engineCommandName(core::EngineCommand::hook))}, environment, 5.0);
        // No output means that the run did not finish within the 5 second limit. That is thrown as
        // an error rather than reported as a failed test.
        if (!output) {
            throw EngineError("TimeoutExpired", "Self-test timed out");
        }
        return static_cast<std::int64_t>(output->status);
    };
    const auto allowedExit = runHook();
    // Only this value differs between the two runs, so a change in the exit status comes from it.
    state.set("paused", JSONValue(true));
    m_engine.atomicJSON(statePath, JSONValue(state), 0600);
    const auto blockedExit = runHook();

    // Describes the real data folder: doctor works from root(), not from the changed environment.
    JSONObject result = doctor(probe);
    // Both statuses must match: 0 then 2 passes, while 0 then 0 fails because the paused state did
    // not block. Status 2 is how a hook tells Claude Code to block.
    result.set("selfTest", JSONValue(JSONObject{{"passed", JSONValue(allowedExit == 0 && blockedExit == 2)},
                                                {"allowedExit", JSONValue(allowedExit)},
                                                {"blockedExit", JSONValue(blockedExit)}}));
    return result;
}

} // namespace tarnwell::integration
