#pragma once
// The updater's own texts: its windows, and the reasons its failure windows give under "The
// update couldn’t be checked." or "The update couldn’t be installed.".

#include <cstdint>
#include <string>
#include <string_view>

namespace tarnwell::store::UpdateMessages {

inline constexpr std::string_view upToDate = "Tarnwell is up to date.";
inline constexpr std::string_view checkFailed = "The update couldn’t be checked.";
inline constexpr std::string_view installFailed = "The update couldn’t be installed.";
inline constexpr std::string_view installAndRelaunch = "Install and Relaunch";
inline constexpr std::string_view later = "Later";
inline constexpr std::string_view whatsNew = "What’s New";

// "You have version X."
[[nodiscard]] inline std::string youHave(std::string_view version)
{
    return "You have version " + std::string(version) + ".";
}
// "Tarnwell Y is available."
[[nodiscard]] inline std::string available(std::string_view version)
{
    return "Tarnwell " + std::string(version) + " is available.";
}
// "You have version X. It installs when Tarnwell quits, or now with a relaunch."
[[nodiscard]] inline std::string installsWhenQuitting(std::string_view current)
{
    return youHave(current) + " It installs when Tarnwell quits, or now with a relaunch.";
}

// Reasons.
inline constexpr std::string_view badSignature = "Its signature didn’t verify.";
inline constexpr std::string_view badKey = "The update key in this copy’s Info.json isn’t a valid key.";
inline constexpr std::string_view insecureAddress = "The update address doesn’t use https.";
inline constexpr std::string_view unreachable = "The update server couldn’t be reached.";
inline constexpr std::string_view tooSlow = "The update server took too long to answer.";
inline constexpr std::string_view feedTooLarge = "The update feed is larger than 64 KiB.";
inline constexpr std::string_view unreadableFeed = "The update feed couldn’t be read.";
inline constexpr std::string_view uncomparableVersion = "This copy’s version isn’t a plain version number.";
inline constexpr std::string_view archiveTooLarge = "The update is larger than 512 MiB.";
inline constexpr std::string_view longerThanAnnounced = "The download is larger than announced.";
inline constexpr std::string_view incomplete = "The download was incomplete.";
inline constexpr std::string_view checksumMismatch = "The download doesn’t match its checksum.";
inline constexpr std::string_view unpackFailed = "The update couldn’t be unpacked.";
inline constexpr std::string_view incompletePackage =
    "The update doesn’t hold a complete copy of Tarnwell (Contents/Info.json, Contents/bin/tarnwell-app "
    "and Contents/Helpers/tarnwell).";

// "The update server answered with status N."
[[nodiscard]] inline std::string serverStatus(int status)
{
    return "The update server answered with status " + std::to_string(status) + ".";
}
// "The update holds version Z, not Y."
[[nodiscard]] inline std::string wrongVersion(std::string_view found, std::string_view expected)
{
    return "The update holds version " + std::string(found) + ", not " + std::string(expected) + ".";
}
// "The update would unpack to more than N MiB."
[[nodiscard]] inline std::string unpacksTooLarge(std::uint64_t limit)
{
    return "The update would unpack to more than " + std::to_string(limit / (std::uint64_t{1024} * 1024)) +
           " MiB.";
}
// "The folder P can’t be written."
[[nodiscard]] inline std::string folderNotWritable(std::string_view folder)
{
    return "The folder " + std::string(folder) + " can’t be written.";
}
// "The download couldn’t be saved in P."
[[nodiscard]] inline std::string cannotSave(std::string_view folder)
{
    return "The download couldn’t be saved in " + std::string(folder) + ".";
}

// "Tarnwell couldn’t be replaced in P."
[[nodiscard]] inline std::string cannotReplace(std::string_view folder)
{
    return "Tarnwell couldn’t be replaced in " + std::string(folder) + ".";
}

} // namespace tarnwell::store::UpdateMessages
