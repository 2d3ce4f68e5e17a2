#pragma once
// The application's own saved files ("state.json", "setup.json"): written whole or not at all,
// owner-only whatever the umask, and recognised again by a stamp that tells the store's own
// writes from edits made by others.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tarnwell::store::SavedFile {

// What identifies one version of a file: its modification time to the nanosecond, its inode (an
// atomic replacement always brings a new one) and its size. Two writes within one clock tick
// still differ by inode.
struct Stamp
{
    std::int64_t seconds = 0;
    std::int64_t nanoseconds = 0;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;

    friend bool operator==(const Stamp&, const Stamp&) = default;
};

// The stamp of the file at path (symbolic links followed); absent when it cannot be read.
[[nodiscard]] std::optional<Stamp> stamp(const std::string& path);

// Replaces the file at path with `bytes` atomically: a temporary file beside it, given mode 0600
// before anything is written, flushed to storage and renamed over the target. A symbolic link at
// the target is replaced, never followed. Throws std::runtime_error ("Could not write <name>:
// <reason>") when any step fails; the old file then stays as it was.
void write(const std::string& path, std::string_view bytes);

} // namespace tarnwell::store::SavedFile
