#include "engine/EngineContext.h"

#include "core/FileUtil.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <string_view>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace tarnwell::engine {

using core::Result;

double epochSeconds(Moment moment)
{
    // Whole seconds and nanoseconds apart: the nanosecond count of a present-day moment has more
    // digits than a double holds, and dividing it as one number rounds twice, which can leave a
    // moment made from .25 one unit in the last place away from it.
    const auto sinceEpoch = moment.time_since_epoch();
    const auto seconds = std::chrono::floor<std::chrono::seconds>(sinceEpoch);
    const auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(sinceEpoch - seconds);
    return static_cast<double>(seconds.count()) + static_cast<double>(nanos.count()) / 1e9;
}

Moment momentFromEpochSeconds(double seconds)
{
    if (!std::isfinite(seconds)) {
        return Moment{};
    }
    // A moment counts nanoseconds in 64 bits (years 1677 to 2262); beyond that it saturates.
    constexpr double limit = 9.2e9;
    const double bounded = std::clamp(seconds, -limit, limit);
    // Whole seconds and the fraction apart, so the nanoseconds of a present-day moment survive.
    const double whole = std::floor(bounded);
    const auto nanos = std::llround((bounded - whole) * 1e9);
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

EngineContext EngineContext::fromEnvironment(Environment environment, const std::filesystem::path& executable,
                                             const std::filesystem::path& passwordFile)
{
    std::filesystem::path home;
    if (const std::string* value = nonEmpty(environment, "HOME")) {
        home = *value;
    } else {
        home = passwordDatabaseHome(passwordFile);
    }

    std::filesystem::path root;
    if (const std::string* value = nonEmpty(environment, "TARNWELL_HOME")) {
        root = *value;
    } else if (!home.empty()) {
        root = home / ".config" / "tarnwell";
    }
    // Without a home folder there is no data folder: ".config/tarnwell" alone would be taken
    // against the current folder and give every project its own fresh counters. The root stays
    // empty, and every operation on the data folder fails (see TarnwellEngine::dataFolder).
    // A relative folder is taken against the current folder once, here, so that every later
    // path and every child process sees the same absolute folder.
    if (!root.empty() && root.is_relative()) {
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

std::filesystem::path EngineContext::passwordDatabaseHome(const std::filesystem::path& passwordFile)
{
    // The engine is linked statically so that it starts fast from wherever it is copied; glibc's
    // getpwuid_r would then need the shared NSS modules of the very glibc it was built with. So
    // the local password file is read directly. Users known only to a directory service get no
    // home here; they always have HOME set in practice, and this path only runs without it.
    const Result<std::string> text = core::FileUtil::readFile(passwordFile);
    if (!text) {
        return {};
    }
    const uid_t uid = ::getuid();
    std::string_view rest = *text;
    while (!rest.empty()) {
        const auto newline = rest.find('\n');
        const std::string_view line = rest.substr(0, newline);
        rest = newline == std::string_view::npos ? std::string_view{} : rest.substr(newline + 1);
        // name:password:uid:gid:gecos:home:shell
        std::string_view fields[7];
        std::size_t count = 0;
        std::string_view remaining = line;
        while (count < 7) {
            const auto colon = remaining.find(':');
            fields[count++] = remaining.substr(0, colon);
            if (colon == std::string_view::npos) {
                break;
            }
            remaining = remaining.substr(colon + 1);
        }
        if (count < 6) {
            continue;
        }
        unsigned long long value = 0;
        const std::string_view uidText = fields[2];
        const auto result = std::from_chars(uidText.data(), uidText.data() + uidText.size(), value);
        if (result.ec != std::errc() || result.ptr != uidText.data() + uidText.size() || uidText.empty() ||
            value != static_cast<unsigned long long>(uid)) {
            continue;
        }
        return std::filesystem::path(std::string(fields[5]));
    }
    return {};
}

std::optional<ProcessOutput> EngineContext::run(const std::string& executable,
                                                const std::vector<std::string>& arguments,
                                                const Environment& environment, double timeLimit)
{
    return ProcessRunner::run(executable, arguments, environment, timeLimit);
}

} // namespace tarnwell::engine
