#pragma once
// Focus rings follow the keyboard: a control draws its ring only while it holds focus that came
// by Tab, Backtab or a shortcut, never after a click. Controls that draw themselves derive from
// KeyboardFocus<QAbstractButton> (or another widget class) instead of the class itself and ask
// showsFocusRing() when painting.

#include <QFocusEvent>

namespace tarnwell::ui {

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
        Base::focusInEvent(event);
    }

    void focusOutEvent(QFocusEvent* event) override
    {
        m_keyboardFocus = false;
        Base::focusOutEvent(event);
    }

private:
    bool m_keyboardFocus = false;
};

} // namespace tarnwell::ui
