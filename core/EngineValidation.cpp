// Validation of the engine's two data files and the day roll-over of "activity.json".
// Nothing here reads or writes a file; the callers hold the activity lock where they write.

#include "core/ActivityFields.h"
#include "core/ActivityValues.h"
#include "core/Calendar.h"
#include "core/Engine.h"
#include "core/QuorinPolicy.h"
#include "core/ScheduleFields.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <string_view>

namespace tarnwell::core {

namespace {

using activity::isBoundedNumber;

// Whether a value of "state.json" satisfies the engine's rule for its field. Stricter than the
// application's decoding: the switches must be JSON booleans, the days JSON integers, and the two
// break timers bounded like every number in the data files.
bool passes(const schedule::Field& field, const JSONValue& value)
{
    using schedule::Holds;
    switch (field.holds) {
    case Holds::flag:
        return value.isBool();
    case Holds::clockTime:
        return value.isString() && schedule::isClockTime(*value.stringValue());
    case Holds::dayList: {
        const JSONValue::Array* array = value.arrayValue();
        if (array == nullptr) {
            return false;
        }
        std::vector<std::int64_t> days;
        for (const JSONValue& day : *array) {
            const std::optional<std::int64_t> number = day.intValue(); // 1.0 is no day
            if (!number) {
                return false;
            }
            days.push_back(*number);
        }
        return schedule::isDayList(days);
    }
    case Holds::minutes:
    case Holds::version:
        return value.isNumber() && schedule::inRange(field, *value.doubleValue());
    case Holds::moment:
        return isBoundedNumber(&value);
    }
    return false;
}

std::string engineMessage(const schedule::Field& field)
{
    switch (field.holds) {
    case schedule::Holds::dayList:
        return "Invalid working days";
    case schedule::Holds::version:
        return "Unsupported settings version";
    default:
        return "Invalid " + std::string(field.key);
    }
}

// The keys a roll-over carries into the new day, in this order; everything else of the old day goes
// to the histories or is dropped.
constexpr std::array<std::string_view, 7> keptAcrossDays{"lastBreak",    "pendingBreak", agentKeys[0],
                                                         agentKeys[1],   "agentEvents",  "agentAllowedEvents",
                                                         "overtimeUntil"};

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
        for (std::string_view key : activity::daySummaryKeys) {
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
    for (std::string_view key : keptAcrossDays) {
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
    // The rules in the engine's order (the version last, so a file of a newer version with a bad
    // value names the value); the first one broken is named.
    using schedule::Holds;
    for (const Holds holds :
         {Holds::flag, Holds::clockTime, Holds::dayList, Holds::minutes, Holds::moment, Holds::version}) {
        for (const schedule::Field& field : schedule::fields) {
            if (field.holds == holds && !passes(field, *merged.get(field.key))) {
                throw EngineError::value(engineMessage(field));
            }
        }
    }
    // What passes the engine's rules passes the application's too, so decoding cannot fail here.
    QuorinSchedule schedule = QuorinSchedule::decode(merged);
    return {std::move(schedule), std::move(merged)};
}

void TarnwellEngine::validateActivity(const JSONObject& object)
{
    const auto fault = activity::firstFault(object, activity::Order::engine);
    if (!fault) {
        return;
    }
    const std::string key(fault->key);
    switch (fault->problem) {
    case activity::Problem::number:
    case activity::Problem::flag:
    case activity::Problem::notAnObject:
    case activity::Problem::summaryNumber:
        throw EngineError::value("Invalid " + key);
    case activity::Problem::day:
    case activity::Problem::historyDay:
        throw EngineError::value("Invalid isoformat string");
    case activity::Problem::agentEvents:
        throw EngineError::value("Invalid agent events");
    case activity::Problem::agentEvent:
        throw EngineError::value("Invalid agent event");
    case activity::Problem::eventTime:
        throw EngineError::value("Invalid event timestamp");
    case activity::Problem::historyMinutes:
        throw EngineError::value("Invalid history minutes");
    case activity::Problem::daySummary:
        throw EngineError::value("Invalid day summary");
    }
    throw EngineError::value("Invalid " + key);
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
