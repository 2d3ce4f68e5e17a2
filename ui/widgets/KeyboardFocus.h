#pragma once
// Focus rings follow the keyboard: a control draws its ring only while it holds focus that came
// by Tab, Backtab or a shortcut, never after a click. Focus that only steps away for a while (to
// the control's own pop-up, or to another window) comes back as it left: a picker opened with
// Space and closed with Escape shows its ring again. Controls that draw themselves derive from
// KeyboardFocus<QAbstractButton> (or another widget class) instead of the class itself and ask
// showsFocusRing() when painting.

#include <QApplication>
#include <QFocusEvent>
#include <QMouseEvent>

namespace tarnwell::ui {

// Set on the widget while it holds focus that came by the keyboard (false otherwise), for code
// that gives the focus back later and should show the ring again.
inline constexpr const char* keyboardFocusProperty = "tarnwellKeyboardFocus";

template <class Base> class KeyboardFocus : public Base
{
public:
    using Base::Base;

protected:
    [[nodiscard]] bool showsFocusRing() const { return this->hasFocus() && m_keyboardFocus; }

    void focusInEvent(QFocusEvent* event) override
    {
        const Qt::FocusReason reason = event->reason();
        if (!returns(reason)) {
            m_keyboardFocus = reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
                              reason == Qt::ShortcutFocusReason;
        }
        this->setProperty(keyboardFocusProperty, m_keyboardFocus);
        Base::focusInEvent(event);
    }

    void focusOutEvent(QFocusEvent* event) override
    {
        // A pop-up that opens takes the focus twice over (a combo box's list hands it on to its
        // view); it comes back once the pop-up closes.
        if (!returns(event->reason()) && QApplication::activePopupWidget() == nullptr) {
            m_keyboardFocus = false;
        }
        this->setProperty(keyboardFocusProperty, false);
        Base::focusOutEvent(event);
    }

    // A click on the control that has the focus already puts its ring away, as a click that
    // brings the focus would.
    void mousePressEvent(QMouseEvent* event) override
    {
        if (m_keyboardFocus) {
            m_keyboardFocus = false;
            this->setProperty(keyboardFocusProperty, false);
            this->update();
        }
        Base::mousePressEvent(event);
    }

private:
    // The focus leaves for a pop-up or another window and comes back to this control.
    [[nodiscard]] static bool returns(Qt::FocusReason reason)
    {
        return reason == Qt::PopupFocusReason || reason == Qt::ActiveWindowFocusReason;
    }

    bool m_keyboardFocus = false;
};

} // namespace tarnwell::ui
