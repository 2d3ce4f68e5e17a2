// The dashboard window: its menu bar with each key registered once, its sizes, the report of its
// first frame, and what closing it does in tray mode and in window mode.

#include "app/DashboardWindow.h"

#include "app/QuorinMenu.h"
#include "testsupport/qt/UiFixture.h"
#include "ui/DashboardPages.h"
#include "ui/shell/DashboardView.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>
#include <map>

namespace tarnwell::testing {

using namespace tarnwell::app;

namespace {

using uimodel::DashboardSection;

// A menu's entries that show: "---" for a divider, the text (its "&" markers resolved) and the key.
std::vector<std::string> entries(QMenu* menu)
{
    std::vector<std::string> lines;
    for (QAction* action : menu->actions()) {
        if (!action->isVisible()) {
            continue;
        }
        if (action->isSeparator()) {
            lines.emplace_back("---");
            continue;
        }
        // Only a doubled "&" is turned back into one. A single "&" that marks a mnemonic would
        // stay in the line, so the plain texts expected below also show that the entries carry no
        // such marker.
        std::string line =
            QString(action->text()).replace(QStringLiteral("&&"), QStringLiteral("&")).toStdString();
        // An entry with a key reads like "Toggle Sidebar [F9]"; one without a key is its text
        // alone.
        if (!action->shortcut().isEmpty()) {
            line += " [" + action->shortcut().toString(QKeySequence::NativeText).toStdString() + "]";
        }
        lines.push_back(line);
    }
    return lines;
}

class DashboardWindowTest : public ::testing::Test
{
protected:
    // Declared before the window, so it is destroyed after it: the window is built from this
    // stage's context.
    testing::UiStage stage;
    std::unique_ptr<DashboardWindow> window;

    // Shows the window with its model already set and waits until it is active, because Qt matches
    // window shortcuts only in an active window. A failed wait is reported but does not stop the
    // test, as a helper that returns a reference cannot use ASSERT.
    DashboardWindow& open()
    {
        window = std::make_unique<DashboardWindow>(stage.context(), ui::dashboardPages());
        window->view()->setModel(testing::baseModel(), stage.actions());
        window->show();
        window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
        return *window;
    }
};

TEST_F(DashboardWindowTest, MenuBarShowsTheWindowsCommandsEachKeyOnce)
{
    DashboardWindow& w = open();
    std::vector<std::string> titles;
    // The titles are compared raw, with their "&" markers, unlike the lines from entries().
    for (QAction* menu : w.menuBar()->actions()) {
        titles.push_back(menu->text().toStdString());
    }
    EXPECT_EQ(titles, (std::vector<std::string>{"&Tarnwell", "&View", "&Go"}));
    EXPECT_EQ(entries(w.applicationMenu()),
              (std::vector<std::string>{"Settings… [Ctrl+,]", "---", "Quit Tarnwell [Ctrl+Q]"}));
    EXPECT_EQ(entries(w.viewMenu()), (std::vector<std::string>{"Toggle Sidebar [F9]"}));
    EXPECT_EQ(entries(w.goMenu()),
              (std::vector<std::string>{"Home [Ctrl+1]", "Schedule [Ctrl+2]", "Report [Ctrl+3]",
                                        "Agents [Ctrl+4]", "Settings [Ctrl+5]"}));

    // Qt drops a key that two active actions claim; every key of the window has one owner.
    std::map<QKeySequence, int> owners;
    // The search goes through the window's whole object tree, so it also finds actions outside the
    // three menus.
    for (QAction* action : w.findChildren<QAction*>()) {
        // Actions limited to their own widget, or attached to no widget or menu, are left out, as
        // they claim no key across the window. An action attached in two places still counts once,
        // since the loop counts actions and not places.
        if (!action->shortcut().isEmpty() && action->shortcutContext() != Qt::WidgetShortcut &&
            !action->associatedObjects().isEmpty()) {
            ++owners[action->shortcut()];
        }
    }
    for (const auto& [key, count] : owners) {
        EXPECT_EQ(count, 1) << key.toString().toStdString();
    }

    // So the keys work, also from the onboarding flow.
    stage.ui->replaySetup();
    // One key press has to do two things here: change the section and leave the onboarding flow.
    QTest::keyClick(&w, Qt::Key_3, Qt::ControlModifier);
    EXPECT_EQ(stage.ui->section(), DashboardSection::report);
    EXPECT_FALSE(stage.ui->onboardingOpen());
    QTest::keyClick(&w, Qt::Key_Comma, Qt::ControlModifier);
    EXPECT_EQ(stage.ui->section(), DashboardSection::settings);
    // The state before the key press is kept, so the check holds whether the sidebar starts open
    // or collapsed.
    const bool collapsed = stage.ui->sidebarCollapsed();
    QTest::keyClick(&w, Qt::Key_F9);
    EXPECT_NE(stage.ui->sidebarCollapsed(), collapsed);
    QSignalSpy quit(&w, &DashboardWindow::quitRequested);
    QTest::keyClick(&w, Qt::Key_Q, Qt::ControlModifier);
    EXPECT_EQ(quit.size(), 1);
}

TEST_F(DashboardWindowTest, OpensAtTheDefaultSizeAndShrinksToTheMinimum)
{
    DashboardWindow& w = open();
    // Both sizes are those of the view inside the window; the menu bar is not part of them.
    EXPECT_EQ(w.view()->size(), DashboardWindow::defaultContentSize);
    // 100 by 100 is a request below the minimum, which Qt raises to the smallest size the window
    // allows.
    w.resize(100, 100);
    EXPECT_EQ(w.view()->size(), DashboardWindow::minimumContentSize);
}

TEST_F(DashboardWindowTest, ReportsItsFirstFrameOnce)
{
    // Built by hand and not with open(): the spy must listen before the window is shown, and
    // open() returns only after the window is active, when the first frame may already have been
    // reported.
    window = std::make_unique<DashboardWindow>(stage.context(), ui::dashboardPages());
    QSignalSpy painted(window.get(), &DashboardWindow::firstPainted);
    window->view()->setModel(testing::baseModel(), stage.actions());
    EXPECT_EQ(painted.size(), 0);
    window->show();
    // The wait runs the event loop for at most five seconds. It is an ASSERT because the later
    // checks mean nothing without a first report.
    ASSERT_TRUE(QTest::qWaitFor([&] { return painted.size() == 1; }, 5'000));
    // Later frames, also after the window comes back, are no first frame.
    window->view()->repaint();
    window->hide();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    window->view()->repaint();
    // Lets pending events run, so that a wrong second report would be counted before the check.
    QCoreApplication::processEvents();
    EXPECT_EQ(painted.size(), 1);
}

TEST_F(DashboardWindowTest, ClosingHidesWithATrayAndQuitsWithout)
{
    DashboardWindow& w = open();
    QSignalSpy quit(&w, &DashboardWindow::quitRequested);
    // The spy starts after open(), so the first showing is not in its count; the 1 expected below
    // comes from showing the window again after the close.
    QSignalSpy shown(&w, &DashboardWindow::shown);

    // Holds whether the window refuses the close event or accepts it; the next check is the one
    // that requires it to be hidden.
    EXPECT_TRUE(w.close() == false || !w.isVisible());
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(quit.size(), 0);
    w.show();
    EXPECT_EQ(shown.size(), 1);

    w.setWindowMode(true);
    // The same spy stood at 0 after the first close, so this 1 belongs to the close in window mode
    // alone.
    w.close();
    EXPECT_EQ(quit.size(), 1);
}

TEST_F(DashboardWindowTest, WindowModePutsTheTrayRowsInTheTarnwellMenu)
{
    DashboardWindow& w = open();
    uimodel::MenuState state;
    state.status = core::QuorinStatus::paused;
    state.paused = true;
    state.statusDetail = "New requests wait until you resume";
    // The rows are filled in while window mode is off and must not show yet: the menu keeps its
    // three entries, Settings, a divider and Quit.
    w.menuRows()->setRows(uimodel::menuRows(state));
    EXPECT_EQ(entries(w.applicationMenu()).size(), 3u);

    w.setWindowMode(true);
    // Twelve entries, with Settings and Quit listed once each although the tray rows have slots
    // for them too. The usage reads "0h 0m" because the state sets no minutes.
    EXPECT_EQ(entries(w.applicationMenu()),
              (std::vector<std::string>{"On strike", "New requests wait until you resume", "Today’s usage",
                                        "0h 0m", "---", "Resume agents [Ctrl+P]", "Open dashboard [Ctrl+D]",
                                        "Settings… [Ctrl+,]", "---", "About Tarnwell", "---",
                                        "Quit Tarnwell [Ctrl+Q]"}));
    // Back from twelve entries to three. entries() skips invisible actions, so this does not tell
    // hidden rows from removed ones.
    w.setWindowMode(false);
    EXPECT_EQ(entries(w.applicationMenu()).size(), 3u);
}

} // namespace

} // namespace tarnwell::testing
