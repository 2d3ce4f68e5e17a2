#include "ui/shell/SidebarItem.h"

#include "ui/theme/Brand.h"
#include "ui/theme/Symbols.h"
#include "ui/theme/Typeface.h"
#include "ui/widgets/Accessibility.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QKeySequence>
#include <QPainter>

namespace tarnwell::ui {

namespace {

constexpr int horizontalPadding = 10;
constexpr int verticalPadding = 8;
constexpr int symbolColumn = 18;
constexpr int spacing = 10;

QString sectionHint(uimodel::DashboardSection section)
{
    return sectionShortcut(section).toString(QKeySequence::NativeText);
}

} // namespace

QKeySequence sectionShortcut(uimodel::DashboardSection section)
{
    return QKeySequence::fromString(QStringLiteral("Ctrl+") + QString::fromUtf8(uimodel::info(section).key),
                                    QKeySequence::PortableText);
}

SidebarItem::SidebarItem(uimodel::DashboardSection section, QWidget* parent)
    : QAbstractButton(parent), m_section(section)
{
    installAccessibility();
    setText(QString::fromUtf8(uimodel::title(section)));
    // A button that is selected, not a check box that is checked.
    setAccessibleSelected(this, false);
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setFont(Typeface::strong(13));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setToolTip(QStringLiteral("%1 (%2)").arg(text(), sectionHint(section)));
}

void SidebarItem::setSelected(bool selected)
{
    m_selected = selected;
    setAccessibleSelected(this, selected);
    update();
}

void SidebarItem::setAlert(bool alert)
{
    if (alert == m_alert) {
        return;
    }
    m_alert = alert;
    setAccessibleDescription(alert ? QStringLiteral("Needs attention") : QString());
    update();
}

void SidebarItem::setCompact(bool compact)
{
    if (compact == m_compact) {
        return;
    }
    m_compact = compact;
    updateGeometry();
    update();
}

QString SidebarItem::hint() const
{
    return m_compact ? QString() : sectionHint(m_section);
}

bool SidebarItem::hintShown() const
{
    return !m_compact && (m_selected || underMouse());
}

QSize SidebarItem::sizeHint() const
{
    if (!m_measures || m_measures->text != text() || m_measures->font != font()) {
        const QFontMetricsF metrics(font());
        m_measures = Measures{text(), font(), static_cast<int>(std::ceil(metrics.height())),
                              static_cast<int>(metrics.horizontalAdvance(text())),
                              QFontMetrics(Typeface::caption(11)).horizontalAdvance(sectionHint(m_section))};
    }
    int width = horizontalPadding * 2 + symbolColumn + spacing + m_measures->textWidth;
    if (!m_compact) {
        width += spacing + m_measures->hintWidth;
    }
    return {width, m_measures->lineHeight + verticalPadding * 2};
}

QSize SidebarItem::minimumSizeHint() const
{
    return {horizontalPadding * 2 + symbolColumn, sizeHint().height()};
}

void SidebarItem::paintBackground(QPainter& painter, const QRectF& bounds, bool selected, bool hovered,
                                  bool focused)
{
    painter.save();
    if (selected || hovered) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(selected ? Brand::sidebarSelected() : Brand::sidebarHover());
        painter.drawRoundedRect(bounds, 7, 7);
    }
    if (focused) {
        // Stronger on the selected fill, which is darker than the sidebar.
        QColor ring = Brand::red();
        ring.setAlphaF(selected ? 0.8f : 0.45f);
        painter.setPen(QPen(ring, 1.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(bounds.adjusted(1, 1, -1, -1), 6, 6);
    }
    painter.restore();
}

void SidebarItem::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    const bool hovered = underMouse();
    const QRectF bounds(rect());
    paintBackground(painter, bounds, m_selected, hovered, hasFocus());

    qreal x = horizontalPadding;
    const qreal centerY = bounds.center().y();
    Symbols::paint(painter, QRectF(x, centerY - 9, symbolColumn, 18), uimodel::symbol(m_section),
                   m_selected ? Brand::red() : Brand::muted(), 13);
    x += symbolColumn + spacing;

    qreal right = bounds.right() - horizontalPadding;
    const QString hintText = hint();
    if (!hintText.isEmpty()) {
        const QFont hintFont = Typeface::caption(11);
        const QFontMetricsF hintMetrics(hintFont);
        const qreal hintWidth = hintMetrics.horizontalAdvance(hintText);
        if (hintShown()) {
            painter.setFont(hintFont);
            painter.setPen(Brand::muted());
            painter.drawText(
                QPointF(right - hintWidth, centerY - hintMetrics.height() / 2 + hintMetrics.ascent()),
                hintText);
        }
        // The hint keeps its room while invisible.
        right -= hintWidth + spacing;
    }
    if (m_alert) {
        const qreal box = 16;
        Symbols::paint(painter, QRectF(right - box, centerY - box / 2, box, box),
                       "exclamationmark.circle.fill", Brand::red(), 13);
        right -= box + spacing;
    }

    const QFontMetricsF metrics(font());
    const QString title = metrics.elidedText(text(), Qt::ElideRight, std::max<qreal>(0, right - x));
    painter.setFont(font());
    painter.setPen(m_selected ? Brand::red() : Brand::ink());
    painter.drawText(QPointF(x, centerY - metrics.height() / 2 + metrics.ascent()), title);
}

bool SidebarItem::event(QEvent* event)
{
    if (event->type() == QEvent::HoverEnter || event->type() == QEvent::HoverLeave) {
        update();
    }
    return QAbstractButton::event(event);
}

} // namespace tarnwell::ui
