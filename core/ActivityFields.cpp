/*
 * Looks for the first fault in a stored activity and returns the kind of problem with the key it
 * concerns, or nothing when all is in order. The `fields` table says what each key holds, and
 * every pass walks that table, picking out the kinds it handles. Plain values are checked first,
 * then the nested agent events and histories. A missing key is no fault, and keys outside the
 * table are not looked at. The engine and reader orders make the same checks, so they differ only
 * in which of several faults is reported, not in whether one is found.
 */
#include "core/ActivityFields.h"

#include "core/ActivityValues.h"
#include "core/Calendar.h"

namespace tarnwell::core::activity {

namespace {

// The type is tested first, because only a string can be handed to isDay.
bool holdsDay(const JSONValue& value)
{
    const std::string* text = value.stringValue();
    return text != nullptr && isDay(*text);
}

bool fits(const JSONValue& value, Holds holds)
{
    switch (holds) {
    case Holds::number:
        return isBoundedNumber(&value);
    case Holds::flag:
        return value.isBool();
    case Holds::day:
        return holdsDay(value);
    case Holds::agentEvents:
    case Holds::minutesByDay:
    case Holds::summaryByDay:
        return value.isObject();
    }
    // A kind outside the cases above fits nothing, so it would be reported rather than accepted.
    return false;
}

Problem problemOf(Holds holds)
{
    switch (holds) {
    case Holds::number:
        return Problem::number;
    case Holds::flag:
        return Problem::flag;
    case Holds::day:
        return Problem::day;
    case Holds::agentEvents:
    case Holds::minutesByDay:
    case Holds::summaryByDay:
        break;
    }
    return Problem::notAnObject;
}

// The first key holding `holds` whose value does not fit, in table order.
std::optional<Fault> firstMisfit(const JSONObject& activity, Holds holds)
{
    for (const Field& field : fields) {
        if (field.holds != holds) {
            continue;
        }
        // Absent keys pass; only a value that is present can misfit.
        if (const JSONValue* value = activity.get(field.key); value != nullptr && !fits(*value, holds)) {
            return Fault{problemOf(holds), field.key};
        }
    }
    return std::nullopt;
}

// The members of one agent-events object (which is an object).
std::optional<Fault> agentEventsFault(const JSONObject& byAgent, std::string_view key)
{
    // Each fault carries the outer field's key, not the agent or event inside it. A value such as
    // {"claude": 5} gives agentEvents, an unknown event name gives agentEvent, and a time that is
    // no bounded number gives eventTime.
    for (const auto& [agent, eventsValue] : byAgent) {
        const JSONObject* events = eventsValue.objectValue();
        if (!isAgentName(agent) || events == nullptr) {
            return Fault{Problem::agentEvents, key};
        }
        for (const auto& [event, time] : *events) {
            if (!isHookEventName(event)) {
                return Fault{Problem::agentEvent, key};
            }
            if (!isBoundedNumber(&time)) {
                return Fault{Problem::eventTime, key};
            }
        }
    }
    return std::nullopt;
}

// Both agent-events keys, each checked whole before the next.
std::optional<Fault> allAgentEventsFaults(const JSONObject& activity)
{
    for (const Field& field : fields) {
        if (field.holds != Holds::agentEvents) {
            continue;
        }
        if (const JSONValue* value = activity.get(field.key)) {
            const JSONObject* byAgent = value->objectValue();
            // The passes over plain values skip this kind, so the type has to be checked here
            // before the members are read.
            if (byAgent == nullptr) {
                return Fault{Problem::agentEvents, field.key};
            }
            if (auto fault = agentEventsFault(*byAgent, field.key)) {
                return fault;
            }
        }
    }
    return std::nullopt;
}

// The members of one history object (which is an object).
std::optional<Fault> historyFault(const JSONObject& byDay, const Field& field)
{
    for (const auto& [day, value] : byDay) {
        // The day key is judged before its value, so an entry with both wrong is reported as
        // historyDay.
        if (!isDay(day)) {
            return Fault{Problem::historyDay, field.key};
        }
        // One kind of history maps a day to a plain number, the other maps it to a summary object;
        // the checks after this block apply to summaries only.
        if (field.holds == Holds::minutesByDay) {
            if (!isBoundedNumber(&value)) {
                return Fault{Problem::historyMinutes, field.key};
            }
            continue;
        }
        const JSONObject* summary = value.objectValue();
        if (summary == nullptr) {
            return Fault{Problem::daySummary, field.key};
        }
        // Only the known summary keys are examined: a missing one passes and an extra one is
        // ignored. The fault names the key inside the summary, unlike the other history faults,
        // which name the field.
        for (const std::string_view key : daySummaryKeys) {
            if (const JSONValue* number = summary->get(key); number != nullptr && !isBoundedNumber(number)) {
                return Fault{Problem::summaryNumber, key};
            }
        }
    }
    return std::nullopt;
}

bool isHistory(const Field& field)
{
    return field.holds == Holds::minutesByDay || field.holds == Holds::summaryByDay;
}

} // namespace

// Plain values go kind by kind, not straight down the table: a bad number is reported before a bad
// flag even if the flag's row comes first.
std::optional<Fault> firstFault(const JSONObject& activity, Order order)
{
    for (const Holds holds : {Holds::number, Holds::flag, Holds::day}) {
        if (auto fault = firstMisfit(activity, holds)) {
            return fault;
        }
    }
    if (order == Order::engine) {
        if (auto fault = allAgentEventsFaults(activity)) {
            return fault;
        }
        // Both histories' types first, then their members.
        for (const Field& field : fields) {
            // This separate pass changes which fault wins. If the first history has an invalid day
            // and the second is a number, the engine order reports the second as notAnObject,
            // while the reader order reports the first as historyDay.
            if (const JSONValue* value = activity.get(field.key);
                isHistory(field) && value && !value->isObject()) {
                return Fault{Problem::notAnObject, field.key};
            }
        }
    }
    for (const Field& field : fields) {
        // Rows of other kinds and absent histories both end up as nullptr here and are skipped
        // together.
        const JSONValue* value = isHistory(field) ? activity.get(field.key) : nullptr;
        if (value == nullptr) {
            continue;
        }
        const JSONObject* byDay = value->objectValue();
        // Reached with a wrong type only in reader order, since the engine order has already
        // returned for it above.
        if (byDay == nullptr) {
            return Fault{Problem::notAnObject, field.key};
        }
        if (auto fault = historyFault(*byDay, field)) {
            return fault;
        }
    }
    // The reader order leaves agent events until last, so any history fault hides them.
    if (order == Order::reader) {
        return allAgentEventsFaults(activity);
    }
    return std::nullopt;
}

} // namespace tarnwell::core::activity
