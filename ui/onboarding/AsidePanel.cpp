/*
 * Fills the widget's whole rectangle on each repaint, without an outline and with smoothed
 * corners; the child widgets appear on top.
 */
#include "ui/onboarding/AsidePanel.h"

#include "ui/theme/Brand.h"

#include <QPainter>

namespace tarnwell::ui {

AsidePanel::AsidePanel(QWidget* parent) : QWidget(parent) {}

void AsidePanel::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Brand::aside());
    painter.drawRoundedRect(QRectF(rect()), 12, 12);
}

} // namespace tarnwell::ui
