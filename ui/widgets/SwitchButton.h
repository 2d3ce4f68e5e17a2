#pragma once
// An on/off switch: a rounded track, Brand green when on and a warm grey when off, with a round
// knob that slides to the side of the state. It shows the state its owner sets and never flips
// itself: a click (or Space) asks for the opposite state through switchRequested, the owner
// saves the change, and the next snapshot sets the switch. So a switch never shows a setting
// that was not saved. It has no visible label; its accessible name says what it switches.

#include "ui/widgets/KeyboardFocus.h"

#include <QAbstractButton>

class QVariantAnimation;

namespace tarnwell::ui {

class SwitchButton : public KeyboardFocus<QAbstractButton>
{
    Q_OBJECT

public:
    explicit SwitchButton(const QString& accessibleName, QWidget* parent = nullptr);

    // The shown state; slides the knob when the switch is on screen and motion is on.
    void setOn(bool on);
    [[nodiscard]] bool isOn() const { return isChecked(); }

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override { return sizeHint(); }

signals:
    // The user asked for this state.
    void switchRequested(bool on);

protected:
    void paintEvent(QPaintEvent* event) override;
    void nextCheckState() override;
    [[nodiscard]] bool hitButton(const QPoint& position) const override;

private:
    QVariantAnimation* m_slide;
    qreal m_position = 0; // 0 off ... 1 on
};

} // namespace tarnwell::ui
