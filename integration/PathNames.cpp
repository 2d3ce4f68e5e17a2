/*
 * Turns paths into comparable text and answers questions about the entries they name.
 * lastComponent, deletingLastComponent and appending work on text alone; standardized asks the
 * system only for the current folder, and resolved builds on all four before calling realpath. The
 * predicates answer false whenever stat or lstat fails, whatever the reason.
 */
#include "integration/PathNames.h"

#include "core/FileUtil.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace tarnwell::integration::PathNames {

namespace {

std::string currentFolder()
{
    // With a null buffer getcwd allocates the text itself, so it is released with free. A failure
    // falls back to the root folder.
    std::unique_ptr<char, decltype(&std::free)> cwd(getcwd(nullptr, 0), &std::free);
    return cwd ? std::string(cwd.get()) : std::string("/");
}

} // namespace

std::string standardized(std::string_view path)
{
    std::string absolute(path);
    if (absolute.empty() || absolute.front() != '/') {
        absolute = currentFolder() + "/" + absolute;
    }
    // The parts are views into absolute, which must not change while they are in use.
    std::vector<std::string_view> parts;
    std::string_view rest(absolute);
    while (!rest.empty()) {
        const auto slash = rest.find('/');
        const std::string_view part = rest.substr(0, slash);
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
        if (part.empty() || part == ".") {
            continue;
        }
        // Going above the root is ignored, so /../a gives /a. The step is purely textual:
        // /a/./b/../c/ becomes /a/c even where b is a link to somewhere else.
        if (part == "..") {
            if (!parts.empty()) {
                parts.pop_back();
            }
            continue;
        }
        parts.push_back(part);
    }
    std::string result;
    for (const auto part : parts) {
        result += '/';
        result += part;
    }
    return result.empty() ? std::string("/") : result;
}

std::string resolved(std::string_view input)
{
    std::string path = standardized(input);
    // Names that do not exist yet, from the last one backwards.
    std::vector<std::string> missing;
    // access follows links, so a dangling link counts as missing and keeps its own name. If /l
    // links to /data and new does not exist, /l/new/x collects x, then new, and stops at /l; the
    // result is /data/new/x.
    while (!path.empty() && path != "/" && access(path.c_str(), F_OK) != 0) {
        missing.push_back(lastComponent(path));
        path = deletingLastComponent(path);
    }
    const std::string existing = path.empty() ? std::string(1, '/') : path;
    // realpath with an allocated buffer: Linux paths may be longer than any fixed buffer.
    std::unique_ptr<char, decltype(&std::free)> real(realpath(existing.c_str(), nullptr), &std::free);
    std::string base = real ? std::string(real.get()) : existing;
    // The names were collected from the last one backwards, so they are put back in reverse.
    for (auto name = missing.rbegin(); name != missing.rend(); ++name) {
        base = appending(base, *name);
    }
    return base;
}

bool isExecutableFile(const std::string& path)
{
    struct stat info = {};
    // The type is tested as well because folders usually carry execute permission too.
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(path.c_str(), X_OK) == 0;
}

std::string lastComponent(std::string_view path)
{
    while (path.size() > 1 && path.back() == '/') {
        path.remove_suffix(1);
    }
    if (path == "/") {
        return "/";
    }
    const auto slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string deletingLastComponent(std::string_view path)
{
    while (path.size() > 1 && path.back() == '/') {
        path.remove_suffix(1);
    }
    if (path == "/") {
        return "/";
    }
    const auto slash = path.rfind('/');
    if (slash == std::string_view::npos) {
        return "";
    }
    if (slash == 0) {
        return "/";
    }
    std::string_view head = path.substr(0, slash);
    // Repeated slashes before the last component go too: /a//b leaves /a/ at first, then /a.
    while (head.size() > 1 && head.back() == '/') {
        head.remove_suffix(1);
    }
    return std::string(head);
}

std::string appending(std::string_view folder, std::string_view name)
{
    std::string result(folder);
    if (result.empty() || result.back() != '/') {
        result += '/';
    }
    // A leading slash in the name does not restart the path: /a/ and /b give /a/b. An empty folder
    // gives a path from the root.
    while (!name.empty() && name.front() == '/') {
        name.remove_prefix(1);
    }
    result += name;
    return result;
}

bool exists(const std::string& path)
{
    struct stat info = {};
    return stat(path.c_str(), &info) == 0;
}

bool isFolder(const std::string& path)
{
    struct stat info = {};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool isNonFolder(const std::string& path)
{
    struct stat info = {};
    return stat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

bool isSymbolicLink(const std::string& path)
{
    struct stat info = {};
    return lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

bool contentsDiffer(const std::string& first, const std::string& second)
{
    // A folder, a FIFO or a device counts as unreadable, and is never waited on.
    auto a = core::FileUtil::openForReading(first);
    auto b = core::FileUtil::openForReading(second);
    if (!a || !b) {
        // Two unreadable files count as equal; one readable file against an unreadable one counts
        // as different.
        return a.ok() != b.ok();
    }
    struct stat infoA = {};
    struct stat infoB = {};
    if (fstat(a->get(), &infoA) != 0 || fstat(b->get(), &infoB) != 0 || infoA.st_size != infoB.st_size) {
        return true;
    }
    static constexpr std::size_t blockSize = 65536;
    std::string blockA(blockSize, '\0');
    std::string blockB(blockSize, '\0');
    for (;;) {
        const auto n = core::FileUtil::readFully(a->get(), blockA.data(), blockSize);
        const auto m = core::FileUtil::readFully(b->get(), blockB.data(), blockSize);
        // A read error counts as a difference, so doubt leads to a fresh copy instead of keeping
        // an old one.
        if (!n || !m || *n != *m) {
            return true;
        }
        // Both counts are equal here, so zero means both files ended together. Files of 150000
        // bytes take blocks of 65536, 65536 and 18928, then this empty read.
        if (*n == 0) {
            return false;
        }
        if (blockA.compare(0, *n, blockB, 0, *n) != 0) {
            return true;
        }
    }
}

} // namespace tarnwell::integration::PathNames
