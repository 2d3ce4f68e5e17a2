#pragma once
// A time-of-day field (hour and minute) in the look of the dashboard: a rounded outlined box, no
// stepper buttons; the arrow keys step the section under the caret. The wheel never changes the
// time: it passes on to the page, which scrolls, so scrolling a page past the field cannot move a
// shift by accident. It holds a time of day,
// never a date, so a time such as 02:30 stays 02:30 also on a day whose clock skips that hour.
//
// A typed time counts when it is confirmed (Return, Tab, or leaving the field); stepping counts at
// once. A click in the hour, the minutes or AM/PM selects that part, so typing replaces it. With
// the whole text selected (or a selection across the parts) the field takes a whole time as typed,
// such as "3:00 PM", and reads it only when it is confirmed; a time it cannot read is reported
// through timeUnreadable and the field shows its time again. Tab leaves the field rather than
// moving between its parts (the arrow keys do that). The field keeps Return and Escape to itself:
// Return confirms the typing and Escape puts back the time it showed before, and neither reaches
// the page's default or cancel action.

#include "ui-model/LocaleInfo.h"

#include <QTimeEdit>
#include <optional>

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
    // A typed time: the field's own format (AM/PM in any case, with or without the space before
    // it) or, where the field shows a 12-hour clock, a 24-hour time that cannot be mistaken for
    // one of it (15:00, 0:30). Nothing for anything else.
    [[nodiscard]] std::optional<QTime> readTime(const QString& text) const;
    // A time as the field writes it, for showing how to type one ("3:00 PM").
    [[nodiscard]] QString example() const;

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override { return sizeHint(); }

signals:
    // A confirmed typing that is no time; `typed` is the text as typed, trimmed.
    void timeUnreadable(const QString& typed);
    // A confirmed typing was read (and set, when it differs), or the typing was given up.
    void typingSettled();

protected:
    [[nodiscard]] QValidator::State validate(QString& input, int& pos) const override;
    bool focusNextPrevChild(bool next) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void applyColors();
    // Reads and sets what was typed; false when it could not be read (the held time shows again).
    bool confirmTyping();
    // Whether a key starts typing a whole time: a character or a deletion over a selection that
    // takes in more than one part (or over an empty field).
    [[nodiscard]] bool startsWholeTime(const QKeyEvent* event) const;

    // Typing a whole time: the text is the user's until it is confirmed. QDateTimeEdit would read
    // it part by part on every move of the caret and put the held time back at the first part
    // that is not a time yet, so it does not see this typing.
    bool m_wholeTime = false;
    QString m_separator = QStringLiteral(":");
};

} // namespace tarnwell::ui
