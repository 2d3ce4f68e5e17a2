#include "core/FileUtil.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tarnwell::core::FileUtil {

namespace {

constexpr std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr std::size_t suffixLength = 8;
// Name collisions among 62^8 names are rare; a folder full of our names after this many tries is
// something else going wrong.
constexpr int maxAttempts = 100;

} // namespace

std::string randomCharacters(std::size_t count)
{
    std::string out;
    out.reserve(count);
    while (out.size() < count) {
        unsigned char buffer[32];
        const ssize_t got = ::getrandom(buffer, sizeof buffer, 0);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            // getrandom cannot fail on a kernel that has it once the pool is ready; fall back to
            // the clock and the pid so a name can still be made (O_EXCL keeps it safe).
            unsigned long long seed = static_cast<unsigned long long>(::getpid()) * 6364136223846793005ULL;
            struct timespec ts
            {
            };
            ::clock_gettime(CLOCK_MONOTONIC, &ts);
            seed ^= static_cast<unsigned long long>(ts.tv_nsec) + static_cast<unsigned long long>(ts.tv_sec);
            while (out.size() < count) {
                seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
                out.push_back(alphabet[(seed >> 33) % alphabet.size()]);
            }
            break;
        }
        for (ssize_t i = 0; i < got && out.size() < count; ++i) {
            // 248 = 4 * 62: drop the top values so every character is equally likely.
            if (buffer[i] < 248) {
                out.push_back(alphabet[buffer[i] % alphabet.size()]);
            }
        }
    }
    return out;
}

std::optional<UniqueFile> createUniqueFile(const std::filesystem::path& folder, std::string_view prefix,
                                           mode_t mode)
{
    for (int attempt = 0; attempt < maxAttempts; ++attempt) {
        std::filesystem::path path = folder / (std::string(prefix) + randomCharacters(suffixLength));
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
        if (fd >= 0) {
            return UniqueFile{FileDescriptor(fd), std::move(path)};
        }
        if (errno != EEXIST && errno != EINTR) {
            return std::nullopt;
        }
    }
    errno = EEXIST;
    return std::nullopt;
}

std::optional<std::filesystem::path> createUniqueDirectory(const std::filesystem::path& folder,
                                                           std::string_view prefix, mode_t mode)
{
    for (int attempt = 0; attempt < maxAttempts; ++attempt) {
        std::filesystem::path path = folder / (std::string(prefix) + randomCharacters(suffixLength));
        if (::mkdir(path.c_str(), mode) == 0) {
            return path;
        }
        if (errno != EEXIST && errno != EINTR) {
            return std::nullopt;
        }
    }
    errno = EEXIST;
    return std::nullopt;
}

bool entryExists(const std::filesystem::path& path)
{
    struct stat st
    {
    };
    if (::stat(path.c_str(), &st) == 0) {
        return true;
    }
    return errno != ENOENT && errno != ENOTDIR;
}

std::optional<std::string> readWholeFile(const std::filesystem::path& path)
{
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd) {
        return std::nullopt;
    }
    std::string data;
    struct stat st
    {
    };
    if (::fstat(fd.get(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
        data.reserve(static_cast<std::size_t>(st.st_size) + 1);
    }
    char buffer[16384];
    for (;;) {
        const ssize_t got = ::read(fd.get(), buffer, sizeof buffer);
        if (got > 0) {
            data.append(buffer, static_cast<std::size_t>(got));
        } else if (got == 0) {
            return data;
        } else if (errno != EINTR) {
            // EISDIR for a folder, EIO, ...: a failed read, whatever was read so far.
            return std::nullopt;
        }
    }
}

bool writeAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t wrote = ::write(fd, bytes.data(), bytes.size());
        if (wrote > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(wrote));
        } else if (wrote < 0 && errno == EINTR) {
            continue;
        } else {
            if (wrote == 0) {
                errno = EIO;
            }
            return false;
        }
    }
    return true;
}

} // namespace tarnwell::core::FileUtil
