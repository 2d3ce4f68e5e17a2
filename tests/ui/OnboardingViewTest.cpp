/*
 * Exercises the first-run flow at two depths. Two plain tests feed tables to the static footer and
 * title functions and to the step indicator, while the fixture tests drive a real dashboard window
 * with mouse and key events. Their results are read from the widgets, from the flow state in
 * stage.ui and from the list of recorded calls. A test sets its model, and any step other than the
 * first, before open(). From then on it plays the engine's part itself: a click leaves a call in
 * the list, and the outcome arrives only when the test hands in the next model through publish().
 */
#include "ui/onboarding/OnboardingView.h"

#include "UiTest.h"
#include "ui/DashboardPages.h"
#include "ui/layouts/AdaptiveBoxLayout.h"
#include "ui/onboarding/BoundariesStep.h"
#include "ui/onboarding/CheckStep.h"
#include "ui/onboarding/ConnectStep.h"
#include "ui/onboarding/StepIndicator.h"
#include "ui/pages/ScheduleEditor.h"
#include "ui/pages/SetupCheck.h"
#include "ui/shell/DashboardView.h"
#include "ui/widgets/Notice.h"
#include "ui/widgets/QuorinButton.h"
#include "ui/widgets/TextLabel.h"
#include "ui/widgets/TimeField.h"
#include "ui/widgets/ToneLabel.h"

#include <QTest>

namespace tarnwell::testing {

using namespace tarnwell::ui;

namespace {

using testing::UiTest;
using uimodel::AgentID;
using uimodel::AgentInfo;
using uimodel::DashboardModel;
using uimodel::DashboardSection;
using uimodel::IntegrationInfo;

// A first run after a scan: the agents found as given, none connected unless said.
DashboardModel firstRun(bool claudeFound, bool codexFound, bool claudeConnected = false)
{
    DashboardModel model = testing::baseModel();
    // Both parts are put back to their defaults, so nothing from the base model's setup or
    // integration leaks into a first run.
    model.setup = {};
    model.integration = IntegrationInfo{};
    // Has to be true here: an explicit false disables the main button as long as a picked agent
    // still needs connecting.
    model.integration.stateValid = true;
    std::map<AgentID, AgentInfo> agents;
    if (claudeFound) {
        AgentInfo claude;
        claude.detected = true;
        claude.installed = claudeConnected;
        // Counted from the model's own clock, not the wall clock, so the value is the same on
        // every run.
        claude.configuredAt = claudeConnected ? model.now - 60 : 0;
        agents[AgentID::claude] = claude;
    }
    // An agent that was not found is left out of the map altogether. Codex is never marked
    // installed here, whatever the third argument says, so a test that needs both connected sets
    // that itself.
    if (codexFound) {
        AgentInfo codex;
        codex.detected = true;
        agents[AgentID::codex] = codex;
    }
    // Assigned even when the map is empty. firstRun(false, false) therefore gives a present but
    // empty result, which differs from the unset one a test gets with agents.reset().
    model.integration.agents = agents;
    model.integration.runtimeScriptExists = claudeConnected;
    return model;
}

// Starts each test with the flow open at the model below. Tests change the model before open() and
// use publish() afterwards.
class OnboardingViewTest : public UiTest
{
protected:
    OnboardingViewTest() : UiTest() { stage.ui->replaySetup(); }

    std::unique_ptr<DashboardView> window;
    // Both agents found and neither connected, which the flow answers by picking both. Tests that
    // need another start replace this before open().
    DashboardModel model = firstRun(true, true);

    // Builds the window and gives it the model before showing it. The default width puts the
    // panels side by side; 760 stacks them. The returned reference belongs to the window and must
    // not be used once the flow closes, when onboarding() turns null. A second call replaces the
    // window.
    OnboardingView& open(int width = 1120)
    {
        window = std::make_unique<DashboardView>(stage.context(), dashboardPages());
        window->setModel(model, stage.actions());
        showAt(window.get(), width, 870);
        window->activateWindow();
        // Key presses and focus checks depend on an active window, so the wait comes before any
        // test sends input.
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
        return flow();
    }
    OnboardingView& flow() const
    {
        auto* view = qobject_cast<OnboardingView*>(window->onboarding());
        EXPECT_NE(view, nullptr);
        return *view;
    }
    // Keeps the fixture's model equal to what the window shows, so a later copy of it, or a lookup
    // against model.integration, starts from the last published state. Settling comes last so that
    // the checks see the updated widgets.
    void publish(const DashboardModel& next)
    {
        model = next;
        window->setModel(model, stage.actions());
        testing::settle();
    }
    // Cast to the button type because the tests need isChecked() as well as a click target. It
    // goes through flow(), so it works only while the flow is open.
    QAbstractButton* toggle(AgentID agent) const
    {
        return qobject_cast<QAbstractButton*>(flow().connectStep()->toggle(agent));
    }
    // Returned by reference: later calls show up in it, and a test can clear it between rounds.
    std::vector<std::string>& calls() { return stage.recorder.calls; }
};

// The footer is worked out from the step, the integration and the picks alone, so every case here
// runs without a window.
TEST(OnboardingFooter, TitleAndEnabledFollowStepScanAndPick)
{
    // Both agents are found and Codex is never installed. Picking both therefore always leaves one
    // to connect, while picking only Claude leaves one just when claudeInstalled is false.
    const auto integration = [](bool busy, std::optional<bool> valid, bool claudeInstalled) {
        IntegrationInfo info;
        info.busy = busy;
        info.stateValid = valid;
        AgentInfo claude;
        claude.detected = true;
        claude.installed = claudeInstalled;
        AgentInfo codex;
        codex.detected = true;
        info.agents = std::map<AgentID, AgentInfo>{{AgentID::claude, claude}, {AgentID::codex, codex}};
        return info;
    };
    const std::vector<AgentID> none;
    const std::vector<AgentID> claude{AgentID::claude};
    const std::vector<AgentID> both{AgentID::claude, AgentID::codex};
    struct Row
    {
        const char* name;
        int step;
        IntegrationInfo integration;
        std::vector<AgentID> selected;
        QString title;
        bool enabled;
        // True on the first step when a picked agent is not installed, even while the button is
        // disabled. Steps 2 and 3 give false with the same picks.
        bool needsConnection;
        QString note; // empty: "Back" instead
    };
    const QString stays = "Your settings stay on this computer.";
    const QString adds = "Adds local hooks and backs up your settings first.";
    // The rows differ by few inputs to pin each rule. With invalid data and Claude installed,
    // picking both leaves Codex to connect, so the button is disabled; picking Claude alone leaves
    // nothing, so it is enabled. An unset validity does not disable it. Busy turns the title into
    // "Checking…" on steps 1 and 3, but the note still follows the picks: "first scan running" has
    // none and keeps the stays note, "connecting" has both and keeps the adds note.
    const Row rows[] = {
        {"nothing scanned", 1, IntegrationInfo{}, none, "Continue without connecting", true, false, stays},
        {"first scan running", 1,
         [] {
             IntegrationInfo info;
             // Busy with no agents at all: the button must wait even though there is nothing to
             // connect yet.
             info.busy = true;
             return info;
         }(),
         none, "Checking…", false, false, stays},
        {"one connected, one to connect", 1, integration(false, true, true), both, "Connect selected agents",
         true, true, adds},
        {"invalid data holds the connection", 1, integration(false, false, true), both,
         "Connect selected agents", false, true, adds},
        {"unknown validity does not", 1, integration(false, std::nullopt, true), both,
         "Connect selected agents", true, true, adds},
        {"only the connected one picked", 1, integration(false, false, true), claude, "Continue", true, false,
         stays},
        {"none picked, none connected", 1, integration(false, true, false), none,
         "Continue without connecting", true, false, stays},
        {"connecting", 1, integration(true, true, false), both, "Checking…", false, true, adds},
        {"boundaries never connect", 2, integration(false, false, false), both, "Continue", true, false, ""},
        {"last step", 3, integration(false, true, false), both, "Open dashboard", true, false, ""},
        {"last step busy", 3, integration(true, true, false), both, "Checking…", false, false, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const OnboardingView::Footer footer = OnboardingView::footer(row.step, row.integration, row.selected);
        EXPECT_EQ(footer.primaryTitle, row.title);
        EXPECT_EQ(footer.primaryEnabled, row.enabled);
        EXPECT_EQ(footer.needsConnection, row.needsConnection);
        // The note and the Back button exclude each other, so the empty note in a row doubles as
        // the expectation for Back.
        EXPECT_EQ(footer.showsBack, row.note.isEmpty());
        EXPECT_EQ(footer.note, row.note);
    }
    // A step outside the three takes the nearest one's title.
    EXPECT_EQ(OnboardingView::title(0), "Give your agents a closing time.");
    EXPECT_EQ(OnboardingView::title(2), "Set a schedule you can live with.");
    EXPECT_EQ(OnboardingView::title(9), "One last check. Then tools up.");
}

// The first step is ticked only if it was really done and has been passed, while the second is
// ticked as soon as the third is current. So step 3 with firstDone false gives none, done,
// current, and firstDone changes nothing while step 1 is still current.
TEST(OnboardingSteps, IndicatorStatesAndNames)
{
    using State = StepIndicator::State;
    struct Row
    {
        int current;
        bool firstDone;
        std::array<State, 3> states;
    };
    const Row rows[] = {
        {1, false, {State::current, State::none, State::none}},
        {1, true, {State::current, State::none, State::none}},
        {2, false, {State::none, State::current, State::none}},
        {2, true, {State::done, State::current, State::none}},
        {3, false, {State::none, State::done, State::current}},
        {3, true, {State::done, State::done, State::current}},
    };
    // One indicator serves all the rows, so each setState() must also undo the marks of the row
    // before it.
    StepIndicator indicator({"Connect agents", "Set boundaries", "Check setup"});
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.current) + (row.firstDone ? " first done" : ""));
        indicator.setState(row.current, row.firstDone);
        for (int i = 0; i < 3; ++i) {
            // State indexes count from 0 while the current step counts from 1, so step 2 is index
            // 1.
            EXPECT_EQ(indicator.state(i), row.states[static_cast<std::size_t>(i)]);
        }
    }
    // The spoken name carries the state as a suffix, and a step that is neither done nor current
    // gets none. This call shows all three forms at once.
    indicator.setState(2, true);
    EXPECT_EQ(indicator.item(0)->accessibleName(), "Step 1: Connect agents, done");
    EXPECT_EQ(indicator.item(1)->accessibleName(), "Step 2: Set boundaries, current");
    EXPECT_EQ(indicator.item(2)->accessibleName(), "Step 3: Check setup");
}

TEST_F(OnboardingViewTest, WalksForwardAndBackThenFinishesOnHome)
{
    EXPECT_TRUE(dashboardPages().hasOnboarding());
    OnboardingView& view = open();
    // Both found, none connected: both are picked, so the button connects first.
    EXPECT_EQ(view.primaryButton()->label(), "Connect selected agents");
    // Both toggles start checked, so each click removes a pick. With none left there is nothing to
    // connect and the button's title changes.
    QTest::mouseClick(toggle(AgentID::claude), Qt::LeftButton);
    QTest::mouseClick(toggle(AgentID::codex), Qt::LeftButton);
    EXPECT_FALSE(toggle(AgentID::claude)->isChecked());
    EXPECT_EQ(view.primaryButton()->label(), "Continue without connecting");
    EXPECT_FALSE(view.backButton()->isVisible());
    EXPECT_EQ(view.noteLabel()->text(), "Your settings stay on this computer.");

    // With no picks this click moves on at once and sends no command, which the empty call list
    // further down confirms.
    QTest::mouseClick(view.primaryButton(), Qt::LeftButton);
    EXPECT_EQ(stage.ui->onboardingStep(), 2);
    EXPECT_EQ(view.titleLabel()->text(), "Set a schedule you can live with.");
    EXPECT_TRUE(view.boundariesStep()->isVisible());
    EXPECT_FALSE(view.connectStep()->isVisible());
    EXPECT_TRUE(view.backButton()->isVisible());
    EXPECT_FALSE(view.noteLabel()->isVisible());
    // Nothing connected: the first step is not ticked.
    EXPECT_EQ(view.stepIndicator()->state(0), StepIndicator::State::none);

    QTest::mouseClick(view.backButton(), Qt::LeftButton);
    EXPECT_EQ(stage.ui->onboardingStep(), 1);
    EXPECT_TRUE(view.connectStep()->isVisible());
    // Two clicks from step 1 reach step 3. The first one moves on instead of connecting, so going
    // back has kept the agents unpicked.
    QTest::mouseClick(view.primaryButton(), Qt::LeftButton);
    QTest::mouseClick(view.primaryButton(), Qt::LeftButton);
    EXPECT_EQ(stage.ui->onboardingStep(), 3);
    EXPECT_EQ(view.stepIndicator()->state(1), StepIndicator::State::done);
    EXPECT_EQ(view.titleLabel()->text(), "One last check. Then tools up.");
    EXPECT_EQ(view.primaryButton()->label(), "Open dashboard");
    // Moving between steps must record nothing; the setup is reported only by the button on the
    // last step.
    EXPECT_TRUE(calls().empty());

    QTest::mouseClick(view.primaryButton(), Qt::LeftButton);
    testing::settle();
    // The argument tells the two ways out apart: false for finishing at the last step, true for
    // "Set up later" or Escape.
    EXPECT_EQ(calls(), std::vector<std::string>{"finishSetup false"});
    EXPECT_FALSE(stage.ui->onboardingOpen());
    EXPECT_EQ(stage.ui->section(), DashboardSection::home);
    EXPECT_EQ(window->onboarding(), nullptr);
    // An assertion that stops the test, because the next line dereferences the page.
    ASSERT_NE(window->page(), nullptr);
    EXPECT_TRUE(window->page()->isVisible());
}

TEST_F(OnboardingViewTest, ConnectSendsEveryPickedAgentAndStaysUntilConnected)
{
    // Claude is already connected and Codex is not, so one picked agent is still outstanding.
    model = firstRun(true, true, true);
    OnboardingView& view = open();
    // Being current outranks being done: one agent is connected, yet the tick appears only after
    // the step is passed.
    EXPECT_EQ(view.stepIndicator()->state(0), StepIndicator::State::current);
    EXPECT_EQ(view.primaryButton()->label(), "Connect selected agents");
    EXPECT_EQ(view.noteLabel()->text(), "Adds local hooks and backs up your settings first.");
    QTest::mouseClick(view.primaryButton(), Qt::LeftButton);
    // The command names every pick, including Claude, which is connected already, and not just the
    // missing one.
    EXPECT_EQ(calls(), std::vector<std::string>{"integration connect claude codex"});
    // The click alone does not advance the flow. That takes another click once no picked agent is
    // left unconnected.
    EXPECT_EQ(stage.ui->onboardingStep(), 1);

    // While it runs the picks are fixed and the button waits.
    DashboardModel running = model;
    running.integration.busy = true;
    publish(running);
    EXPECT_EQ(view.primaryButton()->label(), "Checking…");
    EXPECT_FALSE(view.primaryButton()->isEnabled());
    EXPECT_FALSE(toggle(AgentID::codex)->isEnabled());
    EXPECT_TRUE(toggle(AgentID::codex)->isChecked());
    // Return normally presses the main button, so it must do nothing while that is disabled. The
    // count stays at the one connect call.
    QTest::keyClick(window.get(), Qt::Key_Return);
    EXPECT_EQ(calls().size(), 1u);

    // Codex failed to connect: leaving it out lets the user go on with Claude Code alone.
    DashboardModel failed = running;
    // The failed run ends with Codex still not installed. The picks survive, so the button offers
    // the same connection again.
    failed.integration.busy = false;
    failed.integration.error = "Codex’s hooks.json could not be written.";
    failed.integration.connectionErrors[AgentID::codex] = "Permission denied";
    publish(failed);
    EXPECT_EQ(view.primaryButton()->label(), "Connect selected agents");
    QTest::mouseClick(toggle(AgentID::codex), Qt::LeftButton);
    // The picks are read against the integration that publish() stored last. Only Claude remains,
    // and it is installed, so the title becomes "Continue".
    EXPECT_EQ(stage.ui->selectedAgents(model.integration), std::vector<AgentID>{AgentID::claude});
    EXPECT_EQ(view.primaryButton()->label(), "Continue");
    QTest::mouseClick(view.primaryButton(), Qt::LeftButton);
    EXPECT_EQ(stage.ui->onboardingStep(), 2);
    // One agent connected: the first step is ticked once passed.
    EXPECT_EQ(view.stepIndicator()->state(0), StepIndicator::State::done);
    // Still just the first connect call: going on with Claude alone sent nothing.
    EXPECT_EQ(calls().size(), 1u);
}

TEST_F(OnboardingViewTest, FocusWaitsForTheMainButtonWhileItChecks)
{
    model = firstRun(true, true, true);
    OnboardingView& view = open();
    QuorinButton* primary = view.primaryButton();
    // The focus is placed on the button on purpose, so that disabling it later forces the focus to
    // move.
    primary->setFocus(Qt::TabFocusReason);
    QTest::keyClick(window.get(), Qt::Key_Return);
    EXPECT_EQ(calls(), std::vector<std::string>{"integration connect claude codex"});

    // "Checking…": the button cannot hold the focus, and "Set up later" does not get it.
    DashboardModel running = model;
    running.integration.busy = true;
    publish(running);
    // The rest of the test means nothing if the button is still enabled, so it stops here in that
    // case.
    ASSERT_FALSE(primary->isEnabled());
    // Qt passes the focus on when the focused widget is disabled. If it landed on "Set up later",
    // a second Return or Space from the user would end the setup by accident.
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    EXPECT_NE(focus, view.laterButton());
    // Both activation keys are tried on whatever now has the focus. Neither may add a call or
    // close the flow.
    QTest::keyClick(focus, Qt::Key_Space);
    QTest::keyClick(focus, Qt::Key_Return);
    testing::settle();
    EXPECT_EQ(calls().size(), 1u);
    EXPECT_TRUE(stage.ui->onboardingOpen());

    // The result is in: the focus is back on the main button.
    DashboardModel connected = firstRun(true, true, true);
    // firstRun() leaves Codex unconnected, so every agent is marked installed here. With both
    // picked and connected, nothing is left to do and the title is "Continue".
    for (auto& [agent, info] : *connected.integration.agents) {
        info.installed = true;
    }
    publish(connected);
    // Retries for a while, since the focus may return only after further events have been handled.
    QTRY_COMPARE(QApplication::focusWidget(), primary);
    EXPECT_EQ(primary->label(), "Continue");
}

TEST_F(OnboardingViewTest, InvalidDataHoldsTheConnectionButNotTheWayOut)
{
    // Only Claude is found, and it is picked without being connected. That makes the title ask for
    // a connection, which the invalid data then holds back.
    model = firstRun(true, false);
    model.integration.stateValid = false;
    model.integration.reason = "The saved schedule can’t be read.";
    OnboardingView& view = open();
    EXPECT_EQ(view.primaryButton()->label(), "Connect selected agents");
    EXPECT_FALSE(view.primaryButton()->isEnabled());
    // The keyboard must not get round the disabled button, so Return may not record a connect
    // call.
    QTest::keyClick(window.get(), Qt::Key_Return);
    EXPECT_TRUE(calls().empty());
    EXPECT_TRUE(view.laterButton()->isEnabled());
    // Leaving does not depend on valid data. It is recorded as a skip and ends on the home
    // section.
    QTest::mouseClick(view.laterButton(), Qt::LeftButton);
    testing::settle();
    EXPECT_EQ(calls(), std::vector<std::string>{"finishSetup true"});
    EXPECT_FALSE(stage.ui->onboardingOpen());
    EXPECT_EQ(stage.ui->section(), DashboardSection::home);
}

TEST_F(OnboardingViewTest, NoticesShowErrorThenReason)
{
    struct Row
    {
        const char* name;
        // Unset means no error, while an empty string is an error without a message and still gets
        // a notice.
        std::optional<std::string> error;
        std::optional<bool> valid;
        std::optional<std::string> reason;
        QStringList notices;
    };
    const Row rows[] = {
        {"none", std::nullopt, true, std::nullopt, {}},
        {"error",
         "Connect failed: <b>denied</b> & more",
         true,
         std::nullopt,
         {"Connect failed: <b>denied</b> & more"}},
        {"empty error", "", true, std::nullopt, {"The last engine command failed without a message."}},
        {"reason with invalid data", std::nullopt, false, "Schedule unreadable.", {"Schedule unreadable."}},
        {"reason with unknown validity", std::nullopt, std::nullopt, "Schedule unreadable.", {}},
        {"invalid data without reason", std::nullopt, false, std::nullopt, {}},
        {"both",
         "Connect failed.",
         false,
         "Schedule unreadable.",
         {"Connect failed.", "Schedule unreadable."}},
    };
    // All rows share one view, so a notice left over from the previous row would make the next one
    // fail.
    OnboardingView& view = open();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        DashboardModel next = firstRun(true, true);
        next.integration.error = row.error;
        next.integration.stateValid = row.valid;
        next.integration.reason = row.reason;
        publish(next);
        QStringList shown;
        // Collected as error, then reason, to match the rows. This order comes from the list
        // itself, so the order on screen is checked separately below.
        for (Notice* notice : {view.connectStep()->errorNotice(), view.connectStep()->reasonNotice()}) {
            if (notice->isVisibleTo(&view)) {
                shown << notice->text();
            }
        }
        EXPECT_EQ(shown, row.notices);
        // In the order they read.
        const QStringList texts = testing::visibleTexts(&view);
        // Compares neighbours, so only the "both" row gets here: "Connect failed." must come
        // before "Schedule unreadable.".
        for (qsizetype i = 1; i < row.notices.size(); ++i) {
            EXPECT_LT(texts.indexOf(row.notices[i - 1]), texts.indexOf(row.notices[i]));
        }
    }
}

TEST_F(OnboardingViewTest, ConnectStepReadsInOrderWithBothAgentsAlwaysListed)
{
    model = firstRun(false, false);
    // No agent result at all, not even an empty one. Both agents must still be listed, each as not
    // found.
    model.integration.agents.reset();
    OnboardingView& view = open();
    // Compared as a whole, so an extra, missing or moved text fails. The lines for an agent that
    // was not found appear twice, once under each name.
    const QStringList expected{
        "Welcome to Tarnwell",
        "Set up later",
        "Connect agents",
        "Set boundaries",
        "Check setup",
        "Give your agents a closing time.",
        "We look for Claude Code and Codex on this computer. Choose who Tarnwell should represent.",
        "Scan again",
        "Claude Code",
        "Not found",
        "No local installation found. You can still prepare its hooks now.",
        "Codex",
        "Not found",
        "No local installation found. You can still prepare its hooks now.",
        "Connecting adds two policy hooks per agent and backs up existing settings. Your other hooks stay in "
        "place, and you can disconnect any time.",
        // The footer's note sits centred on the taller button's line.
        "Continue without connecting",
        "Your settings stay on this computer.",
    };
    QStringList texts = testing::visibleTexts(&view);
    // The side panel reads beside the main column; check it apart.
    const QStringList panel{
        "A fair day’s work.\nA proper day’s rest.",
        "Outside your schedule, new prompts and tool calls are blocked. A running task stops "
        "at its next step."};
    for (const QString& text : panel) {
        // Each panel text is checked and taken out in one go, which leaves only the main column
        // for the exact comparison.
        EXPECT_TRUE(texts.removeOne(text)) << text.toStdString();
    }
    EXPECT_EQ(texts, expected);
    // The headline's line feed starts its second line, however wide the panel.
    for (TextLabel* label : view.findChildren<TextLabel*>()) {
        if (label->text() == panel.front()) {
            const int line = QFontMetrics(label->font()).height();
            // At a width of 2000 the short headline has no need to wrap, so a second line can come
            // only from the line feed. With a line height of 30, the result must be at least 60
            // and below 90.
            EXPECT_GE(label->heightForWidth(2000), 2 * line);
            EXPECT_LT(label->heightForWidth(2000), 3 * line);
        }
    }
    // Agents that were not found are not picked in advance, which is why the footer offers to
    // continue without connecting.
    EXPECT_FALSE(toggle(AgentID::claude)->isChecked());
    EXPECT_FALSE(toggle(AgentID::codex)->isChecked());
    EXPECT_EQ(toggle(AgentID::codex)->accessibleName(), "Codex");
    EXPECT_TRUE(view.connectStep()->columns()->isRow());
}

TEST_F(OnboardingViewTest, CheckStepTellsUnconnectedAgentsAndReadsBackTheAgreement)
{
    model = firstRun(true, true, true);
    // With a self-test result already in the model, the button below is expected to read "Test
    // again".
    model.integration.selfTest = IntegrationInfo::SelfTest{true};
    // Set before open(), so the window comes up directly on the check.
    stage.ui->setOnboardingStep(3);
    OnboardingView& view = open();
    CheckStep* check = view.checkStep();
    ASSERT_TRUE(check->isVisible());
    EXPECT_EQ(check->explanation(AgentID::codex)->text(), "You can connect this agent later from Agents.");
    EXPECT_EQ(check->toneLabel(AgentID::codex)->text(), "Ready to connect");
    EXPECT_EQ(check->toneLabel(AgentID::claude)->text(), "Restart Claude Code");
    // Only the difference matters: a connected agent must not get the text meant for one still to
    // be connected.
    EXPECT_NE(check->explanation(AgentID::claude)->text(), "You can connect this agent later from Agents.");
    EXPECT_EQ(check->setupCheck()->button()->label(), "Test again");

    const QStringList texts = testing::visibleTexts(&view);
    const QStringList agreement{
        "Your agreement", "Hours",          "9:00 AM – 10:00 PM", "Days", "Weekdays", "Daily limit", "4h",
        "Breaks",         "15 min every 2h"};
    // Starting at -1 makes the first search begin at index 0. Each later search begins just past
    // the last match, so other texts may stand in between but the order must hold. A missing text
    // gives -1, which is never greater than the position before it.
    qsizetype at = -1;
    for (const QString& text : agreement) {
        const qsizetype next = texts.indexOf(text, at + 1);
        EXPECT_GT(next, at) << text.toStdString();
        at = next;
    }
}

TEST_F(OnboardingViewTest, ReturnAndEscapeFollowTheFlowButNotInsideATimeField)
{
    stage.ui->setOnboardingStep(2);
    OnboardingView& view = open();
    TimeField* start = view.boundariesStep()->editor()->startField();
    start->setFocus();
    // With only the minutes selected, the typed digits replace them and leave the hour alone.
    start->setSelectedSection(QDateTimeEdit::MinuteSection);
    QTest::keyClicks(start, "30");
    // Return confirms the time and goes no further.
    QTest::keyClick(start, Qt::Key_Return);
    // Exactly one save: typing alone must not store the time, and Return must not also press the
    // main button.
    EXPECT_EQ(calls(), std::vector<std::string>{"saveSchedule"});
    EXPECT_EQ(stage.ui->onboardingStep(), 2);
    // Escape puts back the shown time and leaves the flow open.
    start->setSelectedSection(QDateTimeEdit::MinuteSection);
    QTest::keyClicks(start, "45");
    QTest::keyClick(start, Qt::Key_Escape);
    EXPECT_TRUE(stage.ui->onboardingOpen());
    // The count has not moved, so the abandoned 45 was never saved.
    EXPECT_EQ(calls().size(), 1u);

    // Elsewhere Return presses the primary button...
    view.primaryButton()->setFocus();
    QTest::keyClick(window.get(), Qt::Key_Return);
    EXPECT_EQ(stage.ui->onboardingStep(), 3);
    // ...and Escape leaves the flow as skipped.
    QTest::keyClick(window.get(), Qt::Key_Escape);
    testing::settle();
    // Only the last entry is compared, because the earlier save is still in the list.
    EXPECT_EQ(calls().back(), "finishSetup true");
    EXPECT_FALSE(stage.ui->onboardingOpen());
    EXPECT_EQ(stage.ui->section(), DashboardSection::home);
}

TEST_F(OnboardingViewTest, EscapeSkipsFromEveryStep)
{
    for (int step = 1; step <= 3; ++step) {
        SCOPED_TRACE(step);
        // The Escape of the previous round closed the flow, so it is reopened before the step is
        // chosen.
        stage.ui->replaySetup();
        stage.ui->setOnboardingStep(step);
        // The recorder is shared by all rounds. Without clearing it, the exact comparison below
        // would fail from the second round on.
        calls().clear();
        open();
        QTest::keyClick(window.get(), Qt::Key_Escape);
        testing::settle();
        EXPECT_EQ(calls(), std::vector<std::string>{"finishSetup true"});
        EXPECT_FALSE(stage.ui->onboardingOpen());
    }
}

// Jumping to a section closes the flow like Escape does, but records neither a finish nor a skip.
TEST_F(OnboardingViewTest, CtrlThreeShowsReportWithoutRecordingTheSetup)
{
    open();
    QTest::keyClick(window.get(), Qt::Key_3, Qt::ControlModifier);
    testing::settle();
    EXPECT_FALSE(stage.ui->onboardingOpen());
    EXPECT_EQ(stage.ui->section(), DashboardSection::report);
    EXPECT_EQ(window->onboarding(), nullptr);
    ASSERT_NE(window->page(), nullptr);
    EXPECT_TRUE(calls().empty());
}

TEST_F(OnboardingViewTest, CtrlRScansOnTheConnectStepOnly)
{
    open();
    QTest::keyClick(window.get(), Qt::Key_R, Qt::ControlModifier);
    EXPECT_EQ(calls(), std::vector<std::string>{"integration doctor"});
    // The same shortcut must now do nothing: the count stays at the one scan started on the first
    // step.
    stage.ui->setOnboardingStep(2);
    QTest::keyClick(window.get(), Qt::Key_R, Qt::ControlModifier);
    EXPECT_EQ(calls().size(), 1u);
}

// Title and body treat an odd step differently. The title takes the nearest step, so 7 reads as
// the third and 0 as the first, while the body shows the check in both cases.
TEST_F(OnboardingViewTest, AStepOutsideTheThreeStillShowsATitleAndTheCheck)
{
    stage.ui->setOnboardingStep(7);
    OnboardingView& view = open();
    EXPECT_EQ(view.titleLabel()->text(), "One last check. Then tools up.");
    EXPECT_TRUE(view.checkStep()->isVisible());
    stage.ui->setOnboardingStep(0);
    testing::settle();
    EXPECT_EQ(view.titleLabel()->text(), "Give your agents a closing time.");
    EXPECT_TRUE(view.checkStep()->isVisible());
}

TEST_F(OnboardingViewTest, NarrowWindowStacksThePanels)
{
    OnboardingView& view = open(760);
    EXPECT_FALSE(view.connectStep()->columns()->isRow());
    QTest::mouseClick(view.primaryButton(), Qt::LeftButton); // connects (both picked)
    // The connect click does not leave the first step while the agents are unconnected, so the
    // second step is set directly.
    stage.ui->setOnboardingStep(2);
    testing::settle();
    EXPECT_FALSE(view.boundariesStep()->columns()->isRow());
    // The same view is widened in place, so the layout must follow a resize and not just the width
    // it opened with.
    window->resize(1120, 870);
    testing::settle();
    EXPECT_TRUE(view.boundariesStep()->columns()->isRow());
}

} // namespace

} // namespace tarnwell::testing
