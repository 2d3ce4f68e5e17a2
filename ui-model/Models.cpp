#include "ui-model/Models.h"

#include "core/AgentNames.h"

namespace tarnwell::uimodel {

using core::JSONObject;
using core::JSONValue;

namespace {

// The value rules. Each looks at one value (nullptr when the key is missing) and gives no value
// when it is of the wrong kind; the caller then keeps the field's initial value.

// A number that is not a boolean, as a double (integers converted). A text that spells a number
// is not a number.
std::optional<double> number(const JSONValue* value)
{
    if (value == nullptr || !value->isNumber()) {
        return std::nullopt;
    }
    return value->doubleValue();
}

// A boolean only; the numbers 0 and 1 are not booleans.
std::optional<bool> flag(const JSONValue* value)
{
    if (value == nullptr) {
        return std::nullopt;
    }
    return value->boolValue();
}

// A text, the empty text included.
std::optional<std::string> text(const JSONValue* value)
{
    if (value == nullptr || !value->isString()) {
        return std::nullopt;
    }
    return *value->stringValue();
}

// The entries of an object whose values are numbers; everything else is dropped.
std::map<std::string, double> stamps(const JSONValue* value)
{
    std::map<std::string, double> result;
    const JSONObject* object = value == nullptr ? nullptr : value->objectValue();
    if (object == nullptr) {
        return result;
    }
    for (const auto& [key, element] : *object) {
        if (const auto stamp = number(&element)) {
            result[key] = *stamp;
        }
    }
    return result;
}

template <typename T> void assign(T& field, const std::optional<T>& value)
{
    if (value) {
        field = *value;
    }
}

// The events rule: every agent key is kept (an entry that is not an object as an empty map).
std::map<std::string, std::map<std::string, double>> events(const JSONValue* value)
{
    std::map<std::string, std::map<std::string, double>> result;
    const JSONObject* object = value == nullptr ? nullptr : value->objectValue();
    if (object == nullptr) {
        return result;
    }
    for (const auto& [key, element] : *object) {
        result[key] = stamps(&element);
    }
    return result;
}

// The case whose raw value is exactly raw (case-sensitive); no value for any other text.
template <typename Case, std::size_t count>
std::optional<Case> caseFromRaw(const std::array<Case, count>& cases, std::string_view raw)
{
    for (const Case candidate : cases) {
        if (rawValue(candidate) == raw) {
            return candidate;
        }
    }
    return std::nullopt;
}

} // namespace

// ---------------------------------------------------------------------------------------------

namespace {

// The agent's entry of the core's name table; AgentID lists the agents in the table's order.
const core::AgentName& agentName(AgentID agent)
{
    static_assert(allAgentIDs.size() == core::agentNames.size());
    const auto index = static_cast<std::size_t>(agent);
    return core::agentNames[index < core::agentNames.size() ? index : 0];
}

} // namespace

std::string_view rawValue(AgentID agent)
{
    return agentName(agent).key;
}

std::string_view name(AgentID agent)
{
    return agentName(agent).displayName;
}

std::string_view symbol(AgentID agent)
{
    switch (agent) {
    case AgentID::claude:
        return "sparkle";
    case AgentID::codex:
        return "terminal";
    }
    return "sparkle";
}

std::optional<AgentID> agentIDFromRaw(std::string_view raw)
{
    return caseFromRaw(allAgentIDs, raw);
}

// ---------------------------------------------------------------------------------------------

ActivitySnapshot::DaySummary ActivitySnapshot::DaySummary::read(const JSONObject& dictionary)
{
    DaySummary summary;
    assign(summary.minutes, number(dictionary.get("minutes")));
    assign(summary.breaks, number(dictionary.get("breaks")));
    assign(summary.violations, number(dictionary.get("violations")));
    assign(summary.longest, number(dictionary.get("longest")));
    assign(summary.overtimePasses, number(dictionary.get("overtimePasses")));
    return summary;
}

ActivitySnapshot ActivitySnapshot::read(const JSONObject& dictionary)
{
    ActivitySnapshot snapshot;
    snapshot.date = text(dictionary.get("date"));
    assign(snapshot.minutes, number(dictionary.get("minutes")));
    assign(snapshot.breaks, number(dictionary.get("breaks")));
    assign(snapshot.violations, number(dictionary.get("violations")));
    assign(snapshot.longest, number(dictionary.get("longest")));
    assign(snapshot.sessionMinutes, number(dictionary.get("sessionMinutes")));
    snapshot.lastCheck = number(dictionary.get("lastCheck"));
    assign(snapshot.lastBreak, number(dictionary.get("lastBreak")));
    assign(snapshot.overtimeUntil, number(dictionary.get("overtimeUntil")));
    assign(snapshot.overtimePasses, number(dictionary.get("overtimePasses")));
    snapshot.firstAllowed = number(dictionary.get("firstAllowed"));

    // The week rule: the numbers of the list in order, other elements skipped; exactly seven
    // must remain, or the week stays seven zeros.
    if (const JSONValue* week = dictionary.get("week"); week != nullptr && week->isArray()) {
        std::vector<double> numbers;
        for (const JSONValue& element : *week->arrayValue()) {
            if (const auto value = number(&element)) {
                numbers.push_back(*value);
            }
        }
        if (numbers.size() == 7) {
            snapshot.week = std::move(numbers);
        }
    }

    if (const JSONObject* totals = dictionary.object("weekMetrics")) {
        snapshot.weekTotals = DaySummary::read(*totals);
    }

    // The history rule: only days whose value is an object are kept.
    if (const JSONObject* history = dictionary.object("dayHistory")) {
        for (const auto& [day, value] : *history) {
            if (const JSONObject* figures = value.objectValue()) {
                snapshot.dayHistory[day] = DaySummary::read(*figures);
            }
        }
    }

    snapshot.agentEvents = events(dictionary.get("agentEvents"));
    snapshot.agentAllowedEvents = events(dictionary.get("agentAllowedEvents"));
    return snapshot;
}

core::ActivityFigures ActivitySnapshot::metrics() const
{
    core::ActivityFigures figures{
        {"minutes", minutes},
        {"sessionMinutes", sessionMinutes},
        {"lastBreak", lastBreak},
        {"overtimeUntil", overtimeUntil},
    };
    if (lastCheck) {
        figures.emplace("lastCheck", *lastCheck);
    }
    return figures;
}

// ---------------------------------------------------------------------------------------------

AgentInfo AgentInfo::read(const JSONObject& dictionary)
{
    AgentInfo info;
    assign(info.detected, flag(dictionary.get("detected")));
    assign(info.installed, flag(dictionary.get("installed")));
    info.executable = text(dictionary.get("executable"));
    info.version = text(dictionary.get("version"));
    info.error = text(dictionary.get("error"));
    info.executableError = text(dictionary.get("executableError"));
    info.launcherWarning = text(dictionary.get("launcherWarning"));
    info.hooksEnabled = flag(dictionary.get("hooksEnabled"));
    info.hooksDisabledReason = text(dictionary.get("hooksDisabledReason"));
    assign(info.runtimeMissing, flag(dictionary.get("runtimeMissing")));
    assign(info.hooksChanged, flag(dictionary.get("hooksChanged")));
    assign(info.engineOutdated, flag(dictionary.get("engineOutdated")));
    assign(info.configuredAt, number(dictionary.get("configuredAt")));
    assign(info.lastCheckAt, number(dictionary.get("lastCheckAt")));
    assign(info.lastAllowedAt, number(dictionary.get("lastAllowedAt")));
    info.receivedEvents = stamps(dictionary.get("receivedEvents"));
    return info;
}

// ---------------------------------------------------------------------------------------------

IntegrationInfo IntegrationInfo::read(const JSONObject& dictionary)
{
    IntegrationInfo info;
    assign(info.busy, flag(dictionary.get("busy")));
    info.error = text(dictionary.get("error"));
    info.stateValid = flag(dictionary.get("stateValid"));
    info.reason = text(dictionary.get("reason"));
    assign(info.runtimeScriptExists, flag(dictionary.get("runtimeScriptExists")));
    info.engineId = text(dictionary.get("engineId"));
    if (info.engineId && info.engineId->empty()) {
        // The doctor writes "" when it could not identify the engine: that is no identifier, and
        // must never be recorded as the engine the hooks were migrated for.
        info.engineId.reset();
    }

    // The agents rule: only the two known keys with object values; a missing or mistyped
    // "agents" means no scan result at all.
    if (const JSONObject* agents = dictionary.object("agents")) {
        std::map<AgentID, AgentInfo> scanned;
        for (const auto& [key, value] : *agents) {
            const auto agent = agentIDFromRaw(key);
            const JSONObject* report = value.objectValue();
            if (agent && report != nullptr) {
                scanned[*agent] = AgentInfo::read(*report);
            }
        }
        info.agents = std::move(scanned);
    }

    // The connection rule: an agent is fine only when "success" is the boolean true.
    if (const JSONObject* results = dictionary.object("connectionResults")) {
        for (const auto& [key, value] : *results) {
            const auto agent = agentIDFromRaw(key);
            const JSONObject* result = value.objectValue();
            if (!agent || result == nullptr) {
                continue;
            }
            if (flag(result->get("success")) == true) {
                continue;
            }
            info.connectionErrors[*agent] = text(result->get("error")).value_or("Unknown error");
        }
    }

    if (const JSONObject* selfTest = dictionary.object("selfTest")) {
        info.selfTest = SelfTest{flag(selfTest->get("passed")).value_or(false)};
    }
    return info;
}

AgentInfo IntegrationInfo::agent(AgentID id) const
{
    if (agents) {
        if (const auto found = agents->find(id); found != agents->end()) {
            return found->second;
        }
    }
    return AgentInfo{};
}

// ---------------------------------------------------------------------------------------------

SetupProgress SetupProgress::read(const JSONObject& dictionary)
{
    SetupProgress progress;
    assign(progress.completed, flag(dictionary.get("completed")));
    assign(progress.skipped, flag(dictionary.get("skipped")));
    return progress;
}

// ---------------------------------------------------------------------------------------------

std::string_view rawValue(PlatformInfo::LoginStatus status)
{
    switch (status) {
    case PlatformInfo::LoginStatus::enabled:
        return "enabled";
    case PlatformInfo::LoginStatus::requiresApproval:
        return "requiresApproval";
    case PlatformInfo::LoginStatus::disabled:
        return "disabled";
    case PlatformInfo::LoginStatus::unavailable:
        return "unavailable";
    }
    return "unavailable";
}

std::optional<PlatformInfo::LoginStatus> loginStatusFromRaw(std::string_view raw)
{
    using LoginStatus = PlatformInfo::LoginStatus;
    return caseFromRaw(std::array{LoginStatus::enabled, LoginStatus::requiresApproval, LoginStatus::disabled,
                                  LoginStatus::unavailable},
                       raw);
}

// ---------------------------------------------------------------------------------------------

std::string OutsideChange::id() const
{
    // The shortest digits that read back as the same double, in plain notation ("1700000000.0",
    // "0.0001"), not the exponent form a bare shortest conversion picks whenever it is shorter
    // ("1.7e+09"); a whole number gets ".0". Locale-independent.
    return core::JSON::formatDouble(date) + "-" + summary;
}

// ---------------------------------------------------------------------------------------------

namespace {

constexpr bool tableInEnumerationOrder()
{
    for (std::size_t index = 0; index < dashboardSectionTable.size(); ++index) {
        if (dashboardSectionTable[index].section != allDashboardSections[index]) {
            return false;
        }
    }
    return dashboardSectionTable.size() == allDashboardSections.size();
}
static_assert(tableInEnumerationOrder(), "a section's row is found by its value");

} // namespace

const DashboardSectionInfo& info(DashboardSection section)
{
    const auto index = static_cast<std::size_t>(section);
    return index < dashboardSectionTable.size() ? dashboardSectionTable[index] : dashboardSectionTable[0];
}

std::string_view rawValue(DashboardSection section)
{
    return info(section).name;
}

std::string_view title(DashboardSection section)
{
    return info(section).title;
}

std::string_view symbol(DashboardSection section)
{
    return info(section).symbol;
}

std::string_view shortcut(DashboardSection section)
{
    return info(section).key;
}

std::optional<DashboardSection> dashboardSectionFromRaw(std::string_view raw)
{
    return caseFromRaw(allDashboardSections, raw);
}

std::optional<DashboardSection> dashboardSectionFromPage(std::string_view page)
{
    if (page == "stats") {
        return DashboardSection::report;
    }
    return dashboardSectionFromRaw(page);
}

std::string_view rawValue(DashboardSheet sheet)
{
    switch (sheet) {
    case DashboardSheet::coffeeBreak:
        return "coffeeBreak";
    case DashboardSheet::strike:
        return "strike";
    case DashboardSheet::badges:
        return "badges";
    case DashboardSheet::certificate:
        return "certificate";
    case DashboardSheet::overtimeNotice:
        return "overtimeNotice";
    }
    return "coffeeBreak";
}

std::optional<DashboardSheet> dashboardSheetFromRaw(std::string_view raw)
{
    return caseFromRaw(std::array{DashboardSheet::coffeeBreak, DashboardSheet::strike, DashboardSheet::badges,
                                  DashboardSheet::certificate, DashboardSheet::overtimeNotice},
                       raw);
}

} // namespace tarnwell::uimodel
