// The Home page as a person sees and uses it: the status panel's texts in reading order for every
// status, its colours and the budget bar in both appearances, what each button and link does, the
// countdown, the stamp, what is absent when it should be, the narrow arrangements, and that a
// snapshot updates the page without rebuilding it.
#include "UiTest.h"
#include "ui-model/Format.h"
#include "ui-model/StatusPresentation.h"
#include "ui/DashboardPages.h"
#include "ui/layouts/HomeCardsLayout.h"
#include "ui/pages/AgreementCard.h"
#include "ui/pages/HomeView.h"
#include "ui/pages/MembersCard.h"
#include "ui/pages/OutsideChangeLine.h"
#include "ui/pages/PinsCard.h"
#include "ui/pages/StatusActions.h"
#include "ui/pages/StatusPanel.h"
#include "ui/pages/TodayStrip.h"
#include "ui/shell/DashboardView.h"
#include "ui/shell/SheetHost.h"
#include "ui/shell/SheetView.h"
#include "ui/theme/ArtImage.h"
#include "ui/theme/StatusStyle.h"
#include "ui/widgets/BudgetBar.h"
#include "ui/widgets/Divider.h"
#include "ui/widgets/LinkButton.h"
#include "ui/widgets/MonoDigitLabel.h"
#include "ui/widgets/PinView.h"
#include "ui/widgets/QuorinButton.h"
#include "ui/widgets/StampTitle.h"
#include "ui/widgets/TextLabel.h"
#include "ui/widgets/ToneLabel.h"

#include <QAccessible>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <cmath>
#include <limits>
#include <ostream>
#include <set>

// Readable failures: the texts, not their bytes.
void PrintTo(const QStringList& texts, std::ostream* out)
{
    *out << "{ \"" << texts.join(QStringLiteral("\", \"")).toStdString() << "\" }";
}

namespace tarnwell::testing {

using namespace tarnwell::ui;

namespace {

using testing::UiTest;
using uimodel::AgentID;
using uimodel::Badge;
using uimodel::DashboardModel;
using uimodel::DashboardSection;
using uimodel::DashboardSheet;
using uimodel::StatusKind;

// The column a wide window gives the page (1120 less the sidebar, its rule and the padding).
constexpr int wideWidth = 847;

// The stage inherited from UiTest supplies the context, the actions, the clock, the UI state and
// the recorder, and it stays the same for a whole test while pages come and go. A test that opens
// several pages therefore carries recorded calls, an open sheet or a toast from one page to the
// next, unless it clears them itself.
class HomeTest : public UiTest
{
protected:
    // Owned here and replaced by every open(), which destroys the former view with its children. A
    // widget pointer taken before an open() must be fetched again afterwards, while one taken
    // before a plain page->setModel() stays usable, because that updates the same view.
    std::unique_ptr<HomeView> page;

    // The usual way in: the page gets the stage's own actions, so clicks land in stage.recorder.
    // The overload below is for tests that need closures with another outcome.
    HomeView& open(const DashboardModel& model, int width = wideWidth)
    {
        return open(model, stage.actions(), width);
    }
    HomeView& open(const DashboardModel& model, const uimodel::DashboardActions& actions,
                   int width = wideWidth)
    {
        page = std::make_unique<HomeView>(stage.context());
        // The model goes in before the page is shown, so the first layout and the first stamp
        // already belong to the wanted status and no empty page comes first.
        page->setModel(model, actions);
        showAt(page.get(), width, 1400);
        return *page;
    }
    // Valid only after open(). The tests that build their own window leave page null and must
    // reach their widgets through that window instead.
    StatusPanel& panel() { return *page->statusPanel(); }
    QAbstractButton* button(const QString& text) { return testing::findButton(page.get(), text); }
};

// ---- The status panel -------------------------------------------------------------------------

TEST_F(HomeTest, PanelShowsEachStatusInReadingOrder)
{
    // The expected list is built from StatusPresentation for the same model, so this loop checks
    // which texts appear and in what order, not their wording. The strike panel after the loop
    // pins the wording for one status.
    for (StatusKind kind : testing::allStatusKinds) {
        SCOPED_TRACE(std::string(uimodel::rawValue(kind)));
        const DashboardModel model = testing::modelFor(kind);
        const uimodel::StatusPresentation status(model);
        open(model);
        QStringList expected{QString::fromStdString(status.title)};
        if (status.breakEnds) {
            // The countdown is measured from the page's clock and not from model.now, so the
            // expected text has to use stage.clock as well. It stands between the title and the
            // detail, and only for a status with an end of break.
            expected << StatusPanel::countdown(*status.breakEnds, stage.clock);
        }
        expected << QString::fromStdString(status.detail);
        if (status.primary) {
            expected << QString::fromStdString(status.primary->title());
        }
        for (const auto& action : status.secondary) {
            expected << QString::fromStdString(action.title());
        }
        // The literal 4h and the 2 below come from the shared test models, whose limit is 240
        // minutes and which hold two violations. Changing those models breaks this list for each
        // status at once.
        expected << QStringLiteral("TODAY")
                 << QString::fromStdString(uimodel::Format::minutes(model.activity.minutes))
                 << QStringLiteral("of 4h");
        expected << QStringLiteral("Since last break")
                 << QString::fromStdString(uimodel::Format::minutes(
                        core::QuorinPolicy::sessionMinutes(model.activity.metrics(), model.now)))
                 << QStringLiteral("Turned away") << QStringLiteral("2");
        EXPECT_EQ(testing::visibleTexts(&panel()), expected);
        // The detail keeps to 520 and shows every line it wraps to, also in a narrow panel.
        for (const int width : {wideWidth, 420}) {
            // This replaces the page, so the detail label is looked up again for each width. A
            // wrapped label lower than its heightForWidth would cut off its last lines, which the
            // text comparison above could not notice.
            open(model, width);
            TextLabel* detail = panel().detail();
            EXPECT_LE(detail->width(), StatusPanel::detailMaximumWidth);
            EXPECT_GE(detail->height(), detail->heightForWidth(detail->width()));
        }
    }

    // The strike panel spelled out, as the user reads it.
    open(testing::modelFor(StatusKind::paused));
    // Only title, detail and main button are compared here. The strip's texts that follow them are
    // already covered by the loop.
    EXPECT_EQ(testing::visibleTexts(&panel()).mid(0, 3),
              (QStringList{
                  QStringLiteral("On strike"),
                  QStringLiteral("You paused your agents. New prompts and tool calls are blocked until you "
                                 "resume."),
                  QStringLiteral("Resume agents")}));
}

// Colours are read back from the rendered page, so the test sees what is painted and not only what
// the style functions return.
TEST_F(HomeTest, PanelFillAndInkFollowTheKindInBothAppearances)
{
    // The eight kinds form four pairs with the same fill. The fills are written as numbers and not
    // taken from panelFill(), so a changed theme value fails here, whereas the border is only
    // compared with panelStroke().
    const struct
    {
        StatusKind kind;
        QColor light;
        QColor dark;
        bool darkPanel;
    } cases[] = {{StatusKind::attention, QColor(0x2A231E), QColor(0x120F0D), true},
                 {StatusKind::paused, QColor(0x2A231E), QColor(0x120F0D), true},
                 {StatusKind::onBreak, QColor(0xF3DFB4), QColor(0x33291B), false},
                 {StatusKind::breakDue, QColor(0xF3DFB4), QColor(0x33291B), false},
                 {StatusKind::working, QColor(0xE6E9D5), QColor(0x232A22), false},
                 {StatusKind::overtime, QColor(0xE6E9D5), QColor(0x232A22), false},
                 {StatusKind::offShift, QColor(0xEBE3D1), QColor(0x2B2620), false},
                 {StatusKind::limit, QColor(0xEBE3D1), QColor(0x2B2620), false}};
    for (const AppearanceMode mode : {AppearanceMode::light, AppearanceMode::dark}) {
        // Forced before open(), so the page is built and painted in this appearance, and held for
        // the whole round. Brand::ink() and its siblings take no mode argument, so the expected
        // inks must also be read while it is in force.
        testing::ScopedAppearance forced(mode);
        for (const auto& entry : cases) {
            SCOPED_TRACE(std::string(uimodel::rawValue(entry.kind)) +
                         (mode == AppearanceMode::dark ? " dark" : " light"));
            open(testing::modelFor(entry.kind));
            const QColor fill = mode == AppearanceMode::dark ? entry.dark : entry.light;
            // Inside the top edge, right of the art, above the title: only the fill is there.
            EXPECT_TRUE(
                testing::near(testing::pixelAt(page.get(), &panel(), QPoint(panel().width() - 30, 6)), fill));
            // The 1 px border inside the edge.
            EXPECT_TRUE(testing::near(testing::pixelAt(page.get(), &panel(), QPoint(panel().width() / 2, 0)),
                                      panelStroke(entry.kind, mode)));
            // Darkness belongs to the kind and not to the appearance: attention and paused have a
            // dark panel in light mode too, and the other kinds count as not dark even in dark
            // mode. Title and detail inks follow this flag.
            EXPECT_EQ(panel().isDark(), entry.darkPanel);
            EXPECT_EQ(panel().title()->currentColor(), entry.darkPanel ? Brand::strikeRed() : Brand::ink());
            EXPECT_EQ(panel().detail()->currentColor(), entry.darkPanel ? Brand::strikeInk() : Brand::ink());
        }
    }
}

// Each case is a number of minutes against the test model's limit of 240. The filled share is
// minutes / 240 kept within 0 and 1, so 300 gives 1.25 and fills the bar just once, and -50 gives
// an empty one.
TEST_F(HomeTest, BudgetBarFillTrackAndReading)
{
    const struct
    {
        // The cases 215 and 216 sit on either side of the red threshold. 215 / 240 is 0.8958,
        // which is read as 89 percent because the figure is cut and not rounded; 216 / 240 is
        // exactly 0.9. So the bar turns red at the same minute in which the reading first says 90.
        double minutes;
        double width; // share of the bar filled
        bool red;
        const char* reading;
    } cases[] = {{60, 0.25, false, "25 percent of the daily limit"},
                 {215, 215.0 / 240, false, "89 percent of the daily limit"},
                 {216, 0.9, true, "90 percent of the daily limit"},
                 {300, 1.0, true, "100 percent of the daily limit"},
                 {0, 0, false, "0 percent of the daily limit"},
                 {-50, 0, false, "0 percent of the daily limit"}};
    for (const AppearanceMode mode : {AppearanceMode::light, AppearanceMode::dark}) {
        testing::ScopedAppearance forced(mode);
        for (const auto& entry : cases) {
            SCOPED_TRACE(std::to_string(entry.minutes) + (mode == AppearanceMode::dark ? " dark" : " light"));
            DashboardModel model = testing::modelFor(StatusKind::working);
            model.activity.minutes = entry.minutes;
            open(model);
            BudgetBar* bar = panel().todayStrip()->bar();
            ASSERT_TRUE(bar->isVisible());
            // A very small share still shows a stub, so the expected width has a lower bound: at 0
            // minutes the product is 0 and stubWidth wins. One pixel of tolerance covers rounding.
            const int expectedWidth =
                std::max(BudgetBar::stubWidth, static_cast<int>(std::lround(entry.width * bar->width())));
            EXPECT_NEAR(bar->fillRect().width(), expectedWidth, 1.0);
            const QColor fill = entry.red ? Brand::redFill() : Brand::green();
            // The sample lies 4 px from the left, inside the stub, so the fill colour can be
            // checked even at 0 minutes.
            EXPECT_TRUE(testing::near(testing::pixelAt(page.get(), bar, QPoint(4, 5)), fill));
            // The sample for the track is 6 px from the right end. A full bar covers that point,
            // so the red cases are left out.
            if (entry.width < 0.9) {
                // The track: ink at 12 % over the panel's fill.
                const QColor track = testing::blend(Brand::ink(), panelFill(StatusKind::working), 0.12);
                // The track is translucent, so the pixel holds a mix of ink and panel fill. The
                // wider tolerance of 3 allows for rounding when the two are blended.
                EXPECT_TRUE(
                    testing::near(testing::pixelAt(page.get(), bar, QPoint(bar->width() - 6, 5)), track, 3));
            }
            // The percentage is not among the panel's visible texts, so the accessible value is
            // where a person using a screen reader gets it. The wording must stay in step with the
            // fill.
            QAccessibleInterface* access = QAccessible::queryAccessibleInterface(bar);
            ASSERT_NE(access, nullptr);
            EXPECT_EQ(access->text(QAccessible::Name), QStringLiteral("Today’s agent time"));
            EXPECT_EQ(access->text(QAccessible::Value), QString::fromUtf8(entry.reading));
        }
    }
    // On the dark panel only the track changes: white at 15 %.
    testing::ScopedAppearance light(AppearanceMode::light);
    // Opened under an appearance that now holds to the end of the test, so the dark panel here
    // comes from the paused kind and not from dark mode.
    open(testing::modelFor(StatusKind::paused));
    BudgetBar* bar = panel().todayStrip()->bar();
    EXPECT_TRUE(testing::near(testing::pixelAt(page.get(), bar, QPoint(bar->width() - 6, 5)),
                              testing::blend(Qt::white, panelFill(StatusKind::paused), 0.15), 3));
}

// Each switch removes its own part of the strip: without a limit the bar and the words \"of 4h\"
// go, and without breaks the time since the last break goes. The day's total, 95 minutes shown as
// 1h 35m, and the count of turned away prompts depend on none of them.
TEST_F(HomeTest, LimitAndBreaksOffLeaveOnlyWhatApplies)
{
    DashboardModel model = testing::modelFor(StatusKind::working);
    model.schedule.limitEnabled = false;
    model.schedule.breaksEnabled = false;
    model.schedule.workingEnabled = false;
    open(model);
    EXPECT_FALSE(panel().todayStrip()->bar()->isVisible());
    EXPECT_EQ(testing::visibleTexts(panel().todayStrip()),
              (QStringList{QStringLiteral("TODAY"), QStringLiteral("1h 35m"), QStringLiteral("Turned away"),
                           QStringLiteral("2")}));
    // With the limit off there is nothing to divide by, and progress is defined as 0 instead of a
    // quotient.
    EXPECT_DOUBLE_EQ(TodayStrip::progress(model), 0.0);

    // Huge or unreadable figures still give finite texts.
    model.activity.violations = 2.9;
    page->setModel(model, stage.actions());
    EXPECT_TRUE(testing::visibleTexts(panel().todayStrip()).contains(QStringLiteral("2")));
    // Converting a double beyond the integer range is undefined in C++, so the count has to be
    // clamped first. 1e300 ends at 9223372036854775807, the largest signed 64-bit value. The
    // minutes are set to NaN in the same model to show that the strip still builds its texts.
    model.activity.violations = 1e300;
    model.activity.minutes = std::numeric_limits<double>::quiet_NaN();
    page->setModel(model, stage.actions());
    EXPECT_TRUE(testing::visibleTexts(panel().todayStrip()).contains(QStringLiteral("9223372036854775807")));
}

// countdown() is tested first as a plain function of end and now, then through the label, whose
// time comes from stage.clock.
TEST_F(HomeTest, CountdownTextAndTicks)
{
    // Part seconds round up, so 90.2 becomes 91 and shows 01:31, and 0.4 still shows 00:01: the
    // text reaches 00:00 only when the break is over. Minutes don't roll over into hours, so 6000
    // s is 100:00. An end in the past and a NaN both give 00:00.
    const struct
    {
        double left;
        const char* text;
    } cases[] = {
        {90.2, "01:31"}, {59, "00:59"}, {3600, "60:00"}, {6000, "100:00"},
        {0.4, "00:01"},  {0, "00:00"},  {-30, "00:00"},  {std::numeric_limits<double>::quiet_NaN(), "00:00"}};
    const double now = 1'772'636'400;
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.text);
        EXPECT_EQ(StatusPanel::countdown(now + entry.left, now), QString::fromUtf8(entry.text));
    }
    // A corrupt end far away gives a long but finite text.
    EXPECT_TRUE(StatusPanel::countdown(1e300, now).endsWith(QStringLiteral(":07")));

    // On a break the countdown follows the page's clock between snapshots, then stops at 00:00.
    DashboardModel model = testing::modelFor(StatusKind::onBreak); // ends 600 s after now
    open(model);
    MonoDigitLabel* countdown = panel().countdownLabel();
    ASSERT_TRUE(countdown->isVisible());
    EXPECT_EQ(countdown->text(), QStringLiteral("10:00"));
    EXPECT_EQ(countdown->accessibleName(), QStringLiteral("Break time remaining"));
    EXPECT_TRUE(panel().countdownRunning());
    // The clock is moved and the refresh called by hand, so the test doesn't wait in real time.
    // 600 - 89.5 leaves 510.5 s, rounded up to 511, which is 8 minutes and 31 seconds.
    stage.clock += 89.5;
    panel().refreshCountdown();
    EXPECT_EQ(countdown->text(), QStringLiteral("08:31"));
    // This goes past the end of the break, to 389.5 s after it. The refresh that finds no time
    // left must both hold the text at 00:00 and stop the ticking.
    stage.clock += 900;
    panel().refreshCountdown();
    EXPECT_EQ(countdown->text(), QStringLiteral("00:00"));
    EXPECT_FALSE(panel().countdownRunning());

    // No break: no countdown and no gap between the title and the detail.
    page->setModel(testing::modelFor(StatusKind::working), stage.actions());
    testing::settle();
    EXPECT_FALSE(countdown->isVisible());
    EXPECT_FALSE(panel().countdownRunning());
    // Both positions are mapped into the panel before they are compared, since the two labels need
    // not share a parent. The 10 px are the ordinary gap; a hidden countdown that still took up
    // room would make the distance larger.
    EXPECT_EQ(panel().detail()->mapTo(&panel(), QPoint()).y(),
              panel().title()->mapTo(&panel(), QPoint()).y() + panel().title()->height() + 10);
}

TEST_F(HomeTest, StampReplaysOnlyWhenTheKindChanges)
{
    open(testing::modelFor(StatusKind::working));
    StampTitle* title = panel().title();
    // The first model counts as a change of kind, so a page that has just opened has stamped once.
    EXPECT_EQ(title->stampCount(), 1);
    DashboardModel later = testing::modelFor(StatusKind::working);
    later.activity.minutes += 10; // a new detail, the same kind
    // Snapshots arrive while the status stays the same, and a stamp on each of them would replay
    // without cause. Only the kind decides, even when other figures in the model have changed.
    page->setModel(later, stage.actions());
    EXPECT_EQ(title->stampCount(), 1);
    page->setModel(testing::modelFor(StatusKind::onBreak), stage.actions());
    EXPECT_EQ(title->stampCount(), 2);
    EXPECT_DOUBLE_EQ(title->progress(), 1.0); // animation is off in tests: stamped at once
}

// ---- The status actions -----------------------------------------------------------------------

TEST_F(HomeTest, ActionsCallTheirClosuresAndOpenWhatTheySay)
{
    // Each case lists the complete effect of one click: the recorded calls, the sheet and the
    // toast, where nullopt means that none may appear. Pausing and resuming call the same
    // togglePause, but only pausing opens the strike sheet. Ending overtime is a pass of 0
    // minutes.
    const struct
    {
        StatusKind kind;
        const char* button;
        std::vector<std::string> calls;
        std::optional<DashboardSheet> sheet;
        std::optional<std::string> toast;
    } cases[] = {
        {StatusKind::working, "Pause all agents", {"togglePause"}, DashboardSheet::strike, std::nullopt},
        {StatusKind::working, "Start 15-min break", {"startBreak"}, std::nullopt, std::nullopt},
        {StatusKind::paused, "Resume agents", {"togglePause"}, std::nullopt, std::nullopt},
        {StatusKind::onBreak, "End break early", {"endBreak"}, std::nullopt, std::nullopt},
        {StatusKind::breakDue,
         "Snooze 5 min",
         {"snooze"},
         std::nullopt,
         "Break reminder snoozed for 5 minutes."},
        {StatusKind::overtime, "End overtime now", {"overtime 0"}, std::nullopt, std::nullopt},
        {StatusKind::attention, "Open data folder", {"revealData"}, std::nullopt, std::nullopt},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.button);
        // The stage outlives each page, so what the previous case left behind is cleared first.
        // Otherwise the strike sheet of the first case would still be open in the second.
        stage.recorder.calls.clear();
        stage.ui->setSheet(std::nullopt);
        stage.ui->setToast(std::nullopt);
        open(testing::modelFor(entry.kind));
        QAbstractButton* pressed = button(QString::fromUtf8(entry.button));
        ASSERT_NE(pressed, nullptr);
        QTest::mouseClick(pressed, Qt::LeftButton);
        EXPECT_EQ(stage.recorder.calls, entry.calls);
        EXPECT_EQ(stage.ui->sheet(), entry.sheet);
        EXPECT_EQ(stage.ui->toast(), entry.toast);
    }

    // Reset activity takes the engine command without agents; Review schedule leaves the
    // onboarding for the Schedule page.
    DashboardModel unreadable = testing::modelFor(StatusKind::working);
    // A warning about unreadable activity is what brings the reset button onto the panel; the kind
    // passed to modelFor() stays working.
    unreadable.activityWarning = "Today’s activity couldn’t be read.";
    stage.recorder.calls.clear();
    open(unreadable);
    QTest::mouseClick(button(QStringLiteral("Reset today’s activity")), Qt::LeftButton);
    EXPECT_EQ(stage.recorder.calls, std::vector<std::string>{"integration reset-activity"});
    open(testing::modelFor(StatusKind::attention));
    // The onboarding is opened on purpose before the click. Without this, the check that it is
    // closed would pass even if the button did nothing about it.
    stage.ui->replaySetup();
    QTest::mouseClick(button(QStringLiteral("Review schedule")), Qt::LeftButton);
    EXPECT_FALSE(stage.ui->onboardingOpen());
    EXPECT_EQ(stage.ui->section(), DashboardSection::schedule);
}

// The closures report through their return value whether the save worked. On false the page must
// show neither the strike sheet nor the snooze toast, because the change they announce did not
// happen.
TEST_F(HomeTest, StrikeSheetAndSnoozeToastOnlyAfterASuccessfulSave)
{
    std::vector<std::string> calls;
    // A copy of the stage's actions in which two closures are replaced. These write to the local
    // list and not to stage.recorder, so the local list is the one to check.
    uimodel::DashboardActions failing = stage.actions();
    failing.togglePause = [&calls] {
        calls.push_back("togglePause");
        return false;
    };
    failing.snooze = [&calls] {
        calls.push_back("snooze");
        return false;
    };
    // The store's own failure toast is up; nothing of ours replaces it.
    stage.ui->setToast(std::string("Could not save your settings. Please check file permissions."));

    open(testing::modelFor(StatusKind::working), failing);
    QTest::mouseClick(button(QStringLiteral("Pause all agents")), Qt::LeftButton);
    open(testing::modelFor(StatusKind::breakDue), failing);
    QTest::mouseClick(button(QStringLiteral("Snooze 5 min")), Qt::LeftButton);

    // Shows that both clicks reached their closures. Without this, a button that was never pressed
    // would also leave the sheet and the toast unchanged.
    EXPECT_EQ(calls, (std::vector<std::string>{"togglePause", "snooze"}));
    EXPECT_EQ(stage.ui->sheet(), std::nullopt);
    EXPECT_EQ(stage.ui->toast(), "Could not save your settings. Please check file permissions.");
}

TEST_F(HomeTest, OvertimeMenuOffersThreePassesAndCarriesNoReturn)
{
    open(testing::modelFor(StatusKind::offShift));
    StatusActions* actions = panel().statusActions();
    QAbstractButton* menuButton = button(QStringLiteral("Overtime pass"));
    ASSERT_NE(menuButton, nullptr);
    EXPECT_EQ(menuButton->toolTip(), QString::fromUtf8(StatusActions::overtimeHelp));
    EXPECT_EQ(menuButton->accessibleDescription(), QStringLiteral("Choose 15, 30 or 60 minutes"));
    QMenu* menu = actions->overtimeMenu();
    ASSERT_NE(menu, nullptr);
    QStringList items;
    // The actions are triggered directly, without opening the menu, so no popup has to be shown.
    // Text and call are collected in the same order, which ties each label to its number of
    // minutes.
    for (QAction* item : menu->actions()) {
        items << item->text();
        item->trigger();
    }
    EXPECT_EQ(items, (QStringList{QStringLiteral("15 minutes"), QStringLiteral("30 minutes"),
                                  QStringLiteral("60 minutes")}));
    EXPECT_EQ(stage.recorder.calls, (std::vector<std::string>{"overtime 15", "overtime 30", "overtime 60"}));
    // The first action is the menu: Return does nothing here.
    EXPECT_EQ(page->defaultButton(), nullptr);

    // As it opens it takes the paper look of the current appearance, at least the button's width.
    for (const AppearanceMode mode : {AppearanceMode::light, AppearanceMode::dark}) {
        SCOPED_TRACE(mode == AppearanceMode::dark ? "dark" : "light");
        testing::ScopedAppearance forced(mode);
        // The menu is never popped up here, so the signal that prepares it is sent by hand. The
        // same menu goes through both rounds, which shows that it takes its colours anew at each
        // opening and does not keep those it was first given.
        Q_EMIT menu->aboutToShow();
        menu->ensurePolished();
        // A menu that has not been shown has no useful size yet, so it gets its preferred one
        // before it is measured and painted.
        menu->resize(menu->sizeHint());
        EXPECT_GE(menu->width(), menuButton->width());
        const QImage shown = menu->grab().toImage();
        // Three pixels in from the left edge at half height, the sample should meet only the
        // menu's background.
        EXPECT_TRUE(testing::near(shown.pixelColor(3, shown.height() / 2), Brand::paper()));
    }
}

// The style follows the panel: a status with a dark panel uses secondaryOnDark in both
// appearances. Its border is one fixed colour, while the ordinary outline takes Brand::line(),
// read under the forced appearance.
TEST_F(HomeTest, OutlinedButtonsTakeTheColoursOfTheirPanel)
{
    const struct
    {
        StatusKind kind;
        const char* button;
        QuorinButton::Style style;
    } cases[] = {{StatusKind::working, "Pause all agents", QuorinButton::Style::secondary},
                 {StatusKind::attention, "Open data folder", QuorinButton::Style::secondaryOnDark},
                 {StatusKind::limit, "Overtime pass", QuorinButton::Style::secondary}};
    for (const AppearanceMode mode : {AppearanceMode::light, AppearanceMode::dark}) {
        testing::ScopedAppearance forced(mode);
        for (const auto& entry : cases) {
            SCOPED_TRACE(std::string(entry.button) + (mode == AppearanceMode::dark ? " dark" : " light"));
            open(testing::modelFor(entry.kind));
            // The cast gives null both when no button has this text and when it is another kind of
            // button, so one assertion covers both.
            auto* outlined = qobject_cast<QuorinButton*>(button(QString::fromUtf8(entry.button)));
            ASSERT_NE(outlined, nullptr);
            EXPECT_EQ(outlined->buttonStyle(), entry.style);
            // The top edge of the outline, away from the rounded corners.
            const QColor border =
                entry.style == QuorinButton::Style::secondaryOnDark ? QColor(139, 122, 100) : Brand::line();
            EXPECT_TRUE(testing::near(
                testing::pixelAt(page.get(), outlined, QPoint(outlined->width() / 2, 0)), border, 3));
        }
    }
}

// defaultButton() names the button that Return presses, and it is compared by identity with the
// one found by its text. For limit the first action is the overtime menu, and a menu gives no
// default.
TEST_F(HomeTest, ReturnPressesTheMainAction)
{
    const struct
    {
        StatusKind kind;
        const char* button; // null: nothing answers Return
    } cases[] = {{StatusKind::working, "Start 15-min break"},
                 {StatusKind::paused, "Resume agents"},
                 {StatusKind::onBreak, "End break early"},
                 {StatusKind::overtime, "End overtime now"},
                 {StatusKind::limit, nullptr},
                 {StatusKind::attention, "Review schedule"}};
    for (const auto& entry : cases) {
        SCOPED_TRACE(std::string(uimodel::rawValue(entry.kind)));
        open(testing::modelFor(entry.kind));
        QAbstractButton* answer = page->defaultButton();
        if (entry.button == nullptr) {
            EXPECT_EQ(answer, nullptr);
        } else {
            EXPECT_EQ(answer, button(QString::fromUtf8(entry.button)));
        }
    }
}

TEST_F(HomeTest, ButtonsStackWhenTheyDoNotFitAndTheArtGivesWayFirst)
{
    open(testing::modelFor(StatusKind::working), wideWidth);
    EXPECT_TRUE(panel().statusActions()->isRow());
    EXPECT_TRUE(panel().art()->isVisible());
    EXPECT_EQ(panel().art()->width(), StatusPanel::artWidth);

    // The buttons alone, narrower than their row.
    StatusActions actions(*stage.ui);
    actions.setStatus(uimodel::StatusPresentation(testing::modelFor(StatusKind::working)), stage.actions(),
                      false);
    showAt(&actions, 200, 200);
    EXPECT_FALSE(actions.isRow());
    QAbstractButton* first = testing::findButton(&actions, QStringLiteral("Start 15-min break"));
    QAbstractButton* second = testing::findButton(&actions, QStringLiteral("Pause all agents"));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->x(), second->x());
    // In the stack the main action stays on top, with 8 px between the two buttons and a shared
    // left edge.
    EXPECT_EQ(second->y(), first->y() + first->height() + 8);

    // The narrowest page: the art has given up room while the text keeps its own width.
    open(testing::modelFor(StatusKind::working), page->minimumSizeHint().width());
    EXPECT_LT(panel().art()->width(), StatusPanel::artWidth);
    // The detail keeping its preferred width shows that the missing room was taken from the art
    // and not from the text.
    EXPECT_EQ(panel().detail()->width(), panel().detail()->sizeHint().width());
}

// The only test here that goes through the whole window. It checks the two links a page alone
// can't show: a key press on the window reaching the page's default button, and a sheet set in the
// UI state being shown by the sheet host.
TEST_F(HomeTest, InTheWindowReturnStartsTheBreakAndPausingShowsTheStrikeSheet)
{
    DashboardView window(stage.context(), dashboardPages());
    window.setModel(testing::modelFor(StatusKind::working), stage.actions());
    showAt(&window, 1120, 870);
    ASSERT_NE(qobject_cast<HomeView*>(window.page()), nullptr);
    QTest::keyClick(&window, Qt::Key_Return);
    // The whole list is compared, so a Return that started the break twice would fail too.
    EXPECT_EQ(stage.recorder.calls, std::vector<std::string>{"startBreak"});

    QTest::mouseClick(testing::findButton(window.page(), QStringLiteral("Pause all agents")), Qt::LeftButton);
    // The sheet is looked for only after pending events have been handled. The click itself
    // changes just the UI state.
    testing::settle();
    EXPECT_EQ(stage.recorder.calls, (std::vector<std::string>{"startBreak", "togglePause"}));
    ASSERT_NE(window.sheetHost()->sheet(), nullptr);
    EXPECT_EQ(window.sheetHost()->sheet()->sheet(), DashboardSheet::strike);
}

// ---- The cards --------------------------------------------------------------------------------

TEST_F(HomeTest, CardsShowAgreementMembersAndPins)
{
    open(testing::modelFor(StatusKind::working));
    EXPECT_EQ(testing::visibleTexts(page->agreementCard()),
              (QStringList{QStringLiteral("Your agreement"), QStringLiteral("Edit"), QStringLiteral("Hours"),
                           QStringLiteral("9:00 AM – 10:00 PM"), QStringLiteral("Days"),
                           QStringLiteral("Weekdays"), QStringLiteral("Daily limit"), QStringLiteral("4h"),
                           QStringLiteral("Breaks"), QStringLiteral("15 min every 2h")}));
    int dividers = 0;
    for (Divider* divider : page->agreementCard()->findChildren<Divider*>()) {
        // Dividers of hidden rows may exist as children of the card, so only those that show
        // within the page are counted.
        dividers += divider->isVisibleTo(page.get()) ? 1 : 0;
    }
    EXPECT_EQ(dividers, 1 + 3); // under the heading, then between the four rows
    // One agent protected: no hint and no button.
    EXPECT_EQ(testing::visibleTexts(page->membersCard()),
              (QStringList{QStringLiteral("Quorin members"), QStringLiteral("Manage"),
                           QStringLiteral("Claude Code"), QStringLiteral("Protected"),
                           QStringLiteral("Codex"), QStringLiteral("Ready to connect")}));
    EXPECT_EQ(button(QStringLiteral("Connect agents")), nullptr);
    // Only the count at the end is compared; the pin names before it depend on which badges the
    // model has earned.
    EXPECT_EQ(testing::visibleTexts(page->pinsCard()).last(), QStringLiteral("1 of 8 earned"));

    // Nobody protected: the hint and the button appear under the agents.
    DashboardModel nobody = testing::modelFor(StatusKind::working);
    // Claude Code is the one protected agent in the test model, and Codex is only ready to
    // connect, so removing this entry leaves nobody protected.
    nobody.integration.agents->erase(AgentID::claude);
    page->setModel(nobody, stage.actions());
    testing::settle();
    // The first six texts are the heading, the Manage link and a name and status for each of the
    // two agents. What follows them is what the card adds.
    EXPECT_EQ(
        testing::visibleTexts(page->membersCard()).mid(6),
        (QStringList{QStringLiteral("Connect an agent so new prompts and tool calls follow your schedule."),
                     QStringLiteral("Connect agents")}));
}

TEST_F(HomeTest, MembersShowWholeStatusesAndTheCardsKeepTheirWidths)
{
    // Claude Code connected but not yet checking in: the longest status there is.
    DashboardModel restart = testing::modelFor(StatusKind::working);
    auto& agents = *restart.integration.agents;
    // With no event received and a configuration written a minute ago, the agent counts as
    // connected but not yet heard from. This yields the long text that asks for a restart.
    agents[AgentID::claude].receivedEvents.clear();
    agents[AgentID::claude].configuredAt = restart.now - 60;
    agents.erase(AgentID::codex);
    restart.migrationNotices[AgentID::claude] = "hooks updated";
    const DashboardModel protectedOne = testing::modelFor(StatusKind::working);
    for (int width : {wideWidth, 547}) {
        SCOPED_TRACE(width);
        std::vector<std::pair<int, int>> widths;
        // The order matters for the comparison below: widths[0] belongs to the long status and
        // widths[1] to the short one.
        for (const DashboardModel& model : {restart, protectedOne}) {
            open(model, width);
            ToneLabel* tone = page->membersCard()->toneLabel(AgentID::claude);
            // Of the two models only the restart one has a migration notice, so its presence tells
            // which text to expect.
            EXPECT_EQ(tone->text(), model.migrationNotices.empty() ? "Protected" : "Restart Claude Code");
            // Whole, not cut with "…", and inside its card.
            EXPECT_GE(tone->width(), tone->sizeHint().width());
            // The label may sit deeper inside the card, so its rectangle is moved into the card's
            // coordinates before the two are compared.
            const QRect inCard(tone->mapTo(page->membersCard(), QPoint(0, 0)), tone->size());
            EXPECT_TRUE(page->membersCard()->rect().contains(inCard));
            widths.emplace_back(page->agreementCard()->width(), page->membersCard()->width());
        }
        // What the agents show does not move the split; where the minimums allow, it is even.
        EXPECT_EQ(widths[0], widths[1]);
        // At 547 the minimum widths of the cards may force an uneven split, so equality is asked
        // for only at the wide size. One pixel is allowed for an odd width.
        if (width == wideWidth) {
            EXPECT_NEAR(widths[0].first, widths[0].second, 1);
        }
    }
}

// The order is first tested on made-up badges through the static shownPins(), then on the card
// with badges computed from a model.
TEST_F(HomeTest, PinsShowEarnedFirstThenTheRestCutToFour)
{
    const auto badges = [](std::initializer_list<int> earned) {
        std::vector<Badge> all;
        all.reserve(8);
        for (int id = 0; id < 8; ++id) {
            all.push_back(
                {id, "badge " + std::to_string(id), "", std::count(earned.begin(), earned.end(), id) > 0});
        }
        return all;
    };
    const auto ids = [](const std::vector<Badge>& shown) {
        std::vector<int> result;
        result.reserve(shown.size());
        for (const Badge& badge : shown) {
            result.push_back(badge.id);
        }
        return result;
    };
    // The earned 1, 3 and 6 come first in their own order, and the free fourth place goes to the
    // lowest badge not earned, 0. With none earned, or with all of them, the first four remain.
    EXPECT_EQ(ids(PinsCard::shownPins(badges({1, 3, 6}))), (std::vector<int>{1, 3, 6, 0}));
    EXPECT_EQ(ids(PinsCard::shownPins(badges({}))), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(ids(PinsCard::shownPins(badges({0, 1, 2, 3, 4, 5, 6, 7}))), (std::vector<int>{0, 1, 2, 3}));

    // On the card: the earned ones in colour first, then greyed, and the count.
    DashboardModel model = testing::modelFor(StatusKind::working);
    model.activity.violations = 0;
    model.activity.breaks = 1;
    open(model);
    const std::vector<Badge> all = Badge::all(model);
    const auto earned =
        std::count_if(all.begin(), all.end(), [](const Badge& badge) { return badge.earned; });
    // These limits keep the test meaningful: with no badge earned, or with all eight, there would
    // be no line between coloured and grey pins to check.
    ASSERT_GE(earned, 1);
    ASSERT_LT(earned, 8);
    for (std::size_t i = 0; i < PinsCard::shownCount; ++i) {
        // The first places up to the number earned must hold earned badges and the rest unearned
        // ones. With two earned, places 0 and 1 are in colour and 2 and 3 are grey.
        EXPECT_EQ(page->pinsCard()->pin(i)->badge().earned, static_cast<long>(i) < earned);
    }
    EXPECT_EQ(page->pinsCard()->count()->text(), QString::number(earned) + QStringLiteral(" of 8 earned"));
}

TEST_F(HomeTest, LinksNavigateAndOpenTheBadgesSheet)
{
    const struct
    {
        QString control;
        std::optional<DashboardSection> section;
        std::optional<DashboardSheet> sheet;
    } cases[] = {{QStringLiteral("Edit"), DashboardSection::schedule, std::nullopt},
                 {QStringLiteral("Manage"), DashboardSection::agents, std::nullopt},
                 {QStringLiteral("Connect agents"), DashboardSection::agents, std::nullopt},
                 {QStringLiteral("All pins"), std::nullopt, DashboardSheet::badges},
                 {QStringLiteral("Review"), DashboardSection::report, std::nullopt}};
    DashboardModel model = testing::modelFor(StatusKind::working);
    // Two of the links exist only under a condition, so the model is set up for all of them: with
    // nobody protected the card offers Connect agents, and the outside change below brings Review.
    model.integration.agents->erase(AgentID::claude);
    model.outsideChanges = {{model.now - 60, "Working hours changed."}};
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.control.toStdString());
        // Each round starts from Home with no sheet, so a section or sheet found after the click
        // was set by that click and not by the case before.
        stage.ui->navigate(DashboardSection::home);
        stage.ui->setSheet(std::nullopt);
        // Going somewhere also leaves the onboarding flow.
        stage.ui->replaySetup();
        open(model);
        QAbstractButton* control = button(entry.control);
        ASSERT_NE(control, nullptr);
        QTest::mouseClick(control, Qt::LeftButton);
        EXPECT_EQ(stage.ui->sheet(), entry.sheet);
        // The badges sheet opens over the current page, so its case has no section to compare and
        // makes no claim about the onboarding.
        if (entry.section) {
            EXPECT_FALSE(stage.ui->onboardingOpen());
            EXPECT_EQ(stage.ui->section(), *entry.section);
        }
    }
}

TEST_F(HomeTest, OutsideChangeLineShowsTheNewestUndismissedChangeLiterally)
{
    DashboardModel model = testing::modelFor(StatusKind::working);
    open(model);
    // None: no line and no gap for it.
    EXPECT_FALSE(page->outsideChange()->isVisible());
    // The container of the three cards. Its top is measured against the widget above it, first the
    // panel and later the line, and in both cases the gap is 20 px, so a hidden line must leave no
    // spacing of its own.
    QWidget* cards = page->agreementCard()->parentWidget();
    EXPECT_EQ(cards->y(), panel().y() + panel().height() + 20);

    // The first change is 60 s old and the second 7200 s. With the dismissal mark at 3600 s ago,
    // the older one counts as dismissed and only the newer one may show.
    model.outsideChanges = {{model.now - 60, "<b>x</b> & state.json was edited."},
                            {model.now - 7200, "An older change."}};
    model.dismissedChangesBefore = model.now - 3600;
    page->setModel(model, stage.actions());
    testing::settle();
    OutsideChangeLine* line = page->outsideChange();
    ASSERT_TRUE(line->isVisible());
    // The tags and the ampersand must come out as typed. A Qt label left to detect the format
    // itself would take this string for rich text and show a bold x. The test model's now is 10:00
    // AM on Mar 4, so a minute earlier reads 9:59.
    EXPECT_EQ(testing::visibleTexts(line),
              (QStringList{QStringLiteral("Changed outside Tarnwell"), QStringLiteral("Review"),
                           QStringLiteral("<b>x</b> & state.json was edited. · Mar 4, 9:59 AM")}));
    EXPECT_EQ(cards->y(), line->y() + line->height() + 20);
    EXPECT_EQ(line->dismiss()->accessibleName(), QStringLiteral("Dismiss"));
    // The click only reports the dismissal. The line goes away when a later model carries a newer
    // mark, which the last step below supplies.
    QTest::mouseClick(line->dismiss(), Qt::LeftButton);
    EXPECT_EQ(stage.recorder.calls, std::vector<std::string>{"dismissChanges"});

    // Dismissed up to the newest: the line goes.
    model.dismissedChangesBefore = model.now;
    page->setModel(model, stage.actions());
    EXPECT_FALSE(line->isVisible());
}

TEST_F(HomeTest, NarrowPagePutsThePinsUnderTheOtherCards)
{
    open(testing::modelFor(StatusKind::working), 547);
    EXPECT_FALSE(page->cardsLayout()->fitsInRow(547));
    const QRect agreement = page->agreementCard()->geometry();
    const QRect members = page->membersCard()->geometry();
    const QRect pins = page->pinsCard()->geometry();
    EXPECT_EQ(agreement.top(), members.top());
    // QRect::bottom() is the last row inside the rectangle, top + height - 1, so 1 is added to
    // reach the first row below the card. A card at top 0 with height 100 has its bottom at 99,
    // and the spacing starts at 100. The taller of the two cards decides.
    EXPECT_EQ(pins.top(), std::max(agreement.bottom(), members.bottom()) + 1 + HomeCardsLayout::spacing);
    EXPECT_EQ(pins.width(), 547);
    EXPECT_GE(agreement.width(), AgreementCard::minimumCardWidth);
    EXPECT_GE(members.width(), MembersCard::minimumCardWidth);

    // At the widest column the three stand in one row.
    open(testing::modelFor(StatusKind::working), 984);
    EXPECT_TRUE(page->cardsLayout()->fitsInRow(984));
    EXPECT_EQ(page->pinsCard()->geometry().top(), page->agreementCard()->geometry().top());
    EXPECT_GE(page->pinsCard()->width(), PinsCard::minimumCardWidth);

    // A narrow panel puts the bar under the figures, full width, the facts beside the figure.
    TodayStrip* strip = panel().todayStrip();
    open(testing::modelFor(StatusKind::working), 420);
    // Fetched again, because open() has just destroyed the strip that the pointer referred to.
    strip = panel().todayStrip();
    EXPECT_FALSE(strip->isWide());
    EXPECT_EQ(strip->bar()->width(), strip->width());
    EXPECT_GT(strip->bar()->y(), 0);
}

// ---- Updates ----------------------------------------------------------------------------------

TEST_F(HomeTest, SnapshotsUpdateInPlaceWithoutNewWidgets)
{
    open(testing::modelFor(StatusKind::working));
    // Every status once, so every button the panel can offer has been made.
    for (StatusKind kind : testing::allStatusKinds) {
        page->setModel(testing::modelFor(kind), stage.actions());
    }
    // Adds the two parts that depend on the model and not on the kind: the reset button for
    // unreadable activity and the line for an outside change.
    DashboardModel unreadable = testing::modelFor(StatusKind::working);
    unreadable.activityWarning = "unreadable";
    unreadable.outsideChanges = {{unreadable.now, "changed"}};
    page->setModel(unreadable, stage.actions());
    testing::settle();
    const QList<QWidget*> before = page->findChildren<QWidget*>();
    // Comparing addresses alone is not enough, since a new widget can be given the address of a
    // deleted one. A QPointer turns null when its object is destroyed, so it exposes such a swap.
    std::vector<QPointer<QWidget>> watched(before.begin(), before.end());

    // Many ticks of the same status, and every status again.
    DashboardModel tick = testing::modelFor(StatusKind::working);
    // Fifty snapshots add up to 150 s and 2.5 minutes of activity: small changes that update the
    // figures without a new status.
    for (int i = 0; i < 50; ++i) {
        tick.now += 3;
        tick.activity.minutes += 0.05;
        page->setModel(tick, stage.actions());
    }
    for (StatusKind kind : testing::allStatusKinds) {
        page->setModel(testing::modelFor(kind), stage.actions());
    }
    // Ends on the same model as the first part, so both lists are taken in the same state.
    page->setModel(unreadable, stage.actions());
    testing::settle();

    const QList<QWidget*> after = page->findChildren<QWidget*>();
    // Compared as sets, because the order of the children doesn't matter here, only that none was
    // added or removed.
    EXPECT_EQ(std::set<QWidget*>(after.begin(), after.end()),
              std::set<QWidget*>(before.begin(), before.end()));
    for (const QPointer<QWidget>& widget : watched) {
        EXPECT_FALSE(widget.isNull());
    }
}

// What a screen reader gets from the panel: a named group with the title as its heading. The art
// is decoration, so it is reported as invisible although it is on screen.
TEST_F(HomeTest, AccessibleNamesOfThePanel)
{
    open(testing::modelFor(StatusKind::onBreak));
    QAccessibleInterface* access = QAccessible::queryAccessibleInterface(&panel());
    ASSERT_NE(access, nullptr);
    EXPECT_EQ(access->role(), QAccessible::Grouping);
    EXPECT_EQ(access->text(QAccessible::Name), QStringLiteral("Quorin status"));
    QAccessibleInterface* title = QAccessible::queryAccessibleInterface(panel().title());
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->role(), QAccessible::Heading);
    EXPECT_EQ(title->text(QAccessible::Name), QStringLiteral("On a coffee break"));
    QAccessibleInterface* art = QAccessible::queryAccessibleInterface(panel().art());
    ASSERT_NE(art, nullptr);
    EXPECT_TRUE(art->state().invisible);
}

} // namespace

} // namespace tarnwell::testing
