/*
 * Opens the badges sheet over a whole dashboard window and checks its pins, its texts and the ways
 * it closes. Two builder functions give the extremes, no badge earned and all eight, and the
 * fixture's open() shows a view with such a model and returns the sheet. The tests then push new
 * models through the view, or send it keys, and read the result from the sheet and from the shared
 * stage. The stage holds which sheet is open and records the actions that were called.
 */
#include "ui/sheets/BadgesSheet.h"

#include "UiTest.h"
#include "ui-model/Badge.h"
#include "ui/DashboardPages.h"
#include "ui/shell/DashboardView.h"
#include "ui/shell/SheetHost.h"
#include "ui/widgets/PinView.h"

#include <QTest>

namespace tarnwell::testing {

using namespace tarnwell::ui;

namespace {

// Nothing earned: no activity today, no history, no early start.
uimodel::DashboardModel nothingEarned()
{
    uimodel::DashboardModel model = testing::baseModel();
    model.activity.minutes = 0;
    model.activity.violations = 0;
    model.activity.breaks = 0;
    model.activity.dayHistory.clear();
    model.activity.firstAllowed.reset();
    return model;
}

// Every badge: seven clean weekdays in a row up to today, three breaks, an 8 AM start, weekends
// off and untouched.
uimodel::DashboardModel everythingEarned()
{
    uimodel::DashboardModel model = nothingEarned();
    model.activity.minutes = 95;
    model.activity.breaks = 3;
    model.activity.firstAllowed = testing::at(2026, 3, 4, 8, 0);
    // Six past days plus today, 4 March, make the seven. 28 February and 1 March 2026 are a
    // Saturday and a Sunday, so their absence must not break the run.
    for (const char* day :
         {"2026-02-24", "2026-02-25", "2026-02-26", "2026-02-27", "2026-03-02", "2026-03-03"}) {
        model.activity.dayHistory[day] = {120, 0, 0, 60, 0};
    }
    return model;
}

class BadgesSheetTest : public testing::UiTest
{
protected:
    std::unique_ptr<DashboardView> view;

    BadgesSheet* open(const uimodel::DashboardModel& model)
    {
        view = std::make_unique<DashboardView>(stage.context(), dashboardPages());
        view->setModel(model, stage.actions());
        showAt(view.get(), 1120, 870);
        view->activateWindow();
        // EXPECT, not ASSERT: a fatal assertion needs a function returning void. Callers therefore
        // check the returned pointer themselves.
        EXPECT_TRUE(QTest::qWaitForWindowActive(view.get()));
        stage.ui->setSheet(uimodel::DashboardSheet::badges);
        testing::settle();
        // The cast gives null when no sheet is up or another type is shown.
        return qobject_cast<BadgesSheet*>(view->sheetHost()->sheet());
    }

    static std::vector<int> ids(const BadgesSheet& sheet)
    {
        std::vector<int> result;
        for (const PinView* pin : sheet.pins()) {
            result.push_back(pin->badge().id);
        }
        return result;
    }
};

TEST_F(BadgesSheetTest, CountsEarnedPinsAndKeepsCatalogueOrder)
{
    BadgesSheet* sheet = open(nothingEarned());
    ASSERT_NE(sheet, nullptr);
    QStringList texts = testing::visibleTexts(sheet);
    EXPECT_EQ(texts.mid(0, 2),
              (QStringList{"Quorin pins", "Earned from your recorded activity. 0 of 8 so far."}));
    EXPECT_EQ(texts.back(), "Done");
    EXPECT_EQ(ids(*sheet), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
    // Four to a row, in catalogue order.
    const auto& pins = sheet->pins();
    // Each pin is compared with the one before it: pin 4 must start lower than pin 3, while pin 5
    // shares pin 4's height and stands to its right.
    for (std::size_t i = 1; i < pins.size(); ++i) {
        SCOPED_TRACE(i);
        if (i % 4 == 0) {
            EXPECT_GT(pins[i]->y(), pins[i - 1]->y());
        } else {
            EXPECT_EQ(pins[i]->y(), pins[i - 1]->y());
            EXPECT_GT(pins[i]->x(), pins[i - 1]->x());
        }
    }
    for (const PinView* pin : pins) {
        EXPECT_TRUE(pin->showsCriteria());
        EXPECT_EQ(pin->artSize(), 80);
        EXPECT_FALSE(pin->badge().earned);
    }

    // One break later: Break Buddy earned in its place, the rest unchanged, the same pins.
    uimodel::DashboardModel model = nothingEarned();
    model.activity.breaks = 1;
    const PinView* third = pins[2];
    view->setModel(model, stage.actions());
    // Comparing addresses shows that the pin was updated, not rebuilt. Events are not settled
    // first, so setModel itself must have done it.
    EXPECT_EQ(sheet->pins()[2], third);
    EXPECT_TRUE(third->badge().earned);
    EXPECT_EQ(ids(*sheet), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_TRUE(testing::visibleTexts(sheet).contains("Earned from your recorded activity. 1 of 8 so far."));

    view->setModel(everythingEarned(), stage.actions());
    EXPECT_TRUE(testing::visibleTexts(sheet).contains("Earned from your recorded activity. 8 of 8 so far."));
}

TEST_F(BadgesSheetTest, ClosesOnlyThroughDone)
{
    EXPECT_TRUE(dashboardPages().hasSheet(uimodel::DashboardSheet::badges));
    BadgesSheet* sheet = open(nothingEarned());
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(testing::findButton(sheet, QStringLiteral("Close")), nullptr);

    QTest::keyClick(view.get(), Qt::Key_Escape);
    testing::settle();
    EXPECT_EQ(stage.ui->sheet(), uimodel::DashboardSheet::badges);

    QTest::keyClick(view.get(), Qt::Key_Return);
    testing::settle();
    EXPECT_EQ(stage.ui->sheet(), std::nullopt);
    // Closing changes only which sheet is open and calls no dashboard action.
    EXPECT_TRUE(stage.recorder.calls.empty());
}

} // namespace

} // namespace tarnwell::testing
