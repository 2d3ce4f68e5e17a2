/*
 * Paints a document through paintDocument into an off-screen image and copies that image to the
 * widget on each repaint. setDocument and setCornerRadius drop the image when the picture may
 * differ, and paintEvent builds it again when it is gone or no longer has the pixel size the
 * widget needs. The canvas's shape decides both the layout hints and the rectangle painted.
 */
#include "ui/sheets/DocumentPreview.h"

#include "ui/widgets/Accessibility.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace tarnwell::ui {

namespace {

// The largest 10 : 7 rectangle inside `area`, centred in it.
QRectF fitted(const QRectF& area)
{
    // The ratio is 0.7 and the tighter side wins: a 600 x 500 area gives min(600, 714.3) = 600
    // wide and 420 high, with 40 left free above and below.
    const qreal ratio = static_cast<qreal>(QuorinDocument::canvasHeight) / QuorinDocument::canvasWidth;
    const qreal width = std::min(area.width(), area.height() / ratio);
    const qreal height = width * ratio;
    return {area.left() + (area.width() - width) / 2, area.top() + (area.height() - height) / 2, width,
            height};
}

} // namespace

DocumentPreview::DocumentPreview(QWidget* parent) : QWidget(parent)
{
    installAccessibility();
    setAccessibleRole(this, QAccessible::Graphic);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setDocument(m_document);
}

void DocumentPreview::setDocument(const QuorinDocument& document)
{
    // A null cache never counts as the same, so the constructor's call with the default document
    // still sets the accessible name. The new document is stored even when the picture stays,
    // because document() has to return the latest values.
    const bool same = document.drawsSameAs(m_document) && !m_cache.isNull();
    m_document = document;
    if (same) {
        return;
    }
    m_cache = QImage();
    setAccessibleName(m_document.texts().join(QLatin1Char(' ')));
    update();
}

void DocumentPreview::setCornerRadius(qreal radius)
{
    m_cornerRadius = radius;
    m_cache = QImage();
    update();
}

int DocumentPreview::heightForWidth(int width) const
{
    return static_cast<int>(
        std::lround(width * static_cast<double>(QuorinDocument::canvasHeight) / QuorinDocument::canvasWidth));
}

QSize DocumentPreview::sizeHint() const
{
    return {QuorinDocument::canvasWidth / 2, QuorinDocument::canvasHeight / 2};
}

void DocumentPreview::paintEvent(QPaintEvent* /*event*/)
{
    const QRectF target = fitted(QRectF(rect()));
    if (target.isEmpty()) {
        return;
    }
    const qreal ratio = devicePixelRatioF();
    const QSize pixels(static_cast<int>(std::ceil(target.width() * ratio)),
                       static_cast<int>(std::ceil(target.height() * ratio)));
    // A null image measures 0 x 0, so a dropped cache fails this test too.
    if (m_cache.size() != pixels) {
        m_cache = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        m_cache.fill(Qt::transparent);
        QPainter painter(&m_cache);
        painter.scale(pixels.width() / static_cast<qreal>(QuorinDocument::canvasWidth),
                      pixels.height() / static_cast<qreal>(QuorinDocument::canvasHeight));
        paintDocument(painter, m_document);
        if (m_cornerRadius > 0) {
            // Rounded by clearing the corners with antialiasing (a clip path would cut them
            // jagged); a shadow effect on the widget then follows the rounded shape.
            painter.resetTransform();
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setCompositionMode(QPainter::CompositionMode_Clear);
            const QRectF all(QPointF(0, 0), QSizeF(pixels));
            QPainterPath corners;
            corners.addRect(all);
            QPainterPath rounded;
            rounded.addRoundedRect(all, m_cornerRadius * ratio, m_cornerRadius * ratio);
            painter.fillPath(corners.subtracted(rounded), Qt::black);
        }
        painter.end();
        // Set only after painting: with the ratio set earlier, the painter would apply it on top
        // of the scale above.
        m_cache.setDevicePixelRatio(ratio);
    }
    QPainter painter(this);
    painter.drawImage(target, m_cache);
}

} // namespace tarnwell::ui
