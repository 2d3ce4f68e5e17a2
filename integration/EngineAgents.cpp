#include "integration/EngineAgents.h"

#include "core/Shell.h"
#include "integration/AgentDiagnostics.h"
#include "integration/FileCopy.h"
#include "integration/PathNames.h"

#include <algorithm>
#include <cstdlib>
#include <dirent.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace tarnwell::integration {

using core::EngineError;
using core::JSONObject;
using core::JSONValue;

namespace {

std::string pathText(const std::filesystem::path& path)
{
    return path.string();
}

std::string errorText(const std::exception& error)
{
    if (const auto* engineError = dynamic_cast<const EngineError*>(&error))
        return engineError->message();
    return error.what();
}

// The target a symbolic link names, made absolute against the link's folder, following a chain
// of links whose end does not exist yet. A relative target counts from the folder the link really
// lies in: when that folder is reached through a link, its ".." is not the path's parent.
std::string danglingLinkTarget(std::string path)
{
    for (int hops = 0; hops < 40 && PathNames::isSymbolicLink(path) && !PathNames::exists(path); ++hops) {
        std::string target(4096, '\0');
        const ssize_t length = readlink(path.c_str(), target.data(), target.size());
        if (length <= 0)
            break;
        target.resize(static_cast<std::size_t>(length));
        if (target.front() != '/')
            target =
                PathNames::appending(PathNames::resolved(PathNames::deletingLastComponent(path)), target);
        path = PathNames::standardized(target);
    }
    return PathNames::resolved(path);
}

// A connection result that failed with the text.
JSONObject failure(const std::string& text)
{
    return JSONObject{{"success", JSONValue(false)}, {"error", JSONValue(text)}};
}

// The user's temporary folder: $TMPDIR when it names a folder, else /tmp.
std::string temporaryFolder(const core::Environment& environment)
{
    const auto found = environment.find("TMPDIR");
    if (found != environment.end() && !found->second.empty() && PathNames::isFolder(found->second))
        return found->second;
    return "/tmp";
}

} // namespace

std::string EngineAgents::root() const
{
    return pathText(m_engine.context.root);
}

// MARK: Hooks in the agents' settings

std::string EngineAgents::settingsURL(const std::string& agent) const
{
    return AgentHooks::settingsPath(agent, pathText(m_engine.context.home), m_engine.context.environment);
}

HookData EngineAgents::hookData(const std::string& agent) const
{
    const auto settings = m_engine.readObject(settingsURL(agent), JSONObject{});
    HookData data;
    if (auto problem = AgentHooks::validate(settings, data))
        throw EngineError::value(*problem);
    return data;
}

std::string EngineAgents::hookCommand(const std::string& agent, const std::string& event) const
{
    return AgentHooks::hookCommand(agent, event, PathNames::resolved(root()),
                                   m_runtime.installedEngineCommandPath());
}

JSONObject EngineAgents::policyHandler(const std::string& agent, const std::string& event) const
{
    return AgentHooks::policyHandler(hookCommand(agent, event));
}

void EngineAgents::installAgent(const std::string& agent, HookChange change) const
{
    const bool connecting = change == HookChange::connect;
    const std::string url = settingsURL(agent);
    if (connecting) {
        if (auto problem = AgentHooks::dataFolderProblem(PathNames::resolved(root())))
            throw EngineError::value(*problem);
    }
    if (!connecting && !PathNames::exists(url))
        return;
    const HookData data = hookData(agent);
    const bool wasInstalled = m_runtime.engineInstalled();
    std::map<std::string, JSONObject> handlers;
    if (connecting) {
        m_runtime.prepareRuntime();
        for (const auto& event : AgentHooks::events())
            handlers[event] = policyHandler(agent, event);
    }
    const JSONObject updated = AgentHooks::rewrite(data, agent, change, handlers);

    if (connecting) {
        m_engine.atomicWrite(
            PathNames::appending(root(), "tarnwell"),
            AgentHooks::launcherScript(PathNames::resolved(root()), m_runtime.installedEngineCommandPath()),
            0700);
    }

    const auto record = connecting ? EngineRuntime::Record::connected : EngineRuntime::Record::removed;
    const bool fileExists = PathNames::exists(url);
    // Same form too: a handler of ours saved with "timeout": 10.0 equals ours, but Codex refuses the
    // whole file over it, so it is rewritten.
    if (fileExists && core::sameForm(JSONValue(updated), JSONValue(data.settings))) {
        // Unchanged settings: no write and no backup; a reconnect keeps its first connection time.
        if (!connecting || !wasInstalled)
            m_runtime.recordConnection(agent, record);
        pruneRuntimes();
        return;
    }
    if (fileExists) {
        std::string bytes;
        if (!PathNames::readFile(url, bytes))
            throw EngineError::os("Could not read " + AgentHooks::settingsFileName(agent));
        const std::string backup = PathNames::appending(PathNames::deletingLastComponent(url),
                                                        AgentHooks::backupPrefix(url) +
                                                            m_engine.stamp(m_engine.context.now()) + ".json");
        m_engine.atomicWrite(backup, bytes, 0600);
        pruneBackups(url);
    }
    writeSettings(url, core::JSON::format(JSONValue(updated), core::NonASCII::keep) + "\n");
    m_runtime.recordConnection(agent, record);
    pruneRuntimes();
}

void EngineAgents::writeSettings(const std::string& path, const std::string& bytes) const
{
    std::string target = path;
    if (PathNames::isSymbolicLink(path))
        target = PathNames::exists(path) ? PathNames::resolved(path) : danglingLinkTarget(path);
    mode_t mode = 0600;
    struct stat info = {};
    if (stat(target.c_str(), &info) == 0)
        mode = info.st_mode & 0777;
    m_engine.atomicWrite(target, bytes, static_cast<std::uint16_t>(mode));
}

void EngineAgents::pruneBackups(const std::string& settingsPath) const
{
    const std::string folder = PathNames::deletingLastComponent(settingsPath);
    const std::string prefix = AgentHooks::backupPrefix(settingsPath);
    DIR* listing = opendir(folder.empty() ? "." : folder.c_str());
    if (!listing)
        return;
    std::vector<std::string> names;
    while (const dirent* entry = readdir(listing)) {
        const std::string name = entry->d_name;
        if (name.size() >= prefix.size() + 5 && name.compare(0, prefix.size(), prefix) == 0 &&
            name.compare(name.size() - 5, 5, ".json") == 0)
            names.push_back(name);
    }
    closedir(listing);
    std::sort(names.begin(), names.end());
    if (names.size() <= 5)
        return;
    for (std::size_t i = 0; i < names.size() - 5; ++i) {
        // A backup that cannot be removed stays; pruning never fails the connect.
        (void)unlink(PathNames::appending(folder, names[i]).c_str());
    }
}

std::optional<std::set<std::string>> EngineAgents::referencedRuntimes() const
{
    std::set<std::string> ids;
    const std::string record = PathNames::appending(root(), "runtime.json");
    if (PathNames::isNonFolder(record)) {
        try {
            const auto object = m_engine.readObject(record, JSONObject{});
            if (const auto* id = object.get("id"); id && id->stringValue())
                ids.insert(*id->stringValue());
        } catch (const EngineError&) {
            return std::nullopt;
        }
    }
    const std::string prefix = PathNames::resolved(PathNames::appending(root(), "runtime")) + "/";
    for (const auto& agent : AgentHooks::agents()) {
        HookData data;
        try {
            data = hookData(agent);
        } catch (const EngineError&) {
            return std::nullopt;
        }
        for (const auto& [event, value] : data.hooks) {
            const auto* entries = value.arrayValue();
            if (!entries)
                continue;
            for (const auto& entry : *entries) {
                const auto* object = entry.objectValue();
                const auto* handlers =
                    object && object->get("hooks") ? object->get("hooks")->arrayValue() : nullptr;
                if (!handlers)
                    continue;
                for (const auto& handler : *handlers) {
                    if (!AgentHooks::ownHook(handler, agent))
                        continue;
                    const auto words =
                        AgentHooks::words(*handler.objectValue()->get("command")->stringValue());
                    if (!words)
                        continue;
                    for (const auto& word : *words) {
                        if (word.empty() || word.front() != '/')
                            continue;
                        const std::string path = PathNames::resolved(word);
                        if (path.compare(0, prefix.size(), prefix) != 0)
                            continue;
                        std::string_view rest(path);
                        rest.remove_prefix(prefix.size());
                        while (!rest.empty() && rest.front() == '/')
                            rest.remove_prefix(1);
                        const auto piece = rest.substr(0, rest.find('/'));
                        if (!piece.empty())
                            ids.insert(std::string(piece));
                    }
                }
            }
        }
    }
    return ids;
}

void EngineAgents::pruneRuntimes() const
{
    const auto ids = referencedRuntimes();
    if (!ids)
        return;
    const std::string folder = PathNames::appending(root(), "runtime");
    if (!PathNames::isFolder(folder))
        return;
    DIR* listing = opendir(folder.c_str());
    if (!listing)
        return;
    std::vector<std::string> names;
    while (const dirent* entry = readdir(listing)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
    }
    closedir(listing);
    for (const auto& name : names) {
        const std::string path = PathNames::appending(folder, name);
        if (!PathNames::isFolder(path) || PathNames::isSymbolicLink(path) || ids->count(name) != 0 ||
            name.rfind(".runtime-", 0) == 0)
            continue;
        // Removal errors are ignored: an unused copy left behind costs only space.
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
}

void EngineAgents::uninstall() const
{
    std::optional<EngineError> first;
    for (const auto& agent : AgentHooks::agents()) {
        try {
            installAgent(agent, HookChange::disconnect);
        } catch (const EngineError& error) {
            if (!first)
                first = error;
        }
    }
    if (first)
        throw *first;
}

// MARK: Discovery and probing

std::vector<std::string> EngineAgents::searchDirectories() const
{
    if (m_engine.context.searchDirectories)
        return *m_engine.context.searchDirectories;
    return AgentDiscovery::defaultSearchDirectories(pathText(m_engine.context.home));
}

std::optional<std::string> EngineAgents::which(const std::string& name) const
{
    return AgentDiscovery::which(name, m_engine.context.environment);
}

std::optional<std::string> EngineAgents::executablePath(const std::string& agent) const
{
    if (m_engine.context.locate)
        return m_engine.context.locate(agent);
    if (auto found = which(agent))
        return found;
    for (const auto& folder : searchDirectories()) {
        auto candidate = PathNames::appending(folder, agent);
        if (PathNames::isExecutableFile(candidate))
            return candidate;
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
    if (agent == "codex") {
        desktop = m_engine.context.desktopCodexCandidates ? *m_engine.context.desktopCodexCandidates
                                                          : AgentDiscovery::defaultDesktopCodexCandidates();
    }
    const auto& context = m_engine.context;
    auto run = [&context](const std::string& executable, const std::vector<std::string>& arguments,
                          const AgentDiscovery::Environment& environment,
                          double limit) -> std::optional<std::pair<int, std::string>> {
        auto output = context.runProcess(executable, arguments, environment, limit);
        if (!output)
            return std::nullopt;
        return std::make_pair(static_cast<int>(output->status), output->stdout);
    };
    return AgentDiscovery::details(agent, executablePath(agent), desktop, searchDirectories(),
                                   m_engine.context.environment, run);
}

// MARK: Per-agent report

std::optional<std::string> EngineAgents::claudeHooksDisabled(const JSONObject& settings) const
{
    JSONObject managed;
    try {
        managed = m_engine.readObject(pathText(m_engine.context.managedClaudeSettings), JSONObject{});
    } catch (const EngineError&) {
        // A managed file that cannot be read switches nothing off.
    }
    return AgentDiagnostics::claudeHooksDisabled(managed, settings);
}

JSONObject EngineAgents::agentDiagnostics(const std::string& agent, const JSONObject& activity,
                                          Probe probe) const
{
    const std::string url = settingsURL(agent);
    const auto exe = executablePath(agent);
    JSONObject received;
    if (const auto* events = activity.object("agentEvents")) {
        if (const auto* own = events->object(agent))
            received = *own;
    }
    JSONObject report;
    report.set("detected",
               JSONValue(exe ? true : PathNames::isFolder(PathNames::deletingLastComponent(url))));
    report.set("executable", exe ? JSONValue(*exe) : JSONValue());
    report.set("settingsPath", JSONValue(url));
    report.set("configuredAt", JSONValue(0));
    report.set("installed", JSONValue(false));
    report.set("hookEvents", JSONValue(JSONObject{}));
    report.set("receivedEvents", JSONValue(received));
    if (probe == Probe::run) {
        for (const auto& [key, value] : executableDetails(agent))
            report.set(key, value);
    }

    try {
        const HookData data = hookData(agent);
        const auto times = m_runtime.connectionTimes();
        report.set("configuredAt", times.get(agent) ? *times.get(agent) : JSONValue(0));
        if (agent == "claude") {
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
        for (const auto& event : AgentHooks::events()) {
            const JSONObject expected = policyHandler(agent, event);
            bool found = false;
            const auto* entries = data.hooks.get(event) ? data.hooks.get(event)->arrayValue() : nullptr;
            for (const auto& entry : entries ? *entries : JSONValue::Array{}) {
                const auto& entryObject = *entry.objectValue();
                const bool plain = AgentHooks::isPlainEntry(entryObject);
                for (const auto& handler : *entryObject.get("hooks")->arrayValue()) {
                    if (!AgentHooks::ownHook(handler, agent))
                        continue;
                    anyOwn = true;
                    const auto words =
                        AgentHooks::words(*handler.objectValue()->get("command")->stringValue());
                    bool homeDiffers = false;
                    if (words && words->size() >= 2 && (*words)[0] == "env" &&
                        (*words)[1].rfind("TARNWELL_HOME=", 0) == 0) {
                        homeDiffers = PathNames::resolved((*words)[1].substr(14)) != home;
                        otherHome = otherHome || homeDiffers;
                    }
                    if (!homeDiffers && words) {
                        const auto rest = AgentHooks::droppingEnvironment(*words);
                        if (!rest.empty() && (!engine || PathNames::resolved(rest[0]) != *engine))
                            engineOutdated = true;
                    }
                    if (plain && core::sameForm(handler, JSONValue(expected)))
                        found = true;
                }
            }
            hookEvents.set(event, JSONValue(found && !refusal));
        }
        const bool installed = m_runtime.engineInstalled();
        const bool complete = AgentDiagnostics::allTrue(hookEvents);
        report.set("hookEvents", JSONValue(hookEvents));
        report.set("installed", JSONValue(installed && complete));
        report.set("runtimeMissing", JSONValue(!installed && anyOwn));
        report.set("hooksChanged", JSONValue(anyOwn && !complete));
        report.set("engineOutdated", JSONValue(engineOutdated));
        report.set("otherHome", JSONValue(otherHome));
        report.set("lastCheckAt", AgentDiagnostics::latestTime(&received));
        const JSONObject* allowed = nullptr;
        if (const auto* events = activity.object("agentAllowedEvents"))
            allowed = events->object(agent);
        report.set("lastAllowedAt", AgentDiagnostics::latestTime(allowed));
    } catch (const std::exception& error) {
        report.set("error", JSONValue("Could not read " + AgentHooks::settingsFileName(agent) + ": " +
                                      errorText(error)));
    }
    return report;
}

// MARK: Doctor, connect and verify

JSONObject EngineAgents::doctor(Probe probe) const
{
    JSONObject activity;
    JSONValue reason;
    bool stateValid = true;
    try {
        auto snapshot = m_engine.snapshot(std::nullopt);
        activity = std::move(snapshot.activity);
        if (snapshot.reason)
            reason = JSONValue(*snapshot.reason);
    } catch (const std::exception& error) {
        const auto* engineError = dynamic_cast<const EngineError*>(&error);
        const std::string kind = engineError ? engineError->kind() : "ValueError";
        reason = JSONValue("Policy data needs attention (" + kind +
                           "). Review saved settings and activity before connecting.");
        stateValid = false;
    }
    const auto claude = agentDiagnostics("claude", activity, probe);
    const auto codex = agentDiagnostics("codex", activity, probe);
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
    result.set("hooksInstalled", claude.get("installed") ? *claude.get("installed") : JSONValue(false));
    result.set("hookEvents", claude.get("hookEvents") ? *claude.get("hookEvents") : JSONValue(JSONObject{}));
    result.set("claudeAvailable",
               JSONValue(claude.get("executable") && claude.get("executable")->isString()));
    result.set("codexAvailable", JSONValue(codex.get("executable") && codex.get("executable")->isString()));
    result.set("blocked", JSONValue(!reason.isNull()));
    result.set("reason", reason);
    result.set("runtimeScriptExists", JSONValue(m_runtime.engineInstalled()));
    result.set("agents", JSONValue(JSONObject{{"claude", JSONValue(claude)}, {"codex", JSONValue(codex)}}));
    return result;
}

JSONObject EngineAgents::connect(const std::vector<std::string>& agents, Probe probe) const
{
    const JSONObject before = doctor(Probe::skip);
    const bool stateValid = before.get("stateValid") && *before.get("stateValid") == JSONValue(true);
    JSONObject results;
    for (const auto& agent : agents) {
        JSONObject outcome;
        if (!AgentHooks::isAgent(agent)) {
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
            try {
                installAgent(agent, HookChange::connect);
                outcome = JSONObject{{"success", JSONValue(true)}};
                // The hooks are written, but another tool's content can still make Codex ignore
                // the whole file: that is no success.
                if (AgentHooks::isCodex(agent)) {
                    if (const auto refusal = AgentDiagnostics::codexRefusal(hookData(agent).settings))
                        outcome = failure("Tarnwell’s hooks are in hooks.json, but Codex ignores every hook "
                                          "in it because it refuses " +
                                          *refusal + ".");
                }
            } catch (const std::exception& error) {
                outcome = failure(errorText(error));
            }
        }
        results.set(agent, JSONValue(std::move(outcome)));
    }
    JSONObject result = doctor(probe);
    result.set("connectionResults", JSONValue(std::move(results)));
    return result;
}

JSONObject EngineAgents::verify(Probe probe) const
{
    const std::string id = m_runtime.engineID();
    const std::string engine = PathNames::appending(root(), "runtime/" + id + "/tarnwell");
    if (!PathNames::isNonFolder(engine))
        throw EngineError::value("Connect an agent before running the policy self-test.");
    const std::string folder =
        FileCopy::makeUniqueFolder(temporaryFolder(m_engine.context.environment), "tarnwell-self-test-");
    if (folder.empty())
        throw EngineError::os("Could not create a self-test folder");
    struct Remover
    {
        std::string path;
        ~Remover()
        {
            std::error_code ignored;
            std::filesystem::remove_all(path, ignored);
        }
    } remover{folder};

    auto environment = m_engine.context.environment;
    environment["TARNWELL_HOME"] = folder;
    JSONObject state = core::TarnwellEngine::defaults();
    state.set("workingEnabled", JSONValue(false));
    const std::string statePath = PathNames::appending(folder, "state.json");
    m_engine.atomicJSON(statePath, JSONValue(state), 0600);
    auto runHook = [&]() {
        const auto output = m_engine.context.runProcess(engine, {"hook"}, environment, 5.0);
        if (!output)
            throw EngineError("TimeoutExpired", "Self-test timed out");
        return static_cast<std::int64_t>(output->status);
    };
    const auto allowedExit = runHook();
    state.set("paused", JSONValue(true));
    m_engine.atomicJSON(statePath, JSONValue(state), 0600);
    const auto blockedExit = runHook();

    JSONObject result = doctor(probe);
    result.set("selfTest", JSONValue(JSONObject{{"passed", JSONValue(allowedExit == 0 && blockedExit == 2)},
                                                {"allowedExit", JSONValue(allowedExit)},
                                                {"blockedExit", JSONValue(blockedExit)}}));
    return result;
}

} // namespace tarnwell::integration
