// The tray as a desktop's tray host sees it: the item a status-notifier watcher is told about,
// its tooltip and icon, and its menu exported over com.canonical.dbusmenu; rows chosen there do
// their work, and a tray that applies the menu's changes as GTK trays do shows the current rows
// and key hints after every change of status. Without a watcher the application runs in window
// mode, and a watcher that never answers holds nothing up.

#include "DesktopFixture.h"
#include "testsupport/desktop/XWindows.h"

#include <QElapsedTimer>
#include <functional>

namespace tarnwell::testing {

namespace {

// A menu entry as a person reads it: "---" for a divider, else the label, "(off)" when it cannot
// be chosen, the shortcut's keys in brackets.
std::string describe(const MenuEntry& entry)
{
    if (entry.separator) {
        return "---";
    }
    std::string text = entry.label.toStdString();
    if (!entry.enabled) {
        text += " (off)";
    }
    if (!entry.shortcut.isEmpty()) {
        text += " [" + entry.shortcut.join(QLatin1Char('+')).toStdString() + "]";
    }
    return text;
}

std::vector<std::string> describe(const std::vector<MenuEntry>& entries)
{
    std::vector<std::string> lines;
    lines.reserve(entries.size());
    for (const MenuEntry& entry : entries) {
        lines.push_back(describe(entry));
    }
    return lines;
}

// The rows that can be chosen, as a person reads them: the labels of the enabled entries, with
// their key hints.
std::vector<std::string> actions(const std::vector<MenuEntry>& entries)
{
    std::vector<std::string> lines;
    for (const MenuEntry& entry : entries) {
        if (!entry.separator && entry.enabled) {
            lines.push_back(describe(entry));
        }
    }
    return lines;
}

// Entries whose name for screen readers differs from their label.
std::vector<std::string> misnamed(const std::vector<MenuEntry>& entries)
{
    std::vector<std::string> lines;
    for (const MenuEntry& entry : entries) {
        if (!entry.separator && entry.accessibleName != entry.label) {
            lines.push_back(entry.label.toStdString() + " read as " + entry.accessibleName.toStdString());
        }
    }
    return lines;
}

// The hue of the tray icon's disc, just inside its left edge.
int discHue(const QImage& icon)
{
    return icon.pixelColor(icon.width() / 8, icon.height() / 2).hsvHue();
}

class Tray : public DesktopTest
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(DesktopTest::SetUp());
        // Any hour, any day: no working hours, no limit, no breaks.
        writeSchedule(R"({"workingEnabled": false, "limitEnabled": false, "breaksEnabled": false})");
    }
};

TEST_F(Tray, ExportsTheMenuAndItsRowsWork)
{
    ASSERT_NO_FATAL_FAILURE(startServices(true));
    ASSERT_NO_FATAL_FAILURE(startApp());
    ASSERT_TRUE(eventually([&] { return trayMenu().has_value() && !trayMenu()->visibleEntries().empty(); }));
    ASSERT_TRUE(eventually([&] { return shownWindow().has_value(); }));
    screenshot("dashboard");

    const std::vector<std::string> working = {
        "Tarnwell (off)",
        "Your agents have rights. (off)",
        "---",
        "On the clock",
        "9:00 AM – 10:00 PM (off)",
        "Take a 15-min break [Control+B]",
        "Today’s usage",
        "0h 0m (off)",
        "---",
        "Pause all agents [Control+P]",
        "Open dashboard [Control+D]",
        "Settings [Control+comma]",
        "---",
        "About Tarnwell",
        "Quit Tarnwell [Control+Q]",
    };
    EXPECT_EQ(describe(trayMenu()->visibleEntries()), working);
    EXPECT_EQ(trayItem()->tooltipTitle(), QStringLiteral("Tarnwell: On the clock. 9:00 AM – 10:00 PM"));
    const QImage workingIcon = trayItem()->icon();
    ASSERT_FALSE(workingIcon.isNull());

    // "Pause all agents": the schedule is saved paused, and the menu and the icon follow.
    ASSERT_TRUE(trayMenu()->click(QStringLiteral("Pause all agents")));
    ASSERT_TRUE(eventually(
        [&] { return readText(data + "/state.json").find("\"paused\": true") != std::string::npos; }));
    const std::vector<std::string> paused = {
        "Tarnwell (off)",
        "Your agents have rights. (off)",
        "---",
        "On strike",
        "New requests wait until you resume (off)",
        "Today’s usage",
        "0h 0m (off)",
        "---",
        "Resume agents [Control+P]",
        "Open dashboard [Control+D]",
        "Settings [Control+comma]",
        "---",
        "About Tarnwell",
        "Quit Tarnwell [Control+Q]",
    };
    ASSERT_TRUE(eventually([&] { return describe(trayMenu()->visibleEntries()) == paused; }))
        << ::testing::PrintToString(describe(trayMenu()->visibleEntries()));
    EXPECT_EQ(trayItem()->tooltipTitle(),
              QStringLiteral("Tarnwell: On strike. New requests wait until you resume"));
    // Green while working, red on strike.
    EXPECT_TRUE(eventually([&] { return std::abs(discHue(trayItem()->icon()) - discHue(workingIcon)) > 60; }))
        << discHue(workingIcon) << " then " << discHue(trayItem()->icon());
    screenshot("paused");

    // Closing the window hides it; "Open dashboard" brings it back.
    const std::uint32_t window = *shownWindow();
    XWindows::requestClose(window);
    ASSERT_TRUE(eventually([&] { return !XWindows::isShown(window); }));
    EXPECT_EQ(app->state(), QProcess::Running);
    ASSERT_TRUE(trayMenu()->click(QStringLiteral("Open dashboard")));
    ASSERT_TRUE(eventually([&] { return shownWindow().has_value(); }));

    ASSERT_TRUE(trayMenu()->click(QStringLiteral("Resume agents")));
    ASSERT_TRUE(eventually(
        [&] { return readText(data + "/state.json").find("\"paused\": false") != std::string::npos; }));

    // "Quit Tarnwell" ends the application.
    ASSERT_TRUE(trayMenu()->click(QStringLiteral("Quit Tarnwell")));
    EXPECT_EQ(waitForExit(), 0);
}

// Through breaks, a strike, the end of the shift and an overtime pass, trays that keep their own
// copy of the menu, as GTK and Qt trays do (see DBusMenuMirror), show exactly the rows and key
// hints the menu has, and so does a fresh read of the layout. Rows are clicked by the ids the GTK
// tray knows.
TEST_F(Tray, ATrayThatAppliesTheChangesShowsTheCurrentHints)
{
    addStandInAgents();
    ASSERT_NO_FATAL_FAILURE(startServices(true));
    ASSERT_NO_FATAL_FAILURE(startApp());
    ASSERT_TRUE(eventually([&] { return trayMenu().has_value() && !trayMenu()->visibleEntries().empty(); }));
    DBusMenuMirror tray(DBusMenuMirror::Kind::gtk, trayItem()->service(), *trayItem()->menuPath());
    DBusMenuMirror qtTray(DBusMenuMirror::Kind::qt, trayItem()->service(), *trayItem()->menuPath());
    ASSERT_TRUE(tray.following() && qtTray.following());

    const auto common = [](std::vector<std::string> first, std::vector<std::string> pause) {
        first.emplace_back("Today’s usage");
        first.insert(first.end(), pause.begin(), pause.end());
        for (const char* row : {"Open dashboard [Control+D]", "Settings [Control+comma]", "About Tarnwell",
                                "Quit Tarnwell [Control+Q]"}) {
            first.emplace_back(row);
        }
        return first;
    };
    const std::vector<std::string> working =
        common({"On the clock", "Take a 15-min break [Control+B]"}, {"Pause all agents [Control+P]"});
    const std::vector<std::string> offShift = common(
        {"Off shift", "Overtime pass · 15 min", "Overtime pass · 30 min"}, {"Pause all agents [Control+P]"});
    const auto click = [&](const char* label) {
        return [&tray, label] { ASSERT_TRUE(tray.click(QString::fromUtf8(label))) << label; };
    };
    struct Step
    {
        const char* name;
        std::function<void()> act;
        std::vector<std::string> rows;
    };
    const std::vector<Step> steps = {
        {"at start", [] {}, working},
        {"a break", click("Take a 15-min break"),
         common({"On a coffee break", "End break early [Control+E]"}, {"Pause all agents [Control+P]"})},
        {"the break ended", click("End break early"), working},
        {"on strike", click("Pause all agents"), common({"On strike"}, {"Resume agents [Control+P]"})},
        {"resumed", click("Resume agents"), working},
        {"no working days",
         [&] {
             writeSchedule(
                 R"({"workingEnabled": true, "days": [], "limitEnabled": false, "breaksEnabled": false})");
         },
         offShift},
        {"an overtime pass", click("Overtime pass · 15 min"),
         common({"Overtime pass", "End overtime pass"}, {"Pause all agents [Control+P]"})},
        {"the pass ended", click("End overtime pass"), offShift},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        ASSERT_NO_FATAL_FAILURE(step.act());
        EXPECT_TRUE(eventually([&] {
            return actions(tray.visibleEntries()) == step.rows &&
                   actions(trayMenu()->visibleEntries()) == step.rows;
        })) << "tray: "
            << ::testing::PrintToString(actions(tray.visibleEntries()))
            << "\nlayout: " << ::testing::PrintToString(actions(trayMenu()->visibleEntries()));
        EXPECT_EQ(describe(tray.visibleEntries()), describe(trayMenu()->visibleEntries()));
        EXPECT_EQ(misnamed(tray.visibleEntries()), std::vector<std::string>{});
        if (HasFailure()) {
            break;
        }
    }
}

// A tray host's watcher that takes every call and never answers: the window keeps answering and
// drawing all the while, and once the watcher has had its time, the application runs in window
// mode, as the tray cannot be counted on.
TEST_F(Tray, AWatcherThatNeverAnswersHoldsNothingUp)
{
    SilentWatcher silent;
    BusPresence watcher(QStringLiteral("tw-silent-watcher"),
                        QString::fromLatin1(StatusNotifierWatcher::service),
                        QString::fromLatin1(StatusNotifierWatcher::path), &silent);
    ASSERT_TRUE(watcher.registered());
    // Set up before: the dashboard with its sidebar.
    writeText(data + "/setup.json", R"({"completed": true})");
    ASSERT_NO_FATAL_FAILURE(startServices(false));
    ASSERT_NO_FATAL_FAILURE(startApp());
    ASSERT_TRUE(eventually([&] { return shownWindow().has_value() && accessibility().has_value(); }));

    // Answers within a moment, again and again, past the time the watcher is given.
    QElapsedTimer watched;
    watched.start();
    int questions = 0;
    while (watched.elapsed() < 6'500) {
        QElapsedTimer asked;
        asked.start();
        ASSERT_TRUE(accessibility()->answers(1'000)) << "no answer after " << watched.elapsed() << " ms";
        ++questions;
        ASSERT_TRUE(eventually([&] { return asked.elapsed() >= 200; }, 1'000));
    }
    EXPECT_GE(questions, 10);

    // And draws: another page shows.
    const std::uint32_t window = *shownWindow();
    const QImage before = XWindows::grab(window);
    ASSERT_TRUE(pressWhenEnabled(QStringLiteral("Edit schedule"), QStringLiteral("push button")));
    EXPECT_TRUE(eventually([&] { return XWindows::grab(window) != before; }, 2'000));

    // No tray: the rows are in the window's "Tarnwell" menu.
    ASSERT_TRUE(pressWhenEnabled(QStringLiteral("Tarnwell"), QStringLiteral("menu item")));
    EXPECT_TRUE(eventually(
        [&] { return accessibility()->find(QStringLiteral("Pause all agents")).has_value(); }, 5'000));
}

// A second start brings the running application's window back and ends at once.
TEST_F(Tray, SecondStartShowsTheFirstWindow)
{
    ASSERT_NO_FATAL_FAILURE(startServices(true));
    ASSERT_NO_FATAL_FAILURE(startApp());
    ASSERT_TRUE(eventually([&] { return shownWindow().has_value() && trayMenu().has_value(); }));
    const std::uint32_t window = *shownWindow();
    XWindows::requestClose(window);
    ASSERT_TRUE(eventually([&] { return !XWindows::isShown(window); }));

    EXPECT_EQ(runAgain(), 0);
    EXPECT_TRUE(eventually([&] { return XWindows::isShown(window); }));
    EXPECT_EQ(app->state(), QProcess::Running);
}

// Without a tray host the rows sit in the window's "Tarnwell" menu, and closing the window quits.
TEST_F(Tray, WithoutATrayTheWindowCarriesTheMenu)
{
    ASSERT_NO_FATAL_FAILURE(startServices(false));
    ASSERT_NO_FATAL_FAILURE(startApp());
    ASSERT_TRUE(eventually([&] { return shownWindow().has_value() && accessibility().has_value(); }));
    ASSERT_TRUE(pressWhenEnabled(QStringLiteral("Tarnwell"), QStringLiteral("menu item")));
    ASSERT_TRUE(
        eventually([&] { return accessibility()->find(QStringLiteral("Pause all agents")).has_value(); }));
    screenshot("tarnwell-menu");
    // The entries of the open menu, in order.
    std::vector<std::string> menu;
    std::optional<int> menuDepth;
    for (const AccessibleNode& node : accessibility()->showingNodes()) {
        if (node.role == QLatin1String("popup menu")) {
            menuDepth = node.depth;
        } else if (menuDepth && node.depth > *menuDepth) {
            menu.push_back(node.role == QLatin1String("separator") ? "---" : node.name.toStdString());
        } else if (menuDepth) {
            break;
        }
    }
    EXPECT_EQ(menu,
              (std::vector<std::string>{"On the clock", "9:00 AM – 10:00 PM", "Take a 15-min break",
                                        "Today’s usage", "0h 0m", "---", "Pause all agents", "Open dashboard",
                                        "Settings…", "---", "About Tarnwell", "---", "Quit Tarnwell"}));
    ASSERT_TRUE(pressWhenEnabled(QStringLiteral("Pause all agents"), QStringLiteral("menu item")));
    ASSERT_TRUE(eventually(
        [&] { return readText(data + "/state.json").find("\"paused\": true") != std::string::npos; }));

    XWindows::requestClose(*shownWindow());
    EXPECT_EQ(waitForExit(), 0);
}

} // namespace

} // namespace tarnwell::testing
