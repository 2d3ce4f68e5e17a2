#include "core/EngineContext.h"

#include <cerrno>
#include <cmath>
#include <pwd.h>
#include <string_view>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace tarnwell::core {

double epochSeconds(Moment moment)
{
    return std::chrono::duration<double>(moment.time_since_epoch()).count();
}

Moment momentFromEpochSeconds(double seconds)
{
    if (!std::isfinite(seconds)) {
        return Moment{};
    }
    // Whole seconds and the fraction apart, so the nanoseconds of a present-day moment survive.
    const double whole = std::floor(seconds);
    const auto nanos = std::llround((seconds - whole) * 1e9);
    return Moment{} +
           std::chrono::duration_cast<Moment::duration>(std::chrono::seconds(static_cast<long long>(whole)) +
                                                        std::chrono::nanoseconds(nanos));
}

EngineContext::EngineContext(std::filesystem::path rootFolder, std::filesystem::path homeFolder,
                             Environment env, std::filesystem::path engine)
    : root(std::move(rootFolder)), home(std::move(homeFolder)), environment(std::move(env)),
      bundledEngine(std::move(engine))
{
}

namespace {

// The value of a variable that is set and not empty. An empty value counts as unset: as a path
// it would name the current folder (or "/" after concatenation), never what the user meant.
const std::string* nonEmpty(const Environment& environment, std::string_view name)
{
    const auto it = environment.find(name);
    if (it == environment.end() || it->second.empty()) {
        return nullptr;
    }
    return &it->second;
}

} // namespace

EngineContext EngineContext::fromEnvironment(Environment environment, const std::filesystem::path& executable)
{
    std::filesystem::path home;
    if (const std::string* value = nonEmpty(environment, "HOME")) {
        home = *value;
    } else {
        home = passwordDatabaseHome();
    }

    std::filesystem::path root;
    if (const std::string* value = nonEmpty(environment, "TARNWELL_HOME")) {
        root = *value;
    } else {
        root = home / ".config" / "tarnwell";
    }
    // A relative folder is taken against the current folder once, here, so that every later
    // path and every child process sees the same absolute folder.
    if (root.is_relative()) {
        std::error_code error;
        std::filesystem::path absolute = std::filesystem::absolute(root, error);
        if (!error) {
            root = std::move(absolute);
        }
    }

    std::filesystem::path engine = executable;
    if (const std::string* value = nonEmpty(environment, "TARNWELL_BUNDLED_ENGINE")) {
        engine = *value;
    }

    return EngineContext(std::move(root), std::move(home), std::move(environment), std::move(engine));
}

EngineContext EngineContext::current(const std::filesystem::path& executable)
{
    return fromEnvironment(processEnvironment(), executable);
}

Environment EngineContext::processEnvironment()
{
    Environment environment;
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
        const std::string_view text(*entry);
        const auto equals = text.find('=');
        if (equals == std::string_view::npos) {
            continue;
        }
        // The first definition wins, as getenv sees it.
        environment.emplace(std::string(text.substr(0, equals)), std::string(text.substr(equals + 1)));
    }
    return environment;
}

std::filesystem::path EngineContext::runningExecutable()
{
    std::vector<char> buffer(4096);
    for (;;) {
        const ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (length < 0) {
            return {};
        }
        if (static_cast<std::size_t>(length) < buffer.size()) {
            std::string path(buffer.data(), static_cast<std::size_t>(length));
            // After the file was replaced (a new engine copied over the running one) the link
            // reads "<path> (deleted)"; the path is still where the engine lives.
            constexpr std::string_view deleted = " (deleted)";
            if (path.size() > deleted.size() && path.ends_with(deleted)) {
                path.resize(path.size() - deleted.size());
            }
            return path;
        }
        buffer.resize(buffer.size() * 2);
    }
}

std::filesystem::path EngineContext::passwordDatabaseHome()
{
    long suggested = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(suggested > 0 ? static_cast<std::size_t>(suggested) : 16384);
    for (;;) {
        struct passwd entry
        {
        };
        struct passwd* result = nullptr;
        const int error = ::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &result);
        if (error == ERANGE && buffer.size() < (1U << 20)) {
            buffer.resize(buffer.size() * 2);
            continue;
        }
        if (error != 0 || result == nullptr || result->pw_dir == nullptr) {
            return {};
        }
        return std::filesystem::path(result->pw_dir);
    }
}

std::optional<ProcessOutput> EngineContext::run(const std::string& executable,
                                                const std::vector<std::string>& arguments,
                                                const Environment& environment, double timeLimit)
{
    return ProcessRunner::run(executable, arguments, environment, timeLimit);
}

} // namespace tarnwell::core
