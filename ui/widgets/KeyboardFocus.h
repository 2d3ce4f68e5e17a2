#pragma once
// Focus rings follow the keyboard: a control draws its ring only while it holds focus that came
// by Tab, Backtab or a shortcut, never after a click. Controls that draw themselves derive from
// KeyboardFocus<QAbstractButton> (or another widget class) instead of the class itself and ask
// showsFocusRing() when painting.

#include <QFocusEvent>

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
        m_keyboardFocus = reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
                          reason == Qt::ShortcutFocusReason;
        this->setProperty(keyboardFocusProperty, m_keyboardFocus);
        Base::focusInEvent(event);
    }

    void focusOutEvent(QFocusEvent* event) override
    {
        m_keyboardFocus = false;
        this->setProperty(keyboardFocusProperty, false);
        Base::focusOutEvent(event);
    }

private:
    bool m_keyboardFocus = false;
};

} // namespace tarnwell::ui
