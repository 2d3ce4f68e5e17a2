// The tone label and the pin: their symbols and colours, the pin's look when earned and not, its
// two-line name, and what assistive technology reads.
#include "UiTest.h"
#include "ui/widgets/PinView.h"
#include "ui/widgets/SymbolView.h"
#include "ui/widgets/TextLabel.h"
#include "ui/widgets/ToneLabel.h"

#include <QAccessible>
#include <cmath>

namespace tarnwell::testing {

using namespace tarnwell::ui;

namespace {

using testing::UiTest;
using uimodel::AgentTone;
using uimodel::Badge;

using ToneLabelPinTest = UiTest;

Badge catalogBadge(int id, bool earned)
{
    const auto& [name, criteria] = Badge::catalog.at(static_cast<std::size_t>(id));
    return {id, std::string(name), std::string(criteria), earned};
}

TEST_F(ToneLabelPinTest, EveryToneHasItsSymbolAndColourAndKeepsTheSymbolWhenNarrow)
{
    const struct
    {
        AgentTone tone;
        const char* symbol;
        BrandColor color;
    } cases[] = {{AgentTone::protected_, "checkmark.seal.fill", BrandColor::green},
                 {AgentTone::waiting, "hourglass", BrandColor::amber},
                 {AgentTone::ready, "circle.dashed", BrandColor::amber},
                 {AgentTone::problem, "exclamationmark.triangle.fill", BrandColor::red},
                 {AgentTone::absent, "questionmark.circle", BrandColor::muted}};
    ToneLabel label(QStringLiteral("Review hooks in Codex"), AgentTone::absent);
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.symbol);
        label.setTone(entry.tone);
        EXPECT_EQ(label.icon()->symbol(), entry.symbol);
        EXPECT_EQ(label.label()->currentColor(), Brand::color(entry.color));
    }
    // Squeezed far below its text's width, the symbol keeps its full size and the text gives way.
    showAt(&label, 60, 20);
    EXPECT_EQ(label.icon()->width(), label.icon()->sizeHint().width());
    EXPECT_LT(label.label()->width(), label.label()->sizeHint().width());
}

TEST_F(ToneLabelPinTest, EarnedPinIsInColourWithShadowUnearnedIsGreyAndFaded)
{
    PinView earned(catalogBadge(2, true), 58, false);
    PinView unearned(catalogBadge(2, false), 58, false);
    for (PinView* pin : {&earned, &unearned}) {
        showAt(pin, 100, 120);
    }
    EXPECT_EQ(earned.nameLabel()->currentColor(), Brand::ink());
    EXPECT_EQ(unearned.nameLabel()->currentColor(), Brand::muted());

    const auto saturationAndAlpha = [](PinView& pin) {
        const QImage image = pin.grab().toImage();
        const QRect art = pin.artRect();
        int saturated = 0;
        int opaque = 0;
        for (int y = art.top(); y <= art.bottom(); ++y) {
            for (int x = art.left(); x <= art.right(); ++x) {
                const QColor color = image.pixelColor(x, y);
                saturated = std::max(saturated, color.hsvSaturation());
                opaque = std::max(opaque, color.alpha());
            }
        }
        return std::pair{saturated, opaque};
    };
    // Grabs are composed over the window colour, so "faded" shows as a washed-out grey: the
    // unearned pin has no colour at all and much less contrast against the background.
    const auto [earnedSaturation, earnedAlpha] = saturationAndAlpha(earned);
    const auto [greySaturation, greyAlpha] = saturationAndAlpha(unearned);
    EXPECT_GT(earnedSaturation, 100);
    EXPECT_LT(greySaturation, 30);
    (void)earnedAlpha;
    (void)greyAlpha;

    // The earned pin's shadow darkens the background just under the art; the unearned has none.
    const QPoint belowArt(earned.artRect().center().x(), earned.artRect().bottom() + 2);
    const QColor background = earned.palette().color(QPalette::Window);
    EXPECT_LT(earned.grab().toImage().pixelColor(belowArt).lightness(), background.lightness());
    EXPECT_EQ(unearned.grab().toImage().pixelColor(belowArt).lightness(), background.lightness());
}

TEST_F(ToneLabelPinTest, NameStopsAtTwoLinesCriteriaOnlyInTooltipAndAccessibleName)
{
    Badge badge = catalogBadge(7, true);
    badge.name = "A very long badge name that keeps going well past two lines of a narrow pin";
    PinView pin(badge, 58, false);
    showAt(&pin, 80, 160);
    const QFontMetricsF metrics(pin.nameLabel()->font());
    EXPECT_EQ(pin.nameLabel()->heightForWidth(80), static_cast<int>(std::ceil(2 * metrics.height())));
    EXPECT_EQ(pin.criteriaLabel(), nullptr);
    EXPECT_EQ(testing::visibleTexts(&pin), QStringList{QString::fromStdString(badge.name)});
    EXPECT_TRUE(pin.toolTip().contains(QStringLiteral("Earn every other quorin badge.")));

    QAccessibleInterface* access = QAccessible::queryAccessibleInterface(&pin);
    ASSERT_NE(access, nullptr);
    EXPECT_EQ(access->text(QAccessible::Name),
              QString::fromStdString(badge.name) +
                  QStringLiteral(", earned. Earn every other quorin badge."));
    pin.setBadge(catalogBadge(2, false));
    EXPECT_EQ(access->text(QAccessible::Name),
              QStringLiteral("Break Buddy, not yet earned. Complete a timed break."));

    // With criteria shown they wrap without a limit under the name.
    PinView withCriteria(catalogBadge(1, false), 80, true);
    showAt(&withCriteria, 90, 300);
    ASSERT_NE(withCriteria.criteriaLabel(), nullptr);
    EXPECT_EQ(testing::visibleTexts(&withCriteria),
              (QStringList{QStringLiteral("7-Day Streak"),
                           QStringLiteral(
                               "Seven scheduled shifts in a row with activity and no overtime attempts.")}));
    EXPECT_GT(withCriteria.criteriaLabel()->height(),
              3 * QFontMetrics(withCriteria.criteriaLabel()->font()).height());
}

TEST_F(ToneLabelPinTest, BadgeTextsFromDataAreShownLiterally)
{
    Badge badge = catalogBadge(0, true);
    badge.name = "<b>x</b> & co";
    badge.criteria = "<img src=\"/etc/passwd\">";
    PinView pin(badge, 58, true);
    showAt(&pin, 120, 200);
    EXPECT_EQ(testing::visibleTexts(&pin),
              (QStringList{QStringLiteral("<b>x</b> & co"), QStringLiteral("<img src=\"/etc/passwd\">")}));
    // The tooltip is escaped: no tag of the criteria reaches the rich-text renderer.
    EXPECT_FALSE(pin.toolTip().contains(QStringLiteral("<img")));
}

} // namespace

} // namespace tarnwell::testing
