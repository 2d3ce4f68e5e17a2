/*
 * Draws a switch whose checked state is changed by setOn() and not by the click itself. A click
 * leaves the state alone and emits the opposite as a request; the owner answers with setOn(),
 * which moves m_position between 0 and 1, at once or through the animation. Painting derives both
 * the knob's place and the track's colour from m_position, so the two stay in step during a slide.
 */
#include "ui/widgets/SwitchButton.h"

#include "ui/theme/Brand.h"
#include "ui/theme/Motion.h"

#include <QFocusEvent>
#include <QPainter>
#include <QVariantAnimation>
#include <cmath>

namespace tarnwell::ui {

namespace {

constexpr int trackWidth = 38;
constexpr int trackHeight = 22;
constexpr int knobInset = 2;
constexpr int focusMargin = 3; // room for the focus ring around the track

} // namespace

SwitchButton::SwitchButton(const QString& accessibleName, QWidget* parent)
    : KeyboardFocus(parent), m_slide(new QVariantAnimation(this))
{
    setCheckable(true);
    setAccessibleName(accessibleName);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_slide->setDuration(140);
    m_slide->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_slide, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_position = value.toReal();
        update();
    });
    // nextCheckState() leaves the state as it was, so isChecked() is still the old value here and
    // its opposite is what the user wants.
    connect(this, &QAbstractButton::clicked, this, [this] { emit switchRequested(!isChecked()); });
}

void SwitchButton::setOn(bool on)
{
    // A repeated value returns here and leaves a slide already under way to finish.
    if (on == isChecked()) {
        return;
    }
    // setChecked() does not emit clicked, so setting the state raises no new request.
    setChecked(on);
    const qreal target = on ? 1.0 : 0.0;
    m_slide->stop();
    if (Motion::enabled() && isVisible()) {
        // Starting from the current position lets a change of direction halfway go on from there
        // without a jump.
        m_slide->setStartValue(m_position);
        m_slide->setEndValue(target);
        m_slide->start();
    } else {
        m_position = target;
        update();
    }
}

QSize SwitchButton::sizeHint() const
{
    // The margin counts on both sides: 38 + 6 by 22 + 6 gives 44 by 28.
    return {trackWidth + 2 * focusMargin, trackHeight + 2 * focusMargin};
}

void SwitchButton::nextCheckState()
{
    // The owner sets the state from the saved value (see the file comment).
}

bool SwitchButton::hitButton(const QPoint& position) const
{
    // The margin around the track takes clicks too.
    return rect().contains(position);
}

void SwitchButton::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled()) {
        painter.setOpacity(0.45);
    }
    const QRectF track(focusMargin, (height() - trackHeight) / 2.0, trackWidth, trackHeight);
    const qreal radius = trackHeight / 2.0;

    // The track blends from the off colour to green as the knob travels.
    const QColor off = Brand::stepStroke();
    const QColor on = Brand::green();
    // Linear blend of one colour channel: from 200 to 100 at position 0.25 gives 175.
    const auto mix = [this](int a, int b) { return static_cast<int>(std::lround(a + (b - a) * m_position)); };
    QColor fill(mix(off.red(), on.red()), mix(off.green(), on.green()), mix(off.blue(), on.blue()));
    if (isDown()) {
        fill = fill.darker(110);
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(track, radius, radius);

    // The knob is 22 - 4 = 18 wide and travels 38 - 4 - 18 = 16, so its left edge goes from 5 to
    // 21 and keeps the same inset at both ends.
    const qreal knob = trackHeight - 2 * knobInset;
    const qreal travel = trackWidth - 2 * knobInset - knob;
    const QRectF knobRect(track.left() + knobInset + travel * m_position, track.top() + knobInset, knob,
                          knob);
    // A soft edge under the knob so it reads as raised on both tracks.
    painter.setBrush(QColor(40, 30, 20, 40));
    painter.drawEllipse(knobRect.translated(0, 0.75));
    painter.setBrush(Brand::dynamic(0xFFFCF5, 0xF4E8D0));
    painter.drawEllipse(knobRect);

    if (showsFocusRing()) {
        painter.setOpacity(1.0);
        QColor ring = Brand::red();
        ring.setAlphaF(0.55f);
        painter.setPen(QPen(ring, 2));
        painter.setBrush(Qt::NoBrush);
        // The ring's line is centred 2 pixels outside the track and is 2 wide, so it reaches 3
        // pixels out, which is all of focusMargin. A larger ring needs a larger margin.
        const QRectF around = track.adjusted(-2, -2, 2, 2);
        painter.drawRoundedRect(around, radius + 2, radius + 2);
    }
}

} // namespace tarnwell::ui
