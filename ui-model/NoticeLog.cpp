// The outside-change log file, "notices.json".

#include "core/FileUtil.h"
#include "core/JSONValue.h"
#include "ui-model/Upkeep.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <fcntl.h>
#include <filesystem>
#include <limits>
#include <stdexcept>
#include <sys/stat.h>
#include <system_error>

namespace tarnwell::uimodel::NoticeLog {

namespace {

using core::JSONObject;
using core::JSONValue;

std::string lastComponent(const std::string& path)
{
    return std::filesystem::path(path).filename().string();
}

std::string folderOf(const std::string& path)
{
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    return folder.empty() ? std::string(".") : folder.string();
}

std::string joined(const std::string& folder, const std::string& name)
{
    return (std::filesystem::path(folder) / name).string();
}

[[noreturn]] void fail(int error, const std::string& what)
{
    throw std::system_error(error, std::generic_category(), what);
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

} // namespace

Loaded read(const std::string& path)
{
    const auto contents = core::FileUtil::readFile(path);
    if (!contents) {
        // Only ENOENT and ENOTDIR mean that there is no file; anything else in the way (a folder, a
        // FIFO, a file far too large to be a log) is damaged and set aside by the next save.
        const int code = contents.error().code;
        return {{}, code == ENOENT || code == ENOTDIR ? LoadOutcome::missing : LoadOutcome::damaged};
    }
    auto changes = decode(*contents);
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

namespace {

// The set-aside copy may hold private text; it is kept as private as the log. A link set aside is
// left as it is: changing the mode through it would change the file it points to. Tolerated: a
// failure leaves the file's own mode.
void keepPrivate(const std::string& path)
{
    (void)::fchmodat(AT_FDCWD, path.c_str(), 0600, AT_SYMLINK_NOFOLLOW);
}

} // namespace

std::string setAside(const std::string& path, double now)
{
    const std::string folder = folderOf(path);
    const std::string base = "notices.unreadable-" + stamp(now);
    for (int attempt = 1;; ++attempt) {
        std::string name = base;
        if (attempt > 1) {
            name += "-" + std::to_string(attempt);
        }
        std::string target = joined(folder, name + ".json");
        // Never replace an earlier set-aside file.
        if (::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) {
            keepPrivate(target);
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
                keepPrivate(target);
                return target;
            }
        }
        fail(errno, "Could not set aside " + lastComponent(path));
    }
}

void save(const std::vector<OutsideChange>& changes, const std::string& path, double now)
{
    const std::string data = encode(changes);

    // A log we cannot read is not overwritten: it may hold entries somebody wants back.
    if (read(path).outcome == LoadOutcome::damaged) {
        struct stat existing
        {
        };
        if (::lstat(path.c_str(), &existing) == 0 && !S_ISDIR(existing.st_mode)) {
            setAside(path, now);
        }
    }

    // The mode does not depend on the umask; the temporary file is removed after any failure.
    if (auto saved = core::FileUtil::atomicSave(path, data, 0600); !saved) {
        fail(saved.error().code, saved.error().message);
    }
}

} // namespace tarnwell::uimodel::NoticeLog
