// Validation of the engine's two data files and the day roll-over of "activity.json".
// Nothing here reads or writes a file; the callers hold the activity lock where they write.

#include "core/ActivityValues.h"
#include "core/Calendar.h"
#include "core/Engine.h"
#include "core/QuorinPolicy.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <string_view>

namespace tarnwell::core {

namespace {

using activity::isBoundedNumber;

// "HH:MM" with hour 00-23 and minute 00-59, two ASCII digits each, nothing else.
bool isClockTime(const JSONValue* value)
{
    const std::string* text = value->stringValue();
    if (text == nullptr || text->size() != 5) {
        return false;
    }
    const std::string& s = *text;
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    if (!digit(s[0]) || !digit(s[1]) || s[2] != ':' || !digit(s[3]) || !digit(s[4])) {
        return false;
    }
    const bool hourOk = s[0] == '0' || s[0] == '1' || (s[0] == '2' && s[1] <= '3');
    return hourOk && s[3] <= '5';
}

bool isWorkingDays(const JSONValue* value)
{
    const JSONValue::Array* days = value->arrayValue();
    if (days == nullptr) {
        return false;
    }
    std::array<bool, 7> seen{};
    for (const JSONValue& day : *days) {
        const std::optional<std::int64_t> number = day.intValue();
        if (!number || *number < 0 || *number > 6 || seen[static_cast<std::size_t>(*number)]) {
            return false;
        }
        seen[static_cast<std::size_t>(*number)] = true;
    }
    return true;
}

bool isNumberWithin(const JSONValue* value, double low, double high)
{
    if (!value->isNumber()) {
        return false;
    }
    const double number = *value->doubleValue();
    return std::isfinite(number) && number >= low && number <= high;
}

const std::array<std::string_view, 12> activityNumberKeys{
    "minutes",   "sessionMinutes", "longest",      "breaks",        "violations",     "lastCheck",
    "lastBreak", "pendingBreak",   "firstAllowed", "overtimeUntil", "overtimePasses", "overtimeMinutes"};

const std::array<std::string_view, 5> daySummaryKeys{"minutes", "breaks", "violations", "longest",
                                                     "overtimePasses"};

void checkAgentEvents(const JSONValue& value)
{
    const JSONObject* agents = value.objectValue();
    if (agents == nullptr) {
        throw EngineError::value("Invalid agent events");
    }
    for (const auto& [agent, eventsValue] : *agents) {
        const JSONObject* events = eventsValue.objectValue();
        if (!TarnwellEngine::isAgent(agent) || events == nullptr) {
            throw EngineError::value("Invalid agent events");
        }
        for (const auto& [event, time] : *events) {
            if (!TarnwellEngine::isEvent(event)) {
                throw EngineError::value("Invalid agent event");
            }
            if (!isBoundedNumber(&time)) {
                throw EngineError::value("Invalid event timestamp");
            }
        }
    }
}

// The keys in ascending byte order, the latest 60 kept: with day keys, the 60 latest days in order.
JSONObject lastSixty(const JSONObject& object)
{
    std::vector<const JSONObject::Member*> members;
    members.reserve(object.size());
    for (const auto& member : object) {
        members.push_back(&member);
    }
    std::sort(members.begin(), members.end(),
              [](const JSONObject::Member* a, const JSONObject::Member* b) { return a->first < b->first; });
    constexpr std::size_t keep = 60;
    const std::size_t first = members.size() > keep ? members.size() - keep : 0;
    JSONObject result;
    for (std::size_t i = first; i < members.size(); ++i) {
        result.set(members[i]->first, members[i]->second);
    }
    return result;
}

JSONValue storedOrZero(const JSONObject& object, std::string_view key)
{
    const JSONValue* value = object.get(key);
    return value != nullptr ? *value : JSONValue(0);
}

// The activity object of a new day: the day's counters at 0, the old day filed into the
// histories, and the few keys that outlive a day carried over.
JSONObject rolledOver(const JSONObject& old, const std::string& day)
{
    const JSONObject* oldHistory = old.object("history");
    const JSONObject* oldDayHistory = old.object("dayHistory");
    JSONObject history = oldHistory != nullptr ? *oldHistory : JSONObject{};
    JSONObject dayHistory = oldDayHistory != nullptr ? *oldDayHistory : JSONObject{};

    if (const JSONValue* oldDate = old.get("date"); oldDate != nullptr && oldDate->isString()) {
        const std::string& oldDay = *oldDate->stringValue();
        history.set(oldDay, storedOrZero(old, "minutes"));
        JSONObject summary;
        for (std::string_view key : daySummaryKeys) {
            summary.set(key, storedOrZero(old, key));
        }
        dayHistory.set(oldDay, JSONValue(std::move(summary)));
    }

    JSONObject fresh;
    fresh.set("date", JSONValue(day));
    for (std::string_view key : {"minutes", "sessionMinutes", "breaks", "violations", "longest",
                                 "overtimePasses", "overtimeMinutes"}) {
        fresh.set(key, JSONValue(0));
    }
    fresh.set("history", JSONValue(lastSixty(history)));
    fresh.set("dayHistory", JSONValue(lastSixty(dayHistory)));
    for (std::string_view key : {"lastBreak", "pendingBreak", "claude", "codex", "agentEvents",
                                 "agentAllowedEvents", "overtimeUntil"}) {
        if (const JSONValue* kept = old.get(key)) {
            fresh.set(key, *kept);
        }
    }
    return fresh;
}

} // namespace

bool TarnwellEngine::isDay(std::string_view text)
{
    return core::isDay(text);
}

std::pair<QuorinSchedule, JSONObject> TarnwellEngine::validateState(const JSONObject& object)
{
    JSONObject merged = defaults();
    for (const auto& [key, value] : object) {
        if (merged.contains(key)) {
            merged.set(key, value);
        }
    }
    const auto at = [&merged](std::string_view key) -> const JSONValue* { return merged.get(key); };
    const auto invalid = [](std::string_view key) {
        return EngineError::value("Invalid " + std::string(key));
    };

    for (std::string_view key :
         {"workingEnabled", "limitEnabled", "breaksEnabled", "paused", "notifications"}) {
        if (!at(key)->isBool()) {
            throw invalid(key);
        }
    }
    for (std::string_view key : {"start", "end"}) {
        if (!isClockTime(at(key))) {
            throw invalid(key);
        }
    }
    if (!isWorkingDays(at("days"))) {
        throw EngineError::value("Invalid working days");
    }
    if (!isNumberWithin(at("dailyLimit"), 1, 1440)) {
        throw invalid("dailyLimit");
    }
    if (!isNumberWithin(at("breakEvery"), 1, 1440)) {
        throw invalid("breakEvery");
    }
    if (!isNumberWithin(at("breakLength"), 1, 120)) {
        throw invalid("breakLength");
    }
    for (std::string_view key : {"breakUntil", "snoozeUntil"}) {
        if (!isBoundedNumber(at(key))) {
            throw invalid(key);
        }
    }
    if (!at("version")->isNumber() || *at("version")->doubleValue() != 1.0) {
        throw EngineError::value("Unsupported settings version");
    }

    QuorinSchedule schedule;
    schedule.version = 1;
    schedule.workingEnabled = *at("workingEnabled")->boolValue();
    schedule.start = *at("start")->stringValue();
    schedule.end = *at("end")->stringValue();
    schedule.days.clear();
    for (const JSONValue& day : *at("days")->arrayValue()) {
        schedule.days.push_back(*day.intValue());
    }
    schedule.limitEnabled = *at("limitEnabled")->boolValue();
    schedule.dailyLimit = *at("dailyLimit")->doubleValue();
    schedule.breaksEnabled = *at("breaksEnabled")->boolValue();
    schedule.breakEvery = *at("breakEvery")->doubleValue();
    schedule.breakLength = *at("breakLength")->doubleValue();
    schedule.paused = *at("paused")->boolValue();
    schedule.breakUntil = *at("breakUntil")->doubleValue();
    schedule.snoozeUntil = *at("snoozeUntil")->doubleValue();
    schedule.notifications = *at("notifications")->boolValue();
    return {std::move(schedule), std::move(merged)};
}

void TarnwellEngine::validateActivity(const JSONObject& object)
{
    for (std::string_view key : activityNumberKeys) {
        if (const JSONValue* value = object.get(key); value != nullptr && !isBoundedNumber(value)) {
            throw EngineError::value("Invalid " + std::string(key));
        }
    }
    for (std::string_view key : {"lastAllowed", "claude", "codex"}) {
        if (const JSONValue* value = object.get(key); value != nullptr && !value->isBool()) {
            throw EngineError::value("Invalid " + std::string(key));
        }
    }
    if (const JSONValue* date = object.get("date");
        date != nullptr && (!date->isString() || !isDay(*date->stringValue()))) {
        throw EngineError::value("Invalid isoformat string");
    }
    for (std::string_view key : {"agentEvents", "agentAllowedEvents"}) {
        if (const JSONValue* value = object.get(key)) {
            checkAgentEvents(*value);
        }
    }
    for (std::string_view key : {"history", "dayHistory"}) {
        if (const JSONValue* value = object.get(key); value != nullptr && !value->isObject()) {
            throw EngineError::value("Invalid " + std::string(key));
        }
    }
    if (const JSONObject* history = object.object("history")) {
        for (const auto& [day, minutes] : *history) {
            if (!isDay(day)) {
                throw EngineError::value("Invalid isoformat string");
            }
            if (!isBoundedNumber(&minutes)) {
                throw EngineError::value("Invalid history minutes");
            }
        }
    }
    if (const JSONObject* dayHistory = object.object("dayHistory")) {
        for (const auto& [day, summaryValue] : *dayHistory) {
            if (!isDay(day)) {
                throw EngineError::value("Invalid isoformat string");
            }
            const JSONObject* summary = summaryValue.objectValue();
            if (summary == nullptr) {
                throw EngineError::value("Invalid day summary");
            }
            for (std::string_view key : daySummaryKeys) {
                if (const JSONValue* value = summary->get(key); value != nullptr && !isBoundedNumber(value)) {
                    throw EngineError::value("Invalid " + std::string(key));
                }
            }
        }
    }
}

JSONObject TarnwellEngine::normalize(JSONObject stored, Moment now, const QuorinSchedule& state,
                                     const JSONObject& stateObject) const
{
    validateActivity(stored);
    const double t = epochSeconds(now);
    const std::string today = activityDay(now, state);

    // The activity day never moves back, so a clock set back a little keeps counting into the day
    // already begun. A stored day more than one civil day ahead cannot come from a time-zone change;
    // it is stale (a clock that was far off, or a hand edit) and would otherwise stop every future
    // roll-over, so it is rolled over like a past day.
    std::string day = today;
    const JSONValue* date = stored.get("date");
    if (date != nullptr && date->isString() && *date->stringValue() > today) {
        const std::optional<CivilDate> todayDate = CivilDate::fromDayKey(today);
        const std::string tomorrow = todayDate ? todayDate->addingDays(1).dayKey() : today;
        if (*date->stringValue() <= tomorrow) {
            day = *date->stringValue();
        }
    }

    const bool sameDay = date != nullptr && date->isString() && *date->stringValue() == day;
    JSONObject activity = sameDay ? std::move(stored) : rolledOver(stored, day);

    // Settle a break that has ended since the engine last looked. The settings' "breakUntil" is the
    // announced break; once the application clears it, the copy kept in "pendingBreak" still lets
    // the engine settle it.
    JSONValue pending(0);
    if (const JSONValue* announced = stateObject.get("breakUntil");
        announced != nullptr && announced->isTruthy()) {
        pending = *announced;
    } else if (const JSONValue* kept = activity.get("pendingBreak")) {
        pending = *kept;
    }
    const double pendingTime = pending.doubleValue().value_or(0);
    if (pending.isTruthy() && t >= pendingTime && pendingTime > activity.number("lastBreak", 0)) {
        if (state.activityDay(pendingTime, context.calendar).dayKey() == day) {
            activity.set("breaks", activity::grown(activity.get("breaks"), 1));
        }
        activity.set("sessionMinutes", JSONValue(0));
        activity.set("lastBreak", pending);
        activity.set("lastAllowed", JSONValue(false));
    }
    activity.set("pendingBreak", pending);

    // A gap of more than the idle limit since the last check ends the session.
    if (const JSONValue* lastCheck = activity.get("lastCheck");
        lastCheck != nullptr && lastCheck->isNumber()) {
        if (t - *lastCheck->doubleValue() > QuorinPolicy::idleResetSeconds) {
            activity.set("sessionMinutes", JSONValue(0));
        }
    }
    return activity;
}

} // namespace tarnwell::core
