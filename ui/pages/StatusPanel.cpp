#include "ui/pages/StatusPanel.h"

#include "ui-model/WholeNumbers.h"
#include "ui/pages/StatusActions.h"
#include "ui/pages/TodayStrip.h"
#include "ui/theme/ArtImage.h"
#include "ui/theme/Brand.h"
#include "ui/theme/StatusStyle.h"
#include "ui/theme/Typeface.h"
#include "ui/widgets/Accessibility.h"
#include "ui/widgets/MonoDigitLabel.h"
#include "ui/widgets/StampTitle.h"
#include "ui/widgets/TextLabel.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace tarnwell::ui {

namespace {

constexpr int rowPadding = 22;
constexpr int rowSpacing = 22;
// Below this the picture would be a thumbnail; the text gets the room instead.
constexpr int smallestArt = 56;

} // namespace

// The art beside the text column. The column keeps its preferred width as long as it can; the art
// gives up width first (down to nothing), then the column wraps.
class StatusPanel::MainRow final : public QWidget
{
public:
    MainRow(ArtImage* art, QWidget* column, QWidget* parent) : QWidget(parent), m_art(art), m_column(column)
    {
        art->setParent(this);
        column->setParent(this);
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }

    [[nodiscard]] QSize sizeHint() const override
    {
        const int width = 2 * rowPadding + artWidth + rowSpacing + m_column->sizeHint().width();
        return {width, heightForWidth(width)};
    }
    [[nodiscard]] QSize minimumSizeHint() const override
    {
        // Height at the preferred width; the real one follows heightForWidth (see HomeCardsLayout).
        return {2 * rowPadding + m_column->minimumSizeHint().width(), heightForWidth(sizeHint().width())};
    }
    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override
    {
        const Split split = splitFor(width);
        return std::max(m_column->heightForWidth(split.column), split.art > 0 ? artHeight : 0);
    }

    // The column's content changed: measure and place again. Needed also while hidden, when the
    // column's requests do not reach this row.
    void relayout()
    {
        updateGeometry();
        arrange();
    }

protected:
    // The column asks for a new layout when its texts or buttons change size: this row has no
    // layout of its own, so it passes the request up and places its children again.
    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::LayoutRequest) {
            updateGeometry();
            arrange();
        }
        return QWidget::event(event);
    }
    void resizeEvent(QResizeEvent* /*event*/) override { arrange(); }

private:
    void arrange()
    {
        const Split split = splitFor(width());
        const int columnHeight = std::min(height(), m_column->heightForWidth(split.column));
        int x = rowPadding;
        m_art->setVisible(split.art > 0);
        if (split.art > 0) {
            const int artTop = (height() - artHeight) / 2;
            m_art->setGeometry(x, artTop, split.art, artHeight);
            x += split.art + rowSpacing;
        }
        m_column->setGeometry(x, (height() - columnHeight) / 2, split.column, columnHeight);
    }

    struct Split
    {
        int art = 0;
        int column = 0;
    };

    [[nodiscard]] Split splitFor(int width) const
    {
        const int inner = std::max(0, width - 2 * rowPadding);
        const int preferred = m_column->sizeHint().width();
        Split split;
        split.art = std::clamp(inner - rowSpacing - preferred, 0, artWidth);
        if (split.art < smallestArt) {
            split.art = 0;
        }
        const int room = inner - (split.art > 0 ? split.art + rowSpacing : 0);
        // The spacer after the column takes what the column does not need.
        split.column = std::max(1, std::min(room, preferred));
        return split;
    }

    ArtImage* m_art;
    QWidget* m_column;
};

// The 1 px line between the main row and today's figures.
class StatusPanel::Rule final : public QWidget
{
public:
    explicit Rule(QWidget* parent) : QWidget(parent)
    {
        setFixedHeight(1);
        hideFromAccessibility(this);
    }
    void setDark(bool dark)
    {
        m_dark = dark;
        update();
    }

protected:
    void paintEvent(QPaintEvent* /*event*/) override
    {
        QPainter painter(this);
        QColor color = m_dark ? QColor(Qt::white) : Brand::ink();
        color.setAlphaF(m_dark ? 0.14f : 0.12f);
        painter.fillRect(rect(), color);
    }

private:
    bool m_dark = false;
};

StatusPanel::StatusPanel(const PageContext& context, QWidget* parent)
    : QWidget(parent), m_context(context), m_art(new ArtImage(QString())),
      m_title(new StampTitle(Typeface::display(54))),
      m_countdown(new MonoDigitLabel(QString(), Typeface::display(40), BrandColor::red)),
      m_detail(new TextLabel(QString(), Typeface::body(15), BrandColor::ink)),
      m_actions(new StatusActions(*context.ui)), m_tick(new QTimer(this))
{
    installAccessibility();
    setObjectName(QStringLiteral("statusPanel"));
    // The role before the name: naming the panel makes Qt build the interface it keeps.
    setAccessibleRole(this, QAccessible::Grouping);
    setAccessibleName(QStringLiteral("Quorin status"));
    m_countdown->setAccessibleName(QStringLiteral("Break time remaining"));
    m_detail->setWordWrap(true);
    m_detail->setLineSpacing(3);
    m_detail->setMaximumWidth(detailMaximumWidth);

    auto* column = new QWidget;
    auto* text = new QVBoxLayout(column);
    text->setContentsMargins(0, 24, 0, 24);
    text->setSpacing(10);
    text->addWidget(m_title);
    text->addWidget(m_countdown, 0, Qt::AlignLeft);
    // In a row with a stretch, so the detail keeps to 520 and its height follows its own width.
    auto* detailRow = new QHBoxLayout;
    detailRow->setContentsMargins(0, 0, 0, 0);
    detailRow->setSpacing(0);
    detailRow->addWidget(m_detail, 1);
    detailRow->addStretch(0);
    text->addLayout(detailRow);
    // 4 more above the buttons than between the texts.
    m_actions->layout()->setContentsMargins(0, 4, 0, 0);
    text->addWidget(m_actions, 0, Qt::AlignLeft);
    QSizePolicy columnPolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    columnPolicy.setHeightForWidth(true);
    column->setSizePolicy(columnPolicy);

    m_row = new MainRow(m_art, column, this);
    m_rule = new Rule(this);
    auto* stripBox = new QWidget(this);
    auto* stripLayout = new QVBoxLayout(stripBox);
    stripLayout->setContentsMargins(24, 16, 24, 16);
    m_strip = new TodayStrip(stripBox);
    stripLayout->addWidget(m_strip);

    auto* panel = new QVBoxLayout(this);
    panel->setContentsMargins(0, 0, 0, 0);
    panel->setSpacing(0);
    panel->addWidget(m_row);
    panel->addWidget(m_rule);
    panel->addWidget(stripBox);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);

    m_tick->setSingleShot(true);
    connect(m_tick, &QTimer::timeout, this, &StatusPanel::refreshCountdown);
}

QString StatusPanel::countdown(double end, double now)
{
    const double left = std::ceil(end - now);
    // NaN, a passed end and anything under a second show 00:00; a corrupt far-off end saturates.
    const std::int64_t seconds = left >= 1 ? uimodel::fractionDropped(left) : 0;
    const std::int64_t minutes = seconds / 60;
    const std::int64_t rest = seconds % 60;
    return QStringLiteral("%1:%2")
        .arg(static_cast<qlonglong>(minutes), 2, 10, QLatin1Char('0'))
        .arg(static_cast<qlonglong>(rest), 2, 10, QLatin1Char('0'));
}

bool StatusPanel::isDark() const
{
    return panelIsDark(m_kind);
}

void StatusPanel::setModel(const uimodel::DashboardModel& model, const uimodel::DashboardActions& actions)
{
    const uimodel::StatusPresentation status(model);
    m_kind = status.kind;
    const bool dark = panelIsDark(status.kind);

    m_art->setName(QString::fromStdString(status.art));
    m_title->setText(QString::fromStdString(status.title));
    m_title->setColor(dark ? BrandColor::strikeRed : BrandColor::ink);
    m_detail->setText(QString::fromStdString(status.detail));
    m_detail->setColor(dark ? BrandColor::strikeInk : BrandColor::ink);
    m_actions->setStatus(status, actions, dark);
    m_rule->setDark(dark);
    m_strip->setModel(model, dark);

    m_breakEnds = status.breakEnds;
    m_countdown->setVisible(m_breakEnds.has_value());
    refreshCountdown();

    m_row->relayout();

    // Stamped when the panel first shows a status and again whenever the kind changes.
    if (m_shownKind != status.kind) {
        m_shownKind = status.kind;
        m_title->stamp();
    }
    update();
}

void StatusPanel::refreshCountdown()
{
    if (!m_breakEnds) {
        m_tick->stop();
        return;
    }
    const double now = m_context.now();
    const QString text = countdown(*m_breakEnds, now);
    m_countdown->setText(text);
    m_countdown->setAccessibleDescription(text);
    const double left = *m_breakEnds - now;
    if (!(left > 0)) {
        // Stays at 00:00 until a snapshot ends the break.
        m_tick->stop();
        return;
    }
    // The next redraw when the shown second changes (the seconds are rounded up), a second at most.
    double untilChange = left - std::floor(left);
    if (!(untilChange > 0.0) || untilChange > 1.0) {
        untilChange = 1.0;
    }
    m_tick->start(static_cast<int>(untilChange * 1000) + 20);
}

bool StatusPanel::countdownRunning() const
{
    return m_tick->isActive();
}

void StatusPanel::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds(rect());
    painter.setPen(Qt::NoPen);
    painter.setBrush(panelFill(m_kind));
    painter.drawRoundedRect(bounds, cornerRadius, cornerRadius);
    // The border lies inside the edge.
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(panelStroke(m_kind), 1));
    painter.drawRoundedRect(bounds.adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius - 0.5, cornerRadius - 0.5);
}

} // namespace tarnwell::ui
