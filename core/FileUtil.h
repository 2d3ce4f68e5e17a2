#pragma once
// Small file-system helpers of the engine: uniquely named temporary files and folders, an
// existence test that does not hide permission errors, and whole-file reads and writes. Every
// descriptor is opened with O_CLOEXEC, so no child process inherits one.

#include "core/FileDescriptor.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace tarnwell::core::FileUtil {

// `count` random characters from [A-Za-z0-9], drawn from getrandom.
[[nodiscard]] std::string randomCharacters(std::size_t count);

struct UniqueFile
{
    FileDescriptor fd; // open for writing
    std::filesystem::path path;
};

// Creates and opens a new file `folder`/`prefix` + 8 random characters with O_EXCL and the given
// permissions (before the umask), trying other names while one exists. Absent on failure, with
// errno set.
[[nodiscard]] std::optional<UniqueFile> createUniqueFile(const std::filesystem::path& folder,
                                                         std::string_view prefix, mode_t mode = 0600);

// Creates a new folder `folder`/`prefix` + 8 random characters with the given permissions (0700
// as mkdtemp), trying other names while one exists. Absent on failure, with errno set.
[[nodiscard]] std::optional<std::filesystem::path>
createUniqueDirectory(const std::filesystem::path& folder, std::string_view prefix, mode_t mode = 0700);

// Whether something exists at the path, symbolic links followed. Only ENOENT and ENOTDIR mean
// "missing": any other stat failure (no permission, for one) counts as present, so the caller
// goes on to the read and reports its failure instead of silently using a fallback.
[[nodiscard]] bool entryExists(const std::filesystem::path& path);

// All bytes of a regular file (or anything readable); absent on any failure, with errno set.
[[nodiscard]] std::optional<std::string> readWholeFile(const std::filesystem::path& path);

// Writes all bytes, retrying after interruptions and short writes. False on failure.
[[nodiscard]] bool writeAll(int fd, std::string_view bytes);

} // namespace tarnwell::core::FileUtil
