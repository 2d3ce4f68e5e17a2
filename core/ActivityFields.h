#pragma once
// What "activity.json" holds: one table of its checked keys and what each must hold, and the one
// check over it. The engine's validation and the application's reader both run that check; they
// differ only in the order in which they look at the groups of keys and in how they word what
// they find, so the rules themselves cannot drift apart.

#include "core/AgentNames.h"
#include "core/JSONValue.h"

#include <array>
#include <optional>
#include <string_view>

namespace tarnwell::core::activity {

// What a key holds.
enum class Holds
{
    number,       // a number in 0...1e12 (isBoundedNumber)
    flag,         // a JSON boolean
    day,          // a day key "YYYY-MM-DD" (isDay)
    agentEvents,  // agent name -> (event name -> number)
    minutesByDay, // day key -> number ("history")
    summaryByDay, // day key -> day summary ("dayHistory")
};

struct Field
{
    std::string_view key;
    Holds holds;
};

// Every key either reader checks; keys outside the table are allowed and not looked at. Within
// one kind, in the order both check them.
inline constexpr std::array<Field, 20> fields{{
    {"minutes", Holds::number},
    {"sessionMinutes", Holds::number},
    {"longest", Holds::number},
    {"breaks", Holds::number},
    {"violations", Holds::number},
    {"lastCheck", Holds::number},
    {"lastBreak", Holds::number},
    {"pendingBreak", Holds::number},
    {"firstAllowed", Holds::number},
    {"overtimeUntil", Holds::number},
    {"overtimePasses", Holds::number},
    {"overtimeMinutes", Holds::number},
    {"lastAllowed", Holds::flag},
    {agentKeys[0], Holds::flag}, // an event of that agent has been checked
    {agentKeys[1], Holds::flag},
    {"date", Holds::day},
    {"agentEvents", Holds::agentEvents},
    {"agentAllowedEvents", Holds::agentEvents},
    {"history", Holds::minutesByDay},
    {"dayHistory", Holds::summaryByDay},
}};

// The keys of a day summary in "dayHistory", in the order a roll-over writes them; each a number.
inline constexpr std::array<std::string_view, 5> daySummaryKeys{"minutes", "breaks", "violations", "longest",
                                                                "overtimePasses"};

// What is wrong, and the key it concerns (a key of the table, or of a day summary).
enum class Problem
{
    number,         // a number key that is not a bounded number
    flag,           // a flag key that is not a boolean
    day,            // "date" that is not a day key
    notAnObject,    // a history key that is not an object
    agentEvents,    // an agent-events key that is not an object, or a member that is not a known
                    // agent holding an object
    agentEvent,     // an event name that is not a hook event
    eventTime,      // an event time that is not a bounded number
    historyDay,     // a history member whose name is not a day key
    historyMinutes, // a "history" value that is not a bounded number
    daySummary,     // a "dayHistory" value that is not an object
    summaryNumber,  // a day-summary key that is not a bounded number
};

struct Fault
{
    Problem problem;
    std::string_view key;
};

// The order in which the groups are checked: the engine looks at the agent events before the
// histories (and at both histories' types before their members); the application's reader looks
// at the histories one after the other and at the agent events last.
enum class Order
{
    engine,
    reader
};

// The first fault of the activity object in that order, or absent when it holds none.
[[nodiscard]] std::optional<Fault> firstFault(const JSONObject& activity, Order order);

} // namespace tarnwell::core::activity
