#pragma once
// The one table of the application's preference keys: every key the store and the dashboard's UI
// state keep in the preference file, with the kind of value stored under it and what a missing
// entry counts as. Code reads and writes preferences only under these names, and the preference
// file's adapter takes each key's kind from here to turn the file's text back into a value.

#include "ui-model/DashboardUIState.h"

#include <array>
#include <optional>
#include <string_view>
#include <variant>

namespace tarnwell::store {

// How a value is kept. jsonText is text holding a JSON object, written and read with the
// project's JSON codec (the preference file has no map type of its own).
enum class PreferenceType
{
    text,
    jsonText,
    boolean,
    number,
    textList
};

// What a missing entry counts as: nothing (monostate: absent, or the empty list for textList), a
// boolean, a number, or a text (also the JSON text of a jsonText key).
using PreferenceDefault = std::variant<std::monostate, bool, double, std::string_view>;

struct PreferenceKey
{
    std::string_view name;
    PreferenceType type;
    PreferenceDefault fallback;
};

namespace PreferenceKeys {

// The application version seen at the last launch; absent before the first launch with updates on.
inline constexpr PreferenceKey lastLaunchedVersion{"lastLaunchedVersion", PreferenceType::text, {}};
// Outside changes noticed at or before this moment (seconds since 1970) are hidden on Home.
inline constexpr PreferenceKey dismissedChangesBefore{"dismissedChangesBefore", PreferenceType::number, 0.0};
// Per-agent note after the hooks were rewritten for a new engine: {"claude": text, "codex": text}.
inline constexpr PreferenceKey migrationNotices{"migrationNotices", PreferenceType::jsonText,
                                                std::string_view("{}")};
// Agents whose hooks were in place (or needed only a runtime or engine update) at the last scan.
inline constexpr PreferenceKey knownInstalledAgents{"knownInstalledAgents", PreferenceType::textList, {}};
// The engine identifier the hooks were last rewritten for.
inline constexpr PreferenceKey migratedEngine{"migratedEngine", PreferenceType::text, {}};
// The user declined the move to ~/Applications with "Don’t ask again".
inline constexpr PreferenceKey skipMoveToApplications{"skipMoveToApplications", PreferenceType::boolean,
                                                      false};
// The dashboard page in front ("home", "schedule", "report", "agents", "settings").
inline constexpr PreferenceKey dashboardSection{"dashboardSection", PreferenceType::text,
                                                std::string_view("home")};
// Whether the dashboard's sidebar is collapsed.
inline constexpr PreferenceKey sidebarCollapsed{"sidebarCollapsed", PreferenceType::boolean, false};
// The updater's two switches and the time of its last check that read a verified feed (seconds since
// 1970; absent before the first). The "updater/" prefix keeps them in the file's [updater] group, where
// the files users already have hold them.
inline constexpr PreferenceKey updaterAutomaticChecks{"updater/automaticChecks", PreferenceType::boolean,
                                                      true};
inline constexpr PreferenceKey updaterAutomaticDownloads{"updater/automaticDownloads",
                                                         PreferenceType::boolean, false};
inline constexpr PreferenceKey updaterLastChecked{"updater/lastChecked", PreferenceType::number, {}};

inline constexpr std::array<PreferenceKey, 11> all{
    lastLaunchedVersion,    dismissedChangesBefore,    migrationNotices,  knownInstalledAgents,
    migratedEngine,         skipMoveToApplications,    dashboardSection,  sidebarCollapsed,
    updaterAutomaticChecks, updaterAutomaticDownloads, updaterLastChecked};

// The table's entry for a name; absent for a name that is not a preference key.
[[nodiscard]] constexpr std::optional<PreferenceKey> find(std::string_view name)
{
    for (const PreferenceKey& key : all) {
        if (key.name == name) {
            return key;
        }
    }
    return std::nullopt;
}

// The dashboard's UI state keeps its two keys itself; they must be the table's.
static_assert(uimodel::DashboardUIState::sectionKey == dashboardSection.name);
static_assert(uimodel::DashboardUIState::sidebarCollapsedKey == sidebarCollapsed.name);

} // namespace PreferenceKeys

} // namespace tarnwell::store
