// EngineAgents, the per-agent report: finding and probing the agents' executables, and whether
// our hooks are in place and would run.
#include "integration/AgentDiagnostics.h"
#include "integration/EngineAgents.h"
#include "integration/PathNames.h"

namespace tarnwell::integration {

using core::JSONObject;
using core::JSONValue;
using engine::EngineError;

std::vector<std::string> EngineAgents::searchDirectories() const
{
    // A list set in the context replaces the defaults completely, even when it is empty.
    if (m_engine.context.searchDirectories) {
        return *m_engine.context.searchDirectories;
    }
    return AgentDiscovery::defaultSearchDirectories(m_engine.context.home.string());
}

std::optional<std::string> EngineAgents::which(const std::string& name) const
{
    return AgentDiscovery::which(name, m_engine.context.environment);
}

std::optional<std::string> EngineAgents::executablePath(const std::string& agent) const
{
    // The context's own lookup is final: when it finds nothing, neither PATH nor the search
    // folders are tried.
    if (m_engine.context.locate) {
        return m_engine.context.locate(agent);
    }
    // The agent's key doubles as the command name. PATH comes before the search folders, which are
    // then tried in order, and the first executable file wins.
    if (auto found = which(agent)) {
        return found;
    }
    for (const auto& folder : searchDirectories()) {
        auto candidate = PathNames::appending(folder, agent);
        if (PathNames::isExecutableFile(candidate)) {
            return candidate;
        }
    }
    return std::nullopt;
}

AgentDiscovery::Environment EngineAgents::probeEnvironment(const std::string& executable) const
{
    return AgentDiscovery::probeEnvironment(executable, searchDirectories(), m_engine.context.environment);
}

JSONObject EngineAgents::executableDetails(const std::string& agent) const
{
    std::vector<std::string> desktop;
    // Only Codex has desktop candidates; for Claude Code the list stays empty.
    if (AgentHooks::isCodex(agent)) {
        desktop = m_engine.context.desktopCodexCandidates ? *m_engine.context.desktopCodexCandidates
                                                          : AgentDiscovery::defaultDesktopCodexCandidates();
    }
    const auto& context = m_engine.context;
    // Adapts the context's process runner to what AgentDiscovery expects: the exit status with the
    // standard output, or nothing when the run gave no result. The context is held by reference
    // and belongs to the engine, so it outlives this call.
    auto run = [&context](const std::string& executable, const std::vector<std::string>& arguments,
                          const AgentDiscovery::Environment& environment,
                          double limit) -> std::optional<std::pair<int, std::string>> {
        auto output = context.runProcess(executable, arguments, environment, limit);
        if (!output) {
            return std::nullopt;
        }
        return std::make_pair(static_cast<int>(output->status), output->stdout);
    };
    return AgentDiscovery::details(agent, executablePath(agent), desktop, searchDirectories(),
                                   m_engine.context.environment, run);
}

std::optional<std::string> EngineAgents::claudeHooksDisabled(const JSONObject& settings) const
{
    JSONObject managed;
    // On failure managed stays an empty object, and the agent's own settings are still checked.
    try {
        managed = m_engine.readObject(m_engine.context.managedClaudeSettings.string(), JSONObject{});
    } catch (const EngineError&) {
        // A managed file that cannot be read switches nothing off.
    }
    return AgentDiagnostics::claudeHooksDisabled(managed, settings);
}

JSONObject EngineAgents::agentDiagnostics(const std::string& agent, const JSONObject& activity,
                                          Probe probe) const
{
    // Without a settings file (no home folder) the path is empty and the hook scan below ends in
    // an "error" that says why.
    const auto path =
        AgentHooks::settingsPath(agent, m_engine.context.home.string(), m_engine.context.environment);
    const std::string url = path ? *path : std::string();
    const auto exe = executablePath(agent);
    JSONObject received;
    // An agent without recorded events keeps the empty object, so "receivedEvents" is an object in
    // each case.
    if (const auto* events = activity.object("agentEvents")) {
        if (const auto* own = events->object(agent)) {
            received = *own;
        }
    }
    JSONObject report;
    // Without an executable, the settings file's folder is enough: an existing ~/.claude counts as
    // detected even with no settings.json in it. path is tested first because url is empty when
    // there is none.
    report.set("detected",
               JSONValue(exe ? true : path && PathNames::isFolder(PathNames::deletingLastComponent(url))));
    report.set("executable", exe ? JSONValue(*exe) : JSONValue());
    report.set("settingsPath", JSONValue(url));
    // These defaults are set before the settings are read, so the keys are present even if the
    // block below throws.
    report.set("configuredAt", JSONValue(0));
    report.set("installed", JSONValue(false));
    report.set("hookEvents", JSONValue(JSONObject{}));
    report.set("receivedEvents", JSONValue(received));
    // Comes after the values above, so a key that the probe also returns replaces the one already
    // set.
    if (probe == Probe::run) {
        for (const auto& [key, value] : executableDetails(agent)) {
            report.set(key, value);
        }
    }

    try {
        const HookData data = hookData(agent);
        const auto times = m_runtime.connectionTimes();
        report.set("configuredAt", times.get(agent) ? *times.get(agent) : JSONValue(0));
        if (agent == core::claudeKey) {
            // Only adds the two keys when hooks are switched off. No "hooksEnabled" means that no
            // reason was found, not that it was left unchecked.
            if (const auto reason = claudeHooksDisabled(data.settings)) {
                report.set("hooksEnabled", JSONValue(false));
                report.set("hooksDisabledReason", JSONValue(*reason));
            }
        }
        // Codex reads no hook at all from a file it refuses, ours included.
        const auto refusal =
            AgentHooks::isCodex(agent) ? AgentDiagnostics::codexRefusal(data.settings) : std::nullopt;
        if (refusal) {
            report.set("hooksEnabled", JSONValue(false));
            report.set("hooksDisabledReason",
                       JSONValue("Codex ignores every hook in hooks.json because it refuses " + *refusal +
                                 ". Fix hooks.json, restart Codex, and scan again."));
        }
        const std::string home = PathNames::resolved(root());
        std::optional<std::string> engine;
        try {
            engine = PathNames::resolved(m_runtime.installedEngineCommandPath());
        } catch (const EngineError&) {
            // Without an engine path every own hook counts as outdated below.
        }
        bool anyOwn = false;
        bool engineOutdated = false;
        bool otherHome = false;
        JSONObject hookEvents;
        for (const std::string_view event : core::hookEventNames) {
            const JSONObject expected = policyHandler(agent, event);
            bool found = false;
            // An event without entries loops over an empty array and ends up false. The
            // conditional makes a copy of the array, which the range-for keeps alive while the
            // references inside it are used.
            const auto* entries = data.hooks.get(event) ? data.hooks.get(event)->arrayValue() : nullptr;
            for (const auto& entry : entries ? *entries : JSONValue::Array{}) {
                const auto& entryObject = *entry.objectValue();
                const bool plain = AgentHooks::isPlainEntry(entryObject);
                for (const auto& handler : *entryObject.get("hooks")->arrayValue()) {
                    if (!AgentHooks::ownHook(handler, agent)) {
                        continue;
                    }
                    anyOwn = true;
                    const auto words =
                        AgentHooks::words(*handler.objectValue()->get("command")->stringValue());
                    bool homeDiffers = false;
                    // 14 is the length of "TARNWELL_HOME=", so for TARNWELL_HOME=/d the part
                    // compared is /d. Both sides are resolved, so a link to the same folder is no
                    // difference.
                    if (words && words->size() >= 2 && (*words)[0] == "env" &&
                        (*words)[1].rfind("TARNWELL_HOME=", 0) == 0) {
                        homeDiffers = PathNames::resolved((*words)[1].substr(14)) != home;
                        otherHome = otherHome || homeDiffers;
                    }
                    // A hook for another data folder is expected to name that folder's engine, so
                    // it is reported as otherHome and not as outdated. One without the env pair is
                    // still checked here.
                    if (!homeDiffers && words) {
                        const auto rest = AgentHooks::droppingEnvironment(*words);
                        if (!rest.empty() && (!engine || PathNames::resolved(rest[0]) != *engine)) {
                            engineOutdated = true;
                        }
                    }
                    // Being ours is not enough. The handler must equal what connect would write
                    // today, down to the form of its numbers, and sit in an entry that runs for
                    // every tool: under the matcher "Bash" it does not count.
                    if (plain && core::sameForm(handler, JSONValue(expected))) {
                        found = true;
                    }
                }
            }
            // A refused Codex file turns each event false, which in turn makes "installed" false
            // below.
            hookEvents.set(event, JSONValue(found && !refusal));
        }
        const bool installed = m_runtime.engineInstalled();
        const bool complete = AgentDiagnostics::allTrue(hookEvents);
        report.set("hookEvents", JSONValue(hookEvents));
        // For example, with the engine present and only one of the two events in place, installed
        // is false, runtimeMissing is false and hooksChanged is true. With no hook of ours at all,
        // the last two are both false.
        report.set("installed", JSONValue(installed && complete));
        report.set("runtimeMissing", JSONValue(!installed && anyOwn));
        report.set("hooksChanged", JSONValue(anyOwn && !complete));
        report.set("engineOutdated", JSONValue(engineOutdated));
        report.set("otherHome", JSONValue(otherHome));
        report.set("lastCheckAt", AgentDiagnostics::latestTime(&received));
        // Stays null when the activity has no allowed events for this agent, and latestTime is
        // handed that null.
        const JSONObject* allowed = nullptr;
        if (const auto* events = activity.object("agentAllowedEvents")) {
            allowed = events->object(agent);
        }
        report.set("lastAllowedAt", AgentDiagnostics::latestTime(allowed));
    } catch (const std::exception& error) {
        // Adds the error to what was gathered so far instead of replacing it, so the executable
        // and the received events still reach the reader.
        report.set("error", JSONValue("Could not read " + AgentHooks::settingsFileName(agent) + ": " +
                                      errorText(error)));
    }
    return report;
}

} // namespace tarnwell::integration
