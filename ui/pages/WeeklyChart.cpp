/*
 * Paints the days of a week as bars from a layout made of plain values. setChart() stores the
 * layout, refreshes the accessible description and the empty note, and schedules a repaint.
 * paintEvent() then gets the area left after the labels from plotRect() and the pixel positions
 * inside it from the layout's place(). No position is kept between paints, so a new size or layout
 * needs no further bookkeeping. The note for an empty week is a child widget, so it appears on top
 * of the patch paintEvent() draws for it.
 */
#include "ui/pages/WeeklyChart.h"

#include "ui/theme/Brand.h"
#include "ui/theme/Typeface.h"
#include "ui/widgets/TextLabel.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

namespace tarnwell::ui {

namespace {

// plotRect() adds this gap and paintEvent() takes it off again, so both must use the same value
// for the labels to end just before the plot.
constexpr qreal labelGap = 8;    // between the value labels and the plot
constexpr qreal dayLabelGap = 8; // between the plot and the day names
constexpr qreal topRoom = 8;     // half a value label above the top grid line
constexpr qreal annotationGap = 4;
constexpr qreal barRadius = 3;

QFont markFont()
{
    return Typeface::caption(11);
}

QFont dayFont(bool today)
{
    return today ? Typeface::strong(12) : Typeface::caption(12);
}

QString text(const std::string& value)
{
    return QString::fromStdString(value);
}

} // namespace

WeeklyChart::WeeklyChart(QWidget* parent)
    : QWidget(parent), m_emptyNote(new TextLabel(QStringLiteral("No agent time yet this week."),
                                                 Typeface::body(13), BrandColor::muted, this))
{
    m_emptyNote->setAlignment(Qt::AlignCenter);
    setFixedHeight(chartHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(QStringLiteral("Agent time by day"));
}

void WeeklyChart::setChart(const WeeklyChartLayout& layout)
{
    // The widget keeps its own copy, so the caller's layout need not outlive this call.
    m_layout = layout;
    QStringList days;
    for (const WeeklyChartLayout::Bar& bar : m_layout.bars) {
        // Uses the day's name, not the label under the bar, so a screen reader gets "Mon 0m" even
        // when the chart says "Today". An empty annotation is read as "0m".
        days << text(bar.day) + QLatin1Char(' ') +
                    (bar.annotation.empty() ? QStringLiteral("0m") : text(bar.annotation));
    }
    setAccessibleDescription(days.join(QStringLiteral(", ")));
    m_emptyNote->setVisible(m_layout.empty);
    update();
}

QColor WeeklyChart::barColor()
{
    return {180, 69, 49};
}

QColor WeeklyChart::overLimitColor()
{
    return Brand::dynamic(0x7D2117, 0xE8735F);
}

// The switch has no default case, so a compiler that checks enum switches can point out a tone
// added later. The normal tone leaves the switch and gets the half-opaque colour, through which
// the grid lines show.
QColor WeeklyChart::colorFor(WeeklyChartLayout::BarTone tone)
{
    switch (tone) {
    case WeeklyChartLayout::BarTone::overLimit:
        return overLimitColor();
    case WeeklyChartLayout::BarTone::today:
        return barColor();
    case WeeklyChartLayout::BarTone::normal:
        break;
    }
    QColor half = barColor();
    half.setAlphaF(0.5);
    return half;
}

// Whatever the labels do not need goes to the plot. With a widest value label of 30.2, a day font
// 15 high and a widget of 560 x 240, left is 31 + 8 = 39 and bottom is 240 - 15 - 8 = 217, which
// gives a plot 521 wide and 209 high.
QRectF WeeklyChart::plotRect() const
{
    const QFontMetricsF marks(markFont());
    qreal labelWidth = 0;
    for (const WeeklyChartLayout::Mark& mark : m_layout.marks) {
        labelWidth = std::max(labelWidth, marks.horizontalAdvance(text(mark.label)));
    }
    // The strong font of today may be taller than the caption font, so the taller one counts and
    // the plot keeps its height whichever day is today.
    const qreal dayHeight =
        std::max(QFontMetricsF(dayFont(false)).height(), QFontMetricsF(dayFont(true)).height());
    const qreal left = std::ceil(labelWidth) + labelGap;
    const qreal bottom = height() - dayHeight - dayLabelGap;
    // A widget smaller than its labels gives an empty plot instead of a negative size.
    return {left, topRoom, std::max<qreal>(0, width() - left), std::max<qreal>(0, bottom - topRoom)};
}

QSize WeeklyChart::sizeHint() const
{
    return {560, chartHeight};
}

QSize WeeklyChart::minimumSizeHint() const
{
    return {200, chartHeight};
}

void WeeklyChart::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF plot = plotRect();
    const WeeklyChartLayout::Geometry geometry = m_layout.place(plot);

    // Grid lines and their values.
    painter.setFont(markFont());
    const QFontMetricsF marks(markFont());
    for (std::size_t i = 0; i < m_layout.marks.size(); ++i) {
        const qreal y = std::round(geometry.markY[i]) + 0.5;
        painter.setPen(QPen(Brand::line(), 1));
        painter.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
        painter.setPen(Brand::muted());
        const QRectF box(0, y - marks.height() / 2, plot.left() - labelGap, marks.height());
        painter.drawText(box, Qt::AlignRight | Qt::AlignVCenter, text(m_layout.marks[i].label));
    }

    // Bars, rounded on every corner like the original marks; a bar lower than its corners gets
    // smaller ones.
    painter.setPen(Qt::NoPen);
    for (std::size_t i = 0; i < m_layout.bars.size(); ++i) {
        const QRectF& bar = geometry.bars[i];
        if (bar.height() <= 0) {
            continue;
        }
        // A bar 4 high gets a radius of 2, one 10 high and 40 wide the full 3.
        const qreal radius = std::min({barRadius, bar.height() / 2, bar.width() / 2});
        QPainterPath path;
        path.addRoundedRect(bar, radius, radius);
        painter.fillPath(path, colorFor(m_layout.bars[i].tone));
    }

    // Drawn after the bars, so the rule stays visible where it crosses one.
    if (geometry.ruleY) {
        QColor ink = Brand::ink();
        ink.setAlphaF(0.55);
        QPen pen(ink, 1.5);
        pen.setDashPattern({5 / 1.5, 4 / 1.5}); // in pen widths: 5 on, 4 off
        // The default square cap would add half the pen width to both ends of a dash, turning 5
        // on, 4 off into 6.5 on, 2.5 off.
        pen.setCapStyle(Qt::FlatCap);
        painter.setPen(pen);
        painter.drawLine(QPointF(plot.left(), *geometry.ruleY), QPointF(plot.right(), *geometry.ruleY));
    }

    if (m_layout.empty) {
        // The note sits over the grid lines; a patch of the card's colour keeps it readable.
        const QRectF note = QRectF(m_emptyNote->geometry()).adjusted(-12, -4, 12, 4);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Brand::card());
        painter.drawRoundedRect(note, note.height() / 2, note.height() / 2);
    }

    // The time above each bar, the day under it.
    const qreal band = m_layout.bars.empty() ? 0 : plot.width() / static_cast<qreal>(m_layout.bars.size());
    // The bands must match those in place(), or the texts would drift away from their bars. Each
    // text box reaches 8 into both neighbouring bands: a band of 100 gives a box of 116, and a
    // longer annotation is elided.
    for (std::size_t i = 0; i < m_layout.bars.size(); ++i) {
        const WeeklyChartLayout::Bar& bar = m_layout.bars[i];
        const qreal left = plot.left() + band * static_cast<qreal>(i);
        if (!bar.annotation.empty()) {
            painter.setFont(markFont());
            painter.setPen(Brand::muted());
            const qreal bottom = geometry.bars[i].top() - annotationGap;
            const QRectF box(left - 8, bottom - marks.height(), band + 16, marks.height());
            painter.drawText(box, Qt::AlignHCenter | Qt::AlignBottom,
                             marks.elidedText(text(bar.annotation), Qt::ElideRight, box.width()));
        }
        const QFont font = dayFont(bar.today);
        painter.setFont(font);
        painter.setPen(bar.today ? Brand::red() : Brand::muted());
        const qreal top = plot.bottom() + dayLabelGap;
        painter.drawText(QRectF(left - 8, top, band + 16, QFontMetricsF(font).height()),
                         Qt::AlignHCenter | Qt::AlignTop, text(bar.label));
    }
}

void WeeklyChart::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Centred over the whole chart.
    const QSize note = m_emptyNote->sizeHint();
    // The note is in no layout, so its geometry is set by hand here; paintEvent() reads it back to
    // place the patch.
    m_emptyNote->setGeometry((width() - note.width()) / 2, (height() - note.height()) / 2, note.width(),
                             note.height());
}

} // namespace tarnwell::ui
