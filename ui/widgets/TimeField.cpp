#include "ui/widgets/TimeField.h"

#include "ui/theme/Brand.h"
#include "ui/theme/Typeface.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalBlocker>
#include <QWheelEvent>
#include <algorithm>

namespace tarnwell::ui {

namespace {

constexpr int fieldHeight = 32;
constexpr int textInset = 10;
constexpr qreal radius = 7;
// Longer than any time a person types; more is no time.
constexpr int longestTyped = 24;

Qt::KeyboardModifiers commandModifiers(const QKeyEvent* event)
{
    return event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
}

// A key that types a character.
bool typesText(const QKeyEvent* event)
{
    return commandModifiers(event) == Qt::NoModifier && !event->text().isEmpty() &&
           event->text().at(0).isPrint();
}

bool deletes(const QKeyEvent* event)
{
    return commandModifiers(event) == Qt::NoModifier &&
           (event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete);
}

// A key that moves the caret (or the selection) within the text.
bool movesCaret(const QKeyEvent* event)
{
    const int key = event->key();
    return key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Home || key == Qt::Key_End;
}

// A literal inside a date-time format: quoted, with quotes doubled.
QString literal(const std::string& text)
{
    if (text.empty()) {
        return {};
    }
    QString quoted = QString::fromStdString(text);
    quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

} // namespace

TimeField::TimeField(QWidget* parent) : QTimeEdit(parent)
{
    // Times of day only: a fixed zone without clock changes, so no time is ever skipped.
    setTimeSpec(Qt::UTC);
    setKeyboardTracking(false);
    setButtonSymbols(QAbstractSpinBox::NoButtons);
    setFrame(false);
    setCorrectionMode(QAbstractSpinBox::CorrectToPreviousValue);
    setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setFont(Typeface::body(13));
    setAttribute(Qt::WA_Hover);
    // A click or Tab focuses the field; a wheel passing over it on the way down the page does not
    // (a spin box takes the focus from the wheel by default).
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    lineEdit()->setTextMargins(textInset, 0, textInset, 0);
    setDisplayFormat(displayFormatFor(uimodel::LocaleInfo::enUS()));
    applyColors();
    // Clicks reach the text box inside, not the field.
    lineEdit()->installEventFilter(this);
    // Whatever shows the held time again (a new time, Escape, a refused reading) ends the typing.
    connect(lineEdit(), &QLineEdit::textChanged, this, [this] {
        if (!isEditing()) {
            m_wholeTime = false;
        }
    });
}

QString TimeField::displayFormatFor(const uimodel::LocaleInfo& locale)
{
    QString hour;
    if (locale.uses24HourClock) {
        hour = locale.hourDigits.value_or(2) == 1 ? QStringLiteral("H") : QStringLiteral("HH");
    } else {
        hour = locale.hourDigits.value_or(1) == 2 ? QStringLiteral("hh") : QStringLiteral("h");
    }
    QString time = hour + literal(locale.timeSeparator) + QStringLiteral("mm");
    if (!locale.uses24HourClock) {
        const QString spacing = literal(locale.amPmSpacing);
        time = locale.amPmPlace == uimodel::AmPmPlace::afterTime ? time + spacing + QStringLiteral("AP")
                                                                 : QStringLiteral("AP") + spacing + time;
    }
    return literal(locale.timePrefix) + time + literal(locale.timeSuffix);
}

void TimeField::setLocaleInfo(const uimodel::LocaleInfo& locale)
{
    m_separator = QString::fromStdString(locale.timeSeparator);
    const QString format = displayFormatFor(locale);
    if (format != displayFormat()) {
        setDisplayFormat(format);
        updateGeometry();
    }
}

bool TimeField::isEditing() const
{
    return lineEdit()->text() != textFromDateTime(dateTime());
}

std::optional<QTime> TimeField::readTime(const QString& text) const
{
    const QString typed = text.simplified();
    if (typed.isEmpty() || typed.size() > longestTyped) {
        return std::nullopt;
    }
    // The field's own reading first: what it shows, and what it accepts part by part.
    QString own = typed;
    int position = 0;
    if (QTimeEdit::validate(own, position) == QValidator::Acceptable && own == typed) {
        return dateTimeFromText(typed).time();
    }
    const QString format = displayFormat();
    const QString joinedFormat = QString(format).remove(QLatin1Char(' '));
    const QString joined = QString(typed).remove(QLatin1Char(' '));
    for (const auto& [candidate, pattern] : {std::pair{typed, format}, std::pair{joined, joinedFormat}}) {
        if (const QTime time = locale().toTime(candidate, pattern); time.isValid()) {
            return time;
        }
    }
    // A 24-hour time with one or two hour digits; on a 12-hour clock only one that cannot mean a
    // time of the other half of the day.
    QString separator = m_separator;
    separator.replace(QLatin1Char('\''), QStringLiteral("''"));
    const QString pattern = QStringLiteral("H'") + separator + QStringLiteral("'mm");
    const bool twelveHour = format.contains(QStringLiteral("AP"), Qt::CaseInsensitive);
    if (const QTime time = locale().toTime(typed, pattern);
        time.isValid() && (!twelveHour || time.hour() == 0 || time.hour() > 12)) {
        return time;
    }
    return std::nullopt;
}

QString TimeField::example() const
{
    return locale().toString(QTime(15, 0), displayFormat());
}

QSize TimeField::sizeHint() const
{
    // Room for the widest time the format writes, whatever time is shown now.
    const QFontMetrics metrics(font());
    const QString widest = locale().toString(QTime(22, 58), displayFormat());
    const int text =
        std::max(metrics.horizontalAdvance(widest), metrics.horizontalAdvance(QStringLiteral("00:00")));
    return {text + 2 * textInset + 8, fieldHeight};
}

QValidator::State TimeField::validate(QString& input, int& pos) const
{
    if (!m_wholeTime) {
        return QTimeEdit::validate(input, pos);
    }
    // A whole time is read once confirmed; until then any short text goes in as typed.
    return input.size() <= longestTyped ? QValidator::Intermediate : QValidator::Invalid;
}

bool TimeField::confirmTyping()
{
    m_wholeTime = false;
    if (!isEditing()) {
        return true;
    }
    const QString typed = lineEdit()->text().trimmed();
    const std::optional<QTime> read = readTime(typed);
    setTime(read.value_or(time()));
    if (isEditing()) {
        // The same time as held, written another way: shown the field's way.
        lineEdit()->setText(textFromDateTime(dateTime()));
    }
    if (read) {
        emit typingSettled();
        return true;
    }
    // Nothing typed is no time to complain about.
    if (!typed.isEmpty()) {
        emit timeUnreadable(typed);
    }
    return false;
}

bool TimeField::startsWholeTime(const QKeyEvent* event) const
{
    if (!typesText(event) && !deletes(event)) {
        return false;
    }
    const QLineEdit* edit = lineEdit();
    if (edit->text().isEmpty()) {
        return true;
    }
    // The parts are runs of letters or digits; a selection with anything between them spans parts.
    const QString selected = edit->selectedText();
    return std::any_of(selected.begin(), selected.end(), [](QChar c) { return !c.isLetterOrNumber(); });
}

bool TimeField::focusNextPrevChild(bool next)
{
    confirmTyping();
    // Tab leaves the field, as it leaves every other text box; QDateTimeEdit would move between
    // the hour, the minutes and AM/PM first, which the arrow keys do here.
    return QWidget::focusNextPrevChild(next); // NOLINT(bugprone-parent-virtual-call)
}

bool TimeField::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != lineEdit()) {
        return QTimeEdit::eventFilter(watched, event);
    }
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease: {
        const bool release = event->type() == QEvent::MouseButtonRelease;
        const bool left = static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton;
        if (m_wholeTime) {
            // The caret moves in the typed text without QDateTimeEdit reading it.
            const QSignalBlocker blocker(lineEdit());
            static_cast<QObject*>(lineEdit())->event(event);
            return true;
        }
        if (release && left) {
            static_cast<QObject*>(lineEdit())->event(event);
            // A click (not a drag) selects the part under it, so typing replaces that part.
            if (!lineEdit()->hasSelectedText() && currentSection() != QDateTimeEdit::NoSection) {
                setSelectedSection(currentSection());
            }
            return true;
        }
        break;
    }
    default:
        break;
    }
    return QTimeEdit::eventFilter(watched, event);
}

void TimeField::keyPressEvent(QKeyEvent* event)
{
    const auto modifiers = event->modifiers() & ~Qt::KeypadModifier;
    const int key = event->key();
    if (modifiers == Qt::NoModifier && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
        confirmTyping();
        {
            // The time is set; QDateTimeEdit would announce it once more on Return.
            const QSignalBlocker blocker(this);
            QTimeEdit::keyPressEvent(event);
        }
        emit editingFinished();
        // Confirming a time is all Return does here.
        event->accept();
        return;
    }
    if (modifiers == Qt::NoModifier && key == Qt::Key_Escape) {
        // Back to the time held; the page's cancel action stays out of it.
        m_wholeTime = false;
        setTime(time());
        selectAll();
        emit typingSettled();
        event->accept();
        return;
    }
    if (m_wholeTime &&
        (key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_PageUp || key == Qt::Key_PageDown)) {
        // Stepping starts from the typed time, when it reads as one.
        confirmTyping();
    }
    if (!m_wholeTime && startsWholeTime(event)) {
        m_wholeTime = true;
    }
    if (m_wholeTime && (typesText(event) || deletes(event) || movesCaret(event))) {
        // The text box edits; QDateTimeEdit, which listens to its signals, waits for Return or Tab.
        const QSignalBlocker blocker(lineEdit());
        QAbstractSpinBox::keyPressEvent(event); // NOLINT(bugprone-parent-virtual-call)
        return;
    }
    QTimeEdit::keyPressEvent(event);
}

void TimeField::wheelEvent(QWheelEvent* event)
{
    // Left to the page under the field.
    event->ignore();
}

void TimeField::paintEvent(QPaintEvent* /*event*/)
{
    // The field's own look; the line edit inside draws the text on top.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled()) {
        painter.setOpacity(0.45);
    }
    const QRectF bounds = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setBrush(Brand::paper());
    QColor border = Brand::line();
    qreal width = 1;
    if (hasFocus()) {
        border = Brand::red();
        border.setAlphaF(0.75f);
        width = 1.5;
    } else if (underMouse() && isEnabled()) {
        border = Brand::stepStroke();
    }
    painter.setPen(QPen(border, width));
    painter.drawRoundedRect(
        bounds.adjusted(width / 2 - 0.5, width / 2 - 0.5, 0.5 - width / 2, 0.5 - width / 2), radius, radius);
}

void TimeField::focusInEvent(QFocusEvent* event)
{
    QTimeEdit::focusInEvent(event);
    update();
}

void TimeField::focusOutEvent(QFocusEvent* event)
{
    // Leaving the field confirms what was typed, before QDateTimeEdit reads it part by part.
    confirmTyping();
    QTimeEdit::focusOutEvent(event);
    update();
}

void TimeField::changeEvent(QEvent* event)
{
    QTimeEdit::changeEvent(event);
    if (event->type() == QEvent::EnabledChange) {
        update();
    }
}

void TimeField::applyColors()
{
    // The line edit paints its base behind the text; the field's fill is ours.
    QPalette transparentBase;
    transparentBase.setColor(QPalette::Base, Qt::transparent);
    setPalette(transparentBase);
}

} // namespace tarnwell::ui
