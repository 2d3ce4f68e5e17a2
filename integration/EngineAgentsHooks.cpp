// EngineAgents, installing hooks: the agents' settings files, the connect and disconnect of our
// two hooks (with backups and the launcher script), and the clean-up of backups and unused engine
// copies.
#include "core/FileUtil.h"
#include "integration/EngineAgents.h"
#include "integration/PathNames.h"

#include <algorithm>
#include <dirent.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace tarnwell::integration {

using core::JSONObject;
using core::JSONValue;
using engine::EngineError;

namespace {

// The target a symbolic link names, made absolute against the link's folder, following a chain
// of links whose end does not exist yet. A relative target counts from the folder the link really
// lies in: when that folder is reached through a link, its ".." is not the path's parent.
std::string danglingLinkTarget(std::string path)
{
    // The hop limit ends a cycle of links. For example, /home/u/.claude is a link to /data/claude
    // and its settings.json names ../dot/settings.json: the link's folder resolves to
    // /data/claude, so the result is /data/dot/settings.json and not /home/u/dot/settings.json.
    for (int hops = 0; hops < 40 && PathNames::isSymbolicLink(path) && !PathNames::exists(path); ++hops) {
        std::string target(4096, '\0');
        // readlink adds no terminating zero and returns the number of bytes, so the buffer is cut
        // to that length. Stopping at zero or less also keeps front() below from being called on
        // an empty string.
        const ssize_t length = readlink(path.c_str(), target.data(), target.size());
        if (length <= 0) {
            break;
        }
        target.resize(static_cast<std::size_t>(length));
        if (target.front() != '/') {
            target =
                PathNames::appending(PathNames::resolved(PathNames::deletingLastComponent(path)), target);
        }
        path = PathNames::standardized(target);
    }
    // The last target may not exist yet, but folders on the way to it can still be links.
    return PathNames::resolved(path);
}

} // namespace

std::string EngineAgents::settingsURL(const std::string& agent) const
{
    auto path = AgentHooks::settingsPath(agent, m_engine.context.home.string(), m_engine.context.environment);
    if (!path) {
        // AgentHooks reports failures as results, while this class throws them; the message is
        // carried over unchanged.
        throw EngineError::os(path.error().message);
    }
    return std::move(path).value();
}

HookData EngineAgents::hookData(const std::string& agent) const
{
    // The validation is what later readers build on: agentDiagnostics follows entries and their
    // "hooks" arrays without testing for null.
    auto data = AgentHooks::validate(m_engine.readObject(settingsURL(agent), JSONObject{}));
    if (!data) {
        throw EngineError::value(data.error().message);
    }
    return std::move(data).value();
}

std::string EngineAgents::hookCommand(const std::string& agent, std::string_view event) const
{
    // The root is resolved so that one data folder gives the same command text whichever link it
    // was reached through. agentDiagnostics compares saved handlers with the text built here.
    return AgentHooks::hookCommand(agent, event, PathNames::resolved(root()),
                                   m_runtime.installedEngineCommandPath());
}

JSONObject EngineAgents::policyHandler(const std::string& agent, std::string_view event) const
{
    return AgentHooks::policyHandler(hookCommand(agent, event));
}

// The order matters. Settings are read and checked first, then the engine copy and the launcher
// are put in place, then the settings are written, and only then is the connection recorded and
// the old copies pruned. A failure in an early step therefore leaves the agent's settings as they
// were.
void EngineAgents::installAgent(const std::string& agent, HookChange change) const
{
    const bool connecting = change == HookChange::connect;
    const std::string url = settingsURL(agent);
    if (connecting) {
        if (const auto usable = AgentHooks::checkDataFolder(PathNames::resolved(root())); !usable) {
            throw EngineError::value(usable.error().message);
        }
    }
    // With no settings file there is nothing to disconnect, and going on would create one. No
    // removal is recorded either.
    if (!connecting && !PathNames::exists(url)) {
        return;
    }
    const HookData data = hookData(agent);
    // Must be read before prepareRuntime, which can itself install the engine and so hide that it
    // was missing.
    const bool wasInstalled = m_runtime.engineInstalled();
    // The keys are views of the names in core::hookEventNames, not copies. When disconnecting the
    // map stays empty, since rewrite then only removes handlers.
    std::map<std::string_view, JSONObject> handlers;
    if (connecting) {
        m_runtime.prepareRuntime();
        for (const std::string_view event : core::hookEventNames) {
            handlers[event] = policyHandler(agent, event);
        }
    }
    const JSONObject updated = AgentHooks::rewrite(data, agent, change, handlers);

    // Done on every connect, even when the settings turn out unchanged, so a lost launcher comes
    // back. Mode 0700 lets only the owner read and run it.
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
        if (!connecting || !wasInstalled) {
            m_runtime.recordConnection(agent, record);
        }
        pruneRuntimes();
        return;
    }
    if (fileExists) {
        // The backup holds the file's exact bytes, not re-formatted JSON. If they cannot be read,
        // the throw comes before the settings are touched.
        const auto bytes = core::FileUtil::readFile(url);
        if (!bytes) {
            throw EngineError::os("Could not read " + AgentHooks::settingsFileName(agent));
        }
        // Gives a name such as settings.tarnwell-backup-<stamp>.json. It lies beside the path as
        // named, even when that path is a link to another folder, and pruneBackups looks in the
        // same place.
        const std::string backup = PathNames::appending(PathNames::deletingLastComponent(url),
                                                        AgentHooks::backupPrefix(url) +
                                                            m_engine.stamp(m_engine.context.now()) + ".json");
        m_engine.atomicWrite(backup, *bytes, 0600);
        pruneBackups(url);
    }
    writeSettings(url, core::JSON::format(JSONValue(updated), core::NonASCII::keep) + "\n");
    m_runtime.recordConnection(agent, record);
    // Has to come last: it learns which copies are in use from the settings and the record on
    // disk, so run any earlier it would judge by the old hook commands.
    pruneRuntimes();
}

void EngineAgents::writeSettings(const std::string& path, const std::string& bytes) const
{
    std::string target = path;
    // An atomic write replaces the path it is given, which would turn a link into a plain file, so
    // the link's target is written instead. exists() is false for a link whose target is missing,
    // and that case needs the link followed by hand.
    if (PathNames::isSymbolicLink(path)) {
        target = PathNames::exists(path) ? PathNames::resolved(path) : danglingLinkTarget(path);
    }
    mode_t mode = 0600;
    struct stat info = {};
    if (stat(target.c_str(), &info) == 0) {
        // The mask keeps only the permission bits: a regular file's st_mode of 0100644 gives 0644.
        mode = info.st_mode & 0777;
    }
    m_engine.atomicWrite(target, bytes, static_cast<std::uint16_t>(mode));
}

void EngineAgents::pruneBackups(const std::string& settingsPath) const
{
    const std::string folder = PathNames::deletingLastComponent(settingsPath);
    const std::string prefix = AgentHooks::backupPrefix(settingsPath);
    DIR* listing = opendir(folder.empty() ? "." : folder.c_str());
    if (!listing) {
        return;
    }
    std::vector<std::string> names;
    while (const dirent* entry = readdir(listing)) {
        const std::string name = entry->d_name;
        // The length test comes first so that the prefix and ".json" cannot overlap and the
        // subtraction of 5 cannot wrap below zero.
        if (name.size() >= prefix.size() + 5 && name.compare(0, prefix.size(), prefix) == 0 &&
            name.compare(name.size() - 5, 5, ".json") == 0) {
            names.push_back(name);
        }
    }
    closedir(listing);
    // Age is judged by name and not by file time, so this relies on the stamps sorting as text in
    // the order of time.
    std::sort(names.begin(), names.end());
    // Also guards the loop below: the size is unsigned, so with 3 names size() - 5 would wrap to a
    // huge number.
    if (names.size() <= 5) {
        return;
    }
    // With 7 names the loop removes numbers 0 and 1, the oldest, and keeps 2 to 6.
    for (std::size_t i = 0; i < names.size() - 5; ++i) {
        // A backup that cannot be removed stays; pruning never fails the connect.
        (void)unlink(PathNames::appending(folder, names[i]).c_str());
    }
}

core::Result<std::set<std::string>> EngineAgents::referencedRuntimes() const
{
    std::set<std::string> ids;
    const std::string record = PathNames::appending(root(), "runtime.json");
    // A missing record is no failure and simply adds no id; only one that is there but cannot be
    // read stops the search.
    if (PathNames::isNonFolder(record)) {
        try {
            const auto object = m_engine.readObject(record, JSONObject{});
            if (const auto* id = object.get("id"); id && id->stringValue()) {
                ids.insert(*id->stringValue());
            }
        } catch (const EngineError& error) {
            return core::failure(0, error.message());
        }
    }
    // The closing slash keeps a neighbour such as <root>/runtime-old from matching. It is resolved
    // because the words compared with it below are resolved too.
    const std::string prefix = PathNames::resolved(PathNames::appending(root(), "runtime")) + "/";
    for (const std::string_view key : core::agentKeys) {
        const std::string agent(key);
        HookData data;
        try {
            data = hookData(agent);
        } catch (const EngineError& error) {
            return core::failure(0, error.message());
        }
        for (const auto& [event, value] : data.hooks) {
            const auto* entries = value.arrayValue();
            if (!entries) {
                continue;
            }
            for (const auto& entry : *entries) {
                const auto* object = entry.objectValue();
                const auto* handlers =
                    object && object->get("hooks") ? object->get("hooks")->arrayValue() : nullptr;
                if (!handlers) {
                    continue;
                }
                for (const auto& handler : *handlers) {
                    if (!AgentHooks::ownHook(handler, agent)) {
                        continue;
                    }
                    // The chain of pointers is followed without tests because ownHook has just
                    // accepted the handler.
                    const auto words =
                        AgentHooks::words(*handler.objectValue()->get("command")->stringValue());
                    if (!words) {
                        continue;
                    }
                    for (const auto& word : *words) {
                        // Only absolute paths can name an engine copy. This passes over "env",
                        // "hook", the options and also the TARNWELL_HOME= word, which does not
                        // begin with a slash.
                        if (word.empty() || word.front() != '/') {
                            continue;
                        }
                        const std::string path = PathNames::resolved(word);
                        if (path.compare(0, prefix.size(), prefix) != 0) {
                            continue;
                        }
                        // What follows the prefix up to the next slash is the id: with the prefix
                        // /d/runtime/, the path /d/runtime/ab12/tarnwell leaves ab12/tarnwell and
                        // so gives ab12.
                        std::string_view rest(path);
                        rest.remove_prefix(prefix.size());
                        while (!rest.empty() && rest.front() == '/') {
                            rest.remove_prefix(1);
                        }
                        const auto piece = rest.substr(0, rest.find('/'));
                        if (!piece.empty()) {
                            ids.insert(std::string(piece));
                        }
                    }
                }
            }
        }
    }
    return ids;
}

void EngineAgents::pruneRuntimes() const
{
    // Without knowing every copy still in use, none is removed.
    const auto ids = referencedRuntimes();
    if (!ids) {
        return;
    }
    const std::string folder = PathNames::appending(root(), "runtime");
    if (!PathNames::isFolder(folder)) {
        return;
    }
    DIR* listing = opendir(folder.c_str());
    if (!listing) {
        return;
    }
    // The names are gathered before anything is removed, since what readdir returns is unspecified
    // for entries that are deleted during the listing.
    std::vector<std::string> names;
    while (const dirent* entry = readdir(listing)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") {
            names.push_back(name);
        }
    }
    closedir(listing);
    for (const auto& name : names) {
        const std::string path = PathNames::appending(folder, name);
        // Only a real folder that no reference names is removed. Files, links and names beginning
        // with ".runtime-" are left alone.
        if (!PathNames::isFolder(path) || PathNames::isSymbolicLink(path) || ids->count(name) != 0 ||
            name.rfind(".runtime-", 0) == 0) {
            continue;
        }
        // Removal errors are ignored: an unused copy left behind costs only space.
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
}

void EngineAgents::uninstall() const
{
    // Keeps a copy, because the caught error ends with its handler. An exception that is not an
    // EngineError is not held back and leaves the loop at once.
    std::optional<EngineError> first;
    for (const std::string_view agent : core::agentKeys) {
        try {
            installAgent(std::string(agent), HookChange::disconnect);
        } catch (const EngineError& error) {
            if (!first) {
                first = error;
            }
        }
    }
    if (first) {
        throw *first;
    }
}

} // namespace tarnwell::integration
