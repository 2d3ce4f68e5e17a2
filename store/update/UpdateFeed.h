#pragma once
// The update feed: one signed JSON object naming the newest release,
//   {"version": "1.3.0", "url": "https://…/Tarnwell-1.3.0-linux-x86_64.tar.gz",
//    "length": 31457280, "sha256": "<64 hex digits>", "signature": "<base64 of 64 bytes>"}
// where "signature" is the Ed25519 signature of the archive's bytes. The feed's own signature
// travels beside it (the feed's URL + ".sig"); only a feed whose signature verified is parsed.

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarnwell::store {

struct UpdateFeed
{
    // Archives larger than this are refused whatever the feed says.
    static constexpr std::int64_t maximumLength = std::int64_t{512} * 1024 * 1024;

    std::string version;
    std::string url; // as written: absolute, or relative to the feed's URL
    std::int64_t length = 0;
    std::string sha256; // 64 lower-case hex digits
    std::string signature;

    // The feed from its JSON text; absent unless it is an object holding the five keys with
    // their kinds: "version" a dotted version, "url" a non-empty text, "length" a whole number
    // from 1 (the downloader refuses one above maximumLength), "sha256" 64 hex digits, "signature" base64 of
    // 64 bytes. Other keys are ignored.
    [[nodiscard]] static std::optional<UpdateFeed> parse(std::string_view json);

    // The numbers of a version made of decimal numbers joined by dots ("1.2.0"); absent for
    // anything else ("", "1..2", "1.2-beta", a number too large).
    [[nodiscard]] static std::optional<std::vector<std::uint64_t>> versionNumbers(std::string_view version);
    // Compares number by number, a missing number counting as 0 ("1.2" equals "1.2.0"). Absent
    // when either is not a dotted version.
    [[nodiscard]] static std::optional<std::strong_ordering> compareVersions(std::string_view a,
                                                                             std::string_view b);
};

} // namespace tarnwell::store
