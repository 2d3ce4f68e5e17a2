#pragma once
// A time-of-day field (hour and minute) in the look of the dashboard: a rounded outlined box, no
// stepper buttons; the arrow keys step the section under the caret. The wheel never changes the
// time: it passes on to the page, which scrolls, so scrolling a page past the field cannot move a
// shift by accident. It holds a time of day,
// never a date, so a time such as 02:30 stays 02:30 also on a day whose clock skips that hour.
//
// A typed time counts when it is confirmed (Return, or leaving the field); stepping counts at
// once. The field keeps Return and Escape to itself: Return confirms the typing and Escape puts
// back the time it showed before, and neither reaches the page's default or cancel action.

#include "ui-model/LocaleInfo.h"

#include <QTimeEdit>

namespace tarnwell::ui {

class TimeField : public QTimeEdit
{
    Q_OBJECT

public:
    explicit TimeField(QWidget* parent = nullptr);

    // Shows times the way the locale writes a short time (12- or 24-hour clock, hour digits,
    // separator, AM/PM before or after).
    void setLocaleInfo(const uimodel::LocaleInfo& locale);
    // The display format for a locale, for example "h:mm AP" or "HH:mm".
    [[nodiscard]] static QString displayFormatFor(const uimodel::LocaleInfo& locale);
    // Whether the text shown differs from the time held (typing not yet confirmed).
    [[nodiscard]] bool isEditing() const;

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void applyColors();
};

} // namespace tarnwell::ui
