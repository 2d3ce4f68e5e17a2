/*
 * Wraps raw POSIX file calls so that descriptors are owned by FileDescriptor and errors travel as
 * a Result with an errno and a message. Reads pass through openForReading, which admits regular
 * files only, and then through readFully in fixed chunks. New names come from withUniqueName,
 * which hands each candidate to a callable that tries the creation itself, so no separate
 * existence test is needed. No state is kept between calls, but errno links the helpers: a
 * callable that fails must leave its own error there.
 */
#include "core/FileUtil.h"

#include "core/AtomicFile.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tarnwell::core::FileUtil {

namespace {

// The rejection bound 248 in randomCharacters is a multiple of this length (62), so the two must
// change together.
constexpr std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr std::size_t suffixLength = 8;
// Name collisions among 62^8 names are rare; a folder full of our names after this many tries is
// something else going wrong.
constexpr int maxAttempts = 100;

// Gives messages the last path component only, without the folder. A path that ends in a slash has
// an empty one.
std::string nameOf(const std::filesystem::path& path)
{
    return path.filename().string();
}

std::string readMessage(const std::filesystem::path& path)
{
    return "Could not read " + nameOf(path);
}

std::string tooLargeMessage(const std::filesystem::path& path, std::size_t limit)
{
    constexpr std::size_t mebibyte = std::size_t{1024} * 1024;
    // A limit of 16777216 reads "16 MiB" and one of 1536 reads "1536 bytes". Zero also divides
    // evenly, so the extra test sends it to the bytes form.
    const std::string size = limit % mebibyte == 0 && limit > 0 ? std::to_string(limit / mebibyte) + " MiB"
                                                                : std::to_string(limit) + " bytes";
    return readMessage(path) + ": the file is larger than " + size;
}

// Runs `attempt` on fresh names `folder`/`prefix` + 8 random characters until it succeeds or
// fails with something other than EEXIST (or EINTR). Returns 0 and the name, or the errno.
template <typename Attempt>
std::pair<int, std::filesystem::path> withUniqueName(const std::filesystem::path& folder,
                                                     std::string_view prefix, Attempt&& attempt)
{
    for (int tries = 0; tries < maxAttempts; ++tries) {
        // A new name is drawn on every pass, also after EINTR, so an interrupted try uses up one
        // of the attempts.
        std::filesystem::path path = folder / (std::string(prefix) + randomCharacters(suffixLength));
        if (attempt(path)) {
            return {0, std::move(path)};
        }
        // errno is read straight after the callable returns, so nothing in the callable may
        // overwrite it once its system call has failed.
        if (errno != EEXIST && errno != EINTR) {
            return {errno, {}};
        }
    }
    // Reached when every try met a taken name or an interruption.
    return {EEXIST, {}};
}

} // namespace

std::string randomCharacters(std::size_t count)
{
    std::string out;
    out.reserve(count);
    // One round may yield fewer characters than the buffer has bytes, because some bytes are
    // dropped below, so drawing goes on until the count is met.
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
                // The upper bits are used because the low bits of this kind of generator repeat in
                // short cycles.
                out.push_back(alphabet[(seed >> 33) % alphabet.size()]);
            }
            break;
        }
        for (ssize_t i = 0; i < got && out.size() < count; ++i) {
            // 248 = 4 * 62: drop the top values so every character is equally likely.
            if (buffer[i] < 248) {
                // Byte 61 gives '9', 62 wraps to 'A' and 247 gives '9' again, so each character is
                // hit by exactly four byte values.
                out.push_back(alphabet[buffer[i] % alphabet.size()]);
            }
        }
    }
    return out;
}

Result<UniqueFile> createUniqueFile(const std::filesystem::path& folder, std::string_view prefix, mode_t mode)
{
    FileDescriptor fd;
    auto [code, path] = withUniqueName(folder, prefix, [&](const std::filesystem::path& candidate) {
        // The loop stops at the first success, so a retry finds no descriptor held. reset then
        // calls no close, and errno still holds the error from open.
        fd.reset(::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode));
        return fd.valid();
    });
    if (code != 0) {
        return failure(code, "Could not create a file in " + folder.string());
    }
    return UniqueFile{std::move(fd), std::move(path)};
}

Result<std::filesystem::path> createUniqueDirectory(const std::filesystem::path& folder,
                                                    std::string_view prefix, mode_t mode)
{
    auto [code, path] = withUniqueName(folder, prefix, [&](const std::filesystem::path& candidate) {
        // mkdir fails with EEXIST for whatever already has the name, which makes withUniqueName
        // try another.
        return ::mkdir(candidate.c_str(), mode) == 0;
    });
    if (code != 0) {
        return failure(code, "Could not create a folder in " + folder.string());
    }
    // A structured binding is not moved implicitly on return, so without std::move the path would
    // be copied.
    return std::move(path);
}

bool entryExists(const std::filesystem::path& path)
{
    struct stat st
    {
    };
    // stat follows links, so a dangling symbolic link gives ENOENT and counts as missing.
    if (::stat(path.c_str(), &st) == 0) {
        return true;
    }
    return errno != ENOENT && errno != ENOTDIR;
}

FolderSafety folderSafety(const std::filesystem::path& folder)
{
    struct stat st
    {
    };
    // Unlike entryExists, every stat failure ends up as missing here, a permission error included.
    if (::stat(folder.c_str(), &st) != 0) {
        return FolderSafety::missing;
    }
    // Ownership is tested before the mode, so another user's folder reports otherOwner even when
    // it is also writable by everyone.
    if (st.st_uid != ::geteuid()) {
        return FolderSafety::otherOwner;
    }
    // With the user's own group, mode 0775 passes and 0777 does not. With a foreign group, 0775 is
    // refused as well.
    if ((st.st_mode & S_IWOTH) != 0 || ((st.st_mode & S_IWGRP) != 0 && st.st_gid != ::getegid())) {
        return FolderSafety::writableByOthers;
    }
    return FolderSafety::safe;
}

Result<FileDescriptor> openForReading(const std::filesystem::path& path)
{
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer forever. It changes
    // nothing for a regular file, the only kind accepted below.
    FileDescriptor fd;
    do {
        fd.reset(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    } while (!fd && errno == EINTR);
    if (!fd) {
        return failure(errno, readMessage(path));
    }
    struct stat st
    {
    };
    // The check is made on the open descriptor, not on the path, so it describes the very file
    // that will be read even if the name is replaced meanwhile.
    if (::fstat(fd.get(), &st) != 0) {
        return failure(errno, readMessage(path));
    }
    if (!S_ISREG(st.st_mode)) {
        // Opening a directory read-only succeeds, so it has to be turned away here, with an errno
        // of its own.
        return failure(S_ISDIR(st.st_mode) ? EISDIR : EINVAL, readMessage(path));
    }
    return fd;
}

// A count below `size` means the file ended, since short reads are continued. readFile and
// copyToNewFile use that as their end test.
Result<std::size_t> readFully(int fd, char* buffer, std::size_t size)
{
    std::size_t total = 0;
    while (total < size) {
        const ssize_t got = ::read(fd, buffer + total, size - total);
        if (got > 0) {
            total += static_cast<std::size_t>(got);
        } else if (got == 0) {
            break;
        } else if (errno != EINTR) {
            return failure(errno, "Could not read");
        }
    }
    return total;
}

Result<std::string> readFile(const std::filesystem::path& path, std::size_t limit)
{
    auto fd = openForReading(path);
    if (!fd) {
        return unexpected(fd.error());
    }
    struct stat st
    {
    };
    std::string data;
    // The size serves only as an early refusal and a reservation hint. A failed fstat or a
    // reported size of 0 still leads to the read loop.
    if (::fstat(fd->get(), &st) == 0 && st.st_size > 0) {
        if (static_cast<std::uintmax_t>(st.st_size) > limit) {
            return failure(EFBIG, tooLargeMessage(path, limit));
        }
        data.reserve(static_cast<std::size_t>(st.st_size) + 1);
    }
    // The size can change under us (a file still being written): the limit is enforced on what is
    // actually read, one byte past it being enough to know.
    std::array<char, 16384> buffer{};
    for (;;) {
        // With a limit of 10 and no data yet, 11 bytes are asked for: a 10-byte file returns 10
        // and ends the loop, while a longer one returns 11 and is refused.
        const std::size_t want = std::min(buffer.size(), limit + 1 - data.size());
        auto got = readFully(fd->get(), buffer.data(), want);
        if (!got) {
            // readFully knows no path, so its code is kept and the message is replaced by one that
            // names the file.
            return failure(got.error().code, readMessage(path));
        }
        data.append(buffer.data(), *got);
        if (data.size() > limit) {
            return failure(EFBIG, tooLargeMessage(path, limit));
        }
        // A full chunk does not prove the end, so a file of exactly 16384 bytes takes a second
        // pass that reads 0.
        if (*got < want) {
            return data;
        }
    }
}

std::optional<std::string> readWholeFile(const std::filesystem::path& path)
{
    auto bytes = readFile(path);
    if (!bytes) {
        // The close inside readFile may have changed errno since the failure, so it is set again
        // from the stored code.
        errno = bytes.error().code;
        return std::nullopt;
    }
    return std::move(*bytes);
}

Result<void> writeAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t wrote = ::write(fd, bytes.data(), bytes.size());
        if (wrote > 0) {
            // After a short write, only the rest is sent: 4096 of 10000 bytes written leaves a
            // view of 5904. Empty input succeeds without any write.
            bytes.remove_prefix(static_cast<std::size_t>(wrote));
        } else if (wrote < 0 && errno == EINTR) {
            continue;
        } else {
            return failure(wrote == 0 ? EIO : errno, "Could not write");
        }
    }
    return {};
}

Result<void> atomicSave(const std::filesystem::path& target, std::string_view bytes, mode_t mode)
{
    auto file = AtomicFile::create(target);
    if (!file) {
        return unexpected(file.error());
    }
    // A failed write returns before commit is called, and the error is passed on as it came.
    if (auto written = file->write(bytes); !written) {
        return written;
    }
    return file->commit(mode);
}

Result<std::filesystem::path> moveAside(const std::filesystem::path& path, std::string_view base,
                                        std::string_view extension)
{
    const std::string message = "Could not set aside " + nameOf(path);
    for (int attempt = 1; attempt <= maxAttempts; ++attempt) {
        std::string name(base);
        // The first try has no number, so base "old" and extension ".json" give old.json, then
        // old-2.json, then old-3.json.
        if (attempt > 1) {
            name += "-" + std::to_string(attempt);
        }
        name += extension;
        std::filesystem::path target = path.parent_path() / name;
        // RENAME_NOREPLACE makes the test for a taken name and the rename a single step in the
        // kernel.
        if (::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) {
            return target;
        }
        if (errno == EEXIST) {
            continue;
        }
        if (errno != EINVAL && errno != ENOSYS) {
            return failure(errno, message);
        }
        // A file system without no-replace renames: look, then rename.
        struct stat existing
        {
        };
        // lstat also sees a dangling symbolic link, which stat would report as missing although
        // the name is taken.
        if (::lstat(target.c_str(), &existing) == 0) {
            continue;
        }
        if (::rename(path.c_str(), target.c_str()) == 0) {
            return target;
        }
        return failure(errno, message);
    }
    return failure(EEXIST, message);
}

Result<void> copyToNewFile(const std::filesystem::path& source, const std::filesystem::path& target,
                           mode_t mode)
{
    const std::string message = "Could not copy " + nameOf(source);
    auto from = openForReading(source);
    if (!from) {
        return failure(from.error().code, message);
    }
    // The file stays private to the user until fchmod below sets the final mode, which, unlike a
    // mode given to open, is not cut by the umask.
    FileDescriptor to(::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!to) {
        return failure(errno, message);
    }
    std::array<char, 65536> buffer{};
    int code = 0;
    for (;;) {
        auto got = readFully(from->get(), buffer.data(), buffer.size());
        if (!got) {
            code = got.error().code;
            break;
        }
        // An empty source arrives here as an empty view, writes nothing and leaves an empty
        // target.
        if (auto written = writeAll(to.get(), std::string_view(buffer.data(), *got)); !written) {
            code = written.error().code;
            break;
        }
        if (*got < buffer.size()) {
            break;
        }
    }
    // Flushed and executable (or whatever `mode` says) before anyone can rename it into place.
    if (code == 0 && (::fsync(to.get()) != 0 || ::fchmod(to.get(), mode) != 0)) {
        code = errno;
    }
    // close comes first in the condition so that it runs even after an error. Its own errno counts
    // only when nothing failed earlier.
    if (!to.close() && code == 0) {
        code = errno;
    }
    // An existing target has already returned at the exclusive open, so the unlink below is
    // reached only after this call created the file.
    if (code != 0) {
        ::unlink(target.c_str());
        return failure(code, message);
    }
    return {};
}

Result<std::filesystem::path> copyToUniqueFile(const std::filesystem::path& source,
                                               const std::filesystem::path& folder, std::string_view prefix,
                                               mode_t mode)
{
    Failure last;
    auto [code, path] = withUniqueName(folder, prefix, [&](const std::filesystem::path& candidate) {
        auto copied = copyToNewFile(source, candidate, mode);
        if (!copied) {
            last = copied.error();
            // The cleanup in copyToNewFile may have changed errno, and withUniqueName decides by
            // errno whether to try another name, so the stored code is put back.
            errno = last.code;
        }
        return copied.ok();
    });
    if (code != 0) {
        return failure(code, last.message.empty() ? "Could not copy " + nameOf(source) : last.message);
    }
    return std::move(path);
}

} // namespace tarnwell::core::FileUtil
