/*
 * Passes each call on to core::FileUtil with a fixed mode and turns its result into a plain bool
 * or string. An error's details are dropped here: callers see only false or an empty path.
 */
#include "integration/FileCopy.h"

#include "core/FileUtil.h"

namespace tarnwell::integration::FileCopy {

namespace {

constexpr mode_t executableMode = 0755;

} // namespace

bool copyToFile(const std::string& source, const std::string& target)
{
    return core::FileUtil::copyToNewFile(source, target, executableMode).ok();
}

std::string copyToUniqueFile(const std::string& source, const std::string& folder, const std::string& prefix)
{
    // The empty path converts to an empty string, the failure value callers test for.
    return core::FileUtil::copyToUniqueFile(source, folder, prefix, executableMode)
        .valueOr(std::filesystem::path{});
}

std::string makeUniqueFolder(const std::string& folder, const std::string& prefix)
{
    return core::FileUtil::createUniqueDirectory(folder, prefix, 0700).valueOr(std::filesystem::path{});
}

} // namespace tarnwell::integration::FileCopy
