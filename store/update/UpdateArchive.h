#pragma once
// A downloaded update archive, checked before anything reads it: its length, its SHA-256 and its
// Ed25519 signature against the release key, all over one read-only mapping of the file, so the
// bytes that are checked are the bytes that are there.

#include <optional>
#include <string>

namespace tarnwell::store {

class UpdateKey;
struct UpdateFeed;

class UpdateArchive
{
public:
    // Absent when the file at `path` is exactly what `feed` announces and `key` signed; else the
    // reason it is not (UpdateMessages).
    [[nodiscard]] static std::optional<std::string> check(const std::string& path, const UpdateFeed& feed,
                                                          const UpdateKey& key);

    // The SHA-256 of the bytes in lower-case hex.
    [[nodiscard]] static std::string sha256(std::string_view bytes);
};

} // namespace tarnwell::store
