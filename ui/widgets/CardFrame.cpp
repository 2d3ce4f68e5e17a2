/*
 * A static routine draws the card, and the widget's paintEvent calls it for its whole rectangle,
 * so other views get the same look.
 */
#include "ui/widgets/CardFrame.h"

#include "ui/theme/Brand.h"

#include <QPainter>

namespace tarnwell::ui {

CardFrame::CardFrame(QWidget* parent) : QWidget(parent) {}

void CardFrame::paint(QPainter& painter, const QRectF& rect, qreal radius)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Brand::card());
    painter.drawRoundedRect(rect, radius, radius);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Brand::line(), 1));
    // The pen straddles its path, so half a pixel inwards keeps the stroke inside.
    painter.drawRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), radius - 0.5, radius - 0.5);
    painter.restore();
}

void CardFrame::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    paint(painter, QRectF(rect()));
}

} // namespace tarnwell::ui
