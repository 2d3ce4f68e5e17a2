/*
 * Measures and places today's figures by hand: the strip and its main figure have no Qt layout, so
 * both read their children's size hints and set the geometry themselves. setModel first stores
 * whether the limit is on, then hands the new texts, colours and progress to the children and
 * places them again. One width test, fitsInRow, decides for both the reported height and the
 * placement, so the room asked for matches what is drawn. Placement also runs on a resize and when
 * a child reports a new size. The two facts are the exception, sitting in an ordinary row layout
 * inside a container of their own.
 */
#include "ui/pages/TodayStrip.h"

#include "ui-model/Format.h"
#include "ui-model/WholeNumbers.h"
#include "ui/theme/Typeface.h"
#include "ui/widgets/Accessibility.h"
#include "ui/widgets/BudgetBar.h"
#include "ui/widgets/MonoDigitLabel.h"
#include "ui/widgets/TextLabel.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace tarnwell::ui {

namespace {

QString qs(const std::string& text)
{
    return QString::fromStdString(text);
}

// A label that draws its line on a given baseline, so labels of different sizes in one row can
// share their top edge (and read as one line) while their texts sit on one baseline.
class BaselineLabel final : public TextLabel
{
public:
    using TextLabel::TextLabel;
    void setBaseline(int baseline)
    {
        // Only a repaint is needed: the baseline moves the text inside the label and does not
        // enter its size hint.
        m_baseline = baseline;
        update();
    }

protected:
    void paintEvent(QPaintEvent* /*event*/) override
    {
        QPainter painter(this);
        // With a baseline of 31 and an ascent of 12 the painter moves down by 19, which puts the
        // small text's baseline at 31.
        painter.translate(0, m_baseline - QFontMetricsF(font()).ascent());
        paintText(painter);
    }

private:
    int m_baseline = 0;
};

} // namespace

// "TODAY", the minutes used and "of <limit>" on one baseline, read as one element.
class TodayStrip::Figure final : public QWidget
{
public:
    explicit Figure(QWidget* parent)
        : QWidget(parent),
          m_label(new BaselineLabel(QStringLiteral("TODAY"), eyebrowFont(), BrandColor::ink, this)),
          m_value(new MonoDigitLabel(QString(), Typeface::display(32), BrandColor::ink, this)),
          m_limit(new BaselineLabel(QString(), Typeface::body(13), BrandColor::ink, this))
    {
        m_label->setOpacity(0.85);
        setAccessibleRole(this, QAccessible::StaticText);
        // The figure carries the whole reading as its own accessible name, so the parts are
        // hidden; otherwise a screen reader would meet the same texts twice.
        for (QWidget* child : {static_cast<QWidget*>(m_label), static_cast<QWidget*>(m_value),
                               static_cast<QWidget*>(m_limit)}) {
            hideFromAccessibility(child);
        }
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

    void set(const QString& value, const std::optional<QString>& limit, BrandColor ink)
    {
        m_value->setText(value);
        // Hiding the limit takes it out of both the width and the placement, which test isHidden.
        // Its old text can stay, because nothing reads it while it is hidden.
        m_limit->setVisible(limit.has_value());
        if (limit) {
            m_limit->setText(*limit);
        }
        for (TextLabel* label : {static_cast<TextLabel*>(m_label), static_cast<TextLabel*>(m_value),
                                 static_cast<TextLabel*>(m_limit)}) {
            label->setColor(ink);
        }
        setAccessibleName(m_label->text() + QLatin1Char(' ') + value +
                          (limit ? QLatin1Char(' ') + *limit : QString()));
        // updateGeometry only announces the new size hint. If the figure then keeps its size, no
        // resize event follows, so the labels are placed here as well.
        updateGeometry();
        arrange();
    }

    [[nodiscard]] QSize sizeHint() const override
    {
        int width = m_label->sizeHint().width() + gap + m_value->sizeHint().width();
        // isHidden is true only after an explicit hide. isVisible would also be false while the
        // window is not yet shown, and the limit would then be missing from the first measurement.
        if (!m_limit->isHidden()) {
            width += gap + m_limit->sizeHint().width();
        }
        return {width, m_value->sizeHint().height()};
    }
    [[nodiscard]] QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void resizeEvent(QResizeEvent* /*event*/) override { arrange(); }
    // A label changed size: no layout here, so pass it up and place the labels again.
    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::LayoutRequest) {
            updateGeometry();
            arrange();
        }
        return QWidget::event(event);
    }

private:
    static constexpr int gap = 6;

    static QFont eyebrowFont()
    {
        QFont font = Typeface::eyebrow(11);
        font.setLetterSpacing(QFont::AbsoluteSpacing, 1.4);
        return font;
    }

    // Every label spans the figure's height; the small ones draw on the big value's baseline.
    void arrange()
    {
        // The big value is taken as centred in the figure. With a height and value hint of 40, a
        // font height of 38 and an ascent of 30, top is 0 and the baseline is (40 - 38) / 2 + 30 =
        // 31. A figure shorter than the hint keeps top at 0.
        const QFontMetricsF value(m_value->font());
        const int top = std::max(0, (height() - m_value->sizeHint().height()) / 2);
        const int baseline = top + static_cast<int>(std::lround(
                                       (m_value->sizeHint().height() - value.height()) / 2 + value.ascent()));
        int x = 0;
        for (QWidget* part : {static_cast<QWidget*>(m_label), static_cast<QWidget*>(m_value),
                              static_cast<QWidget*>(m_limit)}) {
            if (part->isHidden()) {
                continue;
            }
            const int width = part->sizeHint().width();
            part->setGeometry(x, 0, width, height());
            x += width + gap;
        }
        m_label->setBaseline(baseline);
        m_limit->setBaseline(baseline);
    }

    BaselineLabel* m_label;
    MonoDigitLabel* m_value;
    BaselineLabel* m_limit;
};

// A labelled figure ("Turned away 2"), read as one element.
class TodayStrip::Fact final : public QWidget
{
public:
    Fact(const QString& label, QWidget* parent)
        : QWidget(parent), m_label(new TextLabel(label, Typeface::caption(12), BrandColor::ink, this)),
          m_value(new TextLabel(QString(), Typeface::strong(13), BrandColor::ink, this))
    {
        m_label->setOpacity(0.85);
        hideFromAccessibility(m_label);
        hideFromAccessibility(m_value);
        setAccessibleRole(this, QAccessible::StaticText);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(6);
        row->addWidget(m_label, 0, Qt::AlignVCenter);
        row->addWidget(m_value, 0, Qt::AlignVCenter);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

    void set(const QString& value, BrandColor ink)
    {
        m_value->setText(value);
        m_label->setColor(ink);
        m_value->setColor(ink);
        setAccessibleName(m_label->text() + QLatin1Char(' ') + value);
    }

private:
    TextLabel* m_label;
    TextLabel* m_value;
};

TodayStrip::TodayStrip(QWidget* parent)
    : QWidget(parent), m_figure(new Figure(this)), m_bar(new BudgetBar(this)), m_facts(new QWidget(this)),
      m_sinceBreak(new Fact(QStringLiteral("Since last break"), m_facts)),
      m_turnedAway(new Fact(QStringLiteral("Turned away"), m_facts))
{
    // A hidden fact takes neither width nor spacing in this layout, so the container's size hint
    // shrinks when breaks are off and the strip needs less room.
    auto* facts = new QHBoxLayout(m_facts);
    facts->setContentsMargins(0, 0, 0, 0);
    facts->setSpacing(18);
    facts->addWidget(m_sinceBreak, 0, Qt::AlignVCenter);
    facts->addWidget(m_turnedAway, 0, Qt::AlignVCenter);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

double TodayStrip::progress(const uimodel::DashboardModel& model)
{
    if (!model.schedule.limitEnabled) {
        return 0;
    }
    // The floor of 1 keeps a zero or negative limit from dividing by zero or flipping the sign. 95
    // minutes of 240 give about 0.4, and 300 of 240 are clamped to 1. NaN needs its own test
    // because its comparisons are all false, so clamp would pass it through.
    const double share = model.activity.minutes / std::max(model.schedule.dailyLimit, 1.0);
    // Negative or unreadable minutes count as nothing used.
    return std::isnan(share) ? 0.0 : std::clamp(share, 0.0, 1.0);
}

void TodayStrip::setModel(const uimodel::DashboardModel& model, bool dark)
{
    const BrandColor ink = dark ? BrandColor::strikeInk : BrandColor::ink;
    const uimodel::ActivitySnapshot& activity = model.activity;
    // Must be current before anything is measured: the width test and the size hints read this
    // flag, not the bar's visibility.
    m_limit = model.schedule.limitEnabled;
    m_figure->set(qs(uimodel::Format::minutes(activity.minutes)),
                  m_limit ? std::optional<QString>(QStringLiteral("of ") +
                                                   qs(uimodel::Format::minutes(model.schedule.dailyLimit)))
                          : std::nullopt,
                  ink);
    m_bar->setVisible(m_limit);
    m_bar->setProgress(progress(model));
    m_bar->setDark(dark);
    m_sinceBreak->setVisible(model.schedule.breaksEnabled);
    // Filled in even while hidden, so the text is already right when breaks are switched on.
    m_sinceBreak->set(
        qs(uimodel::Format::minutes(core::QuorinPolicy::sessionMinutes(activity.metrics(), model.now))), ink);
    m_turnedAway->set(qs(uimodel::decimal(uimodel::fractionDropped(activity.violations))), ink);
    updateGeometry();
    // Placed directly because a hidden strip gets no LayoutRequest from its children, and an
    // unchanged size brings no resize event.
    arrange();
}

// With a figure of 180 and facts of 220, the row needs 180 + 24 + 220 = 424 without the bar and
// 424 + 160 + 24 = 608 with it.
bool TodayStrip::fitsInRow(int width) const
{
    int needed = m_figure->sizeHint().width() + spacing + m_facts->sizeHint().width();
    if (m_limit) {
        needed += barMinimumWidth + spacing;
    }
    return needed <= width;
}

int TodayStrip::rowHeight() const
{
    return std::max(m_figure->sizeHint().height(), m_facts->sizeHint().height());
}

// The preferred width is the narrowest one that fitsInRow accepts, with the bar at its minimum.
QSize TodayStrip::sizeHint() const
{
    int width = m_figure->sizeHint().width() + spacing + m_facts->sizeHint().width();
    if (m_limit) {
        width += barMinimumWidth + spacing;
    }
    return {width, rowHeight()};
}

// The bar is left out of the width because it can move below the row; the figure and the facts
// stay side by side in both arrangements.
QSize TodayStrip::minimumSizeHint() const
{
    // The height of the one-row arrangement; the real one follows heightForWidth.
    return {m_figure->sizeHint().width() + spacing + m_facts->sizeHint().width(), rowHeight()};
}

int TodayStrip::heightForWidth(int width) const
{
    // Without a limit there is no bar to move down, so the height stays one row even when the
    // texts do not fit.
    if (fitsInRow(width) || !m_limit) {
        return rowHeight();
    }
    return rowHeight() + narrowSpacing + BudgetBar::barHeight;
}

void TodayStrip::resizeEvent(QResizeEvent* /*event*/)
{
    arrange();
}

bool TodayStrip::event(QEvent* event)
{
    // The figure or the facts changed size; there is no layout here to notice.
    if (event->type() == QEvent::LayoutRequest) {
        updateGeometry();
        arrange();
    }
    return QWidget::event(event);
}

void TodayStrip::arrange()
{
    const QSize figure = m_figure->sizeHint();
    const QSize facts = m_facts->sizeHint();
    const int row = rowHeight();
    const auto centred = [row](int height) { return (row - height) / 2; };
    m_figure->setGeometry(0, centred(figure.height()), figure.width(), figure.height());
    if (fitsInRow(width())) {
        int x = figure.width() + spacing;
        if (m_limit) {
            // The bar takes all the width left over. At 700 wide, with a figure of 180 and facts
            // of 220, x is 204, the bar gets 700 - 204 - 24 - 220 = 252 and the facts start at
            // 480, ending flush at the right edge.
            const int barWidth = std::max(barMinimumWidth, width() - x - spacing - facts.width());
            m_bar->setGeometry(x, centred(BudgetBar::barHeight), barWidth, BudgetBar::barHeight);
            x += barWidth + spacing;
        }
        m_facts->setGeometry(x, centred(facts.height()), facts.width(), facts.height());
        return;
    }
    // Also reached with the limit off when the strip is too narrow; the bar is hidden then, so its
    // position below the row does not show.
    m_facts->setGeometry(figure.width() + spacing, centred(facts.height()), facts.width(), facts.height());
    m_bar->setGeometry(0, row + narrowSpacing, width(), BudgetBar::barHeight);
}

} // namespace tarnwell::ui
