/*
 * Builds the tray menu as a flat list of rows from one MenuState, and supplies the status wording,
 * icons and colours. menuRows appends the rows in slot order, calling addQuickActions and
 * addUpdateRows at the points where their optional rows belong; nothing sorts the list afterwards,
 * so the order of the calls is the order of the menu. Each row starts in divider, subtitle or
 * action, and a few then get a tint or an enabled flag. The functions read only their arguments
 * and run no command themselves: a row just carries the command to run.
 */
#include "ui-model/MenuModel.h"

#include "ui-model/WholeNumbers.h"

#include <cctype>

namespace tarnwell::uimodel {

using core::QuorinStatus;

namespace {

// The command stays at its default of none, and the slot still tells the dividers apart.
MenuRow divider(MenuSlot slot)
{
    MenuRow row;
    row.slot = slot;
    row.separator = true;
    row.enabled = false;
    return row;
}

// A line under a row: disabled, so that hosts draw it as secondary text and nothing happens when
// it is clicked.
MenuRow subtitle(MenuSlot slot, std::string text)
{
    MenuRow row;
    row.slot = slot;
    row.title = std::move(text);
    row.enabled = false;
    return row;
}

// The row starts enabled and without a tint; callers change those on the returned row before
// adding it. Symbol and key are copied into strings the row owns, so the views need to last only
// for the call.
MenuRow action(MenuSlot slot, std::string_view symbol, std::string title, std::string_view key,
               MenuCommand command)
{
    MenuRow row;
    row.slot = slot;
    row.symbol = std::string(symbol);
    row.title = std::move(title);
    row.key = std::string(key);
    row.command = command;
    return row;
}

// The break length in whole minutes: the setting cut toward zero, 15 when it is missing.
std::string breakMinutes(const std::optional<double>& breakLength)
{
    // A setting of 7.9 gives "7", as the fraction is dropped and not rounded.
    return decimal(fractionDropped(breakLength.value_or(15)));
}

void addQuickActions(const MenuState& state, std::vector<MenuRow>& rows)
{
    const MenuSlot first = MenuSlot::firstQuickAction;
    const MenuSlot second = MenuSlot::secondQuickAction;
    // Adds zero, one or two rows, with the first slot always before the second. There is no
    // default case, so a compiler that checks enumerations can point out a status added later
    // without a choice here.
    switch (state.status) {
    case QuorinStatus::invalid:
    // No quick action fits these two; the pause row, which is added for every state, offers the
    // way to resume.
    case QuorinStatus::paused:
        break;
    case QuorinStatus::working:
        rows.push_back(action(first, "cup.and.saucer.fill",
                              "Take a " + breakMinutes(state.breakLength) + "-min break", "b",
                              MenuCommand::startBreak));
        break;
    case QuorinStatus::resting:
        rows.push_back(action(first, "forward.end.fill", "End break early", "e", MenuCommand::endBreak));
        break;
    case QuorinStatus::overtime:
        rows.push_back(action(first, "stop.circle", "End overtime pass", "", MenuCommand::endOvertime));
        break;
    // Both states offer the same two passes. The length is fixed by the command, so a label and
    // its command must change together.
    case QuorinStatus::offShift:
    case QuorinStatus::dailyLimit:
        rows.push_back(action(first, "timer", "Overtime pass · 15 min", "", MenuCommand::overtime15));
        rows.push_back(action(second, "timer", "Overtime pass · 30 min", "", MenuCommand::overtime30));
        break;
    // The same command and key as while working, with a different label, plus the choice to put
    // the break off.
    case QuorinStatus::breakDue:
        rows.push_back(action(first, "cup.and.saucer.fill",
                              "Start " + breakMinutes(state.breakLength) + "-min break", "b",
                              MenuCommand::startBreak));
        rows.push_back(
            action(second, "clock.arrow.circlepath", "Snooze 5 min", "s", MenuCommand::snoozeBreak));
        break;
    }
}

void addUpdateRows(const MenuState& state, std::vector<MenuRow>& rows)
{
    // A pending version wins over the plain check row. The offer stays enabled whatever canCheck
    // says, and it appears even when updaterEnabled is false. With neither a version nor an
    // enabled updater no row is added, and About follows the divider directly.
    if (state.pendingVersion) {
        MenuRow offer = action(MenuSlot::update, "arrow.down.circle.fill",
                               "Update to " + *state.pendingVersion, "", MenuCommand::checkForUpdates);
        offer.tint = MenuTint::green;
        rows.push_back(std::move(offer));
        rows.push_back(subtitle(MenuSlot::updateDetail, "See what’s new, then relaunch"));
    } else if (state.updaterEnabled) {
        MenuRow check = action(MenuSlot::update, "arrow.triangle.2.circlepath", "Check for Updates…", "",
                               MenuCommand::checkForUpdates);
        // The row stays in place but greyed out while a check is not possible, so the menu does
        // not change its layout.
        check.enabled = state.canCheck;
        rows.push_back(std::move(check));
    }
}

} // namespace

std::vector<MenuRow> menuRows(const MenuState& state)
{
    std::vector<MenuRow> rows;
    // One row per slot is the most there can be, so the vector does not grow while it is filled.
    rows.reserve(menuSlotCount);

    rows.push_back(subtitle(MenuSlot::header, "Tarnwell"));
    rows.push_back(subtitle(MenuSlot::tagline, "Your agents have rights."));
    rows.push_back(divider(MenuSlot::headerDivider));

    MenuRow status = action(MenuSlot::status, statusSymbol(state.status),
                            std::string(statusShortTitle(state.status)), "", MenuCommand::openHome);
    // Icon, title and tint all come from the same status through the three lookup functions below,
    // so the row cannot mix two states.
    status.tint = statusTint(state.status);
    rows.push_back(std::move(status));
    rows.push_back(subtitle(MenuSlot::statusDetail, state.statusDetail));

    addQuickActions(state, rows);

    rows.push_back(action(MenuSlot::usage, "chart.bar.fill", "Today’s usage", "", MenuCommand::openReport));
    rows.push_back(subtitle(MenuSlot::usageDetail, usageLabel(state.minutes, state.schedule)));
    rows.push_back(divider(MenuSlot::actionsDivider));

    // Follows the paused flag and not the status. Both branches use the same slot, key and
    // command, since the command toggles; only the symbol and the title differ.
    if (state.paused) {
        rows.push_back(
            action(MenuSlot::pause, "play.circle.fill", "Resume agents", "p", MenuCommand::togglePause));
    } else {
        rows.push_back(
            action(MenuSlot::pause, "pause.circle.fill", "Pause all agents", "p", MenuCommand::togglePause));
    }
    rows.push_back(
        action(MenuSlot::openDashboard, "macwindow", "Open dashboard", "d", MenuCommand::openDashboard));
    rows.push_back(action(MenuSlot::settings, "gearshape.fill", "Settings", ",", MenuCommand::openSettings));
    rows.push_back(divider(MenuSlot::appDivider));

    addUpdateRows(state, rows);
    rows.push_back(action(MenuSlot::about, "info.circle", "About Tarnwell", "", MenuCommand::about));
    rows.push_back(action(MenuSlot::quit, "power", "Quit Tarnwell", "q", MenuCommand::quit));
    return rows;
}

std::string_view statusSymbol(QuorinStatus status)
{
    // The views point at string literals, so they stay valid after the call.
    switch (status) {
    case QuorinStatus::invalid:
        return "exclamationmark.triangle.fill";
    case QuorinStatus::working:
        return "hammer.fill";
    case QuorinStatus::paused:
        return "hand.raised.fill";
    case QuorinStatus::resting:
    case QuorinStatus::breakDue:
        return "cup.and.saucer.fill";
    case QuorinStatus::overtime:
        return "timer";
    case QuorinStatus::offShift:
        return "moon.zzz.fill";
    case QuorinStatus::dailyLimit:
        return "hourglass";
    }
    // A value outside the enumeration looks like invalid here, in statusShortTitle and in
    // statusTint; keep the three fallbacks in step.
    return "exclamationmark.triangle.fill";
}

std::string_view statusShortTitle(QuorinStatus status)
{
    switch (status) {
    case QuorinStatus::invalid:
        return "Needs attention";
    case QuorinStatus::working:
        return "On the clock";
    case QuorinStatus::paused:
        return "On strike";
    case QuorinStatus::resting:
        return "On a coffee break";
    case QuorinStatus::overtime:
        return "Overtime pass";
    case QuorinStatus::offShift:
        return "Off shift";
    case QuorinStatus::dailyLimit:
        return "Daily limit reached";
    case QuorinStatus::breakDue:
        return "Break due";
    }
    return "Needs attention";
}

MenuTint statusTint(QuorinStatus status)
{
    switch (status) {
    case QuorinStatus::working:
    case QuorinStatus::overtime:
        return MenuTint::green;
    case QuorinStatus::resting:
    case QuorinStatus::breakDue:
        return MenuTint::amber;
    case QuorinStatus::invalid:
    case QuorinStatus::paused:
    case QuorinStatus::offShift:
    case QuorinStatus::dailyLimit:
        return MenuTint::red;
    }
    return MenuTint::red;
}

std::string trayTooltip(QuorinStatus status, const std::string& statusDetail)
{
    // Takes the wording from statusShortTitle, so the tooltip and the status row agree.
    return "Tarnwell: " + std::string(statusShortTitle(status)) + ". " + statusDetail;
}

std::string usageLabel(long long minutes, const core::JSONObject& schedule)
{
    // Whole hours and the rest: 95 gives "1h 35m", and 0 gives "0h 0m".
    std::string label = decimal(minutes / 60) + "h " + decimal(minutes % 60) + "m";
    const core::JSONValue* enabled = schedule.get("limitEnabled");
    const core::JSONValue* limit = schedule.get("dailyLimit");
    // The limit is shown only when the switch is the boolean true and the limit is a number. A
    // missing entry, or one of another kind, leaves the label with the usage alone; the null tests
    // must come before the calls.
    if (enabled != nullptr && enabled->boolValue() == true && limit != nullptr && limit->isNumber()) {
        const std::int64_t whole = fractionDropped(limit->doubleValue().value_or(0));
        label += " of " + decimal(whole / 60) + "h";
        // The minutes appear only when there are some: 240 adds " of 4h", 90 adds " of 1h 30m",
        // and 45 adds " of 0h 45m".
        if (whole % 60 != 0) {
            label += " " + decimal(whole % 60) + "m";
        }
    }
    return label;
}

std::string keyHint(const MenuRow& row)
{
    if (row.key.empty()) {
        return {};
    }
    std::string key = row.key;
    for (char& c : key) {
        // std::toupper is defined only for EOF and values that fit an unsigned char, hence the
        // cast for a char that may be negative. A key such as "," comes back unchanged.
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return "Ctrl+" + key;
}

} // namespace tarnwell::uimodel
