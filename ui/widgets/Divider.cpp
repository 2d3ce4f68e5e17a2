/*
 * Fills its whole rectangle with the colour chosen at construction; the fixed height makes that a
 * line, and the layout stretches it across.
 */
#include "ui/widgets/Divider.h"

#include "ui/widgets/Accessibility.h"

#include <QPainter>

namespace tarnwell::ui {

Divider::Divider(QWidget* parent, BrandColor color) : QWidget(parent), m_color(color)
{
    installAccessibility();
    hideFromAccessibility(this);
    setFixedHeight(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void Divider::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    painter.fillRect(rect(), Brand::color(m_color));
}

} // namespace tarnwell::ui
