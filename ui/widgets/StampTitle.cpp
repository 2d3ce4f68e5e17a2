#include "ui/widgets/StampTitle.h"

#include "ui/theme/Motion.h"

#include <QEasingCurve>
#include <QPainter>
#include <QVariantAnimation>
#include <algorithm>

namespace tarnwell::ui {

namespace {

constexpr qreal enlarged = 1.12;
// A spring that settles in about 0.42 s with a slight overshoot.
constexpr int stampDuration = 420;

} // namespace

StampTitle::StampTitle(const QFont& font, QWidget* parent)
    : TextLabel(QString(), font, BrandColor::ink, parent), m_animation(new QVariantAnimation(this))
{
    setHeading(true);
    setWordWrap(true);
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    m_animation->setDuration(stampDuration);
    QEasingCurve spring(QEasingCurve::OutBack);
    spring.setOvershoot(1.2);
    m_animation->setEasingCurve(spring);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_progress = value.toReal();
        update();
    });
}

void StampTitle::stamp()
{
    ++m_stampCount;
    m_animation->stop();
    if (!Motion::enabled()) {
        m_progress = 1.0;
        update();
        return;
    }
    m_progress = 0.0;
    update();
    m_animation->start();
}

void StampTitle::paintEvent(QPaintEvent* event)
{
    if (m_progress >= 1.0 && m_animation->state() != QAbstractAnimation::Running) {
        TextLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    // The spring overshoots past 1: the title dips just under its size and comes back, while the
    // opacity stays at full.
    const qreal scale = enlarged - (enlarged - 1.0) * m_progress;
    painter.setOpacity(std::clamp(m_progress, 0.0, 1.0));
    const qreal middle = height() / 2.0;
    painter.translate(0, middle);
    painter.scale(scale, scale);
    painter.translate(0, -middle);
    paintText(painter);
}

} // namespace tarnwell::ui
