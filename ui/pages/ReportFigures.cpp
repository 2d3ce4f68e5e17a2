/*
 * Turns a weekly report into four figures and places their cards in one row or in a two by two
 * grid. setReport builds the texts and hands one to each card; a card says whether its text
 * changed, and only then are the cards measured and placed again. The placement uses no Qt layout:
 * rowWidth decides between row and grid for the size hints, the height for a width and arrange
 * alike, so these have to stay in step. Inside a card, the value paints its own digits in cells of
 * equal width.
 */
#include "ui/pages/ReportFigures.h"

#include "ui-model/Format.h"
#include "ui-model/WholeNumbers.h"
#include "ui/theme/Brand.h"
#include "ui/theme/Typeface.h"
#include "ui/widgets/Accessibility.h"
#include "ui/widgets/SymbolView.h"
#include "ui/widgets/TextLabel.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>
#include <cmath>

namespace tarnwell::ui {

namespace {

// Drops the fraction instead of rounding: 2.9 is shown as "2".
QString count(double value)
{
    return QString::fromStdString(uimodel::decimal(uimodel::fractionDropped(value)));
}

// A figure in large condensed type with every digit in a cell of the widest digit's width, so
// "11" and "88" take the same room (the typeface's own digits are proportional).
class FigureValue final : public TextLabel
{
public:
    FigureValue(QWidget* parent) : TextLabel(QString(), Typeface::display(40), BrandColor::ink, parent) {}

    // Rounded up with one pixel to spare, so a value given its hinted width does not fall into the
    // elided branch of paintEvent.
    [[nodiscard]] QSize sizeHint() const override
    {
        return {static_cast<int>(std::ceil(advance())) + 1,
                static_cast<int>(std::ceil(QFontMetricsF(font()).height()))};
    }
    // A minimum width of zero lets the layout squeeze the value below its text; paintEvent then
    // elides it.
    [[nodiscard]] QSize minimumSizeHint() const override { return {0, sizeHint().height()}; }

protected:
    void paintEvent(QPaintEvent* /*event*/) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.setFont(font());
        painter.setPen(currentColor());
        const QFontMetricsF metrics(font());
        if (advance() > width()) {
            // Only a figure no real week produces gets here.
            painter.drawText(QPointF(0, metrics.ascent()),
                             metrics.elidedText(text(), Qt::ElideRight, width()));
            return;
        }
        const qreal cell = digitCell(metrics);
        qreal x = 0;
        for (const QChar c : text()) {
            const qreal width = c.isDigit() ? cell : metrics.horizontalAdvance(c);
            // Centres each digit in its cell. With a cell of 20, a "1" that is 12 wide is drawn 4
            // right of x, and x still moves on by 20. Other characters take their own width, so
            // their offset is zero.
            painter.drawText(QPointF(x + (width - metrics.horizontalAdvance(c)) / 2, metrics.ascent()),
                             QString(c));
            x += width;
        }
    }

private:
    // Measured from the font in use, so it follows a change of typeface or size.
    static qreal digitCell(const QFontMetricsF& metrics)
    {
        qreal widest = 0;
        for (char digit = '0'; digit <= '9'; ++digit) {
            widest = std::max(widest, metrics.horizontalAdvance(QLatin1Char(digit)));
        }
        return widest;
    }
    [[nodiscard]] qreal advance() const
    {
        const QFontMetricsF metrics(font());
        const qreal cell = digitCell(metrics);
        qreal total = 0;
        for (const QChar c : text()) {
            // Must add up widths just as paintEvent advances x; both the size hint and the test
            // for eliding rest on this total.
            total += c.isDigit() ? cell : metrics.horizontalAdvance(c);
        }
        return total;
    }
};

} // namespace

// One figure: the ink rule, the label with its symbol, the value and the detail.
class ReportFigures::Card final : public QWidget
{
public:
    explicit Card(QWidget* parent)
        : QWidget(parent), m_symbol(new SymbolView("clock", 13, BrandColor::muted, this)),
          m_label(new TextLabel(QString(), Typeface::caption(13), BrandColor::muted, this)),
          m_value(new FigureValue(this)),
          m_detail(new TextLabel(QString(), Typeface::caption(12), BrandColor::muted, this))
    {
        installAccessibility();
        setAccessibleRole(this, QAccessible::StaticText);
        // The card speaks for its parts through its own accessible name. Left exposed, each text
        // would be read a second time.
        for (QWidget* part : std::initializer_list<QWidget*>{m_symbol, m_label, m_value, m_detail}) {
            hideFromAccessibility(part);
        }
        m_label->setMaximumLines(1);
        m_detail->setMaximumLines(1);
        auto* column = new QVBoxLayout(this);
        // The 2 px rule, then 12 above the label.
        column->setContentsMargins(0, 2 + 12, 0, 0);
        column->setSpacing(0);
        auto* labelRow = new QHBoxLayout;
        labelRow->setSpacing(6);
        labelRow->addWidget(m_symbol, 0, Qt::AlignVCenter);
        labelRow->addWidget(m_label, 1, Qt::AlignVCenter);
        column->addLayout(labelRow);
        column->addSpacing(4);
        column->addWidget(m_value);
        column->addWidget(m_detail);
    }

    // Returns whether anything changed.
    bool setFigure(const Figure& figure)
    {
        // This name, such as "Breaks taken: 3. " and the detail, also serves as the record of what
        // is shown, so no copy of the figure is kept. The symbol is not part of it, which works
        // because figures() pairs each label with a fixed symbol.
        const QString name =
            figure.label + QStringLiteral(": ") + figure.value + QStringLiteral(". ") + figure.detail;
        if (name == accessibleName()) {
            return false;
        }
        m_symbol->setSymbol(figure.symbol);
        m_label->setText(figure.label);
        m_value->setText(figure.value);
        m_detail->setText(figure.detail);
        setAccessibleName(name);
        // The texts may have new widths, so the size hints that layouts have cached are out of
        // date.
        updateGeometry();
        return true;
    }

    // The width the card's one-line texts need.
    [[nodiscard]] int naturalWidth() const
    {
        // The 6 repeats the spacing of labelRow; the two must change together.
        const int label = m_symbol->sizeHint().width() + 6 + m_label->sizeHint().width();
        return std::max({label, m_value->sizeHint().width(), m_detail->sizeHint().width()});
    }

protected:
    void paintEvent(QPaintEvent* /*event*/) override
    {
        QPainter painter(this);
        // Fills the 2 px that the column's top margin keeps free of the texts.
        painter.fillRect(QRect(0, 0, width(), 2), Brand::ink());
    }

private:
    SymbolView* m_symbol;
    TextLabel* m_label;
    TextLabel* m_value;
    TextLabel* m_detail;
};

ReportFigures::ReportFigures(QWidget* parent) : QWidget(parent)
{
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    for (Card*& card : m_cards) {
        card = new Card(this);
    }
}

// The order here is the order of the cards on the page. A longest session of zero is taken as a
// week without sessions and changes the detail text.
std::array<ReportFigures::Figure, 4> ReportFigures::figures(const uimodel::WeeklyReport& report)
{
    const auto& totals = report.totals;
    return {{
        {QStringLiteral("Agent time"), QString::fromStdString(uimodel::Format::minutes(report.total)),
         "clock",
         totals.longest > 0 ? QStringLiteral("Longest session ") +
                                  QString::fromStdString(uimodel::Format::minutes(totals.longest))
                            : QStringLiteral("No sessions yet")},
        {QStringLiteral("Breaks taken"), count(totals.breaks), "cup.and.saucer",
         QStringLiteral("Coffee breaks your agents kept")},
        {QStringLiteral("Overtime turned away"), count(totals.violations), "shield",
         QStringLiteral("Prompts and tool calls refused")},
        {QStringLiteral("Overtime passes"), count(totals.overtimePasses), "timer",
         QStringLiteral("Extra time you granted")},
    }};
}

void ReportFigures::setReport(const uimodel::WeeklyReport& report)
{
    const auto shown = figures(report);
    bool changed = false;
    for (std::size_t i = 0; i < m_cards.size(); ++i) {
        // setFigure stands left of the || so that it runs for every card. The other way round, the
        // first change would short-circuit the calls and leave the later cards with old figures.
        changed = m_cards[i]->setFigure(shown[i]) || changed;
    }
    // The same figures as before (most snapshots): nothing to lay out again.
    if (changed) {
        updateGeometry();
        // New texts can alter the widths without any resize event, so the cards are placed again
        // here.
        arrange();
    }
}

int ReportFigures::rowWidth() const
{
    // Natural widths of 150, 200, 160 and 180 give 170 + 200 + 170 + 180 plus three gaps of 24,
    // which is 792.
    int width = spacing * static_cast<int>(m_cards.size() - 1);
    for (const Card* card : m_cards) {
        width += std::max(minimumCardWidth, card->naturalWidth());
    }
    return width;
}

bool ReportFigures::fitsInRow(int width) const
{
    return width >= rowWidth();
}

// The tallest card sets the height for all, so rows in the grid stay aligned.
int ReportFigures::cardHeight() const
{
    int height = 0;
    for (const Card* card : m_cards) {
        height = std::max(height, card->sizeHint().height());
    }
    return height;
}

QSize ReportFigures::sizeHint() const
{
    return {rowWidth(), cardHeight()};
}

QSize ReportFigures::minimumSizeHint() const
{
    // The size of the grid at its narrowest: 2 * 170 + 24 = 364 wide and two cards high.
    return {2 * minimumCardWidth + spacing, 2 * cardHeight() + spacing};
}

int ReportFigures::heightForWidth(int width) const
{
    return fitsInRow(width) ? cardHeight() : 2 * cardHeight() + spacing;
}

void ReportFigures::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    arrange();
}

void ReportFigures::arrange()
{
    const int height = cardHeight();
    if (fitsInRow(width())) {
        // Equal shares when every card's texts fit one; otherwise each card its natural width
        // plus an equal part of what is left.
        const int count = static_cast<int>(m_cards.size());
        const int share = (width() - spacing * (count - 1)) / count;
        bool equal = true;
        for (const Card* card : m_cards) {
            // With the widths of 170, 200, 170 and 180 and 840 to fill, a share is (840 - 72) / 4
            // = 192. The second card needs 200, so the shares are not equal.
            equal = equal && std::max(minimumCardWidth, card->naturalWidth()) <= share;
        }
        // Not negative, since fitsInRow has passed. In the same example (840 - 792) / 4 = 12, so
        // the cards become 182, 212, 182 and 192. The division can leave up to three pixels unused
        // at the right.
        const int extra = (width() - rowWidth()) / count;
        int x = 0;
        for (Card* card : m_cards) {
            const int cardWidth = equal ? share : std::max(minimumCardWidth, card->naturalWidth()) + extra;
            card->setGeometry(x, 0, cardWidth, height);
            x += cardWidth + spacing;
        }
        return;
    }
    // At a width of 364 a column is 170. The card with index 3 then stands at x = 194 and y =
    // height + 24, below the one with index 1.
    const int column = (width() - spacing) / 2;
    for (std::size_t i = 0; i < m_cards.size(); ++i) {
        const int x = static_cast<int>(i % 2) * (column + spacing);
        const int y = static_cast<int>(i / 2) * (height + spacing);
        m_cards[i]->setGeometry(x, y, column, height);
    }
}

} // namespace tarnwell::ui
