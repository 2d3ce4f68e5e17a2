// Validation of the engine's two data files and the day roll-over of "activity.json".
// Nothing here reads or writes a file; the callers hold the activity lock where they write.

#include "core/ActivityDay.h"
#include "core/ActivityFields.h"
#include "core/ActivityValues.h"
#include "core/Calendar.h"
#include "core/QuorinPolicy.h"
#include "core/ScheduleFields.h"
#include "engine/Engine.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <string_view>

namespace tarnwell::engine {

using core::JSONObject;
using core::JSONValue;
using core::QuorinSchedule;

namespace {

using core::activity::isBoundedNumber;

// Whether a value of "state.json" satisfies the engine's rule for its field. Stricter than the
// application's decoding: the switches must be JSON booleans, the days JSON integers, and the two
// break timers bounded like every number in the data files.
bool passes(const core::schedule::Field& field, const JSONValue& value)
{
    using core::schedule::Holds;
    switch (field.holds) {
    case Holds::flag:
        return value.isBool();
    case Holds::clockTime:
        return value.isString() && core::schedule::isClockTime(*value.stringValue());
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
        return core::schedule::isDayList(days);
    }
    case Holds::minutes:
    case Holds::version:
        return value.isNumber() && core::schedule::inRange(field, *value.doubleValue());
    case Holds::moment:
        return isBoundedNumber(&value);
    }
    return false;
}

std::string engineMessage(const core::schedule::Field& field)
{
    switch (field.holds) {
    case core::schedule::Holds::dayList:
        return "Invalid working days";
    case core::schedule::Holds::version:
        return "Unsupported settings version";
    default:
        return "Invalid " + std::string(field.key);
    }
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
    using core::schedule::Holds;
    for (const Holds holds :
         {Holds::flag, Holds::clockTime, Holds::dayList, Holds::minutes, Holds::moment, Holds::version}) {
        for (const core::schedule::Field& field : core::schedule::fields) {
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
    const auto fault = core::activity::firstFault(object, core::activity::Order::engine);
    if (!fault) {
        return;
    }
    const std::string key(fault->key);
    switch (fault->problem) {
    case core::activity::Problem::number:
    case core::activity::Problem::flag:
    case core::activity::Problem::notAnObject:
    case core::activity::Problem::summaryNumber:
        throw EngineError::value("Invalid " + key);
    case core::activity::Problem::day:
    case core::activity::Problem::historyDay:
        throw EngineError::value("Invalid isoformat string");
    case core::activity::Problem::agentEvents:
        throw EngineError::value("Invalid agent events");
    case core::activity::Problem::agentEvent:
        throw EngineError::value("Invalid agent event");
    case core::activity::Problem::eventTime:
        throw EngineError::value("Invalid event timestamp");
    case core::activity::Problem::historyMinutes:
        throw EngineError::value("Invalid history minutes");
    case core::activity::Problem::daySummary:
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

    // The activity day never moves back (a clock set back a little keeps counting into the day
    // already begun), and a stale day far ahead rolls over like a past one.
    const std::string day = core::activity::activityDay(stored, today);
    JSONObject activity = core::activity::onDay(std::move(stored), day);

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
            activity.set("breaks", core::activity::grown(activity.get("breaks"), 1));
        }
        activity.set("sessionMinutes", JSONValue(0));
        activity.set("lastBreak", pending);
        activity.set("lastAllowed", JSONValue(false));
    }
    activity.set("pendingBreak", pending);

    // A gap of more than the idle limit since the last check ends the session.
    if (const JSONValue* lastCheck = activity.get("lastCheck");
        lastCheck != nullptr && lastCheck->isNumber()) {
        if (t - *lastCheck->doubleValue() > core::QuorinPolicy::idleResetSeconds) {
            activity.set("sessionMinutes", JSONValue(0));
        }
    }
    return activity;
}

} // namespace tarnwell::engine
