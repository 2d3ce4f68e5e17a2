#include "UiTest.h"
#include "ui/layouts/AdaptiveBoxLayout.h"
#include "ui/layouts/HomeCardsLayout.h"
#include "ui/theme/ArtImage.h"
#include "ui/theme/Typeface.h"
#include "ui/widgets/CardFrame.h"
#include "ui/widgets/LinkButton.h"
#include "ui/widgets/PageHeader.h"
#include "ui/widgets/QuorinButton.h"
#include "ui/widgets/TextLabel.h"

#include <QAccessible>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

namespace tarnwell::ui {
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
} // namespace tarnwell::ui
