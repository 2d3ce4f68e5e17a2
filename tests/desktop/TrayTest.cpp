// The tray as a desktop's tray host sees it: the item a status-notifier watcher is told about,
// its tooltip and icon, and its menu exported over com.canonical.dbusmenu; rows chosen there do
// their work. Without a watcher the application runs in window mode.

#include "DesktopFixture.h"
#include "XWindows.h"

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
    EXPECT_EQ(menu, (std::vector<std::string>{"On the clock", "9:00 AM – 10:00 PM", "Take a 15-min break",
                                              "Today’s usage", "0h 0m", "---", "Pause all agents",
                                              "Open dashboard", "---", "About Tarnwell", "---", "Settings…",
                                              "---", "Quit Tarnwell"}));
    ASSERT_TRUE(pressWhenEnabled(QStringLiteral("Pause all agents"), QStringLiteral("menu item")));
    ASSERT_TRUE(eventually(
        [&] { return readText(data + "/state.json").find("\"paused\": true") != std::string::npos; }));

    XWindows::requestClose(*shownWindow());
    EXPECT_EQ(waitForExit(), 0);
}

} // namespace
} // namespace tarnwell::testing
