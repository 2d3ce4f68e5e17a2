#include "ui/TimeField.h"

#include "ui/Brand.h"
#include "ui/Typeface.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QWheelEvent>

namespace tarnwell::ui {

namespace {

constexpr int fieldHeight = 32;
constexpr int textInset = 10;
constexpr qreal radius = 7;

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
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    lineEdit()->setTextMargins(textInset, 0, textInset, 0);
    setDisplayFormat(displayFormatFor(uimodel::LocaleInfo::enUS()));
    applyColors();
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

QSize TimeField::sizeHint() const
{
    // Room for the widest time the format writes, whatever time is shown now.
    const QFontMetrics metrics(font());
    const QString widest = locale().toString(QTime(22, 58), displayFormat());
    const int text =
        std::max(metrics.horizontalAdvance(widest), metrics.horizontalAdvance(QStringLiteral("00:00")));
    return {text + 2 * textInset + 8, fieldHeight};
}

void TimeField::keyPressEvent(QKeyEvent* event)
{
    const auto modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (modifiers == Qt::NoModifier && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        QTimeEdit::keyPressEvent(event);
        // Confirming a time is all Return does here.
        event->accept();
        return;
    }
    if (modifiers == Qt::NoModifier && event->key() == Qt::Key_Escape) {
        // Back to the time held; the page's cancel action stays out of it.
        setTime(time());
        selectAll();
        event->accept();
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
