/*
 * Carries out the engine's file access and date formatting, turning failures of the lower layers
 * into EngineError. Paths start from the data folder, which must be known before any of them can
 * be formed. Reading goes from bytes to parsed value to object; writing goes the other way, from
 * value to complete text to a replaced file, with the parent folder made first. Moments are split
 * into local calendar fields once, and both the day keys and the file stamps are built from such
 * fields.
 */
#include "engine/Engine.h"

#include "core/FileUtil.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <sys/stat.h>

namespace tarnwell::engine {

using core::Calendar;
using core::CivilDate;
using core::JSONObject;
using core::JSONParseError;
using core::JSONValue;
using core::JSONWriteError;
using core::LocalDateTime;
using core::NonASCII;
using core::QuorinSchedule;
using core::Result;

namespace {

// Appends `value` in decimal, zero-padded to `width` digits.
void appendPadded(std::string& out, long long value, int width)
{
    // Enough for the 19 digits of a 64-bit value; the sign is added separately and does not count
    // towards the width, so -5 at width 4 gives "-0005".
    char digits[24];
    const auto result = std::to_chars(digits, digits + sizeof digits, value < 0 ? -value : value);
    const auto length = static_cast<int>(result.ptr - digits);
    if (value < 0) {
        out.push_back('-');
    }
    // Without the lower bound of 0, a number longer than the width would turn into a huge unsigned
    // count.
    out.append(static_cast<std::size_t>(std::max(0, width - length)), '0');
    out.append(digits, result.ptr);
}

// The local fields of a moment and its microseconds within the second (truncated).
struct LocalStamp
{
    LocalDateTime fields;
    long long micros = 0;
};

LocalStamp localStamp(const Calendar& calendar, Moment moment)
{
    const auto sinceEpoch = moment.time_since_epoch();
    // Rounds down, not towards zero, so the microseconds are never negative: 0.25 s before the
    // epoch is second -1 with 750000 microseconds.
    const auto seconds = std::chrono::floor<std::chrono::seconds>(sinceEpoch);
    const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(sinceEpoch - seconds).count();
    return {calendar.localFields(static_cast<double>(seconds.count())), micros};
}

// Fixed widths make the keys of years 0 to 9999 sort as text in date order; 5 March 2024 gives
// "2024-03-05".
std::string dayKey(const CivilDate& date)
{
    std::string out;
    out.reserve(10);
    appendPadded(out, date.year, 4);
    out.push_back('-');
    appendPadded(out, date.month, 2);
    out.push_back('-');
    appendPadded(out, date.day, 2);
    return out;
}

} // namespace

// An empty root is accepted here and reported at the first use of dataFolder().
TarnwellEngine::TarnwellEngine(EngineContext engineContext) : context(std::move(engineContext)) {}

const std::filesystem::path& TarnwellEngine::dataFolder() const
{
    // Joining a file name to an empty root would give a relative path, and so a file in whatever
    // directory the process runs in.
    if (context.root.empty()) {
        throw EngineError::os(std::string(noDataFolderMessage));
    }
    return context.root;
}

// The reading and writing methods below do not call this, so a caller that depends on it must call
// it before them.
void TarnwellEngine::checkDataFolder() const
{
    const std::filesystem::path& folder = dataFolder();
    switch (core::FileUtil::folderSafety(folder)) {
    case core::FileUtil::FolderSafety::missing:
    case core::FileUtil::FolderSafety::safe:
        return;
    case core::FileUtil::FolderSafety::otherOwner:
        throw EngineError::os("The data folder " + folder.string() +
                              " belongs to another user. Set TARNWELL_HOME to a folder of your own.");
    case core::FileUtil::FolderSafety::writableByOthers:
        throw EngineError::os("Other users can change the data folder " + folder.string() +
                              ". Make it yours alone (chmod 700) or set TARNWELL_HOME to another folder.");
    }
}

JSONValue TarnwellEngine::readJSON(const std::filesystem::path& file) const
{
    Result<std::string> bytes = core::FileUtil::readFile(file);
    if (!bytes) {
        // A file that cannot be read and one that cannot be parsed get different error names, so
        // callers can tell them apart.
        throw EngineError::os(bytes.error().message);
    }
    try {
        return core::JSON::parse(*bytes);
    } catch (const JSONParseError& error) {
        throw EngineError(std::string(EngineError::jsonDecodeError), error.description());
    }
}

JSONObject TarnwellEngine::readObject(const std::filesystem::path& file, const JSONObject& fallback) const
{
    // Only a missing file gives the fallback; a damaged one throws, so it is not mistaken for an
    // empty start.
    if (!core::FileUtil::entryExists(file)) {
        return fallback;
    }
    JSONValue value = readJSON(file);
    if (JSONObject* object = value.objectValue()) {
        return std::move(*object);
    }
    throw EngineError::value("Expected a JSON object");
}

void TarnwellEngine::makeDirectory(const std::filesystem::path& folder) const
{
    // The common case on the hook path: the folder is there. One stat.
    struct stat st
    {
    };
    if (::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        return;
    }
    std::error_code error;
    // The error code is ignored on purpose: the second stat decides. A folder that another process
    // made in the meantime counts as success, while a plain file in its place still fails.
    std::filesystem::create_directories(folder, error);
    if (::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        return;
    }
    throw EngineError::os("Could not create " + folder.string());
}

void TarnwellEngine::atomicWrite(const std::filesystem::path& file, std::string_view bytes,
                                 std::uint16_t mode) const
{
    makeDirectory(file.parent_path());
    if (auto saved = core::FileUtil::atomicSave(file, bytes, mode); !saved) {
        throw EngineError::os(saved.error().message);
    }
}

void TarnwellEngine::atomicJSON(const std::filesystem::path& file, const JSONValue& value,
                                std::uint16_t mode) const
{
    std::string text;
    // The whole text is built in memory before any file is touched, so a failure halfway through
    // the value leaves the old file as it was.
    try {
        core::JSON::write(value, 0, NonASCII::escape, text);
    } catch (const JSONWriteError& error) {
        // Nothing is written: a file holding "nan" could never be read back.
        throw EngineError::value("Could not write " + file.filename().string() + ": " + error.what());
    }
    text.push_back('\n');
    atomicWrite(file, text, mode);
}

std::filesystem::path TarnwellEngine::setAsideActivity() const
{
    const std::filesystem::path from = activityFile();
    // rename silently replaces an existing target, so the name carries microseconds to keep files
    // set aside earlier apart. Both names lie in the same folder.
    std::filesystem::path to = dataFolder() / ("activity.unreadable-" + stamp(context.now()) + ".json");
    if (::rename(from.c_str(), to.c_str()) != 0) {
        throw EngineError::os("Could not set aside activity.json");
    }
    return to;
}

std::string TarnwellEngine::stamp(Moment moment) const
{
    const LocalStamp local = localStamp(context.calendar, moment);
    std::string out;
    // 8 date digits, 6 time digits, 6 microsecond digits and 2 hyphens, as in
    // "20240305-090702-000450".
    out.reserve(22);
    appendPadded(out, local.fields.date.year, 4);
    appendPadded(out, local.fields.date.month, 2);
    appendPadded(out, local.fields.date.day, 2);
    out.push_back('-');
    appendPadded(out, local.fields.hour, 2);
    appendPadded(out, local.fields.minute, 2);
    appendPadded(out, local.fields.second, 2);
    out.push_back('-');
    appendPadded(out, local.micros, 6);
    return out;
}

std::string TarnwellEngine::dayString(Moment moment) const
{
    return dayKey(localStamp(context.calendar, moment).fields.date);
}

// Takes seconds since the epoch straight to the calendar, with the same key format as the overload
// above.
std::string TarnwellEngine::dayString(double seconds) const
{
    return dayKey(context.calendar.localDate(seconds));
}

JSONObject TarnwellEngine::defaults()
{
    // The schedule's own defaults, with every whole number written as a JSON integer (240, not
    // 240.0), as the engine's files have always held them.
    JSONObject object = QuorinSchedule{}.dictionary();
    // Values are replaced in place, so the key order stays. The number is read only after the
    // check that it is a double, and one with a fraction, such as 0.5, remains a double.
    for (auto& [key, value] : object) {
        if (const auto number = value.doubleValue(); value.isDouble() && std::trunc(*number) == *number) {
            value = JSONValue(static_cast<std::int64_t>(*number));
        }
    }
    return object;
}

} // namespace tarnwell::engine
