// The tray menu's entries in a real QMenu: made once and updated in place, texts shown literally,
// key hints shown only, rows chosen report their commands.

#include "app/QuorinMenu.h"

#include <QAccessible>
#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace tarnwell::testing {

using namespace tarnwell::app;

namespace {

using core::QuorinStatus;
using uimodel::MenuCommand;
using uimodel::MenuSlot;

// The entries that show, as assistive technology reads them: "---" for a divider, the text with
// its mnemonic markers resolved by Qt, "(off)" when it cannot be chosen, the hint.
std::vector<std::string> shown(QMenu& menu)
{
    std::vector<std::string> lines;
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&menu);
    const QList<QAction*> actions = menu.actions();
    for (int i = 0; i < actions.size(); ++i) {
        const QAction* action = actions.at(i);
        if (!action->isVisible()) {
            continue;
        }
        if (action->isSeparator()) {
            lines.emplace_back("---");
            continue;
        }
        QAccessibleInterface* entry = accessible->child(i);
        std::string line = entry->text(QAccessible::Name).toStdString();
        if (!action->isEnabled()) {
            line += " (off)";
        }
        const QString hint = entry->text(QAccessible::Accelerator);
        if (!hint.isEmpty()) {
            line += " [" + hint.toStdString() + "]";
        }
        lines.push_back(line);
    }
    return lines;
}

uimodel::MenuState working()
{
    uimodel::MenuState state;
    state.status = QuorinStatus::working;
    state.statusDetail = "9:00 AM – 10:00 PM";
    state.minutes = 95;
    state.pendingVersion = "2.0 & <b>more</b>";
    return state;
}

TEST(QuorinMenu, EntriesChangeInPlaceAndShowTextLiterally)
{
    QMenu menu;
    QuorinMenu rows(&menu);
    const QList<QAction*> entries = menu.actions();
    ASSERT_EQ(entries.size(), static_cast<qsizetype>(uimodel::menuSlotCount));

    rows.setRows(uimodel::menuRows(working()));
    EXPECT_EQ(shown(menu),
              (std::vector<std::string>{
                  "Tarnwell (off)", "Your agents have rights. (off)", "---", "On the clock",
                  "9:00 AM – 10:00 PM (off)", "Take a 15-min break [Ctrl+B]", "Today’s usage", "1h 35m (off)",
                  "---", "Pause all agents [Ctrl+P]", "Open dashboard [Ctrl+D]", "Settings [Ctrl+,]", "---",
                  "Update to 2.0 & <b>more</b>", "See what’s new, then relaunch (off)", "About Tarnwell",
                  "Quit Tarnwell [Ctrl+Q]"}));
    EXPECT_EQ(rows.action(MenuSlot::update)->text(), QStringLiteral("Update to 2.0 && <b>more</b>"));

    uimodel::MenuState paused = working();
    paused.status = QuorinStatus::paused;
    paused.paused = true;
    paused.statusDetail = "New requests wait until you resume";
    paused.pendingVersion.reset();
    rows.setRows(uimodel::menuRows(paused));
    // The same entries, with the new texts; the quick action and the update rows hide.
    EXPECT_EQ(menu.actions(), entries);
    EXPECT_EQ(shown(menu), (std::vector<std::string>{
                               "Tarnwell (off)", "Your agents have rights. (off)", "---", "On strike",
                               "New requests wait until you resume (off)", "Today’s usage", "1h 35m (off)",
                               "---", "Resume agents [Ctrl+P]", "Open dashboard [Ctrl+D]",
                               "Settings [Ctrl+,]", "---", "About Tarnwell", "Quit Tarnwell [Ctrl+Q]"}));
}

TEST(QuorinMenu, RowsReportTheirCommandsAndHintsAreNoShortcuts)
{
    QMenu menu;
    QuorinMenu rows(&menu);
    uimodel::MenuState state = working();
    state.status = QuorinStatus::breakDue;
    rows.setRows(uimodel::menuRows(state));
    QSignalSpy chosen(&rows, &QuorinMenu::chosen);

    rows.action(MenuSlot::secondQuickAction)->trigger();
    rows.action(MenuSlot::pause)->trigger();
    rows.action(MenuSlot::statusDetail)->trigger(); // a subtitle: nothing
    ASSERT_EQ(chosen.size(), 2);
    EXPECT_EQ(chosen.at(0).at(0).value<MenuCommand>(), MenuCommand::snoozeBreak);
    EXPECT_EQ(chosen.at(1).at(0).value<MenuCommand>(), MenuCommand::togglePause);

    // The hints belong to the menu alone: nothing outside an open menu reacts to them.
    for (QAction* action : menu.actions()) {
        if (!action->shortcut().isEmpty()) {
            EXPECT_EQ(action->shortcutContext(), Qt::WidgetShortcut) << action->text().toStdString();
        }
    }
    EXPECT_EQ(rows.action(MenuSlot::settings)->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Comma));
}

TEST(QuorinMenu, OmittedSlotsNeverShowAndTheWholeSetHides)
{
    QMenu menu;
    QAction* own = menu.addAction(QStringLiteral("Own entry"));
    QuorinMenu rows(&menu, own,
                    {MenuSlot::header, MenuSlot::tagline, MenuSlot::headerDivider, MenuSlot::quit});
    rows.setRows(uimodel::menuRows(working()));
    std::vector<std::string> lines = shown(menu);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), "On the clock");
    EXPECT_EQ(lines.back(), "Own entry"); // placed before the given entry
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Quit Tarnwell [Ctrl+Q]"), 0);

    rows.setShown(false);
    EXPECT_EQ(shown(menu), std::vector<std::string>{"Own entry"});
    rows.setRows(uimodel::menuRows(working())); // updates while hidden stay hidden
    EXPECT_EQ(shown(menu), std::vector<std::string>{"Own entry"});
    rows.setShown(true);
    EXPECT_EQ(shown(menu).front(), "On the clock");
}

} // namespace

} // namespace tarnwell::testing
