// The change texts and the refresh's decisions about migrations and overtime warnings.

#include "ui-model/Upkeep.h"

#include "ui-model/Format.h"
#include "ui-model/WholeNumbers.h"

#include <algorithm>
#include <array>

namespace tarnwell::uimodel {

namespace ScheduleChange {

namespace {

// Gives the same text as the Hours row of ScheduleSummary, so a change message and the summary
// show working hours alike.
std::string hours(const core::QuorinSchedule& schedule, const LocaleInfo& locale,
                  const core::Calendar& calendar)
{
    return Format::time(schedule.start, locale, calendar) + " – " +
           Format::time(schedule.end, locale, calendar);
}

// The new days in Monday-first order, named by the locale's short weekday names. Numbers outside
// 0 to 6 are never named.
std::string dayNames(const std::vector<std::int64_t>& days, const LocaleInfo& locale)
{
    // These numbers also index weekdayShort, which therefore has to start with Sunday at 0. Input
    // {0, 5, 1, 1} names Monday, Friday and Sunday, once each.
    static constexpr std::array<int, 7> mondayFirst{1, 2, 3, 4, 5, 6, 0};
    std::string names;
    for (const int day : mondayFirst) {
        if (std::find(days.begin(), days.end(), day) == days.end()) {
            continue;
        }
        if (!names.empty()) {
            names += ", ";
        }
        names += locale.weekdayShort[static_cast<std::size_t>(day)];
    }
    return names;
}

// Comparing sets makes order and repeats irrelevant: {1, 2, 2} equals {2, 1}. Out-of-range numbers
// still count, so adding a 9 is seen as a change.
std::set<std::int64_t> asSet(const std::vector<std::int64_t>& days)
{
    return {days.begin(), days.end()};
}

} // namespace

// Compares the schedules field by field and adds a lower-case phrase for each difference found, in
// a fixed order; sentence() joins them and adds the capital. For a rule with a switch, flipping
// the switch takes the first branch and hides other edits to that rule. Edits to a rule that stays
// off are not reported at all. An empty result means no reportable change.
std::vector<std::string> summary(const core::QuorinSchedule& before, const core::QuorinSchedule& after,
                                 const LocaleInfo& locale, const core::Calendar& calendar)
{
    std::vector<std::string> phrases;

    if (before.paused != after.paused) {
        phrases.emplace_back(after.paused ? "agents paused" : "agents resumed");
    }

    if (before.workingEnabled != after.workingEnabled) {
        phrases.push_back(after.workingEnabled
                              ? "working hours turned on (" + hours(after, locale, calendar) + ")"
                              : "working hours turned off");
    } else if (after.workingEnabled && (before.start != after.start || before.end != after.end)) {
        phrases.push_back("working hours changed to " + hours(after, locale, calendar));
    }

    // Unlike the start and end times, the days are compared whether or not working hours are on.
    if (asSet(before.days) != asSet(after.days)) {
        const std::string names = dayNames(after.days, locale);
        // A list of only out-of-range numbers names no day either.
        phrases.push_back(names.empty() ? "all working days removed" : "working days changed to " + names);
    }

    // Going from off at 240 to on at 360 gives one phrase, which already names the new limit. The
    // second branch is for a limit that was on before and after.
    if (before.limitEnabled != after.limitEnabled) {
        phrases.push_back(after.limitEnabled
                              ? "daily limit turned on (" + Format::minutes(after.dailyLimit) + ")"
                              : "daily limit turned off");
    } else if (after.limitEnabled && before.dailyLimit != after.dailyLimit) {
        phrases.push_back("daily limit changed to " + Format::minutes(after.dailyLimit));
    }

    if (before.breaksEnabled != after.breaksEnabled) {
        phrases.emplace_back(after.breaksEnabled ? "break reminders turned on"
                                                 : "break reminders turned off");
    } else if (after.breaksEnabled &&
               (before.breakEvery != after.breakEvery || before.breakLength != after.breakLength)) {
        // The length comes from a file others may edit: the whole-number conversion saturates.
        phrases.push_back("breaks changed to " + std::to_string(fractionDropped(after.breakLength)) +
                          " min every " + Format::minutes(after.breakEvery));
    }

    // A later moment reads as a changed timer; a move to an earlier one, such as a reset to 0,
    // reads as an ended break.
    if (before.breakUntil != after.breakUntil) {
        phrases.emplace_back(after.breakUntil > before.breakUntil ? "break timer changed" : "break ended");
    }

    if (before.snoozeUntil != after.snoozeUntil) {
        phrases.emplace_back("break reminder snoozed");
    }

    if (before.notifications != after.notifications) {
        phrases.emplace_back(after.notifications ? "notifications turned on" : "notifications turned off");
    }

    return phrases;
}

// Expects phrases in the form summary() gives: "agents paused" and "daily limit turned off" become
// "Agents paused; daily limit turned off." An empty list still yields a full sentence, so the
// caller needs no special case.
std::string sentence(const std::vector<std::string>& phrases)
{
    if (phrases.empty()) {
        return "Schedule file rewritten with the same settings.";
    }
    std::string text;
    for (const std::string& phrase : phrases) {
        if (!text.empty()) {
            text += "; ";
        }
        text += phrase;
    }
    // Every phrase starts with an ASCII letter; upper-casing leaves any other byte alone.
    if (!text.empty() && text[0] >= 'a' && text[0] <= 'z') {
        text[0] = static_cast<char>(text[0] - 'a' + 'A');
    }
    return text + ".";
}

} // namespace ScheduleChange

namespace HookTamper {

// Reports agents that had hooks before, have none now, and were not disconnected by the user. The
// caller supplies the earlier state, since nothing is remembered here. Results follow the order of
// allAgentIDs.
std::vector<Change> changes(const std::set<AgentID>& previouslyInstalled, const IntegrationInfo& latest,
                            const std::set<AgentID>& disconnectedByUser)
{
    std::vector<Change> result;
    // Before a scan has run, missing hooks prove nothing, so no change is reported.
    if (!latest.scanned()) {
        return result;
    }
    for (const AgentID agent : allAgentIDs) {
        if (!previouslyInstalled.contains(agent) || disconnectedByUser.contains(agent)) {
            continue;
        }
        const AgentInfo info = latest.agent(agent);
        // An installed agent has lost nothing. An error, a missing runtime or an outdated engine
        // is another possible reason for not being installed, so in those cases no outside change
        // is claimed.
        if (info.installed || info.error || info.runtimeMissing || info.engineOutdated) {
            continue;
        }
        result.push_back(
            {agent, std::string(name(agent)) + (info.hooksChanged ? " hooks were changed outside Tarnwell"
                                                                  : " hooks were removed outside Tarnwell")});
    }
    return result;
}

} // namespace HookTamper

namespace EngineMigration {

// Lists the agents whose hooks still belong to an older engine. Once the caller records the
// current identifier as migrated, later calls with that identifier return nothing, so a migration
// is not repeated on each refresh. With no recorded identifier the comparison is skipped and the
// outdated agents are listed.
std::vector<AgentID> agents(const IntegrationInfo& integration,
                            const std::optional<std::string>& lastMigratedEngine)
{
    std::vector<AgentID> result;
    // An empty identifier is what a doctor run writes when it could not identify the engine;
    // recording it as migrated would hide the next real change.
    if (!integration.engineId || integration.engineId->empty()) {
        return result;
    }
    if (lastMigratedEngine && *lastMigratedEngine == *integration.engineId) {
        return result;
    }
    for (const AgentID agent : allAgentIDs) {
        if (integration.agent(agent).engineOutdated) {
            result.push_back(agent);
        }
    }
    return result;
}

// The returned views point at string literals, so callers may keep them without copying.
std::string_view followUp(AgentID agent)
{
    switch (agent) {
    case AgentID::claude:
        return "Hooks updated. Restart Claude Code, then send a prompt that uses a tool to confirm "
               "protection.";
    case AgentID::codex:
        return "Hooks updated. Restart Codex, open /hooks, and trust both Tarnwell hooks. Then send a prompt "
               "that "
               "uses a local tool to confirm protection. Cloud sessions aren’t covered.";
    }
    return {};
}

} // namespace EngineMigration

namespace OvertimeWarning {

// Due while the time left is above 0 and at most lead: a pass exactly lead away qualifies, one
// that has just ended does not. The caller must remember the end moment it warned for, which
// limits the warning to one per end moment; extending a pass changes that moment and allows a new
// warning. A NaN time left fails both range tests and gives false.
bool isDue(double overtimeUntil, double now, double alreadyWarnedFor)
{
    const double remaining = overtimeUntil - now;
    return overtimeUntil != alreadyWarnedFor && remaining > 0 && remaining <= lead;
}

} // namespace OvertimeWarning

} // namespace tarnwell::uimodel
