#include "ui/pages/SettingsView.h"

#include "UiTest.h"
#include "ui-model/SettingsPresentation.h"
#include "ui/DashboardPages.h"
#include "ui/widgets/QuorinButton.h"
#include "ui/widgets/SwitchButton.h"
#include "ui/widgets/SymbolView.h"

#include <QTest>
#include <deque>

namespace tarnwell::testing {

using namespace tarnwell::ui;

namespace {

using LoginStatus = uimodel::PlatformInfo::LoginStatus;

// A prompter that answers with preset buttons and keeps every alert it was asked to show.
class FakePrompter final : public uimodel::Prompter
{
public:
    std::deque<int> answers; // button indexes, used in order
    std::vector<Alert> alerts;

    // Keeps the alert before choosing an answer, so a refused question can be inspected too.
    // Queued answers are used up one by one; with none left it picks the cancel button, or button
    // 0 when the alert has none.
    Answer ask(const Alert& alert) override
    {
        alerts.push_back(alert);
        Answer answer;
        answer.button = alert.cancelButton.value_or(0);
        if (!answers.empty()) {
            answer.button = answers.front();
            answers.pop_front();
        }
        return answer;
    }
    void about(const std::string& /*title*/, const std::string& /*text*/) override {}
};

// Keeps the address and reports success, so no browser starts during a test.
class FakeUrlOpener final : public uimodel::UrlOpener
{
public:
    std::vector<std::string> opened;
    bool open(const std::string& url) override
    {
        opened.push_back(url);
        return true;
    }
};

// An installed copy with its updater running and launch at login on.
uimodel::DashboardModel installed()
{
    // Returned by value: each caller changes its own copy, and calling again gives back the
    // untouched starting state.
    uimodel::DashboardModel model = testing::baseModel();
    uimodel::PlatformInfo& platform = model.platform;
    platform.appVersion = "1.4.2";
    platform.loginStatus = LoginStatus::enabled;
    platform.dataPath = "~/.local/share/tarnwell";
    platform.updates.enabled = true;
    platform.updates.canCheck = true;
    platform.updates.automaticChecks = true;
    platform.updates.automaticDownloads = false;
    // 3600 seconds is one hour before the model's current time, and the page shows that moment as
    // "today at 9:00 AM".
    platform.updates.lastChecked = model.now - 3600;
    platform.updates.releaseNotes = "https://tarnwell.example/releases/Tarnwell-1.4.2.html";
    model.schedule.notifications = true;
    return model;
}

// Unlike a page that keeps its own model here, each test passes the snapshot in, so the model it
// changes and the one on show are the same only after open() or update().
class SettingsViewTest : public testing::UiTest
{
protected:
    FakePrompter prompter;
    FakeUrlOpener opener;
    std::vector<core::QuorinSchedule> saved;
    // The schedule the store holds right now, when it differs from the last snapshot's.
    std::optional<core::QuorinSchedule> storeSchedule;
    // Declared last and so destroyed first, while the prompter, the opener and the saved list it
    // points to still exist.
    std::unique_ptr<SettingsView> page;

    uimodel::DashboardActions actions()
    {
        uimodel::DashboardActions table = stage.actions();
        table.saveSchedule = [this](const core::QuorinSchedule& schedule) {
            // The name goes into the shared recorder and the schedule into its own list, so a test
            // can check the save's place among other actions and also its content.
            stage.recorder.calls.emplace_back("saveSchedule");
            saved.push_back(schedule);
        };
        return table;
    }

    // Without the prompter the page gets a null pointer, which stands for having nobody to ask.
    // Calling open() again replaces the page and invalidates references to the old one.
    SettingsView& open(const uimodel::DashboardModel& model, int width = 760, bool withPrompter = true)
    {
        PageContext context = stage.context();
        context.prompter = withPrompter ? &prompter : nullptr;
        context.urlOpener = &opener;
        // A store schedule has to be set before the page is opened to be used at all. Its value is
        // read at each call, so the page gets what the store holds at that moment.
        if (storeSchedule) {
            context.currentSchedule = [this] { return *storeSchedule; };
        }
        page = std::make_unique<SettingsView>(context);
        page->setModel(model, actions());
        showAt(page.get(), width, 1500);
        return *page;
    }

    void update(const uimodel::DashboardModel& model)
    {
        // The same page receives the new snapshot, so the reference returned by open() stays good
        // across updates.
        page->setModel(model, actions());
        testing::settle();
    }

    // A missing button is reported but does not end the test, so null can still come back; click()
    // checks for it. Tests that expect a button to be absent ask findButton() directly.
    QAbstractButton* button(const QString& text)
    {
        QAbstractButton* found = testing::findButton(page.get(), text);
        EXPECT_NE(found, nullptr) << qPrintable(text);
        return found;
    }

    // Sends a real mouse click even when the button is disabled, which the test for disabled
    // controls relies on.
    void click(const QString& text)
    {
        if (QAbstractButton* found = button(text)) {
            QTest::mouseClick(found, Qt::LeftButton);
        }
    }

    [[nodiscard]] QStringList texts() const { return testing::visibleTexts(page.get()); }
};

// Compares every visible text in order. In this wide layout a row's button comes before its
// explanation, as with "Show in File Manager".
TEST_F(SettingsViewTest, DevelopmentBuildReadsInOrder)
{
    EXPECT_TRUE(dashboardPages().hasPage(uimodel::DashboardSection::settings));
    SettingsView& view = open(testing::baseModel());
    const QStringList expected{
        "Settings",
        "Your computer, your data, and setup.",
        "Computer",
        "Launch at login",
        "Launch at login needs an installed copy of Tarnwell.",
        "Notifications",
        "Shift ending, off shift and break reminders.",
        "Updates",
        "Tarnwell Development",
        "Development build. Install Tarnwell from the website to get updates.",
        "Data",
        "Stored on this computer",
        "Show in File Manager",
        "Schedule and activity live in ~/.config/tarnwell. No account or cloud service.",
        "Policy engine",
        "Included with the app. Nothing else to install.",
        "Setup",
        "Guided setup",
        "Run setup again",
        "Detect agents, connect their hooks and choose a schedule.",
        "Uninstall Tarnwell",
        "Uninstall…",
        "Removes its hooks from Claude Code and Codex, restoring their other settings, then moves the app to "
        "the Trash.",
        "Share",
        "Quorin documents",
        "Certificate…",
        "Overtime notice…",
        "A fictional employer certificate and this week’s overtime notice, as PNG or PDF.",
        "A voluntary local boundary, not a security product.",
    };
    EXPECT_EQ(texts(), expected);

    // No login item to manage: the switch is off and cannot be used; no updater, so no update
    // controls at all.
    EXPECT_FALSE(view.launchAtLoginSwitch()->isOn());
    EXPECT_FALSE(view.launchAtLoginSwitch()->isEnabled());
    EXPECT_FALSE(view.notificationsSwitch()->isOn());
    EXPECT_TRUE(view.notificationsSwitch()->isEnabled());
    // Asks whether the control would show if the page did. The controls exist even when there is
    // no updater, so the accessors can be used without a null check here.
    EXPECT_FALSE(view.updateButton()->isVisibleTo(&view));
    EXPECT_FALSE(view.automaticChecksSwitch()->isVisibleTo(&view));
    EXPECT_FALSE(view.automaticDownloadsSwitch()->isVisibleTo(&view));
    EXPECT_EQ(view.engineMark()->symbol(), "checkmark.circle.fill");
    EXPECT_EQ(view.launchAtLoginSwitch()->accessibleName(), "Launch at login");
}

// Moves one page through three states: up to date, an update waiting, and no updater.
TEST_F(SettingsViewTest, UpdatesCardFollowsTheUpdater)
{
    uimodel::DashboardModel model = installed();
    SettingsView& view = open(model);
    QStringList shown = texts();
    for (const char* text :
         {"Tarnwell 1.4.2", "Up to date. Last checked today at 9:00 AM.", "What’s new", "Check for Updates…",
          "Check automatically", "Once a day. Every update is signed and verified before it installs.",
          "Download and install automatically", "Updates install the next time Tarnwell quits or restarts.",
          "Tarnwell opens when you sign in."}) {
        EXPECT_TRUE(shown.contains(QString::fromUtf8(text))) << text;
    }
    EXPECT_TRUE(view.launchAtLoginSwitch()->isOn());
    EXPECT_TRUE(view.notificationsSwitch()->isOn());
    EXPECT_TRUE(view.automaticChecksSwitch()->isOn());
    EXPECT_FALSE(view.automaticDownloadsSwitch()->isOn());
    // The download switch is off but usable, because automatic checks are on in this model.
    EXPECT_TRUE(view.automaticDownloadsSwitch()->isEnabled());
    EXPECT_TRUE(view.updateButton()->isEnabled());
    EXPECT_EQ(view.updateButton()->buttonStyle(), QuorinButton::Style::secondary);

    // A pending version turns the check into the install button, which waits for the updater.
    model.platform.updates.pendingVersion = "1.5.0";
    // With the updater busy the install button is shown but cannot be pressed. Turning the checks
    // off in the same snapshot is what disables the download switch.
    model.platform.updates.canCheck = false;
    model.platform.updates.automaticChecks = false;
    update(model);
    shown = texts();
    EXPECT_TRUE(shown.contains("Install 1.5.0…"));
    EXPECT_FALSE(shown.contains("Check for Updates…"));
    EXPECT_TRUE(shown.contains("Version 1.5.0 is ready. See what’s changed, then install and relaunch."));
    EXPECT_EQ(view.updateButton()->buttonStyle(), QuorinButton::Style::primary);
    EXPECT_FALSE(view.updateButton()->isEnabled());
    EXPECT_FALSE(view.automaticDownloadsSwitch()->isEnabled());

    // Without an updater the release notes stay; nothing else does.
    model.platform.updates.enabled = false;
    // The pending version is still set in this snapshot, so this also shows that a missing updater
    // outranks it.
    update(model);
    shown = texts();
    EXPECT_TRUE(shown.contains("What’s new"));
    EXPECT_FALSE(shown.contains("Install 1.5.0…"));
    EXPECT_FALSE(shown.contains("Check automatically"));
    EXPECT_TRUE(
        shown.contains("This copy of Tarnwell doesn’t update itself. Install Tarnwell from the website "
                       "to get updates."));
    EXPECT_TRUE(stage.recorder.calls.empty()); // new snapshots never act
}

// Covers the four login states on one page, with the switch's position, whether it can be used,
// and the folder button each checked on its own.
TEST_F(SettingsViewTest, LoginRowPerStatus)
{
    const std::string failure =
        "Tarnwell could not update launch at login. Check that ~/.config/autostart can be written.";
    struct Case
    {
        LoginStatus status;
        // A failure does not change the switch: the first row has one and is still on and usable.
        std::optional<std::string> error;
        bool on;
        bool enabled;
        bool loginItems;
    };
    // Waiting for approval counts as off, yet the switch works and the folder button is offered so
    // the user can act. Plain off needs no folder button, and only the unavailable state disables
    // the switch.
    const Case cases[] = {
        {LoginStatus::enabled, failure, true, true, true},
        {LoginStatus::requiresApproval, std::nullopt, false, true, true},
        {LoginStatus::disabled, std::nullopt, false, true, false},
        {LoginStatus::unavailable, std::nullopt, false, false, false},
    };
    SettingsView& view = open(installed());
    for (const Case& entry : cases) {
        SCOPED_TRACE(std::string(uimodel::rawValue(entry.status)));
        // Starts afresh for each row, so the first row's error does not carry over into the next.
        uimodel::DashboardModel model = installed();
        model.platform.loginStatus = entry.status;
        model.platform.loginError = entry.error;
        update(model);
        EXPECT_EQ(view.launchAtLoginSwitch()->isOn(), entry.on);
        EXPECT_EQ(view.launchAtLoginSwitch()->isEnabled(), entry.enabled);
        EXPECT_EQ(testing::findButton(&view, QStringLiteral("Open Autostart Folder…")) != nullptr,
                  entry.loginItems);
        // The expected text comes from the same function the presentation uses, so this checks
        // that it is shown, not how it is worded.
        EXPECT_TRUE(texts().contains(
            QString::fromStdString(uimodel::SettingsPresentation::loginDetail(model.platform))));
    }
}

TEST_F(SettingsViewTest, EveryControlActsThroughItsAction)
{
    uimodel::DashboardModel model = installed();
    model.platform.loginError = "Tarnwell could not update launch at login.";
    // Brings up the row with the Reset button, which is not there without a warning.
    model.activityWarning = "Today’s activity couldn’t be read.";
    // A step other than the first, so that "Run setup again" has something to reset.
    stage.ui->setOnboardingStep(3);
    SettingsView& view = open(model);

    // Nine controls are used but eight actions are expected, because "What’s new" goes to the
    // address opener and not through the action table.
    QTest::mouseClick(view.launchAtLoginSwitch(), Qt::LeftButton);
    click(QStringLiteral("Open Autostart Folder…"));
    QTest::mouseClick(view.notificationsSwitch(), Qt::LeftButton);
    click(QStringLiteral("What’s new"));
    click(QStringLiteral("Check for Updates…"));
    QTest::mouseClick(view.automaticChecksSwitch(), Qt::LeftButton);
    // Still usable although the automatic checks were just clicked off: no snapshot has followed,
    // so the page goes by checks being on.
    QTest::mouseClick(view.automaticDownloadsSwitch(), Qt::LeftButton);
    click(QStringLiteral("Show in File Manager"));
    click(QStringLiteral("Reset…"));
    const std::vector<std::string> expected{
        "setLaunchAtLogin false",
        "openLoginItems",
        "saveSchedule",
        "checkForUpdates",
        "setAutomaticUpdateChecks false",
        "setAutomaticUpdateDownloads true",
        "revealData",
        "integration reset-activity",
    };
    EXPECT_EQ(stage.recorder.calls, expected);
    EXPECT_EQ(opener.opened,
              std::vector<std::string>{"https://tarnwell.example/releases/Tarnwell-1.4.2.html"});

    // The switch writes the schedule it shows with only its own field changed, and shows the old
    // value until a snapshot brings the new one.
    ASSERT_EQ(saved.size(), 1u);
    // Built from the model's schedule, so any field changed besides notifications would show up as
    // a difference.
    core::QuorinSchedule expectedSchedule = model.schedule;
    expectedSchedule.notifications = false;
    EXPECT_EQ(saved[0], expectedSchedule);
    EXPECT_TRUE(view.notificationsSwitch()->isOn());
    EXPECT_TRUE(view.launchAtLoginSwitch()->isOn());

    // The UI state: the onboarding from its first step, and the two document sheets.
    click(QStringLiteral("Run setup again"));
    EXPECT_TRUE(stage.ui->onboardingOpen());
    // Back from step 3 to step 1, so setup starts over and does not resume.
    EXPECT_EQ(stage.ui->onboardingStep(), 1);
    click(QStringLiteral("Certificate…"));
    EXPECT_EQ(stage.ui->sheet(), uimodel::DashboardSheet::certificate);
    click(QStringLiteral("Overtime notice…"));
    EXPECT_EQ(stage.ui->sheet(), uimodel::DashboardSheet::overtimeNotice);
    // The same count as before: setup and the two sheets change only the window's own state and
    // call no action.
    EXPECT_EQ(stage.recorder.calls.size(), expected.size());
}

TEST_F(SettingsViewTest, NotificationsSwitchStartsFromTheStoresCurrentSchedule)
{
    uimodel::DashboardModel model = installed();
    // Paused from the tray a moment ago; the page has not seen that snapshot yet.
    storeSchedule = model.schedule;
    // Only the store knows of the pause and the break; the model passed to open() still has
    // neither.
    storeSchedule->paused = true;
    storeSchedule->breakUntil = model.now + 600;
    SettingsView& view = open(model);
    QTest::mouseClick(view.notificationsSwitch(), Qt::LeftButton);
    ASSERT_EQ(saved.size(), 1u);
    // Based on the store's schedule. A write based on the page's snapshot would end the pause just
    // by switching notifications off.
    core::QuorinSchedule expected = *storeSchedule;
    expected.notifications = false;
    EXPECT_EQ(saved[0], expected);
}

// Each control is disabled by its own cause: the login state, an updater that cannot check,
// automatic checks being off, and a running engine command.
TEST_F(SettingsViewTest, DisabledControlsDoNothing)
{
    uimodel::DashboardModel model = installed();
    model.platform.loginStatus = LoginStatus::unavailable;
    model.platform.updates.canCheck = false;
    model.platform.updates.automaticChecks = false;
    model.activityWarning = "Today’s activity couldn’t be read.";
    model.integration.busy = true; // one engine command at a time
    SettingsView& view = open(model);
    QTest::mouseClick(view.launchAtLoginSwitch(), Qt::LeftButton);
    QTest::mouseClick(view.automaticDownloadsSwitch(), Qt::LeftButton);
    click(QStringLiteral("Check for Updates…"));
    click(QStringLiteral("Reset…"));
    // The keyboard is a second way in, so it is tried as well as the mouse.
    QTest::keyClick(view.launchAtLoginSwitch(), Qt::Key_Space);
    EXPECT_TRUE(stage.recorder.calls.empty());
    // Present but disabled: the warning keeps the row on the page while the busy state blocks its
    // button.
    EXPECT_FALSE(button(QStringLiteral("Reset…"))->isEnabled());
}

TEST_F(SettingsViewTest, DataCardShowsTheResetRowOnlyWithAWarningAndTheEngineState)
{
    uimodel::DashboardModel model = installed();
    SettingsView& view = open(model);
    const QString resetTitle = QStringLiteral("Today’s activity can’t be read");
    EXPECT_FALSE(texts().contains(resetTitle));
    // Absent altogether, not merely disabled, as long as there is no warning.
    EXPECT_EQ(testing::findButton(&view, QStringLiteral("Reset…")), nullptr);

    model.activityWarning = "Today’s activity couldn’t be read.";
    // The missing runtime and the unreadable activity are separate conditions, set together here
    // to check both in one snapshot.
    model.platform.runtimeBundled = false;
    update(model);
    QStringList shown = texts();
    // Gives a text's place in the visible order, or -1 when it is missing. No index is below -1,
    // so a missing text on the right of the comparisons below makes them fail.
    const auto at = [&shown](const char* text) { return shown.indexOf(QString::fromUtf8(text)); };
    EXPECT_LT(at("Stored on this computer"), at("Today’s activity can’t be read"));
    EXPECT_LT(at("Today’s activity can’t be read"), at("Policy engine"));
    EXPECT_TRUE(shown.contains("Policy checks are blocked until it’s reset. The unreadable file is kept as a "
                               "backup."));
    EXPECT_TRUE(shown.contains("The included runtime is missing. Download a fresh copy of Tarnwell."));
    EXPECT_FALSE(shown.contains("Included with the app. Nothing else to install."));
    EXPECT_EQ(view.engineMark()->symbol(), "exclamationmark.triangle.fill");
    // The mark is drawn in red (the triangle; its "!" is cut out).
    const QImage grab = view.grab().toImage();
    // The mark's position is translated to the page's coordinates, because the picture was taken
    // of the whole page.
    const QRect mark(view.engineMark()->mapTo(&view, QPoint(0, 0)), view.engineMark()->size());
    int red = 0;
    for (int y = mark.top(); y <= mark.bottom(); ++y) {
        for (int x = mark.left(); x <= mark.right(); ++x) {
            // Allows a small difference per colour, so slight variations in drawing still count as
            // red.
            red += testing::near(grab.pixelColor(x, y), Brand::red(), 8) ? 1 : 0;
        }
    }
    // More than a fifth of the mark's square must be red: for a mark of 20 by 20, over 80 of its
    // 400 pixels. A triangle with a cut-out leaves much of the square empty, so a full count
    // cannot be asked for.
    EXPECT_GT(red, mark.width() * mark.height() / 5);

    // Only the warning goes; the runtime is still missing, so the row's disappearance depends on
    // the warning alone.
    model.activityWarning.reset();
    update(model);
    EXPECT_FALSE(texts().contains(resetTitle));
}

// Runs the question three ways: cancelled, confirmed, and with nobody to ask.
TEST_F(SettingsViewTest, UninstallAsksFirstAndCancelIsTheDefault)
{
    uimodel::DashboardModel model = installed();
    model.platform.dataPath = "~/Work & Play/<b>tarnwell</b>";
    open(model);

    prompter.answers = {1}; // Cancel
    click(QStringLiteral("Uninstall…"));
    ASSERT_EQ(prompter.alerts.size(), 1u);
    EXPECT_TRUE(stage.recorder.calls.empty());
    // Refers into the prompter's list, which may move when the next alert is added, so it is used
    // only before the second click.
    const uimodel::Prompter::Alert& alert = prompter.alerts[0];
    EXPECT_EQ(alert.message, "Uninstall Tarnwell?");
    EXPECT_EQ(alert.informative, "Your agents will work at any hour again. Your schedule stays in ~/Work & "
                                 "Play/<b>tarnwell</b> in case you come back.");
    EXPECT_EQ(alert.buttons, (std::vector<std::string>{"Uninstall", "Cancel"}));
    // Button 1 is Cancel and 0 is Uninstall, so pressing Return keeps the app, and the destructive
    // choice has to be picked on purpose.
    EXPECT_EQ(alert.defaultButton, 1);
    EXPECT_EQ(alert.cancelButton, std::optional<int>(1));
    EXPECT_EQ(alert.destructiveButton, std::optional<int>(0));

    prompter.answers = {0}; // Uninstall
    click(QStringLiteral("Uninstall…"));
    EXPECT_EQ(stage.recorder.calls, std::vector<std::string>{"uninstall"});
    // Asked again the second time: the earlier answer is not remembered.
    EXPECT_EQ(prompter.alerts.size(), 2u);

    // Nobody to ask: nothing happens.
    stage.recorder.calls.clear();
    // Builds a new page with a null prompter. Without a confirmation it must do nothing, not go
    // ahead unasked.
    open(model, 760, false);
    click(QStringLiteral("Uninstall…"));
    EXPECT_TRUE(stage.recorder.calls.empty());
}

// Feeds in text with tags, an ampersand and an entity, each of which would look different if a
// label took it for markup or a shortcut key.
TEST_F(SettingsViewTest, TextsFromOutsideShowAsTheyStand)
{
    uimodel::DashboardModel model = installed();
    model.platform.dataPath = "~/Work & Play/<b>tarnwell</b>";
    model.platform.loginError = "<img src=\"file:///etc/passwd\"> & failed";
    model.platform.updates.pendingVersion = "<i>2.0</i> & more";
    model.platform.appVersion = "1.4 &beta;";
    SettingsView& view = open(model);
    const QStringList shown = texts();
    EXPECT_TRUE(
        shown.contains("Schedule and activity live in ~/Work & Play/<b>tarnwell</b>. No account or cloud "
                       "service."));
    EXPECT_TRUE(shown.contains("<img src=\"file:///etc/passwd\"> & failed"));
    // The button's shown text has a single "&" again, although the stored text below holds two.
    EXPECT_TRUE(shown.contains("Install <i>2.0</i> & more…"));
    EXPECT_TRUE(shown.contains("Tarnwell 1.4 &beta;"));
    // No mnemonic: the button's text holds the "&" doubled, so it is shown, not underlined.
    EXPECT_TRUE(view.updateButton()->text().contains(QStringLiteral("&&")));
}

// The same page is checked narrow and then wide, so the switch between the two layouts is covered
// as well as each result.
TEST_F(SettingsViewTest, NarrowRowsPutTheirControlsUnderTheText)
{
    SettingsView& view = open(installed(), 420);
    QAbstractButton* certificate = button(QStringLiteral("Certificate…"));
    QAbstractButton* notice = button(QStringLiteral("Overtime notice…"));
    // The lookup only reports a missing button, so the test stops here before the pointers are
    // used.
    ASSERT_NE(certificate, nullptr);
    ASSERT_NE(notice, nullptr);
    // Both buttons inside the page, side by side, below the row's explanation.
    for (QAbstractButton* control : {certificate, notice}) {
        // In the page's coordinates, so that the edges can be compared with 0 and the page's width
        // however deeply the button is nested.
        const QRect box(control->mapTo(&view, QPoint(0, 0)), control->size());
        EXPECT_GE(box.left(), 0);
        EXPECT_LE(box.right(), view.width());
    }
    // Equal heights mean the pair wrapped below the text together and was not stacked one above
    // the other.
    EXPECT_EQ(certificate->mapTo(&view, QPoint(0, 0)).y(), notice->mapTo(&view, QPoint(0, 0)).y());
    const QStringList shown = texts();
    // The order of the visible texts tells the layouts apart: the explanation comes first when the
    // buttons are underneath it, and after them when they sit beside it.
    EXPECT_LT(
        shown.indexOf("A fictional employer certificate and this week’s overtime notice, as PNG or PDF."),
        shown.indexOf("Certificate…"));

    // At a comfortable width the controls sit beside the text again.
    view.resize(720, 1500);
    // The resize only takes effect in the rows once the pending layout work has run, so the texts
    // are read after that.
    testing::settle();
    const QStringList wide = texts();
    EXPECT_LT(
        wide.indexOf("Certificate…"),
        wide.indexOf("A fictional employer certificate and this week’s overtime notice, as PNG or PDF."));
}

} // namespace

} // namespace tarnwell::testing
