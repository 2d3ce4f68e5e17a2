#pragma once
// The tray menu and the status icon, as rows computed from the store's state: the header, the
// status with its detail, the one or two quick actions that fit the status, today's usage, pause
// or resume, the dashboard, Settings, the update row, About and Quit, with dividers between the
// groups. A desktop's tray menu carries only labels, icons, enabled flags and separators, so
// every subtitle is a disabled row of its own and the colours go on the row icons. Pure: the
// window layer maps the rows onto menu entries and runs their commands.

#include "core/JSONValue.h"
#include "core/QuorinPolicy.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarnwell::uimodel {

// Where a row sits. Every menu has one place per slot, in this order; a row that does not apply
// to the state is absent (its place stays empty).
enum class MenuSlot
{
    header,
    tagline,
    headerDivider,
    status,
    statusDetail,
    firstQuickAction,
    secondQuickAction,
    usage,
    usageDetail,
    actionsDivider,
    pause,
    openDashboard,
    settings,
    appDivider,
    update,
    updateDetail,
    about,
    quit,
};

inline constexpr std::size_t menuSlotCount = static_cast<std::size_t>(MenuSlot::quit) + 1;

// What choosing a row does.
enum class MenuCommand
{
    none, // a header or subtitle row
    openHome,
    startBreak,
    endBreak,
    snoozeBreak,
    overtime15,
    overtime30,
    endOvertime,
    openReport,
    togglePause,
    openDashboard,
    openSettings,
    checkForUpdates,
    about,
    quit,
};

// The colour of a row's icon: the status row's and the update offer's; the others draw in the
// text colour.
enum class MenuTint
{
    none,
    green,
    amber,
    red,
};

struct MenuRow
{
    MenuSlot slot = MenuSlot::header;
    bool separator = false;
    // The symbol image name; empty for none (the header shows the application's mark instead).
    std::string symbol;
    std::string title;
    bool enabled = true;
    MenuTint tint = MenuTint::none;
    // The key shown beside the title with Ctrl ("p", ",", ...); empty for none. Shown only: the
    // keys work while the menu is open, never as application-wide shortcuts.
    std::string key;
    MenuCommand command = MenuCommand::none;

    friend bool operator==(const MenuRow&, const MenuRow&) = default;
};

// What the menu reads of the store and the updater.
struct MenuState
{
    core::QuorinStatus status = core::QuorinStatus::working;
    std::string statusDetail;
    bool paused = false;
    // The schedule's "breakLength" as the store reads a setting; absent when missing.
    std::optional<double> breakLength;
    // Today's counted minutes.
    long long minutes = 0;
    // The schedule as stored (its "limitEnabled" and "dailyLimit" entries).
    core::JSONObject schedule;
    std::optional<std::string> pendingVersion;
    bool updaterEnabled = false;
    bool canCheck = false;
};

// The rows of the menu for the state, in slot order (absent rows left out).
[[nodiscard]] std::vector<MenuRow> menuRows(const MenuState& state);

// The status table shared by the tray icon and the status row.
[[nodiscard]] std::string_view statusSymbol(core::QuorinStatus status);
// "Needs attention", "On the clock", "On strike", "On a coffee break", "Overtime pass", "Off shift",
// "Daily limit reached", "Break due".
[[nodiscard]] std::string_view statusShortTitle(core::QuorinStatus status);
// Green while agents may work (working, overtime), amber around breaks, red otherwise.
[[nodiscard]] MenuTint statusTint(core::QuorinStatus status);
// The icon's tooltip and accessible name: "Tarnwell: " + short title + ". " + detail.
[[nodiscard]] std::string trayTooltip(core::QuorinStatus status, const std::string& statusDetail);

// Today's usage: "1h 35m", and " of 4h" (or " of 1h 30m") when a daily limit is on.
[[nodiscard]] std::string usageLabel(long long minutes, const core::JSONObject& schedule);

// The key hint as shown beside a row: "Ctrl+P", "Ctrl+,"; empty for a row without a key.
[[nodiscard]] std::string keyHint(const MenuRow& row);

} // namespace tarnwell::uimodel
