#pragma once
// The file helpers every layer uses: reading a whole data or settings file (regular files only,
// never waiting on a FIFO or a device, capped in size), the write loop, uniquely named files and
// folders, the atomic save and the file copy. Failures come back as a Result whose message names
// the file ("Could not read state.json"). Every descriptor is opened with O_CLOEXEC, so no child
// process inherits one.

#include "core/FileDescriptor.h"
#include "core/Result.h"

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace tarnwell::core::FileUtil {

// The most any data or settings file may hold. Far above any real one (a full activity file is
// about 10 KB); a larger file is not ours, and reading it whole could exhaust memory.
inline constexpr std::size_t readLimit = std::size_t{16} * 1024 * 1024;

// `count` random characters from [A-Za-z0-9], drawn from getrandom.
[[nodiscard]] std::string randomCharacters(std::size_t count);

struct UniqueFile
{
    FileDescriptor fd; // open for writing
    std::filesystem::path path;
};

// Creates and opens a new file `folder`/`prefix` + 8 random characters with O_EXCL|O_NOFOLLOW and
// the given permissions (before the umask), trying other names while one exists.
// Failure: "Could not create a file in <folder>".
[[nodiscard]] Result<UniqueFile> createUniqueFile(const std::filesystem::path& folder,
                                                  std::string_view prefix, mode_t mode = 0600);

// Creates a new folder `folder`/`prefix` + 8 random characters with the given permissions (0700
// as mkdtemp), trying other names while one exists. Failure: "Could not create a folder in <folder>".
[[nodiscard]] Result<std::filesystem::path>
createUniqueDirectory(const std::filesystem::path& folder, std::string_view prefix, mode_t mode = 0700);

// Whether something exists at the path, symbolic links followed. Only ENOENT and ENOTDIR mean
// "missing": any other stat failure (no permission, for one) counts as present, so the caller
// goes on to the read and reports its failure instead of silently using a fallback.
[[nodiscard]] bool entryExists(const std::filesystem::path& path);

// Who can change what lies in a folder (links followed).
enum class FolderSafety
{
    missing,          // nothing there (ENOENT, ENOTDIR, or the path cannot be looked at)
    safe,             // owned by this (effective) user, and nobody else may write in it
    otherOwner,       // owned by another user
    writableByOthers, // ours, but others may write in it: any user, or a group other than our own
};
// A group-writable folder of the user's own primary group counts as safe: with the per-user groups
// of most distributions that is the user alone (a umask of 002 makes every new folder so).
[[nodiscard]] FolderSafety folderSafety(const std::filesystem::path& folder);

// Opens a regular file (links followed) for reading. The open never blocks: a FIFO, a device or
// a socket in the file's place is refused, not waited on or read without end.
// Failure: "Could not read <file name>" with the errno (EINVAL for a file that is not regular).
[[nodiscard]] Result<FileDescriptor> openForReading(const std::filesystem::path& path);

// All bytes of a regular file, read through openForReading. A file larger than `limit` fails
// with "Could not read <name>: the file is larger than 16 MiB" (errno EFBIG; the limit in MiB, or
// in bytes when it is no whole number of MiB).
[[nodiscard]] Result<std::string> readFile(const std::filesystem::path& path, std::size_t limit = readLimit);

// readFile's bytes, or absent (with errno set) on any failure. For callers that only need to know
// whether the file could be read.
[[nodiscard]] std::optional<std::string> readWholeFile(const std::filesystem::path& path);

// Reads until `size` bytes are in `buffer` or the file ends; the count read. Retries EINTR.
[[nodiscard]] Result<std::size_t> readFully(int fd, char* buffer, std::size_t size);

// Writes all bytes, retrying after interruptions and short writes. A write that makes no
// progress (a full disk, a file-size limit) fails with its errno (EIO when none is given).
[[nodiscard]] Result<void> writeAll(int fd, std::string_view bytes);

// Replaces `target` atomically with exactly `bytes` and permissions `mode` (whatever the umask):
// a temporary file "tmp" + 8 random characters in the same folder (which must exist) is written,
// flushed to storage (fsync), given the mode, closed and renamed over the target. A reader sees
// the old whole file or the new whole file; a symbolic link at the target is replaced, not
// followed. On failure the target is unchanged and the temporary file removed.
// Failure: "Could not write <file name>".
[[nodiscard]] Result<void> atomicSave(const std::filesystem::path& target, std::string_view bytes,
                                      mode_t mode);

// Renames whatever is at `path` (a symbolic link itself, not its target) to `base` + `extension`
// in the same folder, or to `base` + "-2" + `extension`, "-3" and so on when that name is taken:
// never over an existing entry. Used to keep a file that cannot be read before a new one takes its
// place. The new path. Failure: "Could not set aside <file name>".
[[nodiscard]] Result<std::filesystem::path> moveAside(const std::filesystem::path& path,
                                                      std::string_view base, std::string_view extension);

// Copies the contents of the regular file `source` (links followed) into a new file `target`
// created with O_EXCL (errno EEXIST when something is there), flushed to storage and given
// `mode`. On failure nothing is left at `target`. Failure: "Could not copy <source name>".
[[nodiscard]] Result<void> copyToNewFile(const std::filesystem::path& source,
                                         const std::filesystem::path& target, mode_t mode);

// As copyToNewFile, into `folder`/`prefix` + 8 random characters; the new file's path.
[[nodiscard]] Result<std::filesystem::path> copyToUniqueFile(const std::filesystem::path& source,
                                                             const std::filesystem::path& folder,
                                                             std::string_view prefix, mode_t mode);

} // namespace tarnwell::core::FileUtil
