/*
 * Loads saved JSON from disk and turns every failure on the way into an exception. A path goes
 * through FileUtil::readFile and the parser to an object, and activity data must then pass
 * checkActivity before the caller receives it. That check takes an object already in memory, so it
 * can also run without a file.
 */
#include "core/QuorinData.h"

#include "core/ActivityFields.h"
#include "core/FileUtil.h"
#include "core/PolicyError.h"

#include <array>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <string_view>
#include <system_error>

namespace tarnwell::core::QuorinData {

namespace {

[[noreturn]] void fail(std::string_view text)
{
    throw PolicyError::invalid(std::string(text));
}

} // namespace

JSONObject object(const std::filesystem::path& path)
{
    const auto bytes = FileUtil::readFile(path);
    if (!bytes) {
        throw std::system_error(bytes.error().code, std::generic_category(), path.filename().string());
    }
    JSONValue value = JSON::parse(*bytes);
    JSONObject* result = value.objectValue();
    if (result == nullptr) {
        fail("saved data must be a JSON object");
    }
    // Moves the members out of the local value that result points into, so the parsed tree is not
    // copied.
    return std::move(*result);
}

JSONObject activity(const std::filesystem::path& path)
{
    JSONObject result = object(path);
    checkActivity(result);
    return result;
}

void checkActivity(const JSONObject& activity)
{
    // When several keys are wrong, the reader order decides which fault comes back and so which
    // text is thrown.
    const auto fault = activity::firstFault(activity, activity::Order::reader);
    if (!fault) {
        return;
    }
    // No case needs a break because fail never returns.
    switch (fault->problem) {
    case activity::Problem::number:
    case activity::Problem::eventTime:
    case activity::Problem::historyMinutes:
    case activity::Problem::summaryNumber:
        fail("activity number");
    case activity::Problem::flag:
        fail("activity flag");
    case activity::Problem::day:
    case activity::Problem::historyDay:
        fail("activity date");
    case activity::Problem::notAnObject:
        fail(fault->key); // "history" or "dayHistory"
    case activity::Problem::agentEvents:
        fail("agent events");
    case activity::Problem::agentEvent:
        fail("agent event");
    case activity::Problem::daySummary:
        fail("day history");
    }
    fail("activity number");
}

} // namespace tarnwell::core::QuorinData
