/*
 * Draws a named picture into a box, optionally grey or faded, and falls back to a raised-hand
 * symbol when no image comes back. The widget holds just the name, grey flag and opacity, and its
 * setters schedule a repaint; paint takes all of these as arguments and reads no member.
 */
#include "ui/ArtImage.h"

#include "ui/Accessibility.h"
#include "ui/Brand.h"
#include "ui/QuorinResources.h"
#include "ui/Symbols.h"

#include <QPainter>
#include <cmath>

namespace tarnwell::ui {

ArtImage::ArtImage(const QString& name, QWidget* parent) : QWidget(parent), m_name(name)
{
    installAccessibility();
    hideFromAccessibility(this);
}

void ArtImage::setName(const QString& name)
{
    if (name == m_name) {
        return;
    }
    m_name = name;
    update();
}

void ArtImage::setGrey(bool grey)
{
    if (grey == m_grey) {
        return;
    }
    m_grey = grey;
    update();
}

void ArtImage::setOpacity(qreal opacity)
{
    m_opacity = opacity;
    update();
}

void ArtImage::paint(QPainter& painter, const QRectF& box, const QString& name, bool grey, qreal opacity)
{
    if (box.isEmpty()) {
        return;
    }
    const qreal ratio = painter.device() != nullptr ? painter.device()->devicePixelRatioF() : 1.0;
    // The image is requested in device pixels so that it stays sharp on scaled screens, rounded
    // up: a side of 33 at ratio 1.5 is 49.5 and asks for 50.
    const QSize pixels(static_cast<int>(std::ceil(box.width() * ratio)),
                       static_cast<int>(std::ceil(box.height() * ratio)));
    const QImage image = QuorinResources::artImage(name, pixels, grey);
    painter.save();
    // Multiplied, so a fade already set on the painter still counts; the restore below gives the
    // caller its own value back.
    painter.setOpacity(painter.opacity() * opacity);
    if (!image.isNull()) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(box, image);
    } else {
        // The symbol fills the smaller side, like a picture scaled to fit.
        const qreal side = std::min(box.width(), box.height());
        QColor color = Brand::red();
        if (grey) {
            const int value = qGray(color.rgb());
            color = QColor(value, value, value);
        }
        Symbols::paint(painter, box, "hand.raised.fill", color, static_cast<int>(side * 0.8));
    }
    painter.restore();
}

void ArtImage::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    paint(painter, QRectF(rect()), m_name, m_grey, m_opacity);
}

} // namespace tarnwell::ui
