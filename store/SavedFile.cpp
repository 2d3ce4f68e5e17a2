#include "store/SavedFile.h"

#include "core/FileUtil.h"

#include <stdexcept>
#include <sys/stat.h>
#include <system_error>

namespace tarnwell::store::SavedFile {

std::optional<Stamp> stamp(const std::string& path)
{
    struct stat info
    {
    };
    if (::stat(path.c_str(), &info) != 0) {
        return std::nullopt;
    }
    return Stamp{static_cast<std::int64_t>(info.st_mtim.tv_sec),
                 static_cast<std::int64_t>(info.st_mtim.tv_nsec), static_cast<std::uint64_t>(info.st_dev),
                 static_cast<std::uint64_t>(info.st_ino), static_cast<std::int64_t>(info.st_size)};
}

void write(const std::string& path, std::string_view bytes)
{
    // A temporary file created beside the target (never through a link), given 0600 before it
    // holds a byte, flushed and renamed over the target: a link at the target is replaced, never
    // followed, so the save cannot land in a file the link points to.
    if (auto saved = core::FileUtil::atomicSave(path, bytes, 0600); !saved) {
        throw std::runtime_error(saved.error().message + ": " +
                                 std::generic_category().message(saved.error().code));
    }
}

} // namespace tarnwell::store::SavedFile
