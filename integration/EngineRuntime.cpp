/*
 * Derives an id, an application folder and an install path from where the bundled engine lies,
 * installs or updates the engine's copy there, and keeps the records beside it. prepareRuntime
 * does the installing; refreshEngine calls it only for a copy that is already usable, and
 * engineInstalled and engineStale just look. Nothing is cached: each answer is worked out afresh
 * from m_engine.context and the files. Reading an unreadable record costs information, not a
 * failure, while a failed installation throws EngineError.
 */
#include "integration/EngineRuntime.h"

#include "core/AgentNames.h"
#include "core/FileUtil.h"
#include "integration/PathNames.h"

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <dirent.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace tarnwell::integration {

using core::JSONObject;
using core::JSONValue;
using engine::EngineError;

namespace {

// The engine copy: a program every user may run.
constexpr mode_t executableMode = 0755;

// Whole nanoseconds since 1970 from the real clock, for the name a replaced copy is moved to.
std::string nanosecondStamp()
{
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(now).count();
    return std::to_string(static_cast<std::uint64_t>(ns));
}

std::string pathText(const std::filesystem::path& path)
{
    return path.string();
}

} // namespace

std::string EngineRuntime::root() const
{
    return pathText(m_engine.context.root);
}

std::string EngineRuntime::bundledEngine() const
{
    return pathText(m_engine.context.bundledEngine);
}

// Looks at the path's shape first: for root/runtime/abc/tarnwell the containing folder is
// root/runtime/abc, its parent is the runtime folder, and the id is abc. Only a path outside the
// runtime folder is then tested for an existing file.
std::string EngineRuntime::engineID() const
{
    const std::string engine = bundledEngine();
    const std::string engineFolder = PathNames::deletingLastComponent(PathNames::standardized(engine));
    // Both sides are resolved because the data folder may be reached through a symbolic link, and
    // one folder spelled two ways must still compare equal.
    if (PathNames::resolved(PathNames::deletingLastComponent(engineFolder)) ==
        PathNames::resolved(PathNames::appending(root(), "runtime"))) {
        return PathNames::lastComponent(engineFolder);
    }
    if (PathNames::isNonFolder(engine)) {
        return stableEngineID;
    }
    throw EngineError::os("The policy engine is missing. Reinstall Tarnwell.");
}

// Goes up two levels: /opt/T/Contents/bin/tarnwell gives /opt/T/Contents, whose parent /opt/T is
// the result. An engine run from the runtime folder fails the name test and gives nothing, which
// is why prepareRuntime can fall back on the earlier record.
std::optional<std::string> EngineRuntime::bundledApp() const
{
    const std::string engine = PathNames::standardized(bundledEngine());
    const std::string contents = PathNames::deletingLastComponent(PathNames::deletingLastComponent(engine));
    if (PathNames::lastComponent(contents) != "Contents") {
        return std::nullopt;
    }
    struct stat info = {};
    const std::string marker = contents + "/Info.json";
    // The folder's name alone is not enough; a regular Info.json must be there too, links
    // followed.
    if (stat(marker.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return std::nullopt;
    }
    return PathNames::resolved(PathNames::deletingLastComponent(contents));
}

// Each way to miss the version ends in the fallback: another folder layout, an unreadable file,
// text that is not JSON, a value that is not an object, or a member that is absent or not a
// string.
std::string EngineRuntime::engineVersion() const
{
    const std::string engine = PathNames::standardized(bundledEngine());
    const std::string contents = PathNames::deletingLastComponent(PathNames::deletingLastComponent(engine));
    if (PathNames::lastComponent(contents) != "Contents") {
        return engineVersionFallback;
    }
    const auto bytes = core::FileUtil::readFile(contents + "/Info.json");
    if (!bytes) {
        return engineVersionFallback;
    }
    try {
        const auto info = core::JSON::parse(*bytes);
        if (const auto* object = info.objectValue()) {
            if (const auto* version = object->get("CFBundleShortVersionString");
                version && version->stringValue()) {
                return *version->stringValue();
            }
        }
    } catch (const std::exception&) {
        // An unreadable version file only loses the version; the engine still works.
    }
    return engineVersionFallback;
}

std::string EngineRuntime::installedEngine() const
{
    return PathNames::appending(PathNames::appending(PathNames::appending(root(), "runtime"), engineID()),
                                "tarnwell");
}

// Resolves the root alone and appends the rest as text, so the command keeps naming the installed
// place even if an entry below the root is a link.
std::string EngineRuntime::installedEngineCommandPath() const
{
    return PathNames::appending(PathNames::resolved(root()), "runtime/" + engineID() + "/tarnwell");
}

// A missing engine makes engineID throw; here that simply counts as not installed.
bool EngineRuntime::engineInstalled() const
{
    try {
        return PathNames::isExecutableFile(installedEngine());
    } catch (const EngineError&) {
        return false;
    }
}

// Needs a copy to compare: a missing engine, no copy, or a copy that is itself the bundled engine
// all give false.
bool EngineRuntime::engineStale() const
{
    std::string copy;
    try {
        copy = installedEngine();
    } catch (const EngineError&) {
        return false;
    }
    if (!PathNames::isNonFolder(copy)) {
        return false;
    }
    if (PathNames::resolved(copy) == PathNames::resolved(bundledEngine())) {
        return false;
    }
    return PathNames::contentsDiffer(copy, bundledEngine());
}

// Two routes lead to the same target: an existing file is replaced by one rename, and a missing
// one arrives with its whole folder, built in a staging folder first. The mode check follows both,
// so runtime.json is written only after the target has proved executable.
void EngineRuntime::prepareRuntime() const
{
    // Asked first because it may throw for a missing engine, and nothing on disk has been touched
    // yet.
    const std::string id = engineID();
    const std::string runtimeFolder = PathNames::appending(root(), "runtime");
    const std::string idFolder = PathNames::appending(runtimeFolder, id);
    const std::string target = PathNames::appending(idFolder, "tarnwell");
    const std::string engine = bundledEngine();

    if (PathNames::isNonFolder(target)) {
        // When the engine runs from its installed copy both names resolve to one file and there is
        // nothing to copy. Equal contents skip the copy as well.
        if (PathNames::resolved(target) != PathNames::resolved(engine) &&
            PathNames::contentsDiffer(target, engine)) {
            // A complete, synced, executable copy under a unique name, then one rename: a hook that
            // starts meanwhile runs either the old or the new file.
            const auto temporary =
                core::FileUtil::copyToUniqueFile(engine, idFolder, ".tarnwell-", executableMode);
            if (!temporary) {
                throw EngineError::os("Could not copy the policy engine");
            }
            // A rename works only within one file system, which is why the temporary was made in
            // the target's own folder.
            if (rename(temporary->c_str(), target.c_str()) != 0) {
                unlink(temporary->c_str());
                throw EngineError::os("Could not update the policy engine");
            }
        }
    } else {
        m_engine.makeDirectory(runtimeFolder);
        // Staging inside the runtime folder keeps the later rename on one file system. The copy
        // goes into a subfolder, so that subfolder can be moved away while the outer one stays
        // behind for cleanUp.
        const auto created = core::FileUtil::createUniqueDirectory(runtimeFolder, ".runtime-");
        if (!created) {
            throw EngineError::os("Could not prepare the policy engine");
        }
        const std::string work = created->string();
        const std::string staged = work + "/engine";
        // A failed removal is ignored: a leftover staging folder must neither hide the error being
        // reported nor fail a finished installation.
        auto cleanUp = [&] {
            std::error_code ignored;
            std::filesystem::remove_all(work, ignored);
        };
        if (mkdir(staged.c_str(), 0777) != 0 ||
            !core::FileUtil::copyToNewFile(engine, staged + "/tarnwell", executableMode)) {
            cleanUp();
            throw EngineError::os("Could not copy the policy engine");
        }
        // The id's name may be taken by something without a tarnwell file in it, and a rename
        // cannot replace a folder that has entries. The second test is for a dangling link, which
        // exists() does not see.
        if (PathNames::exists(idFolder) || PathNames::isSymbolicLink(idFolder)) {
            const std::string aside =
                PathNames::appending(runtimeFolder, id + ".previous-" + nanosecondStamp());
            // Tolerated: when moving aside fails, the rename below fails and reports it.
            (void)rename(idFolder.c_str(), aside.c_str());
        }
        if (rename(staged.c_str(), idFolder.c_str()) != 0) {
            cleanUp();
            throw EngineError::os("Could not install the policy engine");
        }
        cleanUp();
    }

    // Reached on both routes, so a copy with current contents that lost its execute bits is
    // repaired too.
    if (chmod(target.c_str(), 0755) != 0 || !PathNames::isExecutableFile(target)) {
        throw EngineError::os("Could not make the policy engine executable");
    }

    JSONObject record{{"id", JSONValue(id)}, {"executable", JSONValue("tarnwell")}};
    if (const auto app = bundledApp()) {
        record.set("app", JSONValue(*app));
    } else {
        // An engine run from its own copy cannot tell the application from its path. Without
        // carrying the member over, rewriting the record would drop it, and appRemoved would
        // answer false from then on.
        try {
            const auto previous =
                m_engine.readObject(PathNames::appending(root(), "runtime.json"), JSONObject{});
            if (const auto* previousApp = previous.get("app"); previousApp && previousApp->stringValue()) {
                record.set("app", *previousApp);
            }
        } catch (const EngineError&) {
            // An unreadable previous record only loses the application's path.
        }
    }
    m_engine.atomicJSON(PathNames::appending(root(), "runtime.json"), JSONValue(std::move(record)), 0600);
}

void EngineRuntime::refreshEngine() const
{
    if (engineInstalled()) {
        prepareRuntime();
    }
}

JSONObject EngineRuntime::connectionTimes() const
{
    JSONObject stored;
    try {
        stored = m_engine.readObject(PathNames::appending(root(), "connections.json"), JSONObject{});
    } catch (const EngineError&) {
        return JSONObject{};
    }
    JSONObject times;
    for (const auto& [key, value] : stored) {
        if (core::isAgentName(key) && value.isNumber()) {
            times.set(key, value);
        }
    }
    return times;
}

// Rewrites the whole file from the filtered members, so entries that connectionTimes rejects
// disappear here, and an unreadable file is replaced by one holding at most this agent.
void EngineRuntime::recordConnection(const std::string& agent, Record record) const
{
    JSONObject times = connectionTimes();
    if (record == Record::removed) {
        times.remove(agent);
    } else {
        times.set(agent, JSONValue::number(engine::epochSeconds(m_engine.context.now())));
    }
    m_engine.atomicJSON(PathNames::appending(root(), "connections.json"), JSONValue(std::move(times)), 0600);
}

bool EngineRuntime::appRemoved() const
{
    JSONObject record;
    try {
        record = m_engine.readObject(PathNames::appending(root(), "runtime.json"), JSONObject{});
    } catch (const EngineError&) {
        return false;
    }
    const auto* app = record.get("app");
    // An empty path would turn the marker into /Contents/Info.json, which says nothing about the
    // application.
    if (!app || !app->stringValue() || app->stringValue()->empty()) {
        return false;
    }
    // Only a marker that is really gone counts: removal makes the hooks allow everything, so an
    // error that merely hides the folder (a permission, a loop of links) must not switch them off.
    const std::string marker = PathNames::appending(*app->stringValue(), "Contents/Info.json");
    return !core::FileUtil::entryExists(marker);
}

bool EngineRuntime::isAppExecutable(std::string path)
{
    // Linux appends this to the exe link of a process whose file has been removed or replaced, and
    // that process still runs the application. For /opt/T/Contents/bin/tarnwell-app (deleted), the
    // last 10 characters are cut and the rest matches.
    constexpr std::string_view deleted = " (deleted)";
    if (path.size() >= deleted.size() &&
        path.compare(path.size() - deleted.size(), deleted.size(), deleted) == 0) {
        path.resize(path.size() - deleted.size());
    }
    constexpr std::string_view suffix = "/Contents/bin/tarnwell-app";
    return path.size() >= suffix.size() &&
           path.compare(path.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Stops at the first match. A process folder that cannot be opened gives false, the same answer as
// no match.
bool EngineRuntime::appIsRunning(const std::string& procRoot)
{
    DIR* folder = opendir(procRoot.c_str());
    if (!folder) {
        return false;
    }
    bool found = false;
    while (const dirent* entry = readdir(folder)) {
        const std::string name = entry->d_name;
        // Process folders are named by digits alone; entries such as self are passed over.
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) {
            continue;
        }
        const std::string link = procRoot + "/" + name + "/exe";
        char buffer[4096];
        // Other users' processes (EACCES) and processes that just ended (ENOENT) are skipped.
        const ssize_t length = readlink(link.c_str(), buffer, sizeof buffer);
        if (length <= 0) {
            continue;
        }
        // readlink writes no terminating zero, so the returned length sets the end of the string.
        if (isAppExecutable(std::string(buffer, static_cast<std::size_t>(length)))) {
            found = true;
            break;
        }
    }
    closedir(folder);
    return found;
}

} // namespace tarnwell::integration
