#include "integration/FileCopy.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tarnwell::integration::FileCopy {

namespace {

constexpr int attempts = 100;

bool copyContents(int from, int to)
{
    char buffer[65536];
    for (;;) {
        const ssize_t n = read(from, buffer, sizeof buffer);
        if (n == 0)
            return true;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        ssize_t written = 0;
        while (written < n) {
            const ssize_t w = write(to, buffer + written, static_cast<std::size_t>(n - written));
            if (w < 0 && errno == EINTR)
                continue;
            if (w <= 0)
                return false;
            written += w;
        }
    }
}

// Creates target exclusively and fills it; -1 when target already exists, 0 on another failure.
int copyExclusive(const std::string& source, const std::string& target)
{
    const int from = open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (from < 0)
        return 0;
    struct stat info = {};
    if (fstat(from, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(from);
        return 0;
    }
    const int to = open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (to < 0) {
        const int error = errno;
        close(from);
        return error == EEXIST ? -1 : 0;
    }
    const bool ok = copyContents(from, to) && fsync(to) == 0 && fchmod(to, 0755) == 0;
    const bool closed = close(to) == 0;
    close(from);
    if (ok && closed)
        return 1;
    unlink(target.c_str());
    return 0;
}

} // namespace

std::string randomSuffix()
{
    static constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    unsigned char bytes[8] = {};
    std::size_t filled = 0;
    while (filled < sizeof bytes) {
        const ssize_t n = getrandom(bytes + filled, sizeof bytes - filled, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        filled += static_cast<std::size_t>(n);
    }
    std::string suffix;
    for (const unsigned char b : bytes)
        suffix += alphabet[b % (sizeof alphabet - 1)];
    return suffix;
}

bool copyToFile(const std::string& source, const std::string& target)
{
    return copyExclusive(source, target) == 1;
}

std::string copyToUniqueFile(const std::string& source, const std::string& folder, const std::string& prefix)
{
    for (int i = 0; i < attempts; ++i) {
        std::string candidate = folder + "/" + prefix + randomSuffix();
        const int result = copyExclusive(source, candidate);
        if (result == 1)
            return candidate;
        if (result == 0)
            return "";
    }
    return "";
}

std::string makeUniqueFolder(const std::string& folder, const std::string& prefix)
{
    for (int i = 0; i < attempts; ++i) {
        std::string candidate = folder + "/" + prefix + randomSuffix();
        if (mkdir(candidate.c_str(), 0700) == 0)
            return candidate;
        if (errno != EEXIST)
            return "";
    }
    return "";
}

} // namespace tarnwell::integration::FileCopy
