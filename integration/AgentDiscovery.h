#pragma once
// Finding the agents' command-line executables and probing them: the folders searched besides PATH,
// the PATH lookup, the environment a probed executable gets, and the reading of what the probes
// print (the version line and Codex's hooks feature line).

#include "core/JSONValue.h"
#include "engine/ProcessRunner.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarnwell::integration {

class AgentDiscovery
{
public:
    using Environment = engine::Environment;
    // A probe run: executable, arguments, environment, time limit in seconds; the exit status and
    // standard output, or absent when the program did not start or ran over the limit.
    using Runner = std::function<std::optional<std::pair<int, std::string>>(
        const std::string&, const std::vector<std::string>&, const Environment&, double)>;

    static constexpr double probeTimeLimit = 3.0;

    // The seven extra folders searched for both agents, in order; only the two outside the home
    // folder when home is empty (there is none).
    [[nodiscard]] static std::vector<std::string> defaultSearchDirectories(const std::string& home);
    // The CLIs inside Codex desktop applications: none is installed at a known place on Linux.
    [[nodiscard]] static std::vector<std::string> defaultDesktopCodexCandidates() { return {}; }

    // The absolute folders of a PATH value in order; empty and relative parts are never searched,
    // so the engine's current folder cannot supply an executable.
    [[nodiscard]] static std::vector<std::string> pathFolders(std::string_view path);

    // A name holding "/" is itself when executable; otherwise the first PATH folder (default
    // "/usr/bin:/bin") holding an executable of that name.
    [[nodiscard]] static std::optional<std::string> which(const std::string& name,
                                                          const Environment& environment);

    // The environment with PATH replaced by the executable's folder, the search folders and the
    // PATH folders (default "/usr/bin:/bin:/usr/sbin:/sbin"), each folder once.
    [[nodiscard]] static Environment probeEnvironment(const std::string& executable,
                                                      const std::vector<std::string>& searchDirectories,
                                                      const Environment& environment);

    // The version text: surrounding whitespace trimmed, cut to 120 characters (code points, never
    // inside a UTF-8 sequence).
    [[nodiscard]] static std::string versionText(std::string_view output);

    // Codex's hooks feature from "features list": the first line made of "hooks", a stage word and
    // "true" or "false" decides; absent when there is none.
    [[nodiscard]] static std::optional<bool> hooksFeature(std::string_view output);

    // The probe report of an agent: the first candidate that answers "--version" (for Codex also
    // "features list"), the failure report for a found executable that did not answer, or {}.
    [[nodiscard]] static core::JSONObject details(std::string_view agent,
                                                  const std::optional<std::string>& primary,
                                                  const std::vector<std::string>& desktopCandidates,
                                                  const std::vector<std::string>& searchDirectories,
                                                  const Environment& environment, const Runner& run);
};

} // namespace tarnwell::integration
