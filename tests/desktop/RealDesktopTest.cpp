// The application on the desktop a Linux user has (see RealDesktop): the Xfce panel's tray shows
// its menu with each status's rows and key hints, and a row chosen there does its work; dunst
// receives its notifications; the window turns dark and light as the desktop's choice changes;
// and a screen reader finds its controls by role, name and state.

#include "RealDesktop.h"

#include "DesktopFixture.h"
#include "testsupport/desktop/XWindows.h"

#include <QColor>
#include <functional>

namespace tarnwell::testing {

namespace {

class OnARealDesktop : public DesktopTest
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(DesktopTest::SetUp());
        // Set up before: the dashboard opens on Home.
        writeText(data + "/setup.json", R"({"completed": true})");
        desktop = std::make_unique<RealDesktop>(DesktopTest::appEnvironment(), outputFolder);
        ASSERT_TRUE(desktop->start());
    }

    void TearDown() override
    {
        // The application goes before the desktop it runs on, and both before the home folder.
        if (app && app->state() != QProcess::NotRunning) {
            app->terminate();
            app->waitForFinished(10'000);
        }
        desktop.reset();
        DesktopTest::TearDown();
    }

    [[nodiscard]] QProcessEnvironment appEnvironment() const override
    {
        return RealDesktop::applicationEnvironment(DesktopTest::appEnvironment());
    }

    // The rows of the panel's menu that can be chosen, as a person reads them: the label, and
    // the key hint in brackets.
    [[nodiscard]] std::optional<std::vector<std::string>> trayRows(const QString& choose = {}) const
    {
        const auto menu = desktop->trayMenu(choose);
        if (!menu) {
            return std::nullopt;
        }
        std::vector<std::string> rows;
        for (const TrayRow& row : *menu) {
            if (row.showing && row.sensitive && row.role != QLatin1String("separator")) {
                rows.push_back(row.name.toStdString() +
                               (row.keys.isEmpty() ? "" : " [" + row.keys.toStdString() + "]"));
            }
        }
        return rows;
    }

    std::unique_ptr<RealDesktop> desktop;
};

// The window follows the desktop's light and dark while it runs. Through the end of the shift (an
// edit of the schedule outside the application) and an overtime pass chosen in the panel's menu,
// the menu shows each status's rows with exactly their key hints ("Ctrl+," among them), and dunst
// receives the notice of the edit.
TEST_F(OnARealDesktop, TheTrayNotificationsAndLookFollowTheDesktop)
{
    writeSchedule(
        R"({"workingEnabled": false, "limitEnabled": false, "breaksEnabled": false, "notifications": true})");
    ASSERT_NO_FATAL_FAILURE(startApp());
    ASSERT_TRUE(eventually([&] { return shownWindow().has_value() && !desktop->trayItems().isEmpty(); }));

    // Dark and light, as the desktop's choice changes while the application runs: the page's
    // background in its bottom right corner.
    const std::uint32_t window = *shownWindow();
    const auto lightness = [&] {
        const QImage picture = XWindows::grab(window);
        return picture.isNull()
                   ? -1
                   : QColor(picture.pixel(picture.width() - 12, picture.height() - 12)).lightness();
    };
    EXPECT_GT(lightness(), 200);
    ASSERT_TRUE(desktop->preferDark(true)) << desktop->lastError();
    EXPECT_TRUE(eventually([&] { return lightness() >= 0 && lightness() < 60; }, 10'000)) << lightness();
    screenshot("dark");
    ASSERT_TRUE(desktop->preferDark(false)) << desktop->lastError();
    EXPECT_TRUE(eventually([&] { return lightness() > 200; }, 10'000)) << lightness();

    const auto rows = [](std::vector<std::string> first) {
        for (const char* row :
             {"Today’s usage", "Pause all agents [<Primary>p]", "Open dashboard [<Primary>d]",
              "Settings [<Primary>comma]", "About Tarnwell", "Quit Tarnwell [<Primary>q]"}) {
            first.emplace_back(row);
        }
        return first;
    };
    std::optional<std::vector<std::string>> shown;
    const auto shows = [&](const std::vector<std::string>& expected) {
        return eventually(
            [&] {
                shown = trayRows();
                return shown == expected;
            },
            15'000);
    };
    const std::vector<std::string> working = rows({"On the clock", "Take a 15-min break [<Primary>b]"});
    EXPECT_TRUE(shows(working)) << ::testing::PrintToString(shown) << desktop->lastError();

    // The shift ends: no working days, written by another program.
    writeSchedule(R"({"workingEnabled": true, "days": [], "limitEnabled": false, "breaksEnabled": false,)"
                  R"( "notifications": true})");
    const std::vector<std::string> offShift =
        rows({"Off shift", "Overtime pass · 15 min", "Overtime pass · 30 min"});
    EXPECT_TRUE(shows(offShift)) << ::testing::PrintToString(shown) << desktop->lastError();
    std::vector<Notification> received;
    EXPECT_TRUE(eventually([&] {
        received = desktop->notifications();
        return std::any_of(received.begin(), received.end(), [](const Notification& notification) {
            return notification.summary ==
                       QStringLiteral("Your Tarnwell schedule was changed outside the app") &&
                   !notification.body.isEmpty();
        });
    })) << received.size()
        << " notifications";

    // An overtime pass, chosen in the panel's menu.
    ASSERT_TRUE(eventually([&] { return trayRows(QStringLiteral("Overtime pass · 15 min")).has_value(); }))
        << desktop->lastError();
    EXPECT_TRUE(shows(rows({"Overtime pass", "End overtime pass"})))
        << ::testing::PrintToString(shown) << desktop->lastError();
    screenshot("overtime");
}

// What a screen reader hears of the sidebar's pages, the status panel and a duration picker.
TEST_F(OnARealDesktop, AScreenReaderFindsTheControlsByRoleNameAndState)
{
    writeSchedule(R"({"limitEnabled": true, "dailyLimit": 240})");
    ASSERT_NO_FATAL_FAILURE(startApp());
    std::optional<std::vector<ScreenNode>> homePage;
    ASSERT_TRUE(eventually([&] {
        homePage = desktop->screenTree(QStringLiteral("tarnwell"));
        return homePage && std::any_of(homePage->begin(), homePage->end(), [](const ScreenNode& node) {
                   return node.name == QStringLiteral("Quorin status");
               });
    })) << desktop->lastError();
    // The Schedule page, opened as a screen reader's user opens it: "Edit schedule" pressed.
    ASSERT_TRUE(eventually([&] {
        return desktop->press(QStringLiteral("tarnwell"), QStringLiteral("Edit schedule"),
                              QStringLiteral("push button"));
    })) << desktop->lastError();
    std::optional<std::vector<ScreenNode>> schedule;
    ASSERT_TRUE(eventually([&] {
        schedule = desktop->screenTree(QStringLiteral("tarnwell"));
        return schedule && std::any_of(schedule->begin(), schedule->end(), [](const ScreenNode& node) {
                   return node.role == QLatin1String("combo box");
               });
    })) << desktop->lastError();

    const auto nodes = [](const std::vector<ScreenNode>& tree, const QString& name) {
        std::vector<ScreenNode> named;
        std::copy_if(tree.begin(), tree.end(), std::back_inserter(named),
                     [&](const ScreenNode& node) { return node.name == name; });
        return named;
    };
    const auto describe = [](const std::vector<ScreenNode>& found) {
        std::string text;
        for (const ScreenNode& node : found) {
            text +=
                "[" + node.role.toStdString() + ": " + node.states.join(QLatin1Char(',')).toStdString() + "]";
        }
        return text.empty() ? std::string("nothing") : text;
    };

    // Each check says what is wrong, or nothing.
    struct Check
    {
        const char* what;
        std::function<std::optional<std::string>()> problem;
    };
    std::vector<Check> checks;
    for (const char* page : {"Home", "Schedule", "Report", "Agents", "Settings"}) {
        checks.push_back({page, [&, page]() -> std::optional<std::string> {
                              const auto rows = nodes(*homePage, QString::fromUtf8(page));
                              const bool selected = std::string_view(page) == "Home";
                              if (rows.size() != 1 || rows[0].role != QLatin1String("push button") ||
                                  rows[0].states.contains(QStringLiteral("checked")) ||
                                  rows[0].states.contains(QStringLiteral("selected")) != selected) {
                                  return std::string("a push button") +
                                         (selected ? ", selected" : ", not selected") +
                                         ", never checked; found " + describe(rows);
                              }
                              return std::nullopt;
                          }});
    }
    checks.push_back({"status panel", [&]() -> std::optional<std::string> {
                          const auto panels = nodes(*homePage, QStringLiteral("Quorin status"));
                          if (panels.size() != 1 || panels[0].role != QLatin1String("panel")) {
                              return "one panel; found " + describe(panels);
                          }
                          return std::nullopt;
                      }});
    checks.push_back({"daily limit picker", [&]() -> std::optional<std::string> {
                          // The picker carries its label's name; the label itself is a node too.
                          auto pickers = nodes(*schedule, QStringLiteral("Agent time per day"));
                          std::erase_if(pickers, [](const ScreenNode& node) {
                              return node.role == QLatin1String("label");
                          });
                          if (pickers.size() != 1 || pickers[0].role != QLatin1String("combo box")) {
                              std::string named;
                              for (const ScreenNode& node : *schedule) {
                                  if (node.role == QLatin1String("combo box")) {
                                      named += " \"" + node.name.toStdString() + "\"";
                                  }
                              }
                              return "one combo box; found " + describe(pickers) + ", combo boxes named" +
                                     named;
                          }
                          return std::nullopt;
                      }});

    std::vector<std::string> problems;
    for (const Check& check : checks) {
        if (const auto problem = check.problem()) {
            problems.push_back(std::string(check.what) + ": " + *problem);
        }
    }
    EXPECT_EQ(problems, std::vector<std::string>{});
}

} // namespace

} // namespace tarnwell::testing
