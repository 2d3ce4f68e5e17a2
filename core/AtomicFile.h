#pragma once
// Replaces one file atomically: the bytes go to a temporary file "tmp" + 8 random characters
// beside the target, which commit() flushes to storage, gives its final permissions and renames
// over the target. A reader sees the old whole file or the new whole file, never a part. An
// AtomicFile that is never committed (or whose commit failed) removes its temporary file.

#include "core/FileDescriptor.h"

#include <cstdint>
#include <filesystem>
#include <string_view>

namespace tarnwell::core {

class AtomicFile
{
public:
    // Creates the temporary file in the target's folder, which must exist. Throws EngineError
    // kind "OSError", "Could not write " + the target's file name.
    explicit AtomicFile(std::filesystem::path target);
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;
    ~AtomicFile();

    // Appends bytes. Throws the "Could not write" error on failure.
    void write(std::string_view bytes);
    // fsync, then fchmod to exactly `mode` (whatever the umask), close, and rename over the
    // target (a symbolic link at the target is replaced, not followed). Throws the "Could not
    // write" error on any failure; the target is then unchanged and the temporary file removed.
    void commit(std::uint16_t mode);

    [[nodiscard]] const std::filesystem::path& target() const { return m_target; }
    [[nodiscard]] const std::filesystem::path& temporaryPath() const { return m_temporary; }

private:
    [[noreturn]] void fail();

    std::filesystem::path m_target;
    std::filesystem::path m_temporary;
    FileDescriptor m_fd;
    bool m_done = false; // committed, or the temporary file is already gone
};

} // namespace tarnwell::core
