#include "ui/theme/ArtImage.h"

#include "ui/theme/Brand.h"
#include "ui/theme/QuorinResources.h"
#include "ui/theme/Symbols.h"
#include "ui/widgets/Accessibility.h"

#include <QPainter>
#include <QTransform>
#include <algorithm>
#include <cmath>

namespace tarnwell::ui {

namespace {

// Qt hands the blending of an image of 96 rows or more to its GUI thread pool, whose threads it
// starts on first use: the window's first frame waited milliseconds for them. A picture shown at
// its own size on whole device pixels is drawn in bands of fewer rows, the same pixels blended on
// this thread; false when it is scaled or placed between pixels, where bands could show seams.
bool drawInBands(QPainter& painter, const QRectF& box, const QImage& image)
{
    constexpr int band = 64;
    if (image.height() < band * 3 / 2 || box.size() != QSizeF(image.size()) ||
        !qFuzzyCompare(image.devicePixelRatio(), 1.0)) {
        return false;
    }
    const QTransform& transform = painter.deviceTransform();
    const QPointF origin = transform.map(box.topLeft());
    if (transform.type() > QTransform::TxTranslate || origin != origin.toPoint()) {
        return false;
    }
    for (int top = 0; top < image.height(); top += band) {
        const int rows = std::min(band, image.height() - top);
        painter.drawImage(QPointF(box.left(), box.top() + top), image, QRect(0, top, image.width(), rows));
    }
    return true;
}

} // namespace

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
    const QSize pixels(static_cast<int>(std::ceil(box.width() * ratio)),
                       static_cast<int>(std::ceil(box.height() * ratio)));
    const QImage image = QuorinResources::artImage(name, pixels, grey);
    painter.save();
    painter.setOpacity(painter.opacity() * opacity);
    if (!image.isNull()) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        if (!drawInBands(painter, box, image)) {
            painter.drawImage(box, image);
        }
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
