/*
 * Drives a real dashboard window with simulated keys and clicks and checks what it shows and what
 * it writes back to the UI state. Most tests set state on the shared stage, build the view through
 * the fixture, let events settle, then read widgets, accessibility data or grabbed pixels. Control
 * runs both ways: a change to the stage's UI state shows up in the window, and input in the window
 * changes that state. State that decides what is built first, such as onboarding, has to be set
 * before the window opens. Two tests need no window: one for status wording and colours, one for
 * reading order.
 */
#include "UiTest.h"
#include "ui-model/StatusPresentation.h"
#include "ui/DashboardPages.h"
#include "ui/shell/DashboardView.h"
#include "ui/shell/FocusOrder.h"
#include "ui/shell/SheetHost.h"
#include "ui/shell/SheetView.h"
#include "ui/shell/Sidebar.h"
#include "ui/shell/SidebarItem.h"
#include "ui/shell/StatusChip.h"
#include "ui/shell/ToastView.h"
#include "ui/theme/StatusStyle.h"
#include "ui/widgets/QuorinButton.h"
#include "ui/widgets/TextLabel.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <algorithm>
#include <functional>
#include <set>

namespace tarnwell::testing {

using namespace tarnwell::ui;

namespace {

using testing::UiTest;
using uimodel::DashboardSection;
using uimodel::DashboardSheet;

// Gives each test its own page table and at most one view held by the fixture. A test may set up
// the stage and the table first and call open() afterwards, so that the view is built from the
// prepared state.
class ShellTest : public UiTest
{
protected:
    // Empty until open() runs. As a member of the derived class it is destroyed before anything
    // the base fixture holds, so the view goes before the stage it was built on.
    std::unique_ptr<DashboardView> view;
    PageTable pages = dashboardPages();

    // Builds the view, hands it the base snapshot and shows it at the given size. The default
    // width of 1120 lies above the 960 at which the sidebar takes its full width; tests of the
    // small layout pass 760 by 600.
    DashboardView& open(int width = 1120, int height = 870)
    {
        view = std::make_unique<DashboardView>(stage.context(), pages);
        // The model goes in before the window is shown, so the first thing on screen is already a
        // filled page.
        view->setModel(testing::baseModel(), stage.actions());
        showAt(view.get(), width, height);
        view->activateWindow();
        // Focus and key handling depend on an active window: until it is active,
        // QApplication::focusWidget() can be null and the focus checks would fail for the wrong
        // reason.
        EXPECT_TRUE(QTest::qWaitForWindowActive(view.get()));
        return *view;
    }
};

TEST_F(ShellTest, CtrlDigitsSelectPagesAlsoFromOnboarding)
{
    // Set before open(), so the view is built with the onboarding flow in place of a page.
    stage.ui->replaySetup();
    DashboardView& window = open();
    ASSERT_NE(window.onboarding(), nullptr);
    // One shortcut has to do two things here: close onboarding and select the report. The settle
    // lets the window swap the flow for the page before both are checked.
    QTest::keyClick(&window, Qt::Key_3, Qt::ControlModifier);
    testing::settle();
    EXPECT_FALSE(stage.ui->onboardingOpen());
    EXPECT_EQ(stage.ui->section(), DashboardSection::report);
    EXPECT_EQ(window.onboarding(), nullptr);
    ASSERT_NE(window.page(), nullptr);

    // Ctrl+3 is left out because it was pressed above. Every key in the table leads to a section
    // other than the one before it, so each check needs a real change.
    const std::pair<Qt::Key, DashboardSection> keys[] = {{Qt::Key_1, DashboardSection::home},
                                                         {Qt::Key_2, DashboardSection::schedule},
                                                         {Qt::Key_4, DashboardSection::agents},
                                                         {Qt::Key_5, DashboardSection::settings}};
    for (const auto& [key, section] : keys) {
        QTest::keyClick(&window, key, Qt::ControlModifier);
        EXPECT_EQ(stage.ui->section(), section);
    }
    // The loop ended on settings. Going home first makes the Ctrl+comma check mean something,
    // since otherwise the section would already be right.
    QTest::keyClick(&window, Qt::Key_1, Qt::ControlModifier);
    QTest::keyClick(&window, Qt::Key_Comma, Qt::ControlModifier);
    EXPECT_EQ(stage.ui->section(), DashboardSection::settings);
}

TEST_F(ShellTest, SheetReplacedKeepsTheNewOneAndDismissClearsOnlyItsOwn)
{
    DashboardView& window = open();
    stage.ui->setSheet(DashboardSheet::strike);
    testing::settle();
    SheetView* strike = window.sheetHost()->sheet();
    ASSERT_NE(strike, nullptr);
    EXPECT_EQ(strike->sheet(), DashboardSheet::strike);

    // Raised while the strike sheet is still up. From here on the host is asked again for its
    // sheet, because the earlier pointer belongs to the sheet being replaced.
    stage.ui->setSheet(DashboardSheet::badges);
    testing::settle();
    ASSERT_NE(window.sheetHost()->sheet(), nullptr);
    EXPECT_EQ(window.sheetHost()->sheet()->sheet(), DashboardSheet::badges);
    // The going of the old sheet must not clear the state: if it wrote "no sheet" on its way out,
    // it would wipe the badges just asked for.
    EXPECT_EQ(stage.ui->sheet(), DashboardSheet::badges);

    // Dismissing the sheet that the state names does clear it, and the host then hides.
    window.sheetHost()->sheet()->dismiss();
    testing::settle();
    EXPECT_EQ(stage.ui->sheet(), std::nullopt);
    EXPECT_FALSE(window.sheetHost()->isVisible());
}

// Resizes one window through both sides of the 960 breakpoint, with the sidebar open and
// collapsed, and compares the sidebar width, the page padding and the rail form.
TEST_F(ShellTest, SidebarWidthsFollowTheWindowWidthAndTheRail)
{
    struct Row
    {
        int width;
        bool collapsed;
        int sidebar;
        int padding;
        bool rail;
    };
    // 959 and 960 sit on either side of the breakpoint: the open sidebar goes from 172 to 216 and
    // the padding from 20 to 28. The rail stays 64 at any of these widths, yet its padding still
    // follows the window, so 959 collapsed gives 64 with 20.
    const Row rows[] = {{959, false, 172, 20, false},  {960, false, 216, 28, false},
                        {1400, false, 216, 28, false}, {959, true, 64, 20, true},
                        {960, true, 64, 28, true},     {1400, true, 64, 28, true}};
    DashboardView& window = open();
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.width) + (row.collapsed ? " collapsed" : ""));
        // The same window is used for all rows, so both the collapsed state and the width are set
        // each time and nothing carries over from the row before.
        stage.ui->setSidebarCollapsed(row.collapsed);
        window.resize(row.width, 700);
        testing::settle();
        EXPECT_EQ(window.sidebar()->width(), row.sidebar);
        EXPECT_EQ(window.pagePadding(), row.padding);
        EXPECT_EQ(window.sidebar()->isRail(), row.rail);
        EXPECT_LE(window.pageFrame()->width(), DashboardView::columnMaximumWidth);
    }
    // Wider than sidebar, rule and column: the column sits in the middle.
    stage.ui->setSidebarCollapsed(false);
    // At 1600 the sidebar and its 1 pixel rule take 217, which leaves 1383. The column stops at
    // 1040, so 343 remain, about 171 on each side.
    window.resize(1600, 700);
    testing::settle();
    // Mapped to the window, then reduced by sidebar and rule, so this is the gap between the rule
    // and the column.
    const int left = window.pageFrame()->mapTo(&window, QPoint(0, 0)).x() - (216 + 1);
    const int right =
        window.width() - (window.pageFrame()->mapTo(&window, QPoint(0, 0)).x() + window.pageFrame()->width());
    EXPECT_EQ(window.pageFrame()->width(), 1040);
    // Compares the two gaps with each other and allows them to differ by up to 20 pixels.
    EXPECT_NEAR(left, right, 20);
}

TEST_F(ShellTest, F9AndTheToggleCollapseTheSidebarWithMatchingNames)
{
    DashboardView& window = open();
    EXPECT_FALSE(window.sidebar()->isRail());
    EXPECT_EQ(window.sidebar()->toggle()->accessibleName(), QStringLiteral("Hide sidebar"));
    EXPECT_EQ(window.sidebar()->toggle()->toolTip(), QStringLiteral("Hide sidebar (F9)"));
    QTest::keyClick(&window, Qt::Key_F9);
    testing::settle();
    // One key press has to reach three places: the UI state, the drawn sidebar and the stored
    // preference checked below.
    EXPECT_TRUE(stage.ui->sidebarCollapsed());
    EXPECT_TRUE(window.sidebar()->isRail());
    EXPECT_EQ(window.sidebar()->width(), DashboardView::railWidth);
    EXPECT_EQ(stage.preferences.boolean("sidebarCollapsed"), true);
    // The name tells what a press will do next, so it turns over with the state: "Hide sidebar"
    // while open, "Show sidebar" as a rail.
    EXPECT_EQ(window.sidebar()->toggle()->accessibleName(), QStringLiteral("Show sidebar"));
    EXPECT_EQ(window.sidebar()->railButton(DashboardSection::report)->toolTip(),
              QStringLiteral("Report (Ctrl+3)"));
    // The mouse takes the way back, which shows that button and key work on the same state.
    QTest::mouseClick(window.sidebar()->toggle(), Qt::LeftButton);
    testing::settle();
    EXPECT_FALSE(window.sidebar()->isRail());
    EXPECT_EQ(window.sidebar()->width(), DashboardView::sidebarWidth);
}

// A stand-in page that counts what the shell asks of it.
class CountingPage final : public DashboardPage
{
public:
    explicit CountingPage(const PageContext& context) : DashboardPage(context) {}
    // Counts the call and notes the snapshot's time. The time serves as the snapshot's mark, so a
    // test can tell which ones arrived and in what order.
    void setModel(const uimodel::DashboardModel& model, const uimodel::DashboardActions&) override
    {
        ++models;
        nows.push_back(model.now);
    }
    void refreshRequested() override { ++refreshes; }
    int models = 0;
    int refreshes = 0;
    std::vector<double> nows; // each snapshot's, in order
};

// The application builds its window with the store's snapshot of the moment: the page starts
// from it (no empty snapshot laid out first), and the sidebar's status shows it before any update.
TEST_F(ShellTest, AViewBuiltWithItsFirstSnapshotBuildsThePageWithIt)
{
    // The factory has to be in the table, and the section chosen, before the view exists, because
    // the view builds its first page while it is being constructed.
    pages.pages[DashboardSection::agents] = [](const PageContext& context) {
        return new CountingPage(context);
    };
    stage.ui->navigate(DashboardSection::agents);
    const uimodel::DashboardModel model = testing::modelFor(uimodel::StatusKind::paused);
    // Built directly, not through open(), because open() uses the constructor without a model and
    // calls setModel() afterwards. This test is about the constructor that takes the snapshot.
    DashboardView built(stage.context(), pages, model, stage.actions());
    // The cast gives null if the view built some other page, which the next line catches before
    // the pointer is used.
    auto* page = dynamic_cast<CountingPage*>(built.page());
    ASSERT_NE(page, nullptr);
    // Comparing the whole list proves that there was exactly one snapshot: an empty one laid out
    // first would leave two entries.
    EXPECT_EQ(page->nows, std::vector<double>{model.now});
    EXPECT_EQ(built.model().now, model.now);
    // Read without showing the window or letting events run, so the text must have been set during
    // construction.
    EXPECT_EQ(built.sidebar()->statusChip()->titleLabel()->text(),
              QString::fromStdString(uimodel::StatusPresentation(model).title));
}

TEST_F(ShellTest, CtrlRReachesThePageAndSnapshotsUpdateItInPlace)
{
    pages.pages[DashboardSection::agents] = [](const PageContext& context) {
        return new CountingPage(context);
    };
    stage.ui->navigate(DashboardSection::agents);
    DashboardView& window = open();
    auto* page = dynamic_cast<CountingPage*>(window.page());
    ASSERT_NE(page, nullptr);
    QTest::keyClick(&window, Qt::Key_R, Qt::ControlModifier);
    EXPECT_EQ(page->refreshes, 1);

    // Counted once the window is open. A page that rebuilt its content or left old widgets behind
    // would change this number.
    const auto widgets = window.findChildren<QWidget*>().size();
    for (int i = 0; i < 5; ++i) {
        auto model = testing::baseModel();
        // The times are 0, 3, 6, 9 and 12 past the base, so the first of the five repeats the base
        // time and the others differ.
        model.now += 3 * i;
        window.setModel(model, stage.actions());
    }
    testing::settle();
    EXPECT_EQ(window.page(), page);
    EXPECT_EQ(window.findChildren<QWidget*>().size(), widgets);
    // One snapshot from open() and five from the loop make six. More are allowed, since the point
    // is that none was dropped.
    EXPECT_GE(page->models, 6);
}

TEST_F(ShellTest, ToastShowsClearsAndKeepsItsWidgetForTheSameText)
{
    DashboardView& window = open();
    EXPECT_FALSE(window.toast()->isVisible());
    stage.ui->show("Break reminder snoozed for 5 minutes.");
    testing::settle();
    ASSERT_TRUE(window.toast()->isVisible());
    EXPECT_EQ(window.toast()->message(), QStringLiteral("Break reminder snoozed for 5 minutes."));
    // QRect::bottom() is the last row inside the rectangle, hence the added 1: the toast's lower
    // edge lies 22 pixels above the window's.
    EXPECT_EQ(window.toast()->geometry().bottom() + 1, window.height() - 22);
    EXPECT_NEAR(window.toast()->geometry().center().x(), window.width() / 2.0, 1);

    // The stage's scheduler moves time by hand, so the test doesn't wait. Together with the 3400
    // step below, these steps pin the toast's life to more than 3000 and at most 3400 milliseconds
    // after its latest show.
    stage.scheduler.advance(std::chrono::milliseconds(3000));
    stage.ui->show("Break reminder snoozed for 5 minutes.");
    // Now 6000 after the first show but 3000 after the second. A timer left over from the first
    // would have cleared the toast by 3400.
    stage.scheduler.advance(std::chrono::milliseconds(3000));
    EXPECT_TRUE(window.toast()->isVisible()); // the second show restarted the clearing
    stage.ui->show("Overtime pass ended.");
    // Checked without a settle: a new text replaces the shown one at once.
    EXPECT_EQ(window.toast()->message(), QStringLiteral("Overtime pass ended."));
    stage.scheduler.advance(std::chrono::milliseconds(3400));
    EXPECT_FALSE(window.toast()->isVisible());
    // Hiding also empties the message, so the old text isn't left in the hidden toast.
    EXPECT_EQ(window.toast()->message(), QString());
}

TEST_F(ShellTest, ALongToastShowsTheWholeMessage)
{
    DashboardView& window = open(760, 600);
    const QString message = QStringLiteral(
        "Tarnwell couldn’t remove its hooks, so it stayed installed. The engine reported: could not "
        "replace /home/sam/.claude/settings.json because the folder is read-only; restore write access "
        "to the folder and to the file, then choose Uninstall again from the Settings page.");
    stage.ui->show(message.toStdString());
    testing::settle();
    auto* label = window.toast()->findChild<TextLabel*>();
    ASSERT_NE(label, nullptr);
    // The lines as they were laid out, not the label's source text, so a shortened message would
    // show here.
    const QStringList lines = label->shownLines();
    EXPECT_GT(lines.size(), 3);
    // Joining with one space gives back the message if nothing was cut and the lines broke at
    // spaces. A break inside the long path would add a space and fail.
    EXPECT_EQ(lines.join(QLatin1Char(' ')), message);
    // The label must be as tall as its text needs at its present width, or the last lines would be
    // clipped although they were laid out.
    EXPECT_GE(label->height(), label->heightForWidth(label->width()));
    EXPECT_TRUE(window.rect().contains(window.toast()->geometry()));
}

TEST_F(ShellTest, WarningMarkOnlyOnHomeInBothForms)
{
    DashboardView& window = open();
    auto model = testing::baseModel();
    window.setModel(model, stage.actions());
    // The base snapshot carries no warning, so no row may be marked. This is the plain state that
    // the marks below are compared with.
    for (DashboardSection section : uimodel::allDashboardSections) {
        EXPECT_FALSE(window.sidebar()->item(section)->hasAlert());
    }
    model.activityWarning = "Today’s activity couldn’t be read.";
    window.setModel(model, stage.actions());
    for (DashboardSection section : uimodel::allDashboardSections) {
        SCOPED_TRACE(std::string(uimodel::rawValue(section)));
        const bool home = section == DashboardSection::home;
        EXPECT_EQ(window.sidebar()->item(section)->hasAlert(), home);
        // The rail has no row to draw the mark on, so its button carries the warning as a
        // description. The test wants one for home and an empty one for the rest.
        EXPECT_EQ(window.sidebar()->railButton(section)->accessibleDescription().isEmpty(), !home);
    }
    // The mark is drawn: red where the row is otherwise plain.
    auto* home = window.sidebar()->item(DashboardSection::home);
    const QImage image = home->grab().toImage();
    int red = 0;
    // Walks the right half of the row along its middle line and counts pixels close to the brand's
    // red. Red further left isn't counted, and more than three are needed, so one stray pixel
    // can't pass.
    for (int x = home->width() / 2; x < home->width(); ++x) {
        red += testing::near(image.pixelColor(x, home->height() / 2), Brand::red(), 12) ? 1 : 0;
    }
    EXPECT_GT(red, 3);
}

TEST_F(ShellTest, StatusChipAndRailDotLeadHomeAndNameTheStatus)
{
    // Starts away from home, since otherwise the click on the chip would prove nothing.
    stage.ui->navigate(DashboardSection::report);
    DashboardView& window = open();
    window.setModel(testing::modelFor(uimodel::StatusKind::paused), stage.actions());
    StatusChip* chip = window.sidebar()->statusChip();
    EXPECT_EQ(chip->accessibleName(), QStringLiteral("Quorin status: On strike"));
    EXPECT_EQ(testing::visibleTexts(chip),
              (QStringList{QStringLiteral("On strike"), QStringLiteral("Resume when you’re ready")}));
    // A tolerance of 0 asks for the exact colour; it is read from the chip and not from pixels, so
    // smoothing at the edges plays no part.
    EXPECT_TRUE(testing::near(chip->dotColor(), Brand::red(), 0));
    QTest::mouseClick(chip, Qt::LeftButton);
    EXPECT_EQ(stage.ui->section(), DashboardSection::home);

    // The first click led home, so the section is moved away again before the rail's dot is tried.
    stage.ui->navigate(DashboardSection::agents);
    stage.ui->setSidebarCollapsed(true);
    testing::settle();
    QAbstractButton* dot = window.sidebar()->railStatusButton();
    EXPECT_EQ(dot->accessibleName(), QStringLiteral("Quorin status: On strike"));
    // The rail has no space for text, so the tooltip joins with a colon the title and detail that
    // the chip shows as two texts.
    EXPECT_EQ(dot->toolTip(), QStringLiteral("On strike: Resume when you’re ready"));
    QTest::mouseClick(dot, Qt::LeftButton);
    EXPECT_EQ(stage.ui->section(), DashboardSection::home);
}

TEST_F(ShellTest, SidebarReadsInOrderAndHidesHintsWhenCompact)
{
    DashboardView& window = open();
    // The order matters as well as the content: brand, sections, then status. Home's shortcut hint
    // is shown at this point but isn't among these texts, so the hint is checked on its own below.
    EXPECT_EQ(testing::visibleTexts(window.sidebar()),
              (QStringList{QStringLiteral("Tarnwell"), QStringLiteral("LOCAL № 001"), QStringLiteral("Home"),
                           QStringLiteral("Schedule"), QStringLiteral("Report"), QStringLiteral("Agents"),
                           QStringLiteral("Settings"), QStringLiteral("On the clock"),
                           QStringLiteral("2h 25m left today")}));
    auto* home = window.sidebar()->item(DashboardSection::home);
    auto* report = window.sidebar()->item(DashboardSection::report);
    EXPECT_TRUE(home->isSelected());
    EXPECT_TRUE(home->hintShown());
    // The selected row shows its hint while the others keep theirs ready: report still has the
    // text "Ctrl+3" but doesn't show it.
    EXPECT_FALSE(report->hintShown());
    EXPECT_EQ(report->hint(), QStringLiteral("Ctrl+3"));
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(home);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("Home"));
    EXPECT_TRUE(accessible->state().selected);
    // 800 is below the 960 breakpoint, so the sidebar turns compact and the hints go, even for the
    // selected row.
    window.resize(800, 600);
    testing::settle();
    EXPECT_EQ(report->hint(), QString());
    EXPECT_FALSE(home->hintShown());
}

TEST_F(ShellTest, ReturnActivatesTheFocusedControlAndOtherwiseTheDefault)
{
    // On strike the default is "Resume agents".
    DashboardView& window = open();
    window.setModel(testing::modelFor(uimodel::StatusKind::paused), stage.actions());
    testing::settle();
    // Opened, the window focuses no control: Return and Enter are the default action.
    EXPECT_EQ(QApplication::focusWidget(), &window);
    QTest::keyClick(&window, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(stage.recorder.calls, std::vector<std::string>{"togglePause"});
    // Emptied so that the checks below see just the calls made after this point.
    stage.recorder.calls.clear();

    // A sidebar row with the focus: Return goes to its page and resumes nothing.
    window.sidebar()->item(DashboardSection::home)->setFocus(Qt::TabFocusReason);
    QTest::keyClick(&window, Qt::Key_Return);
    EXPECT_TRUE(stage.recorder.calls.empty());
    EXPECT_EQ(stage.ui->section(), DashboardSection::home);
    window.sidebar()->item(DashboardSection::schedule)->setFocus(Qt::TabFocusReason);
    QTest::keyClick(&window, Qt::Key_Return);
    EXPECT_TRUE(stage.recorder.calls.empty());
    EXPECT_EQ(stage.ui->section(), DashboardSection::schedule);

    // At work, "Pause all agents" with the focus pauses rather than starting a break.
    stage.ui->navigate(DashboardSection::home);
    window.setModel(testing::modelFor(uimodel::StatusKind::working), stage.actions());
    testing::settle();
    QAbstractButton* pause = testing::findButton(window.page(), QStringLiteral("Pause all agents"));
    ASSERT_NE(pause, nullptr);
    pause->setFocus(Qt::TabFocusReason);
    QTest::keyClick(&window, Qt::Key_Return);
    testing::settle();
    // The list has exactly one entry: the focused button acted, and the default action didn't run
    // beside it.
    EXPECT_EQ(stage.recorder.calls, std::vector<std::string>{"togglePause"});
    ASSERT_NE(window.sheetHost()->sheet(), nullptr);
    // Pausing from the working state also raises the strike sheet.
    EXPECT_EQ(window.sheetHost()->sheet()->sheet(), DashboardSheet::strike);
}

// Whether a person reads `later` after `earlier` on screen: further right in the same row (heights
// overlapping by at least half the smaller one), or in a lower row.
bool readsAfter(QWidget* earlier, QWidget* later)
{
    // Both rectangles are taken in global coordinates, because the two widgets may have different
    // parents and their own positions couldn't be compared.
    const QRect a(earlier->mapToGlobal(QPoint(0, 0)), earlier->size());
    const QRect b(later->mapToGlobal(QPoint(0, 0)), later->size());
    // The added 1 is there because bottom() is inclusive. Rows 0 to 29 and 10 to 39 overlap by 29
    // - 10 + 1 = 20, at least half of 30, so they count as one row. With a gap the result is zero
    // or negative, and the tops decide.
    const int overlap = std::min(a.bottom(), b.bottom()) - std::max(a.top(), b.top()) + 1;
    if (overlap * 2 >= std::min(a.height(), b.height())) {
        return b.left() > a.left();
    }
    return b.top() > a.top();
}

// What a person names a control by.
QString nameOf(QWidget* widget)
{
    // Controls that draw no text, such as icon buttons, are named by what assistive technology
    // would read.
    const QString shown = testing::shownText(widget);
    return shown.isEmpty() ? widget->accessibleName() : shown;
}

// Goes once round each page with Tab and checks the stops in three ways: they are the complete set
// of focusable controls, they follow their places on screen, and certain named controls come in a
// given order.
TEST_F(ShellTest, TabFollowsReadingOrderOnEveryPage)
{
    struct Row
    {
        const char* name;
        // Brings the UI state to the case under test; it runs before the window is built.
        std::function<void(uimodel::DashboardUIState&)> show;
        // Controls that must come in this order.
        std::vector<const char*> inOrder;
    };
    // An empty list, as for the report, leaves out the check by name; the set of stops and their
    // order on screen are still checked.
    const Row rows[] = {
        {"home", [](auto& ui) { ui.navigate(DashboardSection::home); }, {"Pause all agents", "All pins"}},
        {"schedule",
         [](auto& ui) { ui.navigate(DashboardSection::schedule); },
         {"Start", "End", "Every", "For"}},
        {"report", [](auto& ui) { ui.navigate(DashboardSection::report); }, {}},
        {"agents",
         [](auto& ui) { ui.navigate(DashboardSection::agents); },
         {"More actions for Claude Code", "Connect Codex", "Older Codex version? Use the guarded launcher"}},
        {"settings",
         [](auto& ui) { ui.navigate(DashboardSection::settings); },
         {"Run setup again", "Uninstall…", "Certificate…"}},
        {"rail",
         [](auto& ui) {
             // The loop opens the sidebar again before the next row, so the rail doesn't leak into
             // the cases that follow.
             ui.setSidebarCollapsed(true);
             ui.navigate(DashboardSection::home);
         },
         {"Home", "Settings", "Start 15-min break"}},
        {"onboarding",
         [](auto& ui) { ui.replaySetup(); },
         {"Set up later", "Scan again", "Connect selected agents"}},
        {"onboarding, schedule",
         [](auto& ui) {
             ui.replaySetup();
             ui.setOnboardingStep(2);
         },
         {"Set up later", "Start", "Back", "Continue"}},
        {"sheet",
         [](auto& ui) { ui.setSheet(DashboardSheet::certificate); },
         {"Close", "Save PDF…", "Save PNG…"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The stage outlives each row's window, so what an earlier row changed is put back here.
        // Onboarding isn't reset; the sheet row alone follows the onboarding rows, and it looks at
        // nothing but the sheet.
        stage.ui->setSidebarCollapsed(false);
        stage.ui->setSheet(std::nullopt);
        row.show(*stage.ui);
        DashboardView& window = open();
        // While a sheet is up, Tab should stay in it, so the expected stops are gathered from the
        // sheet and not from the whole window.
        QWidget* region =
            window.sheetHost()->isVisible() ? static_cast<QWidget*>(window.sheetHost()->sheet()) : &window;
        ASSERT_NE(region, nullptr);

        // Once round, from no focus: every control that takes Tab, each once.
        window.setFocus();
        std::vector<QWidget*> round;
        // The round ends when the first stop comes up again. The limit of 200 keeps a Tab order
        // that never returns to it from looping forever; the repeated stops would then fail the
        // size check below.
        for (int i = 0; i < 200; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QWidget* now = QApplication::focusWidget();
            ASSERT_NE(now, nullptr);
            if (!round.empty() && now == round.front()) {
                break;
            }
            round.push_back(now);
            // The page scrolls to what gets the focus.
            for (QWidget* above = now->parentWidget(); above != nullptr; above = above->parentWidget()) {
                // Every scroll area around the control is checked, nested ones too. Any overlap
                // with the viewport is enough; the control needn't be shown whole.
                if (auto* area = qobject_cast<QScrollArea*>(above)) {
                    const QRect shown(now->mapTo(area->viewport(), QPoint(0, 0)), now->size());
                    EXPECT_TRUE(area->viewport()->rect().intersects(shown)) << nameOf(now).toStdString();
                }
            }
        }
        // Worked out from the widgets' properties, independently of the Tab key. A widget with a
        // focus proxy is left out, since the proxy gets the focus in its place. Controls scrolled
        // out of view still count as visible in Qt and belong here.
        std::set<QWidget*> stops;
        for (QWidget* widget : region->findChildren<QWidget*>()) {
            if (widget->isVisible() && widget->isEnabled() && (widget->focusPolicy() & Qt::TabFocus) &&
                widget->focusProxy() == nullptr) {
                stops.insert(widget);
            }
        }
        EXPECT_EQ(std::set<QWidget*>(round.begin(), round.end()), stops);
        // The sets above find missing and extra stops but hide repeats. Equal sizes make sure that
        // no control was visited twice.
        EXPECT_EQ(round.size(), stops.size());

        // The sidebar first, then the page; in each, in reading order.
        const auto inSidebar = [&](QWidget* widget) { return window.sidebar()->isAncestorOf(widget); };
        // Holds if no sidebar control comes after one outside it. A round without sidebar
        // controls, as in a sheet, passes too.
        EXPECT_TRUE(std::is_partitioned(round.begin(), round.end(), inSidebar));
        for (std::size_t i = 1; i < round.size(); ++i) {
            // The step from the sidebar to the page is skipped: the page starts at the top again,
            // so its first control may stand higher than the sidebar's last.
            if (inSidebar(round[i - 1]) == inSidebar(round[i])) {
                EXPECT_TRUE(readsAfter(round[i - 1], round[i]))
                    << nameOf(round[i - 1]).toStdString() << " then " << nameOf(round[i]).toStdString();
            }
        }
        std::vector<std::size_t> at;
        for (const char* name : row.inOrder) {
            // Takes the first stop whose shown text or accessible name matches, so labelled
            // buttons and icon buttons can be listed the same way.
            const auto found = std::find_if(round.begin(), round.end(), [&](QWidget* widget) {
                return testing::shownText(widget) == QString::fromUtf8(name) ||
                       widget->accessibleName() == QString::fromUtf8(name);
            });
            ASSERT_NE(found, round.end()) << name;
            at.push_back(static_cast<std::size_t>(found - round.begin()));
        }
        // The positions must rise in the order of the list, but other controls may stand between
        // the named ones.
        EXPECT_TRUE(std::is_sorted(at.begin(), at.end()));
        // Gone before the next open(), which would otherwise build the new view while the old one
        // still existed, because make_unique runs before the assignment frees the old view.
        view.reset();
        testing::settle();
    }
}

TEST_F(ShellTest, RowsAndRailButtonsReadAsButtonsThatAreSelected)
{
    DashboardView& window = open();
    stage.ui->navigate(DashboardSection::report);
    // The same expectations are applied to the rows and to the rail's buttons, so both forms must
    // read alike.
    for (bool rail : {false, true}) {
        stage.ui->setSidebarCollapsed(rail);
        testing::settle();
        for (DashboardSection section : uimodel::allDashboardSections) {
            SCOPED_TRACE(std::string(uimodel::rawValue(section)) + (rail ? " (rail)" : ""));
            QWidget* button = rail ? static_cast<QWidget*>(window.sidebar()->railButton(section))
                                   : window.sidebar()->item(section);
            QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(button);
            ASSERT_NE(accessible, nullptr);
            EXPECT_EQ(accessible->role(), QAccessible::Button);
            // The name is the bare section title, with no shortcut in it.
            EXPECT_EQ(accessible->text(QAccessible::Name), QString::fromUtf8(uimodel::title(section)));
            const QAccessible::State state = accessible->state();
            EXPECT_TRUE(state.selectable);
            EXPECT_EQ(state.selected, section == DashboardSection::report);
            // Being the current page is told through "selected". A checkable state as well would
            // have it read as a switch that can be turned off.
            EXPECT_FALSE(state.checkable);
            EXPECT_FALSE(state.checked);
            QAccessibleActionInterface* actions = accessible->actionInterface();
            ASSERT_NE(actions, nullptr);
            EXPECT_TRUE(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
        }
    }
    // Pressing a rail button through assistive technology goes to its page.
    QAccessibleInterface* agents =
        QAccessible::queryAccessibleInterface(window.sidebar()->railButton(DashboardSection::agents));
    ASSERT_NE(agents, nullptr);
    QAccessibleActionInterface* press = agents->actionInterface();
    ASSERT_NE(press, nullptr);
    // Goes through the accessibility interface and not a click, so it fails if the press action is
    // listed but does nothing.
    press->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(stage.ui->section(), DashboardSection::agents);
    // The interface fetched before the press must report the new state, not the one from when it
    // was fetched.
    EXPECT_TRUE(agents->state().selected);
}

TEST_F(ShellTest, TheSelectedRowDrawsAFocusRing)
{
    DashboardView& window = open();
    // Home is the selected row after opening and schedule is a plain one, so the ring is tested on
    // both backgrounds.
    for (DashboardSection section : {DashboardSection::home, DashboardSection::schedule}) {
        SCOPED_TRACE(std::string(uimodel::rawValue(section)));
        SidebarItem* row = window.sidebar()->item(section);
        // One pixel in from the left edge at half height, where the ring runs.
        const QPoint edge(1, row->height() / 2);
        // Moves the focus off the rows first, so that the pixel read next is the row without its
        // ring.
        window.setFocus();
        testing::settle();
        const QColor without = testing::pixelAt(&window, row, edge);
        row->setFocus(Qt::TabFocusReason);
        testing::settle();
        const QColor with = testing::pixelAt(&window, row, edge);
        EXPECT_FALSE(testing::near(with, without, 12))
            << with.name().toStdString() << " " << without.name().toStdString();
        // The two rows have different backgrounds, so no fixed colour is expected. The ring must
        // push the pixel towards red, measured as red minus green.
        EXPECT_GT(with.red() - with.green(), without.red() - without.green());
    }
}

TEST_F(ShellTest, SheetsFitTheSmallestWindow)
{
    // Stays in force to the end of the test, so the badges sheet is measured in the dark theme as
    // well.
    testing::ScopedAppearance dark(AppearanceMode::dark);
    DashboardView& window = open(760, 600);

    // The document sheet is taller than the window: it scrolls, with the window's own dark scroll
    // bar beside its content, and both save buttons whole left of it.
    stage.ui->setSheet(DashboardSheet::certificate);
    testing::settle();
    SheetView* sheet = window.sheetHost()->sheet();
    ASSERT_NE(sheet, nullptr);
    auto* area = window.sheetHost()->findChild<QScrollArea*>();
    ASSERT_NE(area, nullptr);
    QScrollBar* bar = area->verticalScrollBar();
    ASSERT_TRUE(bar->isVisible());
    // In window coordinates, because the picture sampled below is a grab of the whole window.
    const QRect barRect(bar->mapTo(&window, QPoint(0, 0)), bar->size());
    for (const char* name : {"Save PDF…", "Save PNG…"}) {
        SCOPED_TRACE(name);
        QAbstractButton* button = testing::findButton(sheet, QString::fromUtf8(name));
        ASSERT_NE(button, nullptr);
        // Measured against the viewport, which leaves out the scroll bar: a button that reached
        // under the bar would end past the viewport's right edge.
        const QRect inViewport(button->mapTo(area->viewport(), QPoint(0, 0)), button->size());
        EXPECT_GE(inViewport.left(), 0);
        // QRect::right() is inclusive, so the last column inside the viewport is its width less 1.
        EXPECT_LE(inViewport.right(), area->viewport()->width() - 1);
        EXPECT_FALSE(QRect(button->mapTo(&window, QPoint(0, 0)), button->size()).intersects(barRect));
    }
    // The whole sheet shows beside the bar, padding included, and the bar is drawn in the
    // window's theme (a style sheet would hand it to the desktop's stock look): a slim handle in
    // the muted ink that reads at 3:1 or better on the dark surface, with no light groove or arrow
    // buttons beside it.
    EXPECT_LE(sheet->width(), area->viewport()->width());
    EXPECT_EQ(bar->style(), QApplication::style());
    // The sample below depends on this: at the minimum the handle lies at the top of the bar, so a
    // point 20 pixels down falls on it.
    EXPECT_EQ(bar->value(), bar->minimum());
    const QImage shot = window.grab().toImage();
    const QColor handle = shot.pixelColor(barRect.center().x(), barRect.top() + 20);
    // Three places that must show bare surface: beside the handle at the same height, and the two
    // ends of the bar, where arrow buttons would be drawn.
    for (const QPoint surface :
         {QPoint(barRect.left(), barRect.top() + 20), QPoint(barRect.center().x(), barRect.top()),
          QPoint(barRect.center().x(), barRect.bottom())}) {
        SCOPED_TRACE(surface.y());
        EXPECT_LT(shot.pixelColor(surface).lightness(), 100);
        EXPECT_GE(contrast(handle, shot.pixelColor(surface)), 3.0);
    }

    // The badges sheet is narrower than its 720 and keeps its padding on both sides.
    stage.ui->setSheet(DashboardSheet::badges);
    testing::settle();
    // Fetched again, because the host now holds a different sheet and the earlier pointer must not
    // be used.
    sheet = window.sheetHost()->sheet();
    ASSERT_NE(sheet, nullptr);
    const QRect panel = window.sheetHost()->panelRect();
    // Holds the Done button, which marks the right end of the sheet's top row; the heading found
    // below marks the left end.
    auto* title = testing::findButton(sheet, QStringLiteral("Done"));
    ASSERT_NE(title, nullptr);
    const QRect done(title->mapTo(window.sheetHost(), QPoint(0, 0)), title->size());
    const auto labels = sheet->findChildren<TextLabel*>();
    const auto heading = std::find_if(labels.begin(), labels.end(),
                                      [](TextLabel* label) { return label->text() == "Quorin pins"; });
    ASSERT_NE(heading, labels.end());
    const int left = (*heading)->mapTo(window.sheetHost(), QPoint(0, 0)).x() - panel.left();
    // Both right edges are inclusive, so their difference is the plain gap at the right. It must
    // equal the gap left of the heading, which means that the panel wasn't cut off on one side.
    EXPECT_EQ(panel.right() - done.right(), left);
    // The scroll area was looked up while the first sheet was up, so this also relies on the host
    // keeping one area for all its sheets.
    EXPECT_EQ(sheet->width(), area->viewport()->width());
}

// Checks the short line under the status title for every row of a table, then the colours of four
// kinds.
TEST(StatusStyle, ShortDetailForEveryKind)
{
    using uimodel::StatusKind;
    struct Row
    {
        const char* name;
        // Adjusts the stock model of the row's kind; null means that the model is used as it
        // comes.
        std::function<void(uimodel::DashboardModel&)> setUp;
        StatusKind kind;
        const char* detail;
    };
    // The odd rows are the edges. No working days and working hours switched off share one text,
    // and a minutes value that is not a number must read as "0m left today" instead of reaching
    // the arithmetic's output.
    const Row rows[] = {
        {"attention", nullptr, StatusKind::attention, "Open Home to repair"},
        {"paused", nullptr, StatusKind::paused, "Resume when you’re ready"},
        {"break", nullptr, StatusKind::onBreak, "Back at 10:10 AM"},
        {"break past midnight",
         [](auto& m) {
             // Five minutes before midnight with a break that ends ten minutes after it: the end
             // falls on the next date, so the text needs "tomorrow" although just 15 minutes
             // remain.
             m.now = testing::at(2026, 3, 4, 23, 55);
             m.schedule.breakUntil = testing::at(2026, 3, 5, 0, 10);
         },
         StatusKind::onBreak, "Back at tomorrow 12:10 AM"},
        {"overtime", nullptr, StatusKind::overtime, "Until tomorrow 12:15 AM"},
        {"off shift", nullptr, StatusKind::offShift, "Back Mon 9:00 AM"},
        {"off shift, tomorrow", [](auto& m) { m.now = testing::at(2026, 3, 4, 23, 0); }, StatusKind::offShift,
         "Back tomorrow 9:00 AM"},
        {"off shift, no days", [](auto& m) { m.schedule.days = {}; }, StatusKind::offShift,
         "No working days"},
        {"off shift, hours off", [](auto& m) { m.schedule.workingEnabled = false; }, StatusKind::offShift,
         "No working days"},
        {"limit", nullptr, StatusKind::limit, "Budget used for today"},
        {"break due", nullptr, StatusKind::breakDue, "Start a break or snooze"},
        {"working", nullptr, StatusKind::working, "2h 25m left today"},
        {"working, 75 of 120",
         [](auto& m) {
             // 120 - 75 = 45 minutes, written without an hours part because there is no full hour.
             m.schedule.dailyLimit = 120;
             m.activity.minutes = 75;
         },
         StatusKind::working, "45m left today"},
        {"working, over the limit",
         [](auto& m) {
             // 120 - 150 = -30, which has to be held at zero and not shown as a negative time.
             m.schedule.dailyLimit = 120;
             m.activity.minutes = 150;
         },
         StatusKind::working, "0m left today"},
        {"working, no limit", [](auto& m) { m.schedule.limitEnabled = false; }, StatusKind::working,
         "Agents may work"},
        {"working, minutes not a number", [](auto& m) { m.activity.minutes = std::nan(""); },
         StatusKind::working, "0m left today"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto model = testing::modelFor(row.kind);
        // A function made from null is empty, and calling it would throw, hence the test before
        // the call.
        if (row.setUp) {
            row.setUp(model);
        }
        EXPECT_EQ(shortDetail(row.kind, model), row.detail);
    }
    EXPECT_EQ(statusColor(StatusKind::attention), BrandColor::red);
    EXPECT_EQ(statusColor(StatusKind::breakDue), BrandColor::amber);
    EXPECT_EQ(statusColor(StatusKind::overtime), BrandColor::green);
    EXPECT_EQ(statusColor(StatusKind::limit), BrandColor::muted);
}

// Follows the visible flag in the UI state through opening, minimising, restoring and hiding. A
// minimised window counts as not visible.
TEST_F(ShellTest, VisibilityFollowsShowHideAndMinimise)
{
    EXPECT_FALSE(stage.ui->isVisible());
    DashboardView& window = open();
    EXPECT_TRUE(stage.ui->isVisible());
    window.showMinimized();
    testing::settle();
    EXPECT_FALSE(stage.ui->isVisible());
    window.showNormal();
    testing::settle();
    EXPECT_TRUE(stage.ui->isVisible());
    window.hide();
    // No settle after hide(): the flag has to be down as soon as the call returns.
    EXPECT_FALSE(stage.ui->isVisible());
}

TEST_F(ShellTest, SheetRaisedWhileHiddenWaitsAndTakesReturnAndEscape)
{
    DashboardView& window = open();
    window.hide();
    // The state takes the sheet at once, but the hidden window builds none. It does so when it is
    // shown again, so the request isn't lost.
    stage.ui->setSheet(DashboardSheet::strike);
    testing::settle();
    EXPECT_EQ(window.sheetHost()->sheet(), nullptr);
    window.show();
    testing::settle();
    ASSERT_NE(window.sheetHost()->sheet(), nullptr);
    EXPECT_TRUE(window.sheetHost()->isVisible());
    const QRect panel = window.sheetHost()->panelRect();
    EXPECT_NEAR(panel.center().x(), window.width() / 2.0, 1);

    // The strike sheet's default button is its Okay; Return presses it.
    QTest::keyClick(&window, Qt::Key_Return);
    testing::settle();
    EXPECT_EQ(stage.ui->sheet(), std::nullopt);

    stage.ui->setSheet(DashboardSheet::certificate);
    testing::settle();
    // The certificate sheet is closed by Escape, and the state must be cleared just as it is by a
    // button.
    QTest::keyClick(&window, Qt::Key_Escape);
    testing::settle();
    EXPECT_EQ(stage.ui->sheet(), std::nullopt);
    EXPECT_FALSE(window.sheetHost()->isVisible());
}

TEST_F(ShellTest, ClosingASheetGivesTheFocusBackToTheControlThatOpenedIt)
{
    DashboardView& window = open();
    stage.ui->navigate(DashboardSection::settings);
    testing::settle();
    QAbstractButton* opener = testing::findButton(&window, QStringLiteral("Certificate…"));
    ASSERT_NE(opener, nullptr);
    opener->setFocus(Qt::TabFocusReason);
    // Pressed with the keyboard, because the way the control got its focus is part of what must
    // come back later.
    QTest::keyClick(opener, Qt::Key_Space);
    testing::settle();
    ASSERT_EQ(stage.ui->sheet(), DashboardSheet::certificate);
    ASSERT_NE(window.sheetHost()->sheet(), nullptr);
    // The sheet has taken the focus, so the opener has to be remembered by the window and can't
    // just have kept it.
    EXPECT_TRUE(window.sheetHost()->sheet()->isAncestorOf(QApplication::focusWidget()));

    testing::pressOnFocus(Qt::Key_Escape);
    EXPECT_EQ(stage.ui->sheet(), std::nullopt);
    EXPECT_EQ(QApplication::focusWidget(), opener);
    // With its focus ring, as the keyboard left it (and without one when it was clicked).
    EXPECT_TRUE(opener->property(keyboardFocusProperty).toBool());
    // Cleared first because setFocus() on a widget that already has the focus does nothing, and
    // the mouse reason would not be taken up.
    opener->clearFocus();
    opener->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(opener, Qt::Key_Space);
    testing::settle();
    testing::pressOnFocus(Qt::Key_Escape);
    EXPECT_EQ(QApplication::focusWidget(), opener);
    EXPECT_FALSE(opener->property(keyboardFocusProperty).toBool());

    // A sheet raised from elsewhere (the tray) while nothing in the window had the focus leaves
    // none behind either.
    opener->clearFocus();
    stage.ui->setSheet(DashboardSheet::certificate);
    testing::settle();
    // Closed through the state instead of a key, the way it was raised.
    stage.ui->setSheet(std::nullopt);
    testing::settle();
    EXPECT_NE(QApplication::focusWidget(), opener);
}

TEST_F(ShellTest, ToastAndSheetShowOverTheOnboardingFlow)
{
    stage.ui->replaySetup();
    DashboardView& window = open();
    stage.ui->show("Setup progress couldn’t be saved. Check file permissions and try again.");
    stage.ui->setSheet(DashboardSheet::coffeeBreak);
    testing::settle();
    EXPECT_TRUE(window.onboarding()->isVisible());
    EXPECT_TRUE(window.toast()->isVisible());
    EXPECT_TRUE(window.sheetHost()->isVisible());
    // Onboarding takes the place of the page, so there is none, while the toast and the sheet lie
    // above whichever of the two is shown.
    EXPECT_EQ(window.page(), nullptr);
}

// Presses Tab several times with a sheet up and checks after each press that the focus is still
// inside it.
TEST_F(ShellTest, TabStaysInsideAnOpenSheet)
{
    DashboardView& window = open();
    stage.ui->setSheet(DashboardSheet::badges);
    testing::settle();
    SheetView* sheet = window.sheetHost()->sheet();
    ASSERT_NE(sheet, nullptr);
    for (int i = 0; i < 6; ++i) {
        // Falls back to the window when nothing has the focus yet, since a key event needs a
        // widget to go to. After the press something in the sheet must have it.
        QTest::keyClick(QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : &window,
                        Qt::Key_Tab);
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        EXPECT_TRUE(sheet->isAncestorOf(QApplication::focusWidget()));
    }
}

TEST_F(ShellTest, AppearanceChangesRepaintWithoutRebuilding)
{
    DashboardView& window = open();
    // Kept to compare at the end: the same pointer after going dark and back means that the page
    // was repainted and not built anew.
    QWidget* page = window.page();
    // Forty pixels in from the lower right corner, where the page's plain background is expected.
    const QPoint inPage(window.width() - 40, window.height() - 40);
    EXPECT_TRUE(testing::near(testing::pixelAt(&window, &window, inPage), QColor(0xF7, 0xEE, 0xDC)));
    EXPECT_TRUE(
        testing::near(testing::pixelAt(&window, window.sidebar(), QPoint(5, 300)), QColor(0xF0, 0xE5, 0xCF)));
    {
        // Lives as long as this block; leaving it ends the dark appearance, so the last check
        // comes after two changes.
        testing::ScopedAppearance dark(AppearanceMode::dark);
        testing::settle();
        EXPECT_TRUE(testing::near(testing::pixelAt(&window, &window, inPage), QColor(0x1C, 0x19, 0x16)));
        EXPECT_TRUE(testing::near(testing::pixelAt(&window, window.sidebar(), QPoint(5, 300)),
                                  QColor(0x21, 0x1D, 0x19)));
        // The application's palette must follow too, since widgets that the shell doesn't paint
        // itself take their colours from it.
        EXPECT_EQ(QApplication::palette().color(QPalette::Window), QColor(0x1C, 0x19, 0x16));
    }
    EXPECT_EQ(window.page(), page);
}

TEST(FocusOrderTest, AScrolledAreaIsReadAsOneBlockBetweenItsHeaderAndFooter)
{
    // A header, a scroll area too short for its ten buttons, and a footer, as the onboarding steps
    // stand in a small window. However far the area is scrolled, Tab reads the header, the
    // area's buttons from the first to the last, then the footer, each once.
    QWidget region;
    region.resize(300, 300);
    auto* header = new QPushButton(QStringLiteral("header"), &region);
    header->setGeometry(0, 0, 300, 30);
    auto* area = new QScrollArea(&region);
    area->setGeometry(0, 40, 300, 200);
    // Keeps the area itself out of the Tab order, so the expected list holds buttons alone.
    area->setFocusPolicy(Qt::NoFocus);
    // Has no parent at first; setWidget() below hands it to the scroll area, which then owns it.
    auto* content = new QWidget;
    content->resize(280, 1000);
    std::vector<QWidget*> expected{header};
    for (int i = 0; i < 10; ++i) {
        auto* button = new QPushButton(QString::number(i), content);
        // The buttons stand at 0, 100 and so on to 900 in a content 1000 high, while the area
        // shows about 200, so a few are in view at a time.
        button->setGeometry(0, i * 100, 280, 30);
        expected.push_back(button);
    }
    area->setWidget(content);
    auto* footer = new QPushButton(QStringLiteral("footer"), &region);
    footer->setGeometry(0, 260, 300, 30);
    expected.push_back(footer);
    region.show();
    // Scrolled by 500, the first button lies at about 40 - 500 = -460, above the header;
    // unscrolled, the last lies at about 940, below the footer at 260. Sorting by bare position
    // would put them on the wrong side, so the area has to be placed as a whole.
    for (const int scrolled : {0, 500, 800}) {
        SCOPED_TRACE(scrolled);
        area->verticalScrollBar()->setValue(scrolled);
        const QList<QWidget*> order = readingOrder(&region);
        EXPECT_EQ(std::vector<QWidget*>(order.begin(), order.end()), expected);
    }
}

} // namespace

} // namespace tarnwell::testing
