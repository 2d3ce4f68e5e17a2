#include "UiTest.h"
#include "ui/layouts/AdaptiveBoxLayout.h"
#include "ui/layouts/HomeCardsLayout.h"
#include "ui/shell/SidebarItem.h"
#include "ui/theme/ArtImage.h"
#include "ui/theme/Typeface.h"
#include "ui/widgets/CardFrame.h"
#include "ui/widgets/LinkButton.h"
#include "ui/widgets/MonoDigitLabel.h"
#include "ui/widgets/PageHeader.h"
#include "ui/widgets/QuorinButton.h"
#include "ui/widgets/TextLabel.h"

#include <QAccessible>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <algorithm>
#include <vector>

namespace tarnwell::testing {

using namespace tarnwell::ui;

namespace {

using testing::Surface;
using testing::UiTest;

class ComponentsTest : public UiTest
{
};

// A disabled primary button keeps its red and is drawn at 45 %, in both appearances (the red
// fill is fixed, the cream behind it is not); a disabled secondary one fades its border.
TEST_F(ComponentsTest, DisabledButtonsFadeTheirOwnColoursInBothAppearances)
{
    for (AppearanceMode mode : {AppearanceMode::light, AppearanceMode::dark}) {
        SCOPED_TRACE(mode == AppearanceMode::dark ? "dark" : "light");
        testing::ScopedAppearance forced(mode);
        Surface surface;
        auto* enabled = new QuorinButton(QuorinButton::Style::primary, QStringLiteral("Connect"));
        auto* disabled = new QuorinButton(QuorinButton::Style::primary, QStringLiteral("Connect"));
        disabled->setEnabled(false);
        surface.add(enabled);
        surface.add(disabled);
        showAt(&surface, 200, 140);
        const QPoint corner(3, disabled->height() / 2); // fill, left of the label
        EXPECT_TRUE(testing::near(testing::pixelAt(&surface, enabled, corner), QColor(0xAC, 0x35, 0x28)));
        const QColor expected = testing::blend(QColor(0xAC, 0x35, 0x28), Brand::cream(), 0.45);
        const QColor seen = testing::pixelAt(&surface, disabled, corner);
        EXPECT_TRUE(testing::near(seen, expected, 3))
            << seen.name().toStdString() << " against " << expected.name().toStdString();
        // Still red, not grey.
        EXPECT_GT(seen.red() - seen.blue(), 40);
    }
}

TEST_F(ComponentsTest, SecondaryButtonsFillOnlyWhilePressedAndKeepBordersInside)
{
    Surface surface;
    auto* button = new QuorinButton(QuorinButton::Style::secondary, QStringLiteral("Snooze 5 min"));
    auto* primary = new QuorinButton(QuorinButton::Style::primary, QStringLiteral("Snooze 5 min"));
    surface.add(button);
    surface.add(primary);
    showAt(&surface, 240, 140);
    const QPoint inside(6, button->height() / 2);
    EXPECT_TRUE(testing::near(testing::pixelAt(&surface, button, inside), Brand::cream()));
    EXPECT_TRUE(
        testing::near(testing::pixelAt(&surface, button, QPoint(0, button->height() / 2)), Brand::line(), 3));
    button->setDown(true);
    EXPECT_TRUE(testing::near(testing::pixelAt(&surface, button, inside), Brand::pressed()));

    EXPECT_EQ(button->sizeHint().height(), 34);
    EXPECT_EQ(primary->sizeHint().height(), 36); // 9 + the label's line + 9, above the 34 minimum
    EXPECT_EQ(primary->sizeHint().width() - button->sizeHint().width(), 4);
}

TEST_F(ComponentsTest, ButtonLabelsArePlainTextWithoutMnemonics)
{
    Surface surface;
    auto* button = new QuorinButton(QuorinButton::Style::secondary, QStringLiteral("Save & quit"));
    surface.add(button);
    showAt(&surface, 240, 80);
    QSignalSpy clicks(button, &QAbstractButton::clicked);
    QTest::keyClick(&surface, Qt::Key_Q, Qt::AltModifier);
    EXPECT_EQ(clicks.count(), 0);
    EXPECT_TRUE(QKeySequence::mnemonic(button->text()).isEmpty());
    EXPECT_EQ(button->label(), QStringLiteral("Save & quit"));
    EXPECT_EQ(testing::visibleTexts(&surface), QStringList{QStringLiteral("Save & quit")});
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(button);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("Save & quit"));
    EXPECT_EQ(accessible->role(), QAccessible::Button);
}

// Text from outside is shown as typed: tags and entities are not markup, and it is as wide as
// the literal characters.
TEST_F(ComponentsTest, LabelsShowMarkupLiterally)
{
    Surface surface;
    auto* label = new TextLabel(QStringLiteral("<b>x</b> &amp;"), Typeface::body(13));
    surface.add(label);
    showAt(&surface, 300, 80);
    EXPECT_EQ(testing::visibleTexts(&surface), QStringList{QStringLiteral("<b>x</b> &amp;")});
    EXPECT_EQ(label->sizeHint().width(),
              static_cast<int>(std::ceil(
                  QFontMetricsF(label->font()).horizontalAdvance(QStringLiteral("<b>x</b> &amp;")))) +
                  1);
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(label);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("<b>x</b> &amp;"));
    EXPECT_EQ(accessible->role(), QAccessible::StaticText);

    EXPECT_EQ(plainToolTip(QStringLiteral("plain")), QStringLiteral("plain"));
    EXPECT_EQ(plainToolTip(QStringLiteral("<b>x</b>")), QStringLiteral("<qt>&lt;b&gt;x&lt;/b&gt;</qt>"));
    EXPECT_EQ(stripMnemonic(QStringLiteral("Tom && Jerry &Save")), QStringLiteral("Tom & Jerry Save"));
}

TEST_F(ComponentsTest, WrappedTextGrowsWithNarrowWidthsAndStopsAtItsLineLimit)
{
    TextLabel label(QStringLiteral("Connect an agent so new prompts and tool calls follow your schedule."),
                    Typeface::caption(12), BrandColor::muted);
    label.setWordWrap(true);
    const int line = QFontMetrics(label.font()).height();
    EXPECT_TRUE(label.hasHeightForWidth());
    EXPECT_LE(label.heightForWidth(2000), line + 1);
    EXPECT_GE(label.heightForWidth(120), 3 * line);
    label.setMaximumLines(2);
    EXPECT_LE(label.heightForWidth(120), 2 * line + 1);

    // Given the width it asks for, wrapped text stays on one line, also where the text layout
    // measures a ligature wider than the font metrics do ("Off" in the semibold face).
    for (const QString& text : {QStringLiteral("Off"), QStringLiteral("Staff offline"), QStringLiteral("4h"),
                                QStringLiteral("15 min every 2h")}) {
        for (const QFont& font : {Typeface::strong(13), Typeface::body(13), Typeface::caption(12)}) {
            SCOPED_TRACE(text.toStdString() + " at weight " + std::to_string(font.weight()));
            TextLabel shown(text, font);
            shown.setWordWrap(true);
            EXPECT_EQ(shown.heightForWidth(shown.sizeHint().width()), shown.heightForWidth(2000));
        }
    }
}

// Wrapping keeps a time with its AM or PM, where a space would let them part; the text stays as
// it was given.
TEST_F(ComponentsTest, WrappedTextKeepsATimeWithItsAmOrPm)
{
    struct Row
    {
        const char* text;
        const char* fits; // the label is just wide enough for this
        QStringList lines;
    };
    const Row rows[] = {
        {"Back tomorrow at 9:00 AM.", "Back tomorrow at 9:00", {"Back tomorrow at", "9:00 AM."}},
        {"Shift ends 10:00 pm. 2h 25m left", "Shift ends 10:00", {"Shift ends", "10:00 pm. 2h", "25m left"}},
        {"Last checked today at 8:00 AM", "Last checked today at", {"Last checked today at", "8:00 AM"}},
        // A word that only begins with AM is no AM.
        {"Meet at 10 AMBER lights", "Meet at 10", {"Meet at 10", "AMBER", "lights"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        TextLabel label(QString::fromUtf8(row.text), Typeface::body(13));
        label.setWordWrap(true);
        label.resize(QFontMetrics(label.font()).horizontalAdvance(QString::fromUtf8(row.fits)) + 2, 200);
        EXPECT_EQ(label.shownLines(), row.lines);
        EXPECT_EQ(label.text(), QString::fromUtf8(row.text));
    }
}

// Wrapped text is measured again after every change that moves its lines, whatever widths it
// was asked about before.
TEST_F(ComponentsTest, WrappedTextIsMeasuredAgainAfterItsTextOrFontChanges)
{
    TextLabel label(QStringLiteral("Connect an agent"), Typeface::caption(12));
    label.setWordWrap(true);
    const int line = QFontMetrics(label.font()).height();
    for (const int width : {2000, 120, 300, 60, 120, 2000}) {
        SCOPED_TRACE(width);
        EXPECT_LE(label.heightForWidth(width), width >= 120 ? line + 1 : 2 * line + 1);
    }
    label.setText(QStringLiteral("Connect an agent so new prompts and tool calls follow your schedule."));
    EXPECT_GE(label.heightForWidth(120), 3 * line);
    EXPECT_GT(label.heightForWidth(300), line + 1);
    const int small = label.heightForWidth(300);
    label.setFont(Typeface::caption(24));
    EXPECT_GT(label.heightForWidth(300), small);
    label.setMaximumLines(1);
    EXPECT_LE(label.heightForWidth(120), QFontMetrics(label.font()).height() + 1);
}

// Labels that keep what they measured measure again once their text or font has changed.
TEST_F(ComponentsTest, KeptMeasurementsFollowTextAndFontChanges)
{
    MonoDigitLabel clock(QStringLiteral("10:00"), Typeface::display(32));
    const qreal tenMinutes = clock.textWidth();
    clock.setText(QStringLiteral("11:11"));
    EXPECT_DOUBLE_EQ(clock.textWidth(), tenMinutes) << "every digit takes the widest digit's cell";
    clock.setText(QStringLiteral("110:11"));
    EXPECT_GT(clock.textWidth(), tenMinutes);
    const QSize regular = clock.sizeHint();
    clock.setFont(Typeface::display(48));
    EXPECT_GT(clock.sizeHint().width(), regular.width());
    EXPECT_GT(clock.sizeHint().height(), regular.height());

    SidebarItem row(uimodel::DashboardSection::home);
    const QSize home = row.sizeHint();
    row.setText(QStringLiteral("Home and everything around it"));
    const QSize longer = row.sizeHint();
    EXPECT_GT(longer.width(), home.width());
    row.setFont(Typeface::strong(20));
    EXPECT_GT(row.sizeHint().width(), longer.width());
    EXPECT_GT(row.sizeHint().height(), longer.height());
}

// The Home cards' row is measured again when a card's content changes on screen.
TEST_F(ComponentsTest, HomeCardsMeasureAgainWhenACardChanges)
{
    QWidget holder;
    auto* first = new TextLabel(QStringLiteral("Your agreement"), Typeface::heading(21));
    auto* second = new TextLabel(QStringLiteral("Quorin members"), Typeface::heading(21));
    auto* third = new TextLabel(QStringLiteral("Pins"), Typeface::heading(21));
    auto* layout = new HomeCardsLayout(first, second, third, &holder);
    const int rowWidth = first->sizeHint().width() + second->sizeHint().width() + third->sizeHint().width() +
                         2 * HomeCardsLayout::spacing;
    showAt(&holder, rowWidth + 100, 200);
    EXPECT_TRUE(layout->fitsInRow(rowWidth));
    EXPECT_EQ(third->y(), first->y());
    const int rowHeight = layout->heightForWidth(rowWidth + 100);

    third->setText(QStringLiteral("Quorin pins, earned and still to earn"));
    EXPECT_FALSE(layout->fitsInRow(rowWidth + 100));
    EXPECT_GT(layout->heightForWidth(rowWidth + 100), rowHeight);
    testing::settle();
    EXPECT_GT(third->y(), first->y());
    EXPECT_EQ(third->width(), rowWidth + 100);
}

TEST_F(ComponentsTest, AdaptiveBoxLaysOutInARowWhenItFitsElseInAColumn)
{
    QWidget holder;
    auto* layout = new AdaptiveBoxLayout(10, 8, &holder);
    auto* first = new QuorinButton(QuorinButton::Style::primary, QStringLiteral("Start 15-min break"));
    auto* second = new QuorinButton(QuorinButton::Style::secondary, QStringLiteral("Pause all agents"));
    auto* hidden = new QuorinButton(QuorinButton::Style::secondary, QStringLiteral("Not shown"));
    layout->addWidget(first);
    layout->addWidget(hidden);
    layout->addWidget(second);
    hidden->hide();
    const int rowWidth = first->sizeHint().width() + 10 + second->sizeHint().width();
    EXPECT_TRUE(layout->fitsInRow(rowWidth));
    EXPECT_FALSE(layout->fitsInRow(rowWidth - 1));

    showAt(&holder, rowWidth + 40, 120);
    EXPECT_TRUE(layout->isRow());
    EXPECT_EQ(second->x(), first->width() + 10);
    EXPECT_EQ(second->y(), first->y());

    holder.resize(rowWidth - 20, 120);
    testing::settle();
    EXPECT_FALSE(layout->isRow());
    EXPECT_EQ(second->x(), 0);
    EXPECT_EQ(second->y(), first->height() + 8);
    EXPECT_EQ(layout->heightForWidth(rowWidth - 20), first->height() + 8 + second->height());
}

// A block of wrapping content: it prefers a size and, narrower or wider, keeps its area (as a
// paragraph does), so the heights the layout measures follow the widths it gives.
class Block final : public QWidget
{
public:
    explicit Block(QSize preferred) : m_preferred(preferred)
    {
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }
    [[nodiscard]] QSize sizeHint() const override { return m_preferred; }
    [[nodiscard]] QSize minimumSizeHint() const override { return {m_preferred.width() / 2, 0}; }
    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override
    {
        const int area = m_preferred.width() * m_preferred.height();
        const int given = std::max(1, width);
        return (area + given - 1) / given;
    }

private:
    QSize m_preferred;
};

// Items of a fixed width and items that take the rest of the row (with a least width), as the
// onboarding steps (a main column beside a panel) and the settings rows (texts beside controls)
// use them, at widths around where the row stacks. In a row the items sit side by side, spaced,
// with what takes the rest reaching the trailing edge and never narrower than its least width;
// stacked they go under each other at the full width (a fixed one too with fill, else at most its
// own width). The heights the layout reports are the ones it gives.
TEST_F(ComponentsTest, AdaptiveBoxGivesFixedAndRestItemsTheirWidthsInARowOrAColumn)
{
    using RowWidth = AdaptiveBoxLayout::RowWidth;
    struct Item
    {
        RowWidth rowWidth;
        int width;
        QSize preferred;
        bool hidden = false;
    };
    struct Case
    {
        const char* name;
        std::vector<Item> items;
        bool fill;
        int width;
        bool row;
        std::vector<int> widths; // of the shown items
    };
    const Item main{RowWidth::rest, 200, QSize(150, 30)};
    const Item panel{RowWidth::fixed, 120, QSize(80, 40)};
    const Item text{RowWidth::rest, 200, QSize(300, 20)};
    const Item controls{RowWidth::preferred, 0, QSize(90, 30)};
    const Item narrow{RowWidth::rest, 100, QSize(60, 20)};
    const Item wide{RowWidth::rest, 300, QSize(60, 20)};
    const std::vector<Case> cases = {
        {"step, a pixel short", {main, panel}, true, 329, false, {329, 329}},
        {"step, just fits", {main, panel}, true, 330, true, {200, 120}},
        {"step, a pixel more", {main, panel}, true, 331, true, {201, 120}},
        {"step, wide", {main, panel}, true, 600, true, {470, 120}},
        {"step without fill, stacked", {main, panel}, false, 329, false, {329, 120}},
        {"step without fill, narrower than the panel", {main, panel}, false, 100, false, {100, 100}},
        {"step, hidden panel", {main, {RowWidth::fixed, 120, QSize(80, 40), true}}, true, 250, true, {250}},
        {"setting, a pixel short", {text, controls}, false, 299, false, {299, 90}},
        {"setting, just fits", {text, controls}, false, 300, true, {200, 90}},
        {"setting, wide", {text, controls}, false, 500, true, {400, 90}},
        {"two rests, a pixel short", {narrow, wide}, false, 409, false, {409, 409}},
        {"two rests, just fit", {narrow, wide}, false, 410, true, {100, 300}},
        {"two rests, odd pixel", {narrow, wide}, false, 411, true, {101, 300}},
        {"two rests, wide", {narrow, wide}, false, 610, true, {200, 400}},
    };
    constexpr int rowSpacing = 10;
    constexpr int columnSpacing = 8;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget holder;
        auto* layout = new AdaptiveBoxLayout(rowSpacing, columnSpacing, &holder);
        layout->setFill(c.fill);
        std::vector<const Item*> shownItems;
        std::vector<Block*> shown;
        for (const Item& item : c.items) {
            auto* block = new Block(item.preferred);
            layout->addWidget(block, item.rowWidth, item.width);
            if (item.hidden) {
                block->hide();
            } else {
                shownItems.push_back(&item);
                shown.push_back(block);
            }
        }
        ASSERT_EQ(shown.size(), c.widths.size());

        EXPECT_EQ(layout->fitsInRow(c.width), c.row);
        const int height = layout->heightForWidth(c.width);
        layout->setGeometry(QRect(0, 0, c.width, height));
        EXPECT_EQ(layout->isRow(), c.row);
        int bottom = 0;
        for (std::size_t i = 0; i < shown.size(); ++i) {
            SCOPED_TRACE(i);
            const QRect geometry = shown[i]->geometry();
            EXPECT_EQ(geometry.width(), c.widths[i]);
            EXPECT_EQ(geometry.height(), shown[i]->heightForWidth(geometry.width()));
            if (c.row) {
                EXPECT_EQ(geometry.top(), 0);
                EXPECT_EQ(geometry.left(), i == 0 ? 0 : shown[i - 1]->geometry().right() + 1 + rowSpacing);
                if (shownItems[i]->rowWidth == RowWidth::rest) {
                    EXPECT_GE(geometry.width(), shownItems[i]->width);
                }
            } else {
                EXPECT_EQ(geometry.left(), 0);
                EXPECT_EQ(geometry.top(), i == 0 ? 0 : shown[i - 1]->geometry().bottom() + 1 + columnSpacing);
            }
            bottom = std::max(bottom, geometry.bottom() + 1);
        }
        if (c.row) {
            EXPECT_EQ(shown.back()->geometry().right() + 1, c.width); // something takes the rest
        }
        EXPECT_EQ(height, bottom);

        // The preferred size is a row at that width and as tall as that row; the least size asks
        // for no height and is no wider than the preferred one.
        const QSize hint = layout->sizeHint();
        EXPECT_TRUE(layout->fitsInRow(hint.width()));
        EXPECT_EQ(hint.height(), layout->heightForWidth(hint.width()));
        EXPECT_LE(layout->minimumSize().width(), hint.width());
        EXPECT_EQ(layout->minimumSize().height(), 0);
    }
}

TEST_F(ComponentsTest, LinkButtonHasNoChromeAndPageHeaderNoEmptyArtSlot)
{
    Surface surface;
    auto* link = new LinkButton(QStringLiteral("Edit"));
    surface.add(link);
    int runs = 0;
    QObject::connect(link, &QAbstractButton::clicked, [&runs] { ++runs; });
    showAt(&surface, 200, 80);
    // The label's corner is the page colour: no fill, no border.
    EXPECT_TRUE(testing::near(testing::pixelAt(&surface, link, QPoint(0, 0)), Brand::cream()));
    QTest::mouseClick(link, Qt::LeftButton);
    EXPECT_EQ(runs, 1);

    PageHeader plain(QStringLiteral("Quorin members"), QStringLiteral("Connect once."));
    EXPECT_EQ(plain.art(), nullptr);
    EXPECT_TRUE(plain.findChildren<ArtImage*>().isEmpty());
    PageHeader pictured(QStringLiteral("Settings"), QStringLiteral("Your computer."),
                        QStringLiteral("quorin-offshift"));
    ASSERT_NE(pictured.art(), nullptr);
    EXPECT_EQ(pictured.art()->size(), QSize(96, 96));
    EXPECT_TRUE(pictured.titleLabel()->isHeading());
}

} // namespace

} // namespace tarnwell::testing
