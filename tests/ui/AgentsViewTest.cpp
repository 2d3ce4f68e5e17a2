// The Agents page as a person sees and uses it: the card of each agent state, the notices, the
// commands every control sends, busy and invalid data disabling what would start another
// command, Ctrl+R, plain text from the engine, and the launcher command.
#include "ui/pages/AgentsView.h"

#include "UiTest.h"
#include "ui/DashboardPages.h"
#include "ui/pages/AgentCard.h"
#include "ui/pages/SetupCheck.h"
#include "ui/shell/DashboardView.h"
#include "ui/widgets/Disclosure.h"
#include "ui/widgets/Notice.h"
#include "ui/widgets/ScanButton.h"
#include "ui/widgets/SelectableLabel.h"
#include "ui/widgets/ToneLabel.h"

#include <QAccessible>
#include <QAction>
#include <QMenu>
#include <QTest>
#include <functional>

namespace tarnwell::testing {

using namespace tarnwell::ui;

namespace {

using testing::UiTest;
using uimodel::AgentID;
using uimodel::AgentInfo;
using uimodel::AgentTone;
using uimodel::DashboardModel;
using Calls = std::vector<std::string>;
using Texts = std::vector<std::string>;

// Gathers the visible texts under a widget as std::string, so that a test can compare a whole list
// at once. A hidden part is missing from the list, and the order counts, so one comparison covers
// presence, absence and sequence.
Texts texts(QWidget* root)
{
    Texts result;
    for (const QString& text : testing::visibleTexts(root)) {
        result.push_back(text.toStdString());
    }
    return result;
}

AgentInfo& info(DashboardModel& model, AgentID agent)
{
    // The agents must be set, because they are dereferenced without a check. The test that empties
    // the integration therefore never goes through this helper.
    return (*model.integration.agents)[agent];
}

// Connected, and no hook event has arrived since.
void awaitChecks(DashboardModel& model, AgentID agent)
{
    // A reference into the model, so the writes below change the caller's snapshot. Only these six
    // fields change; version, executable and hooksEnabled keep their earlier values, and tests
    // that need others set them afterwards.
    AgentInfo& entry = info(model, agent);
    entry.detected = true;
    entry.installed = true;
    // Connected one minute before the snapshot. With both check times at zero and no events,
    // nothing is later than the connection, which is what keeps the card waiting.
    entry.configuredAt = model.now - 60;
    entry.lastCheckAt = 0;
    entry.lastAllowedAt = 0;
    entry.receivedEvents.clear();
}

// Keeps one AgentsView for the length of a test and feeds it successive models through show(), as
// the running dashboard does with snapshots. Tests therefore also notice anything an earlier model
// leaves behind. card() dereferences the view, so show() has to come first.
class AgentsViewTest : public UiTest
{
protected:
    // Empty until the first show(). As a member of the derived fixture it is destroyed before the
    // members of the base class.
    std::unique_ptr<AgentsView> view;

    // The first call builds the view and puts it on screen; later calls only hand the same view a
    // new model. The width counts on that first call and is ignored afterwards.
    AgentsView& show(const DashboardModel& model, int width = 880)
    {
        if (!view) {
            view = std::make_unique<AgentsView>(stage.context());
            // The model goes in before the view is shown, so that it first appears with its
            // content.
            view->setModel(model, stage.actions());
            showAt(view.get(), width, 1600);
        } else {
            view->setModel(model, stage.actions());
            testing::settle();
        }
        return *view;
    }
    AgentCard& card(AgentID agent) const { return *view->card(agent); }
};

// Each row of the card's presentation, as the card reads: name, button, status, message, check
// line, launcher warning, details; absent parts are absent.
TEST_F(AgentsViewTest, CardsReadAsEachStateAndTone)
{
    // One row of the table: dress turns a fresh base model into the state under test, and the
    // other fields say what the card must then show.
    struct Case
    {
        const char* name;
        AgentID agent;
        std::function<void(DashboardModel&)> dress;
        AgentTone tone;
        // The complete list of visible texts in reading order, so an unexpected extra line fails
        // the row just as a missing one does.
        Texts expected;
        // Whether the More button shows. It is false only in the two rows where Codex is not
        // installed, since there is nothing to disconnect.
        bool menu;
    };
    const Case cases[] = {
        {"protected",
         AgentID::claude,
         [](DashboardModel&) {},
         AgentTone::protected_,
         {"Claude Code", "Protected", "Prompt and tool policy checks are reaching Tarnwell on this computer.",
          "Last checked Mar 4, 9:59 AM", "Details"},
         true},
        {"ready",
         AgentID::codex,
         [](DashboardModel&) {},
         AgentTone::ready,
         {"Codex", "Connect", "Ready to connect",
          "Adds two local hooks that check new prompts and supported local tools. Your settings are backed "
          "up "
          "first.",
          "Details"},
         false},
        {"waiting for the first checks",
         AgentID::claude,
         [](DashboardModel& model) { awaitChecks(model, AgentID::claude); },
         AgentTone::waiting,
         {"Claude Code", "Restart Claude Code",
          "Restart Claude Code, then send a prompt and let it use a tool. This card turns green when both "
          "checks arrive.",
          "Waiting for the first policy check.", "Details"},
         true},
        {"waiting after the engine updated the hooks",
         AgentID::codex,
         [](DashboardModel& model) {
             awaitChecks(model, AgentID::codex);
             // The entry's presence is what selects the "Hooks updated" message and the Dismiss
             // button. Its text is deliberately unlike the expected lines, so showing it would
             // fail the row.
             model.migrationNotices[AgentID::codex] = "stored text is never shown";
         },
         AgentTone::waiting,
         {"Codex", "Review hooks in Codex",
          "Hooks updated. Restart Codex, open /hooks, and trust both Tarnwell hooks. Then send a prompt that "
          "uses a local tool to confirm protection. Cloud sessions aren’t covered.",
          "Dismiss", "Waiting for the first policy check.", "Details"},
         true},
        {"an update note while protected stays stored but unseen",
         AgentID::claude,
         [](DashboardModel& model) { model.migrationNotices[AgentID::claude] = "x"; },
         AgentTone::protected_,
         {"Claude Code", "Protected", "Prompt and tool policy checks are reaching Tarnwell on this computer.",
          "Last checked Mar 4, 9:59 AM", "Details"},
         true},
        {"connection failed",
         AgentID::claude,
         [](DashboardModel& model) {
             // The engine's sentence comes first and the fixed advice is appended to it. The
             // earlier check line stays, because only the connection attempt failed.
             model.integration.connectionErrors[AgentID::claude] = "settings.json is read-only.";
         },
         AgentTone::problem,
         {"Claude Code", "Connect", "Couldn’t connect",
          "settings.json is read-only. Fix this agent’s settings and try again; other connections are kept.",
          "Last checked Mar 4, 9:59 AM", "Details"},
         true},
        {"runtime missing",
         AgentID::claude,
         [](DashboardModel& model) { info(model, AgentID::claude).runtimeMissing = true; },
         AgentTone::problem,
         {"Claude Code", "Reconnect", "Reconnect to repair",
          "The installed policy runtime is missing. Reconnect to restore it; no Python installation is "
          "needed.",
          "Last checked Mar 4, 9:59 AM", "Details"},
         true},
        {"hooks turned off, with a launcher warning",
         AgentID::codex,
         [](DashboardModel& model) {
             // Codex is merely ready to connect in the base model, so it is made connected first.
             // The disabled hooks then outrank the waiting state in tone and message, while the
             // check line still says that it waits.
             awaitChecks(model, AgentID::codex);
             info(model, AgentID::codex).hooksEnabled = false;
             info(model, AgentID::codex).launcherWarning = "codex is an alias that skips the launcher.";
         },
         AgentTone::problem,
         {"Codex", "Hooks turned off",
          "Hooks are disabled in Codex. Enable hooks in Codex’s settings, restart it, and scan again. "
          "Installing hooks does not enable them.",
          "Waiting for the first policy check.", "codex is an alias that skips the launcher.", "Details"},
         true},
        {"not found: nothing to disconnect, no details",
         AgentID::codex,
         [](DashboardModel& model) { model.integration.agents->erase(AgentID::codex); },
         AgentTone::absent,
         {"Codex", "Connect", "Not found",
          "No local installation found. You can still prepare its hooks now."},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new model for each row, but the same view throughout: no row inherits data from the
        // one before, yet every card has to drop what the previous row made it show.
        DashboardModel model = testing::baseModel();
        c.dress(model);
        show(model);
        AgentCard& shown = card(c.agent);
        EXPECT_EQ(texts(&shown), c.expected);
        EXPECT_EQ(shown.toneLabel()->tone(), c.tone);
        // Asks for visibility relative to the card, so the answer does not depend on whether the
        // window itself is on screen.
        EXPECT_EQ(shown.moreButton()->isVisibleTo(&shown), c.menu);
    }
}

// Before the first scan both cards show, Claude Code first, from empty information; details
// only where the activity file holds a check.
TEST_F(AgentsViewTest, NeverScannedShowsBothCardsAndNoDetailsWithoutAnyCheck)
{
    DashboardModel model = testing::baseModel();
    // Clears everything the integration holds, including the agents and the validity of the saved
    // data.
    model.integration = {};
    show(model);
    const Texts absent{"Not found", "No local installation found. You can still prepare its hooks now."};
    for (AgentID agent : uimodel::allAgentIDs) {
        SCOPED_TRACE(std::string(uimodel::rawValue(agent)));
        Texts expected{std::string(uimodel::name(agent)), "Connect"};
        expected.insert(expected.end(), absent.begin(), absent.end());
        EXPECT_EQ(texts(&card(agent)), expected);
        // Without any recorded check there is no evidence to open, so the whole disclosure is
        // hidden and not just collapsed.
        EXPECT_FALSE(card(agent).details()->isVisibleTo(&card(agent)));
    }
    EXPECT_LT(card(AgentID::claude).y(), card(AgentID::codex).y());
    // Validity is unknown at this point, and unknown does not block connecting; only a definite
    // false does.
    EXPECT_TRUE(card(AgentID::claude).primaryButton()->isEnabled());

    // A check in the activity file alone brings the check line and the details, though not
    // installed.
    model.activity.agentEvents["codex"] = {{"PreToolUse", model.now - 120}};
    show(model);
    EXPECT_EQ(texts(&card(AgentID::codex)),
              (Texts{"Codex", "Connect", "Not found",
                     "No local installation found. You can still prepare its hooks now.",
                     "Last checked Mar 4, 9:58 AM", "Details"}));

    // While the first scan runs the cards say so.
    model.integration.busy = true;
    show(model);
    // There is still no scan result here, so the busy flag turns "Not found" into "Scanning…".
    EXPECT_EQ(card(AgentID::claude).toneLabel()->text(), QStringLiteral("Scanning…"));
}

// Details open on demand, keep their state over new snapshots, and show the evidence, the
// executable selectable.
TEST_F(AgentsViewTest, DetailsShowTheEvidenceAndStayOpenAcrossSnapshots)
{
    DashboardModel model = testing::baseModel();
    show(model);
    // The reference stays valid over the later show() calls, because the view keeps its cards and
    // updates them in place.
    AgentCard& claude = card(AgentID::claude);
    // Counted before the details open. The same number after the click and three snapshots shows
    // that neither builds new widgets, so a long session does not pile them up.
    const auto widgets = view->findChildren<QWidget*>().size();
    QTest::mouseClick(claude.details()->toggle(), Qt::LeftButton);
    for (int i = 0; i < 3; ++i) {
        // Each snapshot is three seconds newer, so the models differ as successive ones do in use.
        // The times expected below are points in time, not ages, and so do not move.
        model.now += 3;
        show(model);
    }
    EXPECT_TRUE(claude.details()->isExpanded());
    EXPECT_EQ(view->findChildren<QWidget*>().size(), widgets);
    EXPECT_EQ(texts(claude.details()->content()),
              (Texts{"Last allowed request", "Mar 4, 9:59 AM", "Version", "2.1.4 (Claude Code)", "Executable",
                     "/home/sam/.local/bin/claude"}));
    auto* executable = claude.details()->content()->findChild<SelectableLabel*>();
    // Stops the test here if the label is missing, since the next line dereferences it.
    ASSERT_NE(executable, nullptr);
    EXPECT_TRUE(executable->textInteractionFlags().testFlag(Qt::TextSelectableByMouse));

    // Without version and executable only the last allowed request remains, "Not yet" when none.
    awaitChecks(model, AgentID::claude);
    // awaitChecks leaves these two alone, so they are cleared here. The caption has to go together
    // with its value, leaving no bare "Version" behind.
    info(model, AgentID::claude).version.reset();
    info(model, AgentID::claude).executable.reset();
    show(model);
    EXPECT_EQ(texts(claude.details()->content()), (Texts{"Last allowed request", "Not yet"}));
}

// Every control sends its own command with the agent's key; Reconnect sends exactly what
// Connect sends; Dismiss hides the note through its own action.
TEST_F(AgentsViewTest, ControlsSendTheirCommands)
{
    DashboardModel model = testing::baseModel();
    // Gives Claude Code a primary button to press: a protected card has none, while a missing
    // runtime brings "Reconnect".
    info(model, AgentID::claude).runtimeMissing = true;
    awaitChecks(model, AgentID::codex);
    info(model, AgentID::codex).detected = true;
    // Undoes the installed flag that awaitChecks has just set, so that the Codex card offers
    // "Connect".
    info(model, AgentID::codex).installed = false;
    // With a result present the self-test button reads "Test again", the title it is looked up by
    // below. Without one it would read "Run test".
    model.integration.selfTest = uimodel::IntegrationInfo::SelfTest{true};
    show(model);

    // The lookup uses the name with the agent in it. The card's visible text is only "Reconnect",
    // which would not tell the two cards apart.
    QTest::mouseClick(testing::findButton(view.get(), QStringLiteral("Reconnect Claude Code")),
                      Qt::LeftButton);
    QTest::mouseClick(testing::findButton(view.get(), QStringLiteral("Connect Codex")), Qt::LeftButton);
    QTest::mouseClick(testing::findButton(view.get(), QStringLiteral("Scan again")), Qt::LeftButton);
    QTest::mouseClick(testing::findButton(view.get(), QStringLiteral("Test again")), Qt::LeftButton);
    // Calls the page's refresh directly, without a key press. It sends the same command as the
    // scan button, hence the second "integration doctor" at the end of the list.
    view->refreshRequested();
    EXPECT_EQ(stage.recorder.calls,
              (Calls{"integration connect claude", "integration connect codex", "integration doctor",
                     "integration verify", "integration doctor"}));

    stage.recorder.calls.clear();
    // Marks Codex as installed again, so that both cards have something to disconnect.
    awaitChecks(model, AgentID::codex);
    model.migrationNotices[AgentID::codex] = "updated";
    show(model);
    for (AgentID agent : uimodel::allAgentIDs) {
        AgentCard& shown = card(agent);
        const QString name = QString::fromUtf8(uimodel::name(agent).data());
        EXPECT_EQ(testing::findButton(view.get(), QStringLiteral("More actions for ") + name),
                  shown.moreButton());
        // The menu must hold exactly one action. The test stops otherwise, because front() needs a
        // list that is not empty.
        ASSERT_EQ(shown.moreMenu()->actions().size(), 1);
        // Menu text can carry an "&" that marks its keyboard mnemonic, so it is removed before
        // comparing.
        EXPECT_EQ(stripMnemonic(shown.moreMenu()->actions().front()->text()),
                  QStringLiteral("Disconnect ") + name);
        // Triggers the action without opening the menu, which would otherwise wait for input.
        shown.moreMenu()->actions().front()->trigger();
    }
    QTest::mouseClick(testing::findButton(view.get(), QStringLiteral("Dismiss Codex update note")),
                      Qt::LeftButton);
    // The uninstall commands follow the order of the loop, Claude Code first. The dismissal is
    // recorded under its own name and not as an integration command.
    EXPECT_EQ(stage.recorder.calls, (Calls{"integration uninstall-claude", "integration uninstall-codex",
                                           "dismissMigrationNotice codex"}));
    EXPECT_EQ(card(AgentID::codex).dismissButton()->toolTip(),
              QStringLiteral("Hide this note. Protection is confirmed when both hook checks arrive."));
}

// While any engine command runs, nothing that would start another is enabled, and pressing it
// sends nothing; the note's Dismiss starts no command and stays available.
TEST_F(AgentsViewTest, BusyDisablesEveryCommandControl)
{
    DashboardModel model = testing::baseModel();
    awaitChecks(model, AgentID::codex);
    // Puts the Dismiss button on the Codex card, the one control here that has to stay enabled.
    model.migrationNotices[AgentID::codex] = "updated";
    // Brings up a primary button on the Claude Code card, which would have none while protected,
    // so that there is something to find disabled.
    info(model, AgentID::claude).hooksChanged = true;
    model.integration.busy = true;
    show(model);

    AgentCard& claude = card(AgentID::claude);
    EXPECT_FALSE(view->scanButton()->isEnabled());
    EXPECT_EQ(view->scanButton()->label(), QStringLiteral("Checking…"));
    EXPECT_FALSE(claude.primaryButton()->isEnabled());
    EXPECT_FALSE(view->setupCheck()->button()->isEnabled());
    for (AgentID agent : uimodel::allAgentIDs) {
        EXPECT_FALSE(card(agent).moreButton()->isEnabled());
        // The action is checked as well as the button that opens its menu, because an action can
        // be triggered without that menu.
        EXPECT_FALSE(card(agent).disconnectAction()->isEnabled());
    }
    EXPECT_TRUE(card(AgentID::codex).dismissButton()->isEnabled());

    QTest::mouseClick(claude.primaryButton(), Qt::LeftButton);
    QTest::mouseClick(view->scanButton(), Qt::LeftButton);
    QTest::mouseClick(view->setupCheck()->button(), Qt::LeftButton);
    // A disabled QAction ignores trigger(), so nothing is sent.
    claude.disconnectAction()->trigger();
    // This call passes no disabled button on its way, so the page itself has to refuse while a
    // command runs.
    view->refreshRequested();
    EXPECT_TRUE(stage.recorder.calls.empty());

    model.integration.busy = false;
    // Busy must not stick: the same widgets, still held by the earlier reference, become usable
    // with the next snapshot.
    show(model);
    EXPECT_TRUE(claude.primaryButton()->isEnabled());
    EXPECT_TRUE(claude.moreButton()->isEnabled());
    EXPECT_TRUE(view->scanButton()->isEnabled());
}

// The state notice needs stateValid false and a reason; invalid data blocks connecting even
// without a reason, an unknown validity does not; the error notice follows it, with a sentence of
// its own when the engine said nothing.
TEST_F(AgentsViewTest, NoticesAndInvalidDataFollowTheEngineResult)
{
    struct Case
    {
        const char* name;
        // Three states: true is valid, false is invalid and empty means that the engine has not
        // said.
        std::optional<bool> stateValid;
        std::optional<std::string> reason;
        std::optional<std::string> error;
        Texts notices;
        bool connectEnabled;
    };
    // The rows vary validity, reason and error. A present error always yields a notice: "Couldn’t
    // write hooks.json." gets " Choose Scan again to retry." appended, while an empty or blank one
    // is replaced by a general sentence with the same ending.
    const Case cases[] = {
        {"valid", true, std::nullopt, std::nullopt, {}, true},
        {"validity unknown, a reason", std::nullopt, "Saved data unreadable.", std::nullopt, {}, true},
        {"invalid without a reason", false, std::nullopt, std::nullopt, {}, false},
        {"invalid with a reason",
         false,
         "Saved schedule is invalid: working hours.",
         std::nullopt,
         {"Saved schedule is invalid: working hours."},
         false},
        {"an error",
         true,
         std::nullopt,
         "Couldn’t write hooks.json.",
         {"Couldn’t write hooks.json. Choose Scan again to retry."},
         true},
        {"both, the state first",
         false,
         "Saved data unreadable.",
         "Couldn’t write hooks.json.",
         {"Saved data unreadable.", "Couldn’t write hooks.json. Choose Scan again to retry."},
         false},
        {"an empty error",
         true,
         std::nullopt,
         "",
         {"The last engine command failed without a message. Choose Scan again to retry."},
         true},
        {"an error of blanks",
         true,
         std::nullopt,
         " \n",
         {"The last engine command failed without a message. Choose Scan again to retry."},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DashboardModel model = testing::baseModel();
        model.integration.stateValid = c.stateValid;
        model.integration.reason = c.reason;
        model.integration.error = c.error;
        show(model);
        Texts notices;
        // Collects the visible notices in a fixed order, state before error, so the list tells
        // which of them are shown but nothing about where they stand.
        for (Notice* notice : {view->stateNotice(), view->errorNotice()}) {
            if (notice->isVisibleTo(view.get())) {
                notices.push_back(notice->text().toStdString());
            }
        }
        EXPECT_EQ(notices, c.notices);
        if (c.notices.size() == 2) {
            // The list order comes from the loop above, so the order on the page has to be checked
            // by position.
            EXPECT_LT(view->stateNotice()->y(), view->errorNotice()->y());
        }
        // Codex is ready to connect in the base model.
        EXPECT_EQ(card(AgentID::codex).primaryButton()->isEnabled(), c.connectEnabled);
    }
}

// Text from the engine and the agents shows exactly as it stands: tags, entities and "&".
TEST_F(AgentsViewTest, EngineAndAgentTextIsShownLiterally)
{
    DashboardModel model = testing::baseModel();
    model.integration.error = "<b>x</b> & <img src=/etc/passwd>";
    // The reason shows only while the data is known to be invalid, so its text could not be tested
    // without this.
    model.integration.stateValid = false;
    // Already holds an entity: "&amp;" has to stay five characters and not turn into "&".
    model.integration.reason = "<i>bad</i> &amp; worse";
    model.integration.connectionErrors[AgentID::codex] = "<a href='x'>link</a> & co.";
    info(model, AgentID::claude).version = "<u>2.0</u> & more";
    info(model, AgentID::claude).executable = "/tmp/<b>claude</b>&";
    info(model, AgentID::claude).launcherWarning = "<font color=red>warn</font> &";
    show(model);
    // Version and executable sit inside the collapsed details, and texts() sees visible widgets
    // only, so the details must be open first.
    card(AgentID::claude).details()->setExpanded(true);
    testing::settle();
    const Texts shown = texts(view.get());
    for (const char* expected :
         {"<b>x</b> & <img src=/etc/passwd> Choose Scan again to retry.", "<i>bad</i> &amp; worse",
          "<a href='x'>link</a> & co. Fix this agent’s settings and try again; other connections are kept.",
          "<u>2.0</u> & more", "/tmp/<b>claude</b>&", "<font color=red>warn</font> &"}) {
        // Looks for each string anywhere on the page, since the full list would tie this test to
        // unrelated wording. The missing string is printed on failure.
        EXPECT_NE(std::find(shown.begin(), shown.end(), expected), shown.end()) << expected;
    }
}

// Names assistive technology reads for the card's controls and the card itself.
TEST_F(AgentsViewTest, ControlsCarryAccessibleNames)
{
    DashboardModel model = testing::baseModel();
    // Turns the Codex button into "Reconnect", so the accessible name is seen to follow the action
    // and not a fixed "Connect".
    info(model, AgentID::codex).runtimeMissing = true;
    show(model);
    AgentCard& codex = card(AgentID::codex);
    EXPECT_EQ(codex.primaryButton()->accessibleName(), QStringLiteral("Reconnect Codex"));
    EXPECT_EQ(codex.moreButton()->accessibleName(), QStringLiteral("More actions for Codex"));
    // Qt owns the returned interface, so the test must not delete it.
    QAccessibleInterface* group = QAccessible::queryAccessibleInterface(&codex);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->role(), QAccessible::Grouping);
    EXPECT_EQ(group->text(QAccessible::Name), QStringLiteral("Codex"));

    // The disclosures are buttons that are collapsed or expanded, not check boxes.
    for (Disclosure* disclosure : {codex.details(), view->launcher()}) {
        SCOPED_TRACE(disclosure->toggle()->label().toStdString());
        QAccessibleInterface* toggle = QAccessible::queryAccessibleInterface(disclosure->toggle());
        ASSERT_NE(toggle, nullptr);
        EXPECT_EQ(toggle->role(), QAccessible::Button);
        EXPECT_EQ(toggle->text(QAccessible::Name), disclosure->toggle()->label());
        EXPECT_TRUE(toggle->state().expandable);
        EXPECT_TRUE(toggle->state().collapsed);
        EXPECT_FALSE(toggle->state().expanded);
        EXPECT_FALSE(toggle->state().checkable);
        // The interface fetched before the click is asked again afterwards, so its state has to
        // follow the widget and not be a copy from the time of the query.
        QTest::mouseClick(disclosure->toggle(), Qt::LeftButton);
        EXPECT_TRUE(toggle->state().expanded);
        EXPECT_FALSE(toggle->state().collapsed);
    }
}

// The launcher follows the data folder in use: the default reads exactly as documented, a folder
// with spaces or quotes is quoted for the shell with "~/" left to expand.
TEST_F(AgentsViewTest, LauncherCommandFollowsTheDataFolder)
{
    // Pairs of data folder and expected command. A shell does not expand "~" inside quotes, so
    // "~/" stays outside them. For "~/it's" the single quote is closed before the apostrophe, the
    // apostrophe goes into double quotes, and a new single quote opens for the rest.
    const std::pair<const char*, const char*> cases[] = {
        {"~/.config/tarnwell", "~/.config/tarnwell/tarnwell run -- codex"},
        {"~/Work files/tarnwell", "~/'Work files/tarnwell/tarnwell' run -- codex"},
        {"~/it's", "~/'it'\"'\"'s/tarnwell' run -- codex"},
        {"~", "~/tarnwell run -- codex"},
        {"/srv/tarnwell data", "'/srv/tarnwell data/tarnwell' run -- codex"},
        {"/opt/tarnwell", "/opt/tarnwell/tarnwell run -- codex"},
    };
    for (const auto& [path, command] : cases) {
        SCOPED_TRACE(path);
        EXPECT_EQ(AgentsView::launcherCommand(path), command);
    }

    DashboardModel model = testing::baseModel();
    show(model);
    // The launcher starts collapsed, so its text is out of sight until the toggle is clicked.
    EXPECT_FALSE(view->launcher()->content()->isVisibleTo(view.get()));
    QTest::mouseClick(view->launcher()->toggle(), Qt::LeftButton);
    EXPECT_EQ(
        texts(view->launcher()),
        (Texts{"Older Codex version? Use the guarded launcher",
               "For Codex versions without hooks, this checks the schedule once at launch. Prompts and tool "
               "calls inside the session aren’t checked.",
               "~/.config/tarnwell/tarnwell run -- codex"}));
    model.platform.dataPath = "~/Work files/tarnwell";
    // The launcher is still open, so the new folder has to reach a command that is already on
    // screen.
    show(model);
    EXPECT_EQ(view->launcherCommandLabel()->text(),
              QStringLiteral("~/'Work files/tarnwell/tarnwell' run -- codex"));
}

// In the window: Ctrl+R on the Agents page scans, and does nothing while a command runs.
TEST_F(AgentsViewTest, CtrlRScansFromTheWindow)
{
    // The section is chosen before the window is built, so that the window comes up on the Agents
    // page. This test uses its own window and leaves the fixture's view empty.
    stage.ui->navigate(uimodel::DashboardSection::agents);
    DashboardView window(stage.context(), dashboardPages());
    DashboardModel model = testing::baseModel();
    window.setModel(model, stage.actions());
    showAt(&window, 1120, 870);
    window.activateWindow();
    // The key press is meant for an active window, so the test stops here if the window never
    // becomes active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // Confirms that the current page really is the Agents page before the key is sent.
    ASSERT_NE(dynamic_cast<AgentsView*>(window.page()), nullptr);
    QTest::keyClick(&window, Qt::Key_R, Qt::ControlModifier);
    EXPECT_EQ(stage.recorder.calls, Calls{"integration doctor"});

    model.integration.busy = true;
    window.setModel(model, stage.actions());
    QTest::keyClick(&window, Qt::Key_R, Qt::ControlModifier);
    // Still the single call from before: the second key press added nothing.
    EXPECT_EQ(stage.recorder.calls.size(), 1U);
}

} // namespace

} // namespace tarnwell::testing
