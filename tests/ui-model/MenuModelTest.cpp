/*
 * Builds a MenuState by hand, passes it to menuRows and checks the rows that come back, along with
 * the tray tooltip and the usage label. The describe helpers turn each row into one line of text
 * and rowsWith supplies the fixed lines around the part under test, so a whole menu is compared as
 * a list of strings. Slots and commands do not show in that text and are checked on the rows
 * themselves. Some tests pick rows by index: three header rows come first, then status and detail,
 * so the quick actions start at index 5.
 */
#include "ui-model/MenuModel.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <vector>

namespace tarnwell::testing {

using namespace tarnwell::uimodel;

namespace {

using core::JSONObject;
using core::JSONValue;
using core::QuorinStatus;

// A row as a person reads it in the menu: "---" for a divider; otherwise the title, then
// "(off)" when it cannot be chosen, the key hint in brackets, the icon's colour in braces and the
// symbol after "@".
std::string describe(const MenuRow& row)
{
    // A divider is shown by its dashes alone; its title, hint, tint and symbol do not enter the
    // comparison.
    if (row.separator) {
        return "---";
    }
    std::string text = row.title;
    if (!row.enabled) {
        text += " (off)";
    }
    // The hint is worked out from the row by keyHint. A row without one gets no brackets, so "Quit
    // Tarnwell [Ctrl+Q] @power" has them and "About Tarnwell @info.circle" does not.
    if (const std::string hint = keyHint(row); !hint.empty()) {
        text += " [" + hint + "]";
    }
    // There is no default branch, so a compiler that warns about unhandled enumerators can point
    // at a tint added later.
    switch (row.tint) {
    case MenuTint::none:
        break;
    case MenuTint::green:
        text += " {green}";
        break;
    case MenuTint::amber:
        text += " {amber}";
        break;
    case MenuTint::red:
        text += " {red}";
        break;
    }
    if (!row.symbol.empty()) {
        text += " @" + row.symbol;
    }
    return text;
}

// Gives one line per row in the same order, so a failed comparison prints readable menu text and
// shows a missing, extra or swapped row.
std::vector<std::string> describe(const std::vector<MenuRow>& rows)
{
    std::vector<std::string> lines;
    lines.reserve(rows.size());
    for (const MenuRow& row : rows) {
        lines.push_back(describe(row));
    }
    return lines;
}

// Makes the two entries that usageLabel reads. The limit is a number of minutes, so schedule(true,
// 240) is a 4-hour limit that is switched on. The kinds matter as much as the values: UsageLabel
// shows that a text or number in the wrong place turns the limit off.
JSONObject schedule(bool limitEnabled, double dailyLimit)
{
    JSONObject object;
    object.set("limitEnabled", JSONValue(limitEnabled));
    object.set("dailyLimit", JSONValue::number(dailyLimit));
    return object;
}

const std::vector<std::string> header = {"Tarnwell (off)", "Your agents have rights. (off)", "---"};

// Puts the status-dependent lines between the header and the fixed tail. The middle must not end
// with a divider, because the tail starts with its own. The tail has no update row, so this fits
// only states without a pending version or an enabled updater.
std::vector<std::string> rowsWith(std::vector<std::string> middle,
                                  const std::string& pause = "Pause all agents [Ctrl+P] @pause.circle.fill")
{
    std::vector<std::string> lines = header;
    lines.insert(lines.end(), middle.begin(), middle.end());
    for (const std::string& line :
         {std::string("---"), pause, std::string("Open dashboard [Ctrl+D] @macwindow"),
          std::string("Settings [Ctrl+,] @gearshape.fill"), std::string("---"),
          std::string("About Tarnwell @info.circle"), std::string("Quit Tarnwell [Ctrl+Q] @power")}) {
        lines.push_back(line);
    }
    return lines;
}

// One status with the texts it should produce. The detail goes into the state and also into the
// tooltip call, so both are checked against the same text.
struct StatusCase
{
    QuorinStatus status;
    const char* detail;
    bool paused;
    std::vector<std::string> middle; // from the status row to the usage detail
    const char* tooltip;
};

// Every status: the rows in order with their dividers, which can be chosen, their hints, the
// icon colours and symbols, and the icon's tooltip. 95 minutes used against a 4-hour limit, a
// 10-minute break length, no updater.
TEST(MenuModel, EveryStatusHasItsRowsInOrder)
{
    const std::string usage[] = {"Today’s usage @chart.bar.fill", "1h 35m of 4h (off)"};
    // The number of quick actions depends on the status: none while paused, one while working,
    // resting or in overtime, and two when off shift, at the daily limit or when a break is due.
    // The status row can be chosen in each case, while the detail below it is greyed out.
    const std::vector<StatusCase> cases = {
        {QuorinStatus::invalid,
         "Open Tarnwell to repair saved data",
         false,
         {"Needs attention {red} @exclamationmark.triangle.fill", "Open Tarnwell to repair saved data (off)"},
         "Tarnwell: Needs attention. Open Tarnwell to repair saved data"},
        {QuorinStatus::working,
         "9:00 AM – 10:00 PM",
         false,
         {"On the clock {green} @hammer.fill", "9:00 AM – 10:00 PM (off)",
          "Take a 10-min break [Ctrl+B] @cup.and.saucer.fill"},
         "Tarnwell: On the clock. 9:00 AM – 10:00 PM"},
        {QuorinStatus::paused,
         "New requests wait until you resume",
         true,
         {"On strike {red} @hand.raised.fill", "New requests wait until you resume (off)"},
         "Tarnwell: On strike. New requests wait until you resume"},
        {QuorinStatus::resting,
         "Back at 10:15 AM",
         false,
         {"On a coffee break {amber} @cup.and.saucer.fill", "Back at 10:15 AM (off)",
          "End break early [Ctrl+E] @forward.end.fill"},
         "Tarnwell: On a coffee break. Back at 10:15 AM"},
        {QuorinStatus::overtime,
         "Rules resume at 11:30 PM",
         false,
         {"Overtime pass {green} @timer", "Rules resume at 11:30 PM (off)", "End overtime pass @stop.circle"},
         "Tarnwell: Overtime pass. Rules resume at 11:30 PM"},
        {QuorinStatus::offShift,
         "Next shift Tomorrow, 9:00 AM",
         false,
         {"Off shift {red} @moon.zzz.fill", "Next shift Tomorrow, 9:00 AM (off)",
          "Overtime pass · 15 min @timer", "Overtime pass · 30 min @timer"},
         "Tarnwell: Off shift. Next shift Tomorrow, 9:00 AM"},
        {QuorinStatus::dailyLimit,
         "Resets at midnight",
         false,
         {"Daily limit reached {red} @hourglass", "Resets at midnight (off)", "Overtime pass · 15 min @timer",
          "Overtime pass · 30 min @timer"},
         "Tarnwell: Daily limit reached. Resets at midnight"},
        {QuorinStatus::breakDue,
         "Start a break or snooze it",
         false,
         {"Break due {amber} @cup.and.saucer.fill", "Start a break or snooze it (off)",
          "Start 10-min break [Ctrl+B] @cup.and.saucer.fill",
          "Snooze 5 min [Ctrl+S] @clock.arrow.circlepath"},
         "Tarnwell: Break due. Start a break or snooze it"},
    };
    for (const StatusCase& c : cases) {
        SCOPED_TRACE(std::string(statusShortTitle(c.status)));
        MenuState state;
        state.status = c.status;
        state.statusDetail = c.detail;
        state.paused = c.paused;
        // Ten differs from the 15 minutes used when no length is set, so the break titles show
        // that this value reaches them.
        state.breakLength = 10;
        state.minutes = 95;
        state.schedule = schedule(true, 240);
        // The usage rows are the same for each status, so they are added here to a copy of the
        // case's lines. 95 minutes against 240 reads "1h 35m of 4h".
        std::vector<std::string> middle = c.middle;
        middle.insert(middle.end(), std::begin(usage), std::end(usage));
        const std::string pause = c.paused ? "Resume agents [Ctrl+P] @play.circle.fill"
                                           : "Pause all agents [Ctrl+P] @pause.circle.fill";
        EXPECT_EQ(describe(menuRows(state)), rowsWith(middle, pause));
        EXPECT_EQ(trayTooltip(c.status, c.detail), c.tooltip);
    }
}

// What each row does, and that every row has its own slot in slot order (the window maps slots
// onto fixed menu entries).
TEST(MenuModel, RowsRunTheirCommandsFromTheirOwnSlots)
{
    MenuState state;
    state.status = QuorinStatus::breakDue;
    // A pending version is enough to bring up the update row; updaterEnabled is left at its
    // default here.
    state.pendingVersion = "1.4.0";
    const std::vector<MenuRow> rows = menuRows(state);
    std::vector<std::pair<MenuSlot, MenuCommand>> chosen;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (i > 0) {
            // Strictly less, so two rows that share a slot fail here just as rows in the wrong
            // order do.
            EXPECT_LT(rows[i - 1].slot, rows[i].slot) << describe(rows[i]);
        }
        if (rows[i].enabled) {
            chosen.emplace_back(rows[i].slot, rows[i].command);
        } else {
            // A greyed-out row must carry no command. Rows that can be chosen are collected
            // instead and compared below as slot and command pairs.
            EXPECT_EQ(rows[i].command, MenuCommand::none) << describe(rows[i]);
        }
    }
    const std::vector<std::pair<MenuSlot, MenuCommand>> expected = {
        {MenuSlot::status, MenuCommand::openHome},
        {MenuSlot::firstQuickAction, MenuCommand::startBreak},
        {MenuSlot::secondQuickAction, MenuCommand::snoozeBreak},
        {MenuSlot::usage, MenuCommand::openReport},
        {MenuSlot::pause, MenuCommand::togglePause},
        {MenuSlot::openDashboard, MenuCommand::openDashboard},
        {MenuSlot::settings, MenuCommand::openSettings},
        {MenuSlot::update, MenuCommand::checkForUpdates},
        {MenuSlot::about, MenuCommand::about},
        {MenuSlot::quit, MenuCommand::quit},
    };
    EXPECT_EQ(chosen, expected);

    // The same state is reused with another status. The pending version stays set, but its row
    // comes after the quick actions and does not move indexes 5 and 6.
    state.status = QuorinStatus::overtime;
    EXPECT_EQ(menuRows(state)[5].command, MenuCommand::endOvertime);
    state.status = QuorinStatus::resting;
    EXPECT_EQ(menuRows(state)[5].command, MenuCommand::endBreak);
    state.status = QuorinStatus::offShift;
    EXPECT_EQ(menuRows(state)[5].command, MenuCommand::overtime15);
    EXPECT_EQ(menuRows(state)[6].command, MenuCommand::overtime30);
}

// The update row: an offer of a found version (with its subtitle, text from the feed kept as it
// is), or a check that is greyed out while none can start, or nothing at all.
TEST(MenuModel, UpdateRowFollowsTheUpdater)
{
    struct Case
    {
        const char* name;
        std::optional<std::string> pending;
        bool enabled;
        bool canCheck;
        std::vector<std::string> rows;
    };
    // A pending version wins over the check row, whatever canCheck says. Without one,
    // updaterEnabled decides whether there is a row and canCheck whether it can be chosen, so an
    // updater that is off gives no row even when canCheck is true.
    const std::vector<Case> cases = {
        {"offer",
         "2.0 & more",
         true,
         true,
         {"Update to 2.0 & more {green} @arrow.down.circle.fill", "See what’s new, then relaunch (off)"}},
        {"offer while the updater cannot check",
         "1.3.0",
         true,
         false,
         {"Update to 1.3.0 {green} @arrow.down.circle.fill", "See what’s new, then relaunch (off)"}},
        {"check", std::nullopt, true, true, {"Check for Updates… @arrow.triangle.2.circlepath"}},
        {"check greyed out",
         std::nullopt,
         true,
         false,
         {"Check for Updates… (off) @arrow.triangle.2.circlepath"}},
        {"no updater", std::nullopt, false, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MenuState state;
        state.status = QuorinStatus::paused;
        state.paused = true;
        state.pendingVersion = c.pending;
        state.updaterEnabled = c.enabled;
        state.canCheck = c.canCheck;
        const std::vector<std::string> lines = describe(menuRows(state));
        // Between the last divider and "About Tarnwell".
        const auto about = std::find(lines.begin(), lines.end(), "About Tarnwell @info.circle");
        // Stops here if the row is missing, since the range below needs it as its end.
        ASSERT_NE(about, lines.end());
        // Searches backwards from "About Tarnwell" to the nearest divider. The base of a reverse
        // iterator points one element further on, so the range starts just after the divider and
        // is empty when no update row exists.
        const auto divider = std::find(std::make_reverse_iterator(about), lines.rend(), "---").base();
        EXPECT_EQ(std::vector<std::string>(divider, about), c.rows);
    }
}

TEST(MenuModel, BreakLengthInWholeMinutes)
{
    struct Case
    {
        std::optional<double> breakLength;
        const char* title;
    };
    // No length gives 15 minutes, and a fraction is cut off, not rounded: 10.9 gives 10.
    const Case cases[] = {
        {std::nullopt, "Take a 15-min break"},
        {10.9, "Take a 10-min break"},
        {30, "Take a 30-min break"},
        {1, "Take a 1-min break"},
    };
    for (const Case& c : cases) {
        MenuState state;
        state.status = QuorinStatus::working;
        state.breakLength = c.breakLength;
        EXPECT_EQ(menuRows(state)[5].title, c.title);
    }
}

TEST(MenuModel, UsageLabel)
{
    // The next three schedules each have one value of the wrong kind: the limit as text, the
    // switch as text, the switch as a number. Each must read as having no limit.
    JSONObject limitAsText;
    limitAsText.set("limitEnabled", JSONValue(true));
    limitAsText.set("dailyLimit", JSONValue("240"));
    JSONObject enabledAsText;
    enabledAsText.set("limitEnabled", JSONValue("true"));
    enabledAsText.set("dailyLimit", JSONValue::number(240));
    JSONObject enabledAsNumber;
    enabledAsNumber.set("limitEnabled", JSONValue::number(1));
    enabledAsNumber.set("dailyLimit", JSONValue::number(240));
    struct Case
    {
        long long minutes;
        JSONObject schedule;
        const char* label;
    };
    // The used time shows both parts even when they are zero, but a limit in whole hours drops its
    // minutes: 1440 is "24h". A fraction of a limit is cut off, so 90.7 gives "1h 30m", and use
    // above the limit is not capped, as with 600 minutes.
    const std::vector<Case> cases = {
        {95, schedule(true, 240), "1h 35m of 4h"},
        {0, schedule(true, 90), "0h 0m of 1h 30m"},
        {600, schedule(true, 90.7), "10h 0m of 1h 30m"},
        {59, schedule(true, 1440), "0h 59m of 24h"},
        {95, schedule(false, 240), "1h 35m"},
        {95, JSONObject{}, "1h 35m"},
        {95, limitAsText, "1h 35m"},
        {95, enabledAsText, "1h 35m"},
        {95, enabledAsNumber, "1h 35m"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(usageLabel(c.minutes, c.schedule), c.label);
    }
}

} // namespace

} // namespace tarnwell::testing
