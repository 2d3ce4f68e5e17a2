// The per-event policy check with its time accounting, and the read-only snapshot of the same data.

#include "core/ActivityValues.h"
#include "core/QuorinPolicy.h"
#include "engine/Engine.h"

#include <string>

namespace tarnwell::engine {

using core::countsAsOvertimeAttempt;
using core::JSONObject;
using core::JSONValue;
using core::PolicyDecision;
using core::QuorinSchedule;

namespace {

// Sets obj[outer][agent][event] = t, creating the two inner objects where they are missing or hold
// something else.
void recordEvent(JSONObject& activity, std::string_view outer, std::string_view agent, std::string_view event,
                 double t)
{
    const JSONObject* existing = activity.object(outer);
    JSONObject byAgent = existing != nullptr ? *existing : JSONObject{};
    const JSONObject* existingEvents = byAgent.object(agent);
    JSONObject events = existingEvents != nullptr ? *existingEvents : JSONObject{};
    events.set(event, JSONValue::number(t));
    byAgent.set(agent, JSONValue(std::move(events)));
    activity.set(outer, JSONValue(std::move(byAgent)));
}

} // namespace

std::string TarnwellEngine::activityDay(Moment moment, const QuorinSchedule& schedule) const
{
    return schedule.activityDay(epochSeconds(moment), context.calendar).dayKey();
}

PolicyDecision TarnwellEngine::evaluate(const QuorinSchedule& schedule, const JSONObject& activity,
                                        Moment now) const
{
    return core::QuorinPolicy::evaluate(
        schedule, activity.number("minutes", 0), activity.number("sessionMinutes", 0),
        activity.number("overtimeUntil", 0), epochSeconds(now), context.calendar);
}

std::pair<QuorinSchedule, JSONObject> TarnwellEngine::loadState() const
{
    return validateState(readObject(stateFile(), defaults()));
}

TarnwellEngine::Today TarnwellEngine::loadToday(std::optional<Moment> now) const
{
    const Moment moment = now ? *now : context.now();
    auto [schedule, stateObject] = loadState();
    JSONObject activity = normalize(readObject(activityFile(), JSONObject{}), moment, schedule, stateObject);
    return Today{moment, std::move(schedule), std::move(stateObject), std::move(activity)};
}

std::optional<std::string> TarnwellEngine::check(std::string_view agent,
                                                 std::optional<std::string_view> event,
                                                 std::optional<Moment> now) const
{
    // A name outside the engine's lists would be written under "agentEvents" and make every later
    // check fail the activity validation, so it is refused before anything is touched.
    if (!isAgent(agent)) {
        throw EngineError::value("Unknown agent");
    }
    if (event && !isEvent(*event)) {
        throw EngineError::value("Unknown event");
    }
    return withActivityLock([&]() -> std::optional<std::string> {
        // The clock is read once the lock is held. Read before, a hook that waited for the lock
        // would record a time earlier than the previous holder's "lastCheck", and the next check
        // would count that interval a second time.
        auto [moment, schedule, stateObject, activity] = loadToday(now);
        const double t = epochSeconds(moment);

        // Agent time: the gap since the previous check of any agent, when that check was allowed and
        // lies at most the idle limit back. A clock that went back counts nothing.
        const JSONValue* lastCheckValue = activity.get("lastCheck");
        const double lastCheck =
            lastCheckValue != nullptr && lastCheckValue->isNumber() ? *lastCheckValue->doubleValue() : t;
        const double gap = t - lastCheck;
        const JSONValue* lastAllowed = activity.get("lastAllowed");
        if (gap >= 0 && gap <= core::QuorinPolicy::idleResetSeconds && lastAllowed != nullptr &&
            lastAllowed->isTruthy()) {
            activity.set("minutes", core::activity::grownMinutes(activity.number("minutes", 0), gap / 60));
            activity.set("sessionMinutes",
                         core::activity::grownMinutes(activity.number("sessionMinutes", 0), gap / 60));
        } else if (gap > core::QuorinPolicy::idleResetSeconds) {
            activity.set("sessionMinutes", JSONValue(0));
        }

        if (activity.number("sessionMinutes", 0) > activity.number("longest", 0)) {
            activity.set("longest", *activity.get("sessionMinutes"));
        } else {
            const JSONValue* longest = activity.get("longest");
            activity.set("longest", longest != nullptr ? JSONValue(*longest) : JSONValue(0));
        }

        const PolicyDecision decision = evaluate(schedule, activity, moment);
        if (decision.allowed()) {
            if (!activity.contains("firstAllowed")) {
                activity.set("firstAllowed", JSONValue::number(t));
            }
        } else if (countsAsOvertimeAttempt(*decision.kind)) {
            activity.set("violations", core::activity::grown(activity.get("violations"), 1));
        }

        activity.set("lastCheck", JSONValue::number(t));
        activity.set("lastAllowed", JSONValue(decision.allowed()));
        activity.set(agent, JSONValue(true));
        if (event) {
            recordEvent(activity, "agentEvents", agent, *event, t);
            if (decision.allowed()) {
                recordEvent(activity, "agentAllowedEvents", agent, *event, t);
            }
        }

        atomicJSON(activityFile(), JSONValue(std::move(activity)), 0600);
        return decision.message;
    });
}

TarnwellEngine::Snapshot TarnwellEngine::snapshot(std::optional<Moment> now) const
{
    auto [moment, schedule, stateObject, activity] = loadToday(now);
    validateActivity(activity);
    const PolicyDecision decision = evaluate(schedule, activity, moment);
    return Snapshot{std::move(stateObject), std::move(activity), decision.message};
}

} // namespace tarnwell::engine
