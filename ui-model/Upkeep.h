#pragma once
// Watching what others change behind the application's back: the schedule file and the hooks in
// the agents' settings. Each noticed change becomes one plain sentence, kept in a short log
// ("notices.json" in the data folder) whose newest entry the Home page shows. Also the two related
// decisions of the store's refresh: which agents need their hooks rewritten after the engine
// changed, and whether the "overtime ends soon" warning is due. Only NoticeLog touches files.

#include "core/Calendar.h"
#include "core/QuorinSchedule.h"
#include "ui-model/LocaleInfo.h"
#include "ui-model/Models.h"

#include <cstddef>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace tarnwell::uimodel {

// "notices.json": a JSON array of {"date": seconds since 1970, "summary": text}, newest first, at
// most `limit` entries, pretty-printed with sorted keys, mode 0600.
namespace NoticeLog {

inline constexpr std::size_t limit = 50;

enum class LoadOutcome
{
    missing, // no file (or no folder)
    loaded,  // read and decoded
    damaged  // there, but unreadable or not a list of well-formed entries
};

struct Loaded
{
    std::vector<OutsideChange> changes;
    LoadOutcome outcome = LoadOutcome::missing;
};

// The log, newest first (a stable sort, so equal dates keep their file order), at most `limit`
// entries. A file that cannot be read or holds anything but well-formed entries (one bad entry is
// enough) gives an empty log with the outcome `damaged`; it stays on disk until save() sets it
// aside. Never throws.
[[nodiscard]] Loaded read(const std::string& path);
// The changes of read(); what the dashboard shows.
[[nodiscard]] std::vector<OutsideChange> load(const std::string& path);

// The added entries followed by the current ones, sorted newest first with the same stable sort
// (so an added entry comes before an older one of the same date), at most `limit`.
[[nodiscard]] std::vector<OutsideChange> appending(const std::vector<OutsideChange>& added,
                                                   const std::vector<OutsideChange>& current);

// Writes the first `limit` entries in the given order (no sorting) by atomic replacement, mode
// 0600. A damaged log already at path is first renamed to "notices.unreadable-<whole seconds of
// now>.json" beside it (see setAside), so that no entry a person might still recover is
// overwritten. Throws std::system_error when setting aside, writing or replacing fails (the old
// file then stays in place and no temporary file is left) and std::invalid_argument for a date
// that is not a finite number (nothing is written).
void save(const std::vector<OutsideChange>& changes, const std::string& path, double now);

// Renames the file at path to "notices.unreadable-<whole seconds of now>.json" in the same folder
// ("-2", "-3", ... before ".json" when that name is taken), mode 0600, and returns the new path.
// Throws std::system_error when renaming fails.
std::string setAside(const std::string& path, double now);

} // namespace NoticeLog

// The phrases that describe how a schedule changed, and the sentence made of them.
namespace ScheduleChange {

// Up to eight lower-case phrases without a final stop, in a fixed order: pause, working hours,
// working days, daily limit, breaks, break timer, snooze, notifications. The new values are shown,
// times and weekday names in the given locale. The version is not compared.
[[nodiscard]] std::vector<std::string> summary(const core::QuorinSchedule& before,
                                               const core::QuorinSchedule& after, const LocaleInfo& locale,
                                               const core::Calendar& calendar);

// "Schedule file rewritten with the same settings." for no phrases; otherwise the phrases joined
// by "; " with the first letter upper-cased and a full stop.
[[nodiscard]] std::string sentence(const std::vector<std::string>& phrases);

} // namespace ScheduleChange

// Which agents lost their hooks since the last scan without the user asking for it.
namespace HookTamper {

struct Change
{
    AgentID agent;
    std::string sentence; // "Claude Code hooks were removed outside Tarnwell"

    friend bool operator==(const Change&, const Change&) = default;
};

// Empty until there is a scan result. Otherwise, in AgentID order, each agent that had hooks at
// the previous scan, was not disconnected by the user, has none now, and shows no error, missing
// runtime or outdated engine (those have their own notices).
[[nodiscard]] std::vector<Change> changes(const std::set<AgentID>& previouslyInstalled,
                                          const IntegrationInfo& latest,
                                          const std::set<AgentID>& disconnectedByUser);

} // namespace HookTamper

// Rewriting the hooks after the engine changed.
namespace EngineMigration {

// The agents, in AgentID order, whose hooks point at an outdated engine; empty when the engine's
// identifier is absent or empty (a doctor run that could not identify the engine) or equal to the
// one the hooks were last rewritten for.
[[nodiscard]] std::vector<AgentID> agents(const IntegrationInfo& integration,
                                          const std::optional<std::string>& lastMigratedEngine);

// The note shown after the hooks of that agent were rewritten.
[[nodiscard]] std::string_view followUp(AgentID agent);

} // namespace EngineMigration

namespace OvertimeWarning {

// Seconds before the end of an overtime pass at which the warning is given.
inline constexpr double lead = 300;

// True when the pass ends within `lead` seconds from now (and has not ended yet), and the warning
// was not already given for this end.
[[nodiscard]] bool isDue(double overtimeUntil, double now, double alreadyWarnedFor);

} // namespace OvertimeWarning

} // namespace tarnwell::uimodel
