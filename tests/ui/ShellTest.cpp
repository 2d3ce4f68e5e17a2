#include "ui/DashboardView.h"
#include "ui/SheetHost.h"
#include "ui/SheetView.h"
#include "ui/Sidebar.h"
#include "ui/SidebarItem.h"
#include "ui/ToastView.h"
#include "ui/UiTest.h"

#include <QAction>
#include <QTest>

namespace tarnwell::ui {
namespace {

using testing::UiTest;
using uimodel::DashboardSection;
using uimodel::DashboardSheet;

class ShellTest : public UiTest
{
protected:
    std::unique_ptr<DashboardView> view;

    DashboardView& open(int width = 1120, int height = 870)
    {
        view = std::make_unique<DashboardView>(stage.context());
        view->setModel(testing::baseModel(), stage.actions());
        showAt(view.get(), width, height);
        view->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(view.get()));
        return *view;
    }
};

TEST_F(ShellTest, CtrlDigitsSelectPagesAlsoFromOnboarding)
{
    stage.ui->replaySetup();
    DashboardView& window = open();
    ASSERT_NE(window.onboarding(), nullptr);
    QTest::keyClick(&window, Qt::Key_3, Qt::ControlModifier);
    testing::settle();
    EXPECT_FALSE(stage.ui->onboardingOpen());
    EXPECT_EQ(stage.ui->section(), DashboardSection::report);
    EXPECT_EQ(window.onboarding(), nullptr);
    ASSERT_NE(window.page(), nullptr);

    const std::pair<Qt::Key, DashboardSection> keys[] = {{Qt::Key_1, DashboardSection::home},
                                                         {Qt::Key_2, DashboardSection::schedule},
                                                         {Qt::Key_4, DashboardSection::agents},
                                                         {Qt::Key_5, DashboardSection::settings}};
    for (const auto& [key, section] : keys) {
        QTest::keyClick(&window, key, Qt::ControlModifier);
        EXPECT_EQ(stage.ui->section(), section);
    }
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

    stage.ui->setSheet(DashboardSheet::badges);
    testing::settle();
    ASSERT_NE(window.sheetHost()->sheet(), nullptr);
    EXPECT_EQ(window.sheetHost()->sheet()->sheet(), DashboardSheet::badges);
    EXPECT_EQ(stage.ui->sheet(), DashboardSheet::badges);

    window.sheetHost()->sheet()->dismiss();
    testing::settle();
    EXPECT_EQ(stage.ui->sheet(), std::nullopt);
    EXPECT_FALSE(window.sheetHost()->isVisible());
}

} // namespace
} // namespace tarnwell::ui
