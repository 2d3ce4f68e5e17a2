/*
 * Builds the report page once, with its figures, chart, list of outside changes and footnote, and
 * refreshes it from each snapshot. setModel derives one weekly report and feeds both the figures
 * and the chart from it, so they describe the same week; the chart's layout also supplies the
 * average and legend in the card's heading. The change rows are made up front to a fixed maximum,
 * then filled and shown as needed. The snapshot is kept as well, because an export starts from a
 * later click.
 */
#include "ui/pages/ReportView.h"

#include "ui-model/Format.h"
#include "ui-model/WeeklyReport.h"
#include "ui/pages/ReportFigures.h"
#include "ui/pages/WeeklyChart.h"
#include "ui/sheets/DocumentExporter.h"
#include "ui/theme/Brand.h"
#include "ui/theme/Typeface.h"
#include "ui/widgets/Accessibility.h"
#include "ui/widgets/CardFrame.h"
#include "ui/widgets/CardHeading.h"
#include "ui/widgets/Divider.h"
#include "ui/widgets/PageHeader.h"
#include "ui/widgets/QuorinButton.h"
#include "ui/widgets/SymbolView.h"
#include "ui/widgets/TextLabel.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace tarnwell::ui {

namespace {

constexpr int legendGap = 6;     // between a legend mark and its text
constexpr int accessoryGap = 16; // between the average and the legend items

// A legend item's mark: the over-limit swatch or a short piece of the dashed rule's colour.
class LegendMark final : public QWidget
{
public:
    enum class Kind
    {
        swatch,
        rule
    };

    LegendMark(Kind kind, QWidget* parent) : QWidget(parent), m_kind(kind)
    {
        hideFromAccessibility(this);
        // sizeHint() reads m_kind, which the initializer list has already set. The fixed size
        // keeps a layout from stretching the mark.
        setFixedSize(sizeHint());
    }

    [[nodiscard]] QSize sizeHint() const override
    {
        return m_kind == Kind::swatch ? QSize(10, 10) : QSize(16, 2);
    }

protected:
    void paintEvent(QPaintEvent* /*event*/) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        if (m_kind == Kind::swatch) {
            painter.setBrush(WeeklyChart::overLimitColor());
            painter.drawRoundedRect(QRectF(rect()), 2, 2);
        } else {
            QColor ink = Brand::ink();
            // Translucent ink, so the mark looks lighter than the solid rules drawn with the same
            // colour.
            ink.setAlphaF(0.55);
            painter.fillRect(rect(), ink);
        }
    }

private:
    Kind m_kind;
};

} // namespace

// The chart card's heading accessories: the average, then the legend. When all of them do not
// fit beside the title, the average goes first; the legend stays.
class ReportView::Accessories final : public QWidget
{
public:
    // label() is called while the members are still being initialized. That works because it uses
    // only the QWidget base, which is complete by then; it must not come to depend on another
    // member.
    explicit Accessories(QWidget* parent)
        : QWidget(parent), m_average(label()), m_swatch(new LegendMark(LegendMark::Kind::swatch, this)),
          m_overLimit(label()), m_bar(new LegendMark(LegendMark::Kind::rule, this)), m_limit(label())
    {
        m_overLimit->setText(QStringLiteral("Over the limit"));
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }

    void set(const WeeklyChartLayout& layout)
    {
        // The flags decide what is shown, not the texts: a missing optional leaves an empty label
        // that parts() skips.
        m_hasAverage = layout.average.has_value();
        m_average->setText(QString::fromStdString(layout.average.value_or(std::string())));
        m_hasOverLimit = layout.legendOverLimit;
        m_hasLimit = layout.legendLimit.has_value();
        m_limit->setText(QString::fromStdString(layout.legendLimit.value_or(std::string())));
        updateGeometry();
        // The texts can change while the widget keeps its size, and then no resize event would
        // place them again.
        arrange();
    }

    [[nodiscard]] QSize sizeHint() const override { return {widthFor(m_hasAverage), rowHeight()}; }
    // The preferred width includes the average and the minimum leaves it out. This difference is
    // what allows the heading to squeeze the average away while the legend keeps its room.
    [[nodiscard]] QSize minimumSizeHint() const override { return {widthFor(false), rowHeight()}; }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        arrange();
    }

private:
    TextLabel* label()
    {
        auto* text = new TextLabel(QString(), Typeface::caption(12), BrandColor::muted, this);
        text->setMaximumLines(1);
        return text;
    }

    // One label can stand for all of them, since they share a typeface and are limited to one
    // line.
    [[nodiscard]] int rowHeight() const { return m_limit->sizeHint().height(); }

    // The parts shown, left to right, with the gap before each.
    struct Part
    {
        QWidget* widget;
        int gapBefore;
    };
    // The one list that both widthFor and arrange work from, so measured and placed parts can't
    // differ. A mark and its text are added together and never shown apart.
    [[nodiscard]] std::vector<Part> parts(bool withAverage) const
    {
        std::vector<Part> shown;
        // The gap before a group depends on whether something stands to its left, so the leftmost
        // group starts without one whichever it is.
        const auto group = [&shown]() { return shown.empty() ? 0 : accessoryGap; };
        if (withAverage && m_hasAverage) {
            shown.push_back({m_average, group()});
        }
        if (m_hasOverLimit) {
            shown.push_back({m_swatch, group()});
            shown.push_back({m_overLimit, legendGap});
        }
        if (m_hasLimit) {
            shown.push_back({m_bar, group()});
            shown.push_back({m_limit, legendGap});
        }
        return shown;
    }

    // For an average of 110, legend texts of 90 and 70 and marks of 10 and 16, the legend alone
    // takes 10 + 6 + 90 + 16 + 16 + 6 + 70 = 214. The average and its gap bring that to 340.
    [[nodiscard]] int widthFor(bool withAverage) const
    {
        int width = 0;
        for (const Part& part : parts(withAverage)) {
            width += part.gapBefore + part.widget->sizeHint().width();
        }
        return width;
    }

    void arrange()
    {
        // With those widths and 300 to fill, 340 does not fit, so the average is dropped and the
        // legend starts at 300 - 214 = 86.
        const bool withAverage = m_hasAverage && width() >= widthFor(true);
        const std::vector<Part> shown = parts(withAverage);
        // Goes through all five widgets, not just the shown ones, so that a part left out this
        // time is hidden again.
        for (QWidget* widget :
             std::initializer_list<QWidget*>{m_average, m_swatch, m_overLimit, m_bar, m_limit}) {
            widget->setVisible(std::any_of(shown.begin(), shown.end(),
                                           [widget](const Part& part) { return part.widget == widget; }));
        }
        // Against the trailing edge, each part centred on the row.
        int x = width() - widthFor(withAverage);
        for (const Part& part : shown) {
            x += part.gapBefore;
            const QSize size = part.widget->sizeHint();
            part.widget->setGeometry(x, (height() - size.height()) / 2, size.width(), size.height());
            x += size.width();
        }
    }

    TextLabel* m_average;
    LegendMark* m_swatch;
    TextLabel* m_overLimit;
    LegendMark* m_bar;
    TextLabel* m_limit;
    bool m_hasAverage = false;
    bool m_hasOverLimit = false;
    bool m_hasLimit = false;
};

// One outside change: the summary, wrapping, and its time at the trailing edge on the first
// line's baseline.
class ReportView::ChangeRow final : public QWidget
{
public:
    explicit ChangeRow(QWidget* parent)
        : QWidget(parent), m_summary(new TextLabel(QString(), Typeface::body(13), BrandColor::ink, this)),
          m_time(new TextLabel(QString(), Typeface::caption(12), BrandColor::muted, this))
    {
        m_summary->setWordWrap(true);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(0, 10, 0, 10);
        row->setSpacing(0);
        row->addWidget(m_summary, 1, Qt::AlignTop);
        row->addSpacing(12);
        auto* time = new QVBoxLayout;
        time->setContentsMargins(0, 0, 0, 0);
        // The summary's font is larger, so its first baseline lies lower. Pushing the time down by
        // the difference in ascent lines the two up: ascents of 12.4 and 11.1 give 1.3, rounded to
        // 1 px.
        const qreal baseline =
            QFontMetricsF(m_summary->font()).ascent() - QFontMetricsF(m_time->font()).ascent();
        time->addSpacing(static_cast<int>(std::lround(baseline)));
        time->addWidget(m_time);
        // Takes up the rest of the height when the summary wraps, so the time stays on the first
        // line.
        time->addStretch(1);
        row->addLayout(time);
    }

    void set(const uimodel::OutsideChange& change, const uimodel::DashboardModel& model)
    {
        m_summary->setText(QString::fromStdString(change.summary));
        m_time->setText(
            QString::fromStdString(uimodel::Format::timestamp(change.date, model.locale, model.calendar)));
    }

private:
    TextLabel* m_summary;
    TextLabel* m_time;
};

ReportView::ReportView(PageContext context, QWidget* parent)
    : DashboardPage(std::move(context), parent),
      m_export(new QuorinButton(QuorinButton::Style::secondary, QStringLiteral("Export…"), this)),
      m_figures(new ReportFigures(this)), m_chart(new WeeklyChart), m_accessories(new Accessories(nullptr)),
      m_changesCard(new CardFrame(this))
{
    setObjectName(QStringLiteral("reportPage"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(22);

    // Header with the export button.
    auto* header = new QHBoxLayout;
    header->setSpacing(12);
    header->addWidget(new PageHeader(QStringLiteral("Your weekly report"),
                                     QStringLiteral("How your agents worked this week, Monday to Sunday."),
                                     {}, this),
                      1);
    m_export->setSymbol("square.and.arrow.up");
    m_export->setObjectName(QStringLiteral("exportReport"));
    m_export->setAccessibleName(QStringLiteral("Export…"));
    // The export reads the stored snapshot, so the button needs no new connection when the model
    // changes.
    connect(m_export, &QAbstractButton::clicked, this, &ReportView::exportReport);
    header->addWidget(m_export, 0, Qt::AlignTop);
    column->addLayout(header);

    column->addWidget(m_figures);

    // The chart card.
    auto* chartCard = new CardFrame(this);
    auto* chartColumn = new QVBoxLayout(chartCard);
    chartColumn->setContentsMargins(0, 0, 0, 0);
    chartColumn->setSpacing(0);
    auto* heading =
        new CardHeading(QStringLiteral("Agent time by day"), "chart.bar", m_accessories, chartCard);
    // The title keeps its width; the accessories give way (the average first).
    heading->titleLabel()->setMinimumWidth(heading->titleLabel()->sizeHint().width());
    chartColumn->addWidget(heading);
    chartColumn->addWidget(new Divider(chartCard));
    auto* chartFrame = new QVBoxLayout;
    chartFrame->setContentsMargins(20, 20, 20, 20);
    // The chart was created without a parent, and the card takes ownership of it here.
    m_chart->setParent(chartCard);
    chartFrame->addWidget(m_chart);
    chartColumn->addLayout(chartFrame);
    column->addWidget(chartCard);

    // The outside changes.
    auto* changesColumn = new QVBoxLayout(m_changesCard);
    changesColumn->setContentsMargins(0, 0, 0, 0);
    changesColumn->setSpacing(0);
    changesColumn->addWidget(new CardHeading(QStringLiteral("Changes made outside Tarnwell"),
                                             "exclamationmark.bubble", nullptr, m_changesCard));
    changesColumn->addWidget(new Divider(m_changesCard));
    auto* list = new QVBoxLayout;
    list->setContentsMargins(18, 0, 18, 6);
    list->setSpacing(0);
    for (std::size_t i = 0; i < maximumChanges; ++i) {
        // Rules stand only between rows: the one at i - 1 lies above row i, and the first row has
        // none. There is thus one rule fewer than there are rows.
        if (i > 0) {
            m_rowRules[i - 1] = new Divider(m_changesCard);
            list->addWidget(m_rowRules[i - 1]);
        }
        m_rows[i] = new ChangeRow(m_changesCard);
        list->addWidget(m_rows[i]);
    }
    changesColumn->addLayout(list);
    auto* note =
        new TextLabel(QStringLiteral("Agents run as your user account, so Tarnwell can’t prevent these "
                                     "edits. It records them here and sends a notification."),
                      Typeface::caption(12), BrandColor::muted, m_changesCard);
    note->setWordWrap(true);
    auto* noteFrame = new QVBoxLayout;
    noteFrame->setContentsMargins(18, 0, 18, 14);
    noteFrame->addWidget(note);
    changesColumn->addLayout(noteFrame);
    column->addWidget(m_changesCard);

    // The footnote.
    auto* footnote = new QHBoxLayout;
    footnote->setSpacing(6);
    footnote->addWidget(new SymbolView("info.circle", 13, BrandColor::muted, this), 0, Qt::AlignTop);
    auto* footnoteText = new TextLabel(
        QStringLiteral("Agent time counts the stretches between policy checks; gaps over five "
                       "minutes aren’t counted. Pauses and breaks you chose don’t count as overtime."),
        Typeface::caption(13), BrandColor::muted, this);
    footnoteText->setWordWrap(true);
    footnote->addWidget(footnoteText, 1);
    column->addLayout(footnote);
}

void ReportView::setModel(const uimodel::DashboardModel& model, const uimodel::DashboardActions& /*actions*/)
{
    // A copy for exportReport, which writes out the latest snapshot the page has shown.
    m_model = model;
    const uimodel::WeeklyReport report(model);
    m_figures->setReport(report);
    const WeeklyChartLayout layout =
        WeeklyChartLayout::make(report, model.schedule, uimodel::WeeklyReport::todayIndex(model));
    m_chart->setChart(layout);
    m_accessories->set(layout);

    // Takes the changes from the front of the model's list, in its order; those beyond the maximum
    // are not listed on the page.
    const std::size_t shown = std::min(model.outsideChanges.size(), maximumChanges);
    for (std::size_t i = 0; i < maximumChanges; ++i) {
        if (i < shown) {
            // Only rows with a change are filled. The others keep their old text, which stays
            // hidden.
            m_rows[i]->set(model.outsideChanges[i], model);
        }
        m_rows[i]->setVisible(i < shown);
        if (i > 0) {
            // A rule follows the row below it. With two changes, the rule between them shows and
            // the one after the second is hidden, so the list does not end in a stray line.
            m_rowRules[i - 1]->setVisible(i < shown);
        }
    }
    // Without changes the whole card goes, its heading and explanatory note included.
    m_changesCard->setVisible(shown > 0);
}

void ReportView::exportReport()
{
    // Copies: the save panel runs a nested event loop; the UI state outlives every page.
    const uimodel::DashboardModel model = m_model;
    uimodel::DashboardUIState* state = context().ui;
    // The callback captures the state pointer and not the page, so reporting the outcome does not
    // touch the page, which may be gone by then.
    DocumentExporter::saveReport(context().fileChooser, model, [state](const QString& message) {
        // Without a UI state there is nowhere to show the message, and it is dropped.
        if (state != nullptr) {
            state->show(message.toStdString());
        }
    });
}

} // namespace tarnwell::ui
