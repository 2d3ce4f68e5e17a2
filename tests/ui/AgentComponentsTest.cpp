// The scan button, the notice banner and the self-test card that the Agents page and the
// onboarding flow share.
#include "UiTest.h"
#include "ui/pages/SetupCheck.h"
#include "ui/widgets/Notice.h"
#include "ui/widgets/ScanButton.h"
#include "ui/widgets/SymbolView.h"

#include <QPainter>
#include <QTest>
#include <QVBoxLayout>

namespace tarnwell::testing {

using namespace tarnwell::ui;

namespace {

using testing::Surface;
using testing::UiTest;

class AgentComponentsTest : public UiTest
{
protected:
    uimodel::DashboardModel model = testing::baseModel();
};

// Idle it reads "Scan again" and scans; while any command runs it reads "Checking…", is disabled
// and a click (or Ctrl+R through the page) sends nothing.
TEST_F(AgentComponentsTest, ScanButtonScansOnlyWhileIdle)
{
    Surface surface;
    auto* scan = new ScanButton;
    surface.add(scan);
    scan->setModel(model.integration, stage.actions());
    showAt(&surface, 240, 90);

    EXPECT_EQ(scan->label(), QStringLiteral("Scan again"));
    EXPECT_TRUE(scan->isEnabled());
    EXPECT_EQ(scan->toolTip(), QStringLiteral("Look for agents and refresh their status (Ctrl+R)"));
    QTest::mouseClick(scan, Qt::LeftButton);
    EXPECT_EQ(stage.recorder.calls, std::vector<std::string>{"integration doctor"});

    model.integration.busy = true;
    scan->setModel(model.integration, stage.actions());
    EXPECT_EQ(scan->label(), QStringLiteral("Checking…"));
    EXPECT_FALSE(scan->isEnabled());
    QTest::mouseClick(scan, Qt::LeftButton);
    scan->scan();
    EXPECT_EQ(stage.recorder.calls.size(), 1U);

    model.integration.busy = false;
    scan->setModel(model.integration, stage.actions());
    EXPECT_EQ(scan->label(), QStringLiteral("Scan again"));
    scan->scan();
    EXPECT_EQ(stage.recorder.calls.size(), 2U);
}

// The three self-test states: none, passed, failed, each with its line, colour and button
// title; the button is disabled while busy and without an engine copy, with a tooltip only then.
TEST_F(AgentComponentsTest, SetupCheckShowsEachResultAndWhenItCanRun)
{
    struct Case
    {
        const char* name;
        std::optional<bool> passed;
        bool busy;
        bool runtime;
        const char* line;
        BrandColor color;
        const char* symbol; // empty: no symbol
        const char* button;
        bool enabled;
        const char* toolTip;
    };
    const Case cases[] = {
        {"never tested", std::nullopt, false, true,
         "Tests allowing and blocking in isolation. Agent connections are confirmed separately above.",
         BrandColor::muted, "", "Run test", true, ""},
        {"passed", true, false, true,
         "Engine test passed. Check each agent’s status above to confirm its connection.", BrandColor::green,
         "checkmark.seal.fill", "Test again", true, ""},
        {"failed", false, false, true, "Engine test failed. Reconnect your agents, then test again.",
         BrandColor::red, "xmark.octagon.fill", "Test again", true, ""},
        {"busy", true, true, true,
         "Engine test passed. Check each agent’s status above to confirm its connection.", BrandColor::green,
         "checkmark.seal.fill", "Test again", false, ""},
        {"no engine copy", std::nullopt, false, false,
         "Tests allowing and blocking in isolation. Agent connections are confirmed separately above.",
         BrandColor::muted, "", "Run test", false, "Connect an agent first"},
    };
    Surface surface;
    auto* check = new SetupCheck;
    surface.add(check);
    showAt(&surface, 720, 160);
    // One card goes through every state, as it does while the snapshots change.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        model.integration.selfTest.reset();
        if (c.passed) {
            model.integration.selfTest = uimodel::IntegrationInfo::SelfTest{*c.passed};
        }
        model.integration.busy = c.busy;
        model.integration.runtimeScriptExists = c.runtime;
        check->setModel(model, stage.actions());
        testing::settle();
        // The button sits beside the text column, centred on it.
        QStringList expected{QStringLiteral("Test policy engine"), QString::fromUtf8(c.line),
                             QString::fromUtf8(c.button)};
        QStringList seen = testing::visibleTexts(check);
        expected.sort();
        seen.sort();
        EXPECT_EQ(seen.join(" | ").toStdString(), expected.join(" | ").toStdString());
        EXPECT_EQ(check->resultLabel()->currentColor(), Brand::color(c.color));
        EXPECT_EQ(check->resultSymbol()->isVisibleTo(check), *c.symbol != '\0');
        if (*c.symbol != '\0') {
            EXPECT_EQ(check->resultSymbol()->symbol(), c.symbol);
        }
        EXPECT_EQ(check->button()->isEnabled(), c.enabled);
        EXPECT_EQ(check->button()->toolTip(), QString::fromUtf8(c.toolTip));
    }

    stage.recorder.calls.clear();
    model.integration.busy = false;
    model.integration.runtimeScriptExists = true;
    check->setModel(model, stage.actions());
    QTest::mouseClick(check->button(), Qt::LeftButton);
    EXPECT_EQ(stage.recorder.calls, std::vector<std::string>{"integration verify"});
}

// The banner spans the full width it is given, grows with a long message instead of cutting it,
// paints the notice fill and shows markup from the engine literally.
TEST_F(AgentComponentsTest, NoticeSpansTheWidthGrowsAndShowsPlainText)
{
    for (AppearanceMode mode : {AppearanceMode::light, AppearanceMode::dark}) {
        SCOPED_TRACE(mode == AppearanceMode::dark ? "dark" : "light");
        testing::ScopedAppearance forced(mode);
        Surface surface;
        auto* shortNotice =
            new Notice(QStringLiteral("<b>x</b> & <img src=/etc/passwd>"), "exclamationmark.triangle.fill");
        QString longText;
        for (int i = 0; i < 20; ++i) {
            longText += QStringLiteral("The engine could not read its saved data. ");
        }
        auto* longNotice = new Notice(longText.trimmed(), "exclamationmark.triangle.fill");
        surface.add(shortNotice);
        surface.add(longNotice);
        static_cast<QVBoxLayout*>(surface.layout())->addStretch(1);
        showAt(&surface, 600, 600);

        EXPECT_EQ(shortNotice->width(), 560);
        EXPECT_EQ(longNotice->width(), 560);
        EXPECT_GT(longNotice->height(), shortNotice->height() * 3);
        EXPECT_EQ(testing::visibleTexts(shortNotice).join(" | ").toStdString(),
                  "<b>x</b> & <img src=/etc/passwd>");
        EXPECT_TRUE(
            testing::near(testing::pixelAt(&surface, shortNotice, QPoint(6, shortNotice->height() / 2)),
                          Brand::noticeFill()));
        EXPECT_TRUE(
            testing::near(testing::pixelAt(&surface, shortNotice, QPoint(shortNotice->width() / 2, 0)),
                          Brand::noticeStroke(), 3));
    }
}

} // namespace

} // namespace tarnwell::testing
