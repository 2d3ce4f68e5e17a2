#include "core/QuorinData.h"

#include "core/Calendar.h"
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

constexpr std::array<std::string_view, 12> kNumberKeys = {
    "minutes",   "sessionMinutes", "longest",      "breaks",        "violations",     "lastCheck",
    "lastBreak", "pendingBreak",   "firstAllowed", "overtimeUntil", "overtimePasses", "overtimeMinutes",
};
constexpr std::array<std::string_view, 3> kFlagKeys = {"lastAllowed", "claude", "codex"};
constexpr std::array<std::string_view, 5> kDaySummaryKeys = {"minutes", "breaks", "violations", "longest",
                                                             "overtimePasses"};
constexpr std::array<std::string_view, 2> kAgents = {"claude", "codex"};
constexpr std::array<std::string_view, 2> kEvents = {"UserPromptSubmit", "PreToolUse"};

constexpr double kNumberLimit = 1e12;

template <std::size_t N> bool isOneOf(std::string_view text, const std::array<std::string_view, N>& names)
{
    for (const auto name : names) {
        if (text == name) {
            return true;
        }
    }
    return false;
}

// A JSON number (never a boolean) that is finite and lies in 0...1e12. The range is checked on
// the stored form, before anything converts it to another type.
bool isNumber(const JSONValue& value)
{
    if (const auto integer = value.intValue()) {
        return *integer >= 0 && *integer <= static_cast<std::int64_t>(kNumberLimit);
    }
    if (value.isDouble()) {
        const double number = value.doubleValue().value_or(-1.0);
        return std::isfinite(number) && number >= 0.0 && number <= kNumberLimit;
    }
    return false;
}

bool isDayValue(const JSONValue& value)
{
    const std::string* text = value.stringValue();
    return text != nullptr && isDay(*text);
}

[[noreturn]] void fail(std::string_view text)
{
    throw PolicyError::invalid(std::string(text));
}

void checkHistory(const JSONObject& history)
{
    for (const auto& [day, minutes] : history) {
        if (!isDay(day)) {
            fail("activity date");
        }
        if (!isNumber(minutes)) {
            fail("activity number");
        }
    }
}

void checkDayHistory(const JSONObject& dayHistory)
{
    for (const auto& [day, entry] : dayHistory) {
        if (!isDay(day)) {
            fail("activity date");
        }
        const JSONObject* summary = entry.objectValue();
        if (summary == nullptr) {
            fail("day history");
        }
        for (const auto key : kDaySummaryKeys) {
            const JSONValue* value = summary->get(key);
            if (value != nullptr && !isNumber(*value)) {
                fail("activity number");
            }
        }
    }
}

void checkAgentEvents(const JSONObject& agentEvents)
{
    for (const auto& [agent, entry] : agentEvents) {
        if (!isOneOf(agent, kAgents)) {
            fail("agent events");
        }
        const JSONObject* events = entry.objectValue();
        if (events == nullptr) {
            fail("agent events");
        }
        for (const auto& [event, time] : *events) {
            if (!isOneOf(event, kEvents)) {
                fail("agent event");
            }
            if (!isNumber(time)) {
                fail("activity number");
            }
        }
    }
}

} // namespace

JSONObject object(const std::filesystem::path& path)
{
    const auto bytes = FileUtil::readFile(path);
    if (!bytes) {
        throw std::system_error(bytes.error().code, std::generic_category(), bytes.error().message);
    }
    JSONValue value = JSON::parse(*bytes);
    JSONObject* result = value.objectValue();
    if (result == nullptr) {
        fail("saved data must be a JSON object");
    }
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
    for (const auto key : kNumberKeys) {
        const JSONValue* value = activity.get(key);
        if (value != nullptr && !isNumber(*value)) {
            fail("activity number");
        }
    }
    for (const auto key : kFlagKeys) {
        const JSONValue* value = activity.get(key);
        if (value != nullptr && !value->isBool()) {
            fail("activity flag");
        }
    }
    if (const JSONValue* date = activity.get("date"); date != nullptr && !isDayValue(*date)) {
        fail("activity date");
    }
    if (const JSONValue* history = activity.get("history")) {
        if (!history->isObject()) {
            fail("history");
        }
        checkHistory(*history->objectValue());
    }
    if (const JSONValue* dayHistory = activity.get("dayHistory")) {
        if (!dayHistory->isObject()) {
            fail("dayHistory");
        }
        checkDayHistory(*dayHistory->objectValue());
    }
    for (const auto key : {"agentEvents", "agentAllowedEvents"}) {
        if (const JSONValue* agentEvents = activity.get(key)) {
            const JSONObject* events = agentEvents->objectValue();
            if (events == nullptr) {
                fail("agent events");
            }
            checkAgentEvents(*events);
        }
    }
}

} // namespace tarnwell::core::QuorinData
