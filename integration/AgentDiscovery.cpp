/*
 * Runs an agent's command-line program to learn its version and, for Codex, whether its hooks
 * feature is on, and returns the findings as a JSON object. details drives the probing: it goes
 * through the primary path and the desktop candidates, builds a PATH for each with
 * probeEnvironment, leaves the run to the caller's Runner, and reads the printed text with
 * versionText and hooksFeature. which is a separate PATH lookup that details does not call. No
 * state is kept between calls.
 */
#include "integration/AgentDiscovery.h"

#include "core/AgentNames.h"
#include "core/UTF8.h"
#include "integration/PathNames.h"

#include <algorithm>

namespace tarnwell::integration {

using core::JSONObject;
using core::JSONValue;

namespace {

bool isASCIISpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// The length of a whitespace character (ASCII or one of the Unicode spaces and line separators) at
// the front of text, or 0.
std::size_t leadingSpace(std::string_view text)
{
    if (text.empty()) {
        return 0;
    }
    if (isASCIISpace(text[0])) {
        return 1;
    }
    static const std::string_view unicodeSpaces[] = {
        "\xC2\x85",     "\xC2\xA0",     "\xE1\x9A\x80", "\xE2\x80\x80", "\xE2\x80\x81",
        "\xE2\x80\x82", "\xE2\x80\x83", "\xE2\x80\x84", "\xE2\x80\x85", "\xE2\x80\x86",
        "\xE2\x80\x87", "\xE2\x80\x88", "\xE2\x80\x89", "\xE2\x80\x8A", "\xE2\x80\xA8",
        "\xE2\x80\xA9", "\xE2\x80\xAF", "\xE2\x81\x9F", "\xE3\x80\x80"};
    for (const auto space : unicodeSpaces) {
        if (text.substr(0, space.size()) == space) {
            return space.size();
        }
    }
    return 0;
}

// Tries tails of two and three bytes because the multi-byte spaces in leadingSpace's table have
// those lengths. For text ending in E3 80 80, the tail 80 80 matches nothing and the three-byte
// tail gives 3.
std::size_t trailingSpace(std::string_view text)
{
    if (text.empty()) {
        return 0;
    }
    if (isASCIISpace(text.back())) {
        return 1;
    }
    for (std::size_t length = 2; length <= 3 && length <= text.size(); ++length) {
        if (leadingSpace(text.substr(text.size() - length)) == length) {
            return length;
        }
    }
    return 0;
}

// Newline is left out because hooksFeature has already split on it; carriage return counts, so a
// line ending in CR LF still parses.
bool isSpaceOrTab(char c)
{
    return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r';
}

// The value of a "hooks <stage> true|false" line; absent when the line is not one.
std::optional<bool> hooksLineValue(std::string_view line)
{
    if (line.substr(0, 5) != "hooks") {
        return std::nullopt;
    }
    std::size_t i = 5;
    auto skipSpaces = [&] {
        const std::size_t start = i;
        while (i < line.size() && isSpaceOrTab(line[i])) {
            ++i;
        }
        return i > start;
    };
    if (!skipSpaces()) {
        return std::nullopt;
    }
    const std::size_t stageStart = i;
    while (i < line.size() && !isSpaceOrTab(line[i])) {
        ++i;
    }
    if (i == stageStart || !skipSpaces()) {
        return std::nullopt;
    }
    const std::string_view rest = line.substr(i);
    std::string_view word = rest;
    while (!word.empty() && isSpaceOrTab(word.back())) {
        word.remove_suffix(1);
    }
    // The whole remainder must be this one word, so the stage is a single word too: "hooks beta
    // true" gives true, while "hooks a b true" leaves "b true" and gives no value.
    if (word == "true" || word == "false") {
        return word == "true";
    }
    return std::nullopt;
}

} // namespace

std::vector<std::string> AgentDiscovery::defaultSearchDirectories(const std::string& home)
{
    // Without a home folder its subfolders would become folders at the top of the file system.
    if (home.empty()) {
        return {"/home/linuxbrew/.linuxbrew/bin", "/usr/local/bin"};
    }
    return {PathNames::appending(home, ".local/bin"),
            PathNames::appending(home, ".claude/local"),
            "/home/linuxbrew/.linuxbrew/bin",
            "/usr/local/bin",
            PathNames::appending(home, ".npm-global/bin"),
            PathNames::appending(home, ".bun/bin"),
            PathNames::appending(home, ".volta/bin")};
}

// Splits at each colon and keeps parts that begin with "/": "/a::b:/c" gives "/a" and "/c".
// Repeated folders stay; probeEnvironment drops them itself.
std::vector<std::string> AgentDiscovery::pathFolders(std::string_view path)
{
    std::vector<std::string> folders;
    while (true) {
        const auto colon = path.find(':');
        const auto part = path.substr(0, colon);
        if (!part.empty() && part.front() == '/') {
            folders.emplace_back(part);
        }
        if (colon == std::string_view::npos) {
            break;
        }
        path.remove_prefix(colon + 1);
    }
    return folders;
}

std::optional<std::string> AgentDiscovery::which(const std::string& name, const Environment& environment)
{
    if (name.find('/') != std::string::npos) {
        if (PathNames::isExecutableFile(name)) {
            return name;
        }
        return std::nullopt;
    }
    // An unset PATH gets the default, but one that is set and empty yields no folders, so the
    // lookup finds nothing.
    const auto found = environment.find("PATH");
    const std::string path = found != environment.end() ? found->second : "/usr/bin:/bin";
    for (const auto& folder : pathFolders(path)) {
        auto candidate = folder + "/" + name;
        if (PathNames::isExecutableFile(candidate)) {
            return candidate;
        }
    }
    return std::nullopt;
}

AgentDiscovery::Environment
AgentDiscovery::probeEnvironment(const std::string& executable,
                                 const std::vector<std::string>& searchDirectories,
                                 const Environment& environment)
{
    const auto found = environment.find("PATH");
    const std::string path = found != environment.end() ? found->second : "/usr/bin:/bin:/usr/sbin:/sbin";
    // The order decides which program wins a lookup inside the probe: the executable's own folder,
    // then the search folders, then the inherited PATH. With "/a/x", search folder "/b" and PATH
    // "/b:/a:/c", the first occurrences kept below give "/a:/b:/c".
    std::vector<std::string> folders{PathNames::deletingLastComponent(executable)};
    folders.insert(folders.end(), searchDirectories.begin(), searchDirectories.end());
    for (auto& folder : pathFolders(path)) {
        folders.push_back(std::move(folder));
    }
    std::vector<std::string> unique;
    for (auto& folder : folders) {
        if (std::find(unique.begin(), unique.end(), folder) == unique.end()) {
            unique.push_back(std::move(folder));
        }
    }
    std::string joined;
    for (const auto& folder : unique) {
        if (!joined.empty()) {
            joined += ':';
        }
        joined += folder;
    }
    Environment result = environment;
    result["PATH"] = joined;
    return result;
}

std::string AgentDiscovery::versionText(std::string_view output)
{
    // Both helpers return 0 for empty text, so all-blank output ends the loops as an empty string.
    // Trimming before the cut keeps leading blanks from using up the 120 characters.
    while (const auto n = leadingSpace(output)) {
        output.remove_prefix(n);
    }
    while (const auto n = trailingSpace(output)) {
        output.remove_suffix(n);
    }
    return std::string(core::UTF8::prefix(output, 120));
}

std::optional<bool> AgentDiscovery::hooksFeature(std::string_view output)
{
    while (true) {
        const auto newline = output.find('\n');
        // This tests whether a value is present, not whether it is true, so a line saying "false"
        // also ends the search.
        if (const auto value = hooksLineValue(output.substr(0, newline))) {
            return value;
        }
        if (newline == std::string_view::npos) {
            return std::nullopt;
        }
        output.remove_prefix(newline + 1);
    }
}

JSONObject AgentDiscovery::details(std::string_view agent, const std::optional<std::string>& primary,
                                   const std::vector<std::string>& desktopCandidates,
                                   const std::vector<std::string>& searchDirectories,
                                   const Environment& environment, const Runner& run)
{
    const bool codex = agent == core::codexKey;
    std::vector<std::string> candidates;
    if (primary) {
        candidates.push_back(*primary);
    }
    if (codex) {
        candidates.insert(candidates.end(), desktopCandidates.begin(), desktopCandidates.end());
    }
    std::vector<std::string> tried;
    std::vector<std::string> failed;
    for (const auto& candidate : candidates) {
        // A desktop candidate may equal the primary path; each path is probed once, so a broken
        // one costs its time limit only once.
        if (std::find(tried.begin(), tried.end(), candidate) != tried.end()) {
            continue;
        }
        tried.push_back(candidate);
        const auto env = probeEnvironment(candidate, searchDirectories, environment);
        const auto version = run(candidate, {"--version"}, env, probeTimeLimit);
        if (!version || version->first != 0) {
            failed.push_back(candidate);
            continue;
        }
        JSONObject report{{"executable", JSONValue(candidate)},
                          {"version", JSONValue(versionText(version->second))},
                          {"executableUsable", JSONValue(true)}};
        if (!failed.empty()) {
            report.set("launcherWarning",
                       JSONValue("The terminal launcher is broken. Using the desktop app’s CLI instead."));
        }
        if (!codex) {
            return report;
        }
        const auto features = run(candidate, {"features", "list"}, env, probeTimeLimit);
        // Only a run that gave no result rejects the candidate here, and its half-built report is
        // dropped. The exit status is not looked at: output without a hooks line gives a null
        // "hooksEnabled", which keeps "unknown" apart from false.
        if (!features) {
            failed.push_back(candidate);
            continue;
        }
        const auto enabled = hooksFeature(features->second);
        report.set("hooksEnabled", enabled ? JSONValue(*enabled) : JSONValue());
        return report;
    }
    // Reaching this point with a primary path means that it and every other candidate failed, and
    // the report names the primary one. Without a primary path the result is empty, even when
    // desktop candidates were tried and failed.
    if (primary) {
        return JSONObject{
            {"executable", JSONValue(*primary)},
            {"executableUsable", JSONValue(false)},
            {"executableError",
             JSONValue(
                 "The agent executable could not start. Repair or update the agent, then scan again.")}};
    }
    return JSONObject{};
}

} // namespace tarnwell::integration
