#include "UiTest.h"
#include "ui/DashboardPages.h"
#include "ui/sheets/CoffeeBreakSheet.h"
#include "ui/sheets/StrikeSheet.h"
#include "ui/shell/DashboardView.h"
#include "ui/shell/SheetHost.h"
#include "ui/widgets/MonoDigitLabel.h"

#include <QTest>
#include <QTimer>

namespace tarnwell::testing {

using namespace tarnwell::ui;

namespace {

// Every sheet over the whole dashboard, so Return and Escape take the window's way to the sheet.
class SheetTest : public testing::UiTest
{
protected:
    std::unique_ptr<DashboardView> view;

    template <typename Sheet>
    Sheet* open(uimodel::DashboardSheet kind, const uimodel::DashboardModel& model,
                const uimodel::DashboardActions& actions)
    {
        view = std::make_unique<DashboardView>(stage.context(), dashboardPages());
        view->setModel(model, actions);
        showAt(view.get(), 1120, 870);
        view->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(view.get()));
        stage.ui->setSheet(kind);
        testing::settle();
        return qobject_cast<Sheet*>(view->sheetHost()->sheet());
    }

    template <typename Sheet> Sheet* open(uimodel::DashboardSheet kind, const uimodel::DashboardModel& model)
    {
        return open<Sheet>(kind, model, stage.actions());
    }

    void press(Qt::Key key)
    {
        QTest::keyClick(view.get(), key);
        testing::settle();
    }

    void publish(const uimodel::DashboardModel& model)
    {
        view->setModel(model, stage.actions());
        testing::settle();
    }

    QStringList texts() const { return testing::visibleTexts(view->sheetHost()->sheet()); }
};

// A break falls due: two hours of work since the last one, 15-minute breaks.
uimodel::DashboardModel breakDue()
{
    uimodel::DashboardModel model = testing::modelFor(uimodel::StatusKind::breakDue);
    model.activity.sessionMinutes = 125;
    return model;
}

uimodel::DashboardModel onBreak(double secondsLeft)
{
    uimodel::DashboardModel model = breakDue();
    model.schedule.breakUntil = model.now + secondsLeft;
    return model;
}

using CoffeeBreakSheetTest = SheetTest;

TEST_F(CoffeeBreakSheetTest, BeforeABreakReturnStartsOneAndTheNextSnapshotCountsDown)
{
    EXPECT_TRUE(dashboardPages().hasSheet(uimodel::DashboardSheet::coffeeBreak));
    CoffeeBreakSheet* sheet = open<CoffeeBreakSheet>(uimodel::DashboardSheet::coffeeBreak, breakDue());
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->look(), SheetView::Look::light);
    EXPECT_EQ(texts(), (QStringList{"Coffee break",
                                    "Your agents have worked 2h 5m without a break. Time for 15 minutes off.",
                                    "Start break", "Snooze 5 min"}));
    EXPECT_FALSE(sheet->countdown()->isVisibleTo(sheet));
    EXPECT_FALSE(sheet->ticker()->isActive());

    press(Qt::Key_Return);
    EXPECT_EQ(stage.recorder.calls, std::vector<std::string>{"startBreak"});
    EXPECT_EQ(stage.ui->sheet(), uimodel::DashboardSheet::coffeeBreak); // stays open

    // The store saved the break: the same sheet now shows it.
    publish(onBreak(900));
    ASSERT_EQ(view->sheetHost()->sheet(), sheet);
    EXPECT_EQ(texts(),
              (QStringList{"Coffee break", "Your agents are resting. New requests wait until the break ends.",
                           "15:00", "End break early", "Close"}));
    EXPECT_TRUE(sheet->ticker()->isActive());
    EXPECT_EQ(sheet->defaultButton()->objectName(), "closeBreak");
    EXPECT_EQ(QApplication::focusWidget(), sheet->defaultButton());
    // The panel is the sheet's fixed width and tall enough for all of it (the message wraps at
    // that width, not at the width its one line would like).
    EXPECT_EQ(sheet->width(), CoffeeBreakSheet::sheetWidth);
    EXPECT_GE(view->sheetHost()->panelRect().height(), sheet->heightForWidth(CoffeeBreakSheet::sheetWidth));
}

TEST_F(CoffeeBreakSheetTest, CountdownFollowsThePageClockAndStopsAtZero)
{
    const uimodel::DashboardModel model = onBreak(61.2);
    CoffeeBreakSheet* sheet = open<CoffeeBreakSheet>(uimodel::DashboardSheet::coffeeBreak, model);
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->countdown()->text(), "01:02");
    // The next redraw comes when the shown second runs out, never more than a second away.
    ASSERT_TRUE(sheet->ticker()->isActive());
    EXPECT_LE(sheet->ticker()->interval(), 1000);
    EXPECT_GE(sheet->ticker()->interval(), 200);

    stage.clock += 0.3;
    sheet->tick();
    EXPECT_EQ(sheet->countdown()->text(), "01:01");
    stage.clock += 0.9;
    sheet->tick();
    EXPECT_EQ(sheet->countdown()->text(), "01:00");

    // The timer redraws from the clock (started at once here, so no time passes in the test).
    stage.clock += 59.6;
    sheet->ticker()->start(0);
    testing::settle();
    EXPECT_EQ(sheet->countdown()->text(), "00:01");

    // The end passes between two snapshots: 00:00, nothing left to count, still the break's state.
    stage.clock += 3;
    sheet->tick();
    EXPECT_EQ(sheet->countdown()->text(), "00:00");
    EXPECT_FALSE(sheet->ticker()->isActive());
    EXPECT_TRUE(texts().contains("End break early"));

    // The next snapshot at or past the end brings the reminder back.
    uimodel::DashboardModel later = model;
    later.now = model.schedule.breakUntil;
    publish(later);
    EXPECT_FALSE(sheet->showsBreak());
    EXPECT_TRUE(texts().contains("Start break"));
    EXPECT_FALSE(sheet->countdown()->isVisibleTo(sheet));
    EXPECT_TRUE(stage.recorder.calls.empty());
}

TEST_F(CoffeeBreakSheetTest, AnAbsurdBreakEndShowsNoCountdown)
{
    CoffeeBreakSheet* sheet = open<CoffeeBreakSheet>(uimodel::DashboardSheet::coffeeBreak, onBreak(1e300));
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(sheet->showsBreak());
    EXPECT_FALSE(sheet->countdown()->isVisibleTo(sheet));
    EXPECT_FALSE(sheet->ticker()->isActive());
    EXPECT_TRUE(texts().contains("End break early"));
}

TEST_F(CoffeeBreakSheetTest, KeysAndButtonsPerState)
{
    struct Case
    {
        const char* name;
        double secondsLeft; // 0: no break
        std::string control;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {"Escape before a break", 0, "Escape", {}},
        {"Escape during a break", 600, "Escape", {}},
        {"Return during a break", 600, "Return", {}},
        {"Close during a break", 600, "closeBreak", {}},
        {"close button", 0, "Close", {}},
        {"End break early", 600, "endBreakEarly", {"endBreak"}},
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.name);
        stage.recorder.calls.clear();
        CoffeeBreakSheet* sheet =
            open<CoffeeBreakSheet>(uimodel::DashboardSheet::coffeeBreak,
                                   entry.secondsLeft > 0 ? onBreak(entry.secondsLeft) : breakDue());
        ASSERT_NE(sheet, nullptr);
        if (entry.control == "Escape") {
            press(Qt::Key_Escape);
        } else if (entry.control == "Return") {
            press(Qt::Key_Return);
        } else if (entry.control == "Close") {
            QAbstractButton* close = nullptr;
            for (QAbstractButton* candidate : sheet->findChildren<QAbstractButton*>()) {
                if (candidate->accessibleName() == "Close" && candidate->objectName().isEmpty()) {
                    close = candidate;
                }
            }
            ASSERT_NE(close, nullptr);
            QTest::mouseClick(close, Qt::LeftButton);
            testing::settle();
        } else {
            auto* button = sheet->findChild<QAbstractButton*>(QString::fromStdString(entry.control));
            ASSERT_NE(button, nullptr);
            ASSERT_TRUE(button->isVisibleTo(sheet));
            QTest::mouseClick(button, Qt::LeftButton);
            testing::settle();
        }
        EXPECT_EQ(stage.ui->sheet(), std::nullopt);
        EXPECT_EQ(stage.recorder.calls, entry.calls);
        EXPECT_EQ(stage.ui->toast(), std::nullopt);
    }
}

TEST_F(CoffeeBreakSheetTest, SnoozeConfirmsOnlyASavedSnooze)
{
    CoffeeBreakSheet* sheet = open<CoffeeBreakSheet>(uimodel::DashboardSheet::coffeeBreak, breakDue());
    ASSERT_NE(sheet, nullptr);
    QTest::mouseClick(sheet->findChild<QAbstractButton*>("snooze"), Qt::LeftButton);
    testing::settle();
    EXPECT_EQ(stage.recorder.calls, std::vector<std::string>{"snooze"});
    EXPECT_EQ(stage.ui->sheet(), std::nullopt);
    EXPECT_EQ(stage.ui->toast(), std::optional<std::string>("Break reminder snoozed for 5 minutes."));

    // The store could not save: its own toast stays, with no confirmation over it.
    uimodel::DashboardActions failing = stage.actions();
    int snoozes = 0;
    failing.snooze = [this, &snoozes] {
        ++snoozes;
        stage.ui->show("Could not save your settings. Please check file permissions.");
        return false;
    };
    sheet = open<CoffeeBreakSheet>(uimodel::DashboardSheet::coffeeBreak, breakDue(), failing);
    ASSERT_NE(sheet, nullptr);
    QTest::mouseClick(sheet->findChild<QAbstractButton*>("snooze"), Qt::LeftButton);
    testing::settle();
    EXPECT_EQ(snoozes, 1);
    EXPECT_EQ(stage.ui->toast(),
              std::optional<std::string>("Could not save your settings. Please check file permissions."));
}

using StrikeSheetTest = SheetTest;

TEST_F(StrikeSheetTest, DarkStampedAndClosedOnlyByItsButton)
{
    EXPECT_TRUE(dashboardPages().hasSheet(uimodel::DashboardSheet::strike));
    uimodel::DashboardModel model = testing::modelFor(uimodel::StatusKind::paused);
    StrikeSheet* sheet = open<StrikeSheet>(uimodel::DashboardSheet::strike, model);
    ASSERT_NE(sheet, nullptr);
    const QStringList expected{
        "TOOLS DOWN",
        "Your agents won’t accept new prompts or tool calls until you resume them here or "
        "from the Tarnwell menu.",
        "Okay"};
    EXPECT_EQ(texts(), expected);
    EXPECT_EQ(sheet->look(), SheetView::Look::strike);
    for (QAbstractButton* button : sheet->findChildren<QAbstractButton*>()) {
        EXPECT_NE(button->accessibleName(), "Close"); // no close button
    }

    // The dark panel, and the stamp's lettering in its red.
    EXPECT_TRUE(testing::near(testing::pixelAt(view.get(), sheet, QPoint(12, sheet->height() - 12)),
                              QColor(35, 29, 25)));
    // Turned anticlockwise: the top bar stands higher at its right end than at its left.
    const QImage grab = sheet->grab().toImage();
    const QRect stamp = sheet->stamp()->geometry();
    const auto topOfBar = [&grab, &stamp](int x) {
        for (int y = std::max(0, stamp.top() - 40); y < stamp.bottom(); ++y) {
            if (testing::near(grab.pixelColor(x, y), StrikeSheet::stampBar(), 6)) {
                return y;
            }
        }
        return -1;
    };
    const int left = topOfBar(stamp.left() + 20);
    const int right = topOfBar(stamp.right() - 20);
    ASSERT_GE(left, 0);
    ASSERT_GE(right, 0);
    EXPECT_GT(left - right, 15);
    // The turn does not push the art down: it sits 14 below the unturned stamp.
    EXPECT_EQ(sheet->art()->geometry().top(), stamp.bottom() + 1 + 14);

    // Agents resumed elsewhere: the same sheet, the same texts. Escape does nothing.
    model.schedule.paused = false;
    publish(model);
    press(Qt::Key_Escape);
    EXPECT_EQ(stage.ui->sheet(), uimodel::DashboardSheet::strike);
    EXPECT_EQ(texts(), expected);

    press(Qt::Key_Return);
    EXPECT_EQ(stage.ui->sheet(), std::nullopt);
    EXPECT_TRUE(stage.recorder.calls.empty()); // it neither pauses nor resumes
}

TEST_F(StrikeSheetTest, OnlyTheStrikeSheetIsDark)
{
    CoffeeBreakSheet* sheet = open<CoffeeBreakSheet>(uimodel::DashboardSheet::coffeeBreak, breakDue());
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(
        testing::near(testing::pixelAt(view.get(), sheet, QPoint(12, sheet->height() - 12)), Brand::cream()));
}

} // namespace

} // namespace tarnwell::testing
