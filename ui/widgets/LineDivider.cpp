/*
 * Fills a rectangle one pixel high with a single colour; the width comes from the layout, since
 * the size policy expands only sideways.
 */
#include "ui/widgets/LineDivider.h"

#include "ui/theme/Brand.h"
#include "ui/widgets/Accessibility.h"

#include <QPainter>

namespace tarnwell::ui {

LineDivider::LineDivider(QWidget* parent) : QWidget(parent)
{
    installAccessibility();
    hideFromAccessibility(this);
    setFixedHeight(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void LineDivider::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    painter.fillRect(rect(), Brand::line());
}

} // namespace tarnwell::ui
