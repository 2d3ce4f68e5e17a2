#pragma once
// Replaces one file atomically: the bytes go to a temporary file "tmp" + 8 random characters
// beside the target, which commit() flushes to storage, gives its final permissions and renames
// over the target. A reader sees the old whole file or the new whole file, never a part. An
// AtomicFile that is never committed (or whose commit failed) removes its temporary file.
// Every failure is "Could not write " + the target's file name.

#include "core/FileDescriptor.h"
#include "core/Result.h"

#include <filesystem>
#include <string_view>
#include <sys/types.h>

namespace tarnwell::core {

class AtomicFile
{
public:
    // Creates the temporary file in the target's folder, which must exist.
    [[nodiscard]] static Result<AtomicFile> create(std::filesystem::path target);

    AtomicFile(AtomicFile&& other) noexcept;
    AtomicFile& operator=(AtomicFile&&) = delete;
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;
    ~AtomicFile();

    // Appends bytes.
    [[nodiscard]] Result<void> write(std::string_view bytes);
    // fsync, then fchmod to exactly `mode` (whatever the umask), close, and rename over the
    // target (a symbolic link at the target is replaced, not followed). After a failure the
    // target is unchanged and the temporary file is gone.
    [[nodiscard]] Result<void> commit(mode_t mode);

    [[nodiscard]] const std::filesystem::path& target() const { return m_target; }
    [[nodiscard]] const std::filesystem::path& temporaryPath() const { return m_temporary; }

private:
    AtomicFile(std::filesystem::path target, std::filesystem::path temporary, FileDescriptor fd);
    // Removes the temporary file and gives the failure (with the errno of the failed call).
    [[nodiscard]] Result<void> fail(int code);

    std::filesystem::path m_target;
    std::filesystem::path m_temporary;
    FileDescriptor m_fd;
    bool m_done = false; // committed, or the temporary file is already gone
};

} // namespace tarnwell::core
