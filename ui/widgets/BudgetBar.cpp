/*
 * Paints a share of a limit as a capsule and gives the same share to assistive technology as text.
 * setProgress stores a clamped value, and the fill width, the fill colour and the spoken
 * percentage are all derived from it, so that clamp keeps them in range. The first bar built
 * installs the factory, whose interface asks the bar for its value at each query.
 */
#include "ui/widgets/BudgetBar.h"

#include "ui/theme/Brand.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace tarnwell::ui {

namespace {

class BarInterface final : public QAccessibleWidget
{
public:
    explicit BarInterface(BudgetBar* bar) : QAccessibleWidget(bar, QAccessible::ProgressBar) {}

    [[nodiscard]] QString text(QAccessible::Text type) const override
    {
        // The cast holds because the constructor accepts nothing but a BudgetBar.
        const auto* bar = static_cast<const BudgetBar*>(widget());
        switch (type) {
        case QAccessible::Name:
            return QStringLiteral("Today’s agent time");
        case QAccessible::Value:
            return bar->valueText();
        default:
            return QAccessibleWidget::text(type);
        }
    }
};

QAccessibleInterface* barFactory(const QString& /*className*/, QObject* object)
{
    // Null for other objects lets Qt go on to the next factory.
    if (auto* bar = qobject_cast<BudgetBar*>(object)) {
        return new BarInterface(bar);
    }
    return nullptr;
}

} // namespace

BudgetBar::BudgetBar(QWidget* parent) : QWidget(parent)
{
    // The static initialiser runs once per process, however many bars are built. It stands before
    // setAccessibleName because setting a name can make Qt create an interface and keep it.
    static const bool installed = [] {
        QAccessible::installFactory(&barFactory);
        return true;
    }();
    (void)installed;
    setAccessibleName(QStringLiteral("Today’s agent time"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(barHeight);
}

void BudgetBar::setProgress(double progress)
{
    // Hand-edited activity can hold negative minutes; a share below 0 would read as a negative
    // percentage.
    const double clamped = std::isnan(progress) ? 0.0 : std::clamp(progress, 0.0, 1.0);
    // Compared after clamping: going from 1.2 to 1.5 is 1.0 both times, so there is no repaint and
    // no event.
    if (clamped == m_progress) {
        return;
    }
    m_progress = clamped;
    update();
    if (QAccessible::isActive()) {
        QAccessibleEvent event(this, QAccessible::DescriptionChanged);
        QAccessible::updateAccessibility(&event);
    }
}

void BudgetBar::setDark(bool dark)
{
    if (dark == m_dark) {
        return;
    }
    m_dark = dark;
    update();
}

QString BudgetBar::valueText() const
{
    // The cast drops the fraction, so 0.999 reads as 99 and 100 appears only at the full limit.
    return QString::number(static_cast<int>(m_progress * 100)) +
           QStringLiteral(" percent of the daily limit");
}

QRectF BudgetBar::fillRect() const
{
    const qreal full = width();
    // At a width of 160, a share of 0.45 fills 72 and a share of 0 fills the stub's 8. The outer
    // min matters when the widget is narrower than the stub: at width 5 the fill is 5.
    const qreal filled = std::min(full, std::max<qreal>(stubWidth, m_progress * full));
    return {0, 0, filled, static_cast<qreal>(height())};
}

void BudgetBar::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const qreal radius = height() / 2.0;
    QColor track = m_dark ? QColor(Qt::white) : Brand::ink();
    track.setAlphaF(m_dark ? 0.15f : 0.12f);
    painter.setBrush(track);
    painter.drawRoundedRect(QRectF(rect()), radius, radius);
    painter.setBrush(m_progress >= warningShare ? Brand::redFill() : Brand::green());
    painter.drawRoundedRect(fillRect(), radius, radius);
}

} // namespace tarnwell::ui
