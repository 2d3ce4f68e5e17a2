// The outside-change log file, "notices.json".

#include "core/JSONValue.h"
#include "ui-model/Upkeep.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <limits>
#include <stdexcept>
#include <sys/random.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace tarnwell::uimodel::NoticeLog {

namespace {

using core::JSONObject;
using core::JSONValue;

// A log is a few kilobytes; anything beyond this is not a log we wrote.
constexpr std::size_t maximumFileSize = 8 * 1024 * 1024;

// Closes a descriptor when it goes out of scope.
class Fd
{
public:
    explicit Fd(int fd) : m_fd(fd) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd()
    {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    [[nodiscard]] int get() const { return m_fd; }
    // Closes now and reports the result, for files whose close must succeed.
    [[nodiscard]] int close()
    {
        const int result = ::close(m_fd);
        m_fd = -1;
        return result;
    }

private:
    int m_fd;
};

std::string lastComponent(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string folderOf(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string joined(const std::string& folder, const std::string& name)
{
    return folder == "/" ? "/" + name : folder + "/" + name;
}

[[noreturn]] void fail(int error, const std::string& what)
{
    throw std::system_error(error, std::generic_category(), what);
}

enum class ReadResult
{
    ok,
    missing,
    failed
};

// The whole file, or why not. Only ENOENT and ENOTDIR mean that there is no file.
ReadResult readFile(const std::string& path, std::string& contents)
{
    int fd = -1;
    do {
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        return errno == ENOENT || errno == ENOTDIR ? ReadResult::missing : ReadResult::failed;
    }
    Fd file(fd);
    std::array<char, 65536> buffer{};
    for (;;) {
        const ssize_t count = ::read(file.get(), buffer.data(), buffer.size());
        if (count < 0) {
            if (errno == EINTR) {
                continue;
            }
            return ReadResult::failed;
        }
        if (count == 0) {
            return ReadResult::ok;
        }
        contents.append(buffer.data(), static_cast<std::size_t>(count));
        if (contents.size() > maximumFileSize) {
            return ReadResult::failed;
        }
    }
}

// A list of well-formed entries, or no value when anything in it is not one. Other keys of an
// entry are ignored.
std::optional<std::vector<OutsideChange>> decode(const std::string& contents)
{
    JSONValue root;
    try {
        root = core::JSON::parse(contents);
    } catch (const core::JSONParseError&) {
        return std::nullopt;
    }
    const JSONValue::Array* array = root.arrayValue();
    if (array == nullptr) {
        return std::nullopt;
    }
    std::vector<OutsideChange> changes;
    changes.reserve(array->size());
    for (const JSONValue& element : *array) {
        const JSONObject* object = element.objectValue();
        if (object == nullptr) {
            return std::nullopt;
        }
        const JSONValue* date = object->get("date");
        const JSONValue* summary = object->get("summary");
        if (date == nullptr || !date->isNumber() || summary == nullptr || !summary->isString()) {
            return std::nullopt;
        }
        changes.push_back(OutsideChange{*date->doubleValue(), *summary->stringValue()});
    }
    return changes;
}

// Newest first, stable; a date that is not a number sorts last instead of breaking the order.
void sortNewestFirst(std::vector<OutsideChange>& changes)
{
    const auto key = [](const OutsideChange& change) {
        return std::isnan(change.date) ? -std::numeric_limits<double>::infinity() : change.date;
    };
    std::stable_sort(changes.begin(), changes.end(),
                     [&](const OutsideChange& a, const OutsideChange& b) { return key(a) > key(b); });
    if (changes.size() > limit) {
        changes.resize(limit);
    }
}

// A version 4 UUID in its 36-character text form, from the kernel's random source.
std::string randomUUID()
{
    std::array<unsigned char, 16> bytes{};
    std::size_t filled = 0;
    while (filled < bytes.size()) {
        const ssize_t count = ::getrandom(bytes.data() + filled, bytes.size() - filled, 0);
        if (count < 0) {
            if (errno == EINTR) {
                continue;
            }
            fail(errno, "Could not create a temporary name");
        }
        filled += static_cast<std::size_t>(count);
    }
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string text;
    for (std::size_t index = 0; index < bytes.size(); ++index) {
        if (index == 4 || index == 6 || index == 8 || index == 10) {
            text += '-';
        }
        text += digits[bytes[index] >> 4];
        text += digits[bytes[index] & 0x0F];
    }
    return text;
}

// Whole seconds of a moment for a file name; a moment that is no finite number, or lies beyond
// what 64 bits hold, is clamped before the conversion.
std::string stamp(double now)
{
    constexpr double largest = 9.0e18;
    std::int64_t seconds = 0;
    if (std::isfinite(now)) {
        seconds = static_cast<std::int64_t>(std::clamp(std::floor(now), -largest, largest));
    }
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, seconds);
    return std::string(buffer, result.ptr);
}

std::string encode(const std::vector<OutsideChange>& changes)
{
    JSONValue::Array array;
    const std::size_t count = std::min(changes.size(), limit);
    array.reserve(count);
    for (std::size_t index = 0; index < count; ++index) {
        const OutsideChange& change = changes[index];
        if (!std::isfinite(change.date)) {
            // JSON has no spelling for it; refuse rather than write a file nobody can read back.
            throw std::invalid_argument("The outside-change log holds a date that is not a number.");
        }
        // Keys in sorted order: "date" before "summary".
        array.emplace_back(JSONObject{{"date", JSONValue::number(change.date)}, {"summary", change.summary}});
    }
    return core::JSON::format(JSONValue(std::move(array)), core::NonASCII::keep) + "\n";
}

void writeAll(int fd, const std::string& data, const std::string& name)
{
    std::size_t written = 0;
    while (written < data.size()) {
        const ssize_t count = ::write(fd, data.data() + written, data.size() - written);
        if (count < 0) {
            if (errno == EINTR) {
                continue;
            }
            fail(errno, "Could not write " + name);
        }
        written += static_cast<std::size_t>(count);
    }
}

} // namespace

Loaded read(const std::string& path)
{
    std::string contents;
    switch (readFile(path, contents)) {
    case ReadResult::missing:
        return {{}, LoadOutcome::missing};
    case ReadResult::failed:
        return {{}, LoadOutcome::damaged};
    case ReadResult::ok:
        break;
    }
    auto changes = decode(contents);
    if (!changes) {
        return {{}, LoadOutcome::damaged};
    }
    sortNewestFirst(*changes);
    return {std::move(*changes), LoadOutcome::loaded};
}

std::vector<OutsideChange> load(const std::string& path)
{
    return read(path).changes;
}

std::vector<OutsideChange> appending(const std::vector<OutsideChange>& added,
                                     const std::vector<OutsideChange>& current)
{
    std::vector<OutsideChange> merged;
    merged.reserve(added.size() + current.size());
    merged.insert(merged.end(), added.begin(), added.end());
    merged.insert(merged.end(), current.begin(), current.end());
    sortNewestFirst(merged);
    return merged;
}

std::string setAside(const std::string& path, double now)
{
    const std::string folder = folderOf(path);
    const std::string base = "notices.unreadable-" + stamp(now);
    for (int attempt = 1;; ++attempt) {
        std::string name = base;
        if (attempt > 1) {
            name += "-" + std::to_string(attempt);
        }
        const std::string target = joined(folder, name + ".json");
        // Never replace an earlier set-aside file.
        if (::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) {
            // The copy may hold private text; keep it as private as the log. Tolerated: a
            // failure leaves the file's own mode.
            (void)::chmod(target.c_str(), 0600);
            return target;
        }
        if (errno == EEXIST && attempt < 1000) {
            continue;
        }
        if (errno == EINVAL || errno == ENOSYS) {
            // A file system without no-replace renames: check, then rename.
            struct stat existing
            {
            };
            if (::lstat(target.c_str(), &existing) == 0) {
                if (attempt < 1000) {
                    continue;
                }
                fail(EEXIST, "Could not set aside " + lastComponent(path));
            }
            if (::rename(path.c_str(), target.c_str()) == 0) {
                (void)::chmod(target.c_str(), 0600);
                return target;
            }
        }
        fail(errno, "Could not set aside " + lastComponent(path));
    }
}

void save(const std::vector<OutsideChange>& changes, const std::string& path, double now)
{
    const std::string data = encode(changes);
    const std::string name = lastComponent(path);

    // A log we cannot read is not overwritten: it may hold entries somebody wants back.
    if (read(path).outcome == LoadOutcome::damaged) {
        struct stat existing
        {
        };
        if (::lstat(path.c_str(), &existing) == 0 && !S_ISDIR(existing.st_mode)) {
            setAside(path, now);
        }
    }

    const std::string temporary = joined(folderOf(path), ".notices-" + randomUUID() + ".json");
    int fd = -1;
    do {
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        fail(errno, "Could not create a temporary file for " + name);
    }
    Fd file(fd);
    try {
        writeAll(file.get(), data, name);
        // The mode does not depend on the umask.
        if (::fchmod(file.get(), 0600) != 0) {
            fail(errno, "Could not set permissions of " + name);
        }
        if (::fsync(file.get()) != 0) {
            fail(errno, "Could not write " + name);
        }
        if (file.close() != 0) {
            fail(errno, "Could not write " + name);
        }
        if (::rename(temporary.c_str(), path.c_str()) != 0) {
            fail(errno, "Could not replace " + name);
        }
    } catch (...) {
        // Tolerated: a leftover temporary file is harmless, but we try not to leave one.
        (void)::unlink(temporary.c_str());
        throw;
    }
}

} // namespace tarnwell::uimodel::NoticeLog
