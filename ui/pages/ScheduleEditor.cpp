/*
 * Turns what the user does in the cards into saved schedules and shows the saved schedule back in
 * the controls. Control signals run into write, which fetches the current schedule, lets a small
 * lambda change it and hands the result to saveSchedule. In the other direction setModel keeps the
 * snapshot and showSchedule puts its values into the controls. The two directions meet in the time
 * fields, where signals are blocked while a saved time is shown and unconfirmed typing may be left
 * alone.
 */
#include "ui/pages/ScheduleEditor.h"

#include "ui-model/SchedulePresets.h"
#include "ui/pages/ScheduleCard.h"
#include "ui/theme/Typeface.h"
#include "ui/widgets/DayPicker.h"
#include "ui/widgets/PresetPicker.h"
#include "ui/widgets/QuorinButton.h"
#include "ui/widgets/SymbolView.h"
#include "ui/widgets/TextLabel.h"
#include "ui/widgets/TimeField.h"

#include <QAccessible>
#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>
#include <cstdio>

namespace tarnwell::ui {

namespace {

using core::QuorinSchedule;

// The title of a control, shown before it.
TextLabel* fieldTitle(const QString& text, QWidget* parent)
{
    auto* label = new TextLabel(text, Typeface::body(13), BrandColor::ink, parent);
    // The fixed width keeps the title at its size hint, so spare width goes to the stretch at the
    // end of the row instead of opening a gap before the control.
    label->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    return label;
}

// A title and its control side by side, 8 apart, as one item of a row.
QHBoxLayout* titled(TextLabel* title, QWidget* control)
{
    auto* pair = new QHBoxLayout;
    pair->setContentsMargins(0, 0, 0, 0);
    pair->setSpacing(8);
    pair->addWidget(title, 0, Qt::AlignVCenter);
    pair->addWidget(control, 0, Qt::AlignVCenter);
    return pair;
}

// The time held by a field for a saved text: minutes after midnight as the schedule reads them
// (unreadable text is midnight), folded into one day.
QTime timeOf(const std::string& text)
{
    constexpr std::int64_t day = std::int64_t{24} * 60;
    // The remainder of a negative number is negative in C++, so a day is added before the second
    // remainder: -30 becomes 1410, which is 23:30, and 1440 becomes 0, which is midnight. Without
    // the fold QTime would be invalid for such values.
    const std::int64_t minute = ((QuorinSchedule::minute(text) % day) + day) % day;
    return {static_cast<int>(minute / 60), static_cast<int>(minute % 60)};
}

} // namespace

// Members are initialised in the order the header declares them, and later ones use earlier ones:
// controls take their card's content() as parent, and m_timeErrorText takes m_timeError. A card
// must therefore stay declared before its controls. Qt's parent ownership deletes all these
// widgets with the editor.
ScheduleEditor::ScheduleEditor(bool showsPreset, std::function<QuorinSchedule()> currentSchedule,
                               QWidget* parent)
    : QWidget(parent), m_currentSchedule(std::move(currentSchedule)),
      m_working(new ScheduleCard(QStringLiteral("Working hours"), "clock",
                                 QStringLiteral("Limit working hours"), this)),
      m_days(new DayPicker(m_working->content())), m_start(new TimeField(m_working->content())),
      m_end(new TimeField(m_working->content())), m_timeError(new QWidget(m_working->content())),
      m_timeErrorText(new TextLabel(QString(), Typeface::caption(12), BrandColor::red, m_timeError)),
      m_shiftNote(new TextLabel(QString(), Typeface::caption(12), BrandColor::muted, m_working->content())),
      m_noDays(new QWidget(m_working->content())),
      m_limit(new ScheduleCard(QStringLiteral("Daily limit"), "hourglass",
                               QStringLiteral("Limit agent time per day"), this)),
      m_dailyLimit(new PresetPicker(QStringLiteral("Agent time per day"),
                                    uimodel::SchedulePresets::dailyLimit, PresetPicker::Unit::longForm,
                                    m_limit->content())),
      m_breaks(new ScheduleCard(QStringLiteral("Breaks"), "cup.and.saucer", QStringLiteral("Require breaks"),
                                this)),
      m_breakEvery(new PresetPicker(QStringLiteral("Every"), uimodel::SchedulePresets::breakEvery,
                                    PresetPicker::Unit::longForm, m_breaks->content())),
      m_breakLength(new PresetPicker(QStringLiteral("For"), uimodel::SchedulePresets::breakLength,
                                     PresetPicker::Unit::shortForm, m_breaks->content()))
{
    setMaximumWidth(maximumWidth);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);

    // Working hours: the days, the start and end, the note on the shift, the empty-days warning.
    {
        // The card leaves its container without a layout, so each block here installs one.
        auto* content = new QVBoxLayout(m_working->content());
        content->setContentsMargins(0, 0, 0, 0);
        content->setSpacing(14);
        content->addWidget(m_days);
        m_start->setAccessibleName(QStringLiteral("Start"));
        m_end->setAccessibleName(QStringLiteral("End"));
        auto* times = new QHBoxLayout;
        times->setContentsMargins(0, 0, 0, 0);
        times->setSpacing(20);
        times->addLayout(titled(fieldTitle(QStringLiteral("Start"), m_working->content()), m_start));
        times->addLayout(titled(fieldTitle(QStringLiteral("End"), m_working->content()), m_end));
        times->addStretch(1);
        content->addLayout(times);
        // A typed time that could not be read, in the red of the empty-days warning.
        m_timeError->setObjectName(QStringLiteral("timeError"));
        auto* error = new QHBoxLayout(m_timeError);
        error->setContentsMargins(0, 0, 0, 0);
        error->setSpacing(6);
        error->addWidget(new SymbolView("exclamationmark.triangle.fill", 12, BrandColor::red, m_timeError), 0,
                         Qt::AlignTop);
        m_timeErrorText->setWordWrap(true);
        error->addWidget(m_timeErrorText, 1, Qt::AlignVCenter);
        // Hidden explicitly, so the line stays hidden when switching the card on shows the
        // container around it.
        m_timeError->hide();
        content->addWidget(m_timeError);
        m_shiftNote->setWordWrap(true);
        content->addWidget(m_shiftNote);
        auto* warning = new QHBoxLayout(m_noDays);
        warning->setContentsMargins(0, 0, 0, 0);
        warning->setSpacing(6);
        warning->addWidget(new SymbolView("exclamationmark.triangle.fill", 12, BrandColor::red, m_noDays), 0,
                           Qt::AlignVCenter);
        auto* warningText = new TextLabel(QStringLiteral("No days selected, so new requests stay blocked."),
                                          Typeface::caption(12), BrandColor::red, m_noDays);
        warningText->setWordWrap(true);
        warning->addWidget(warningText, 1, Qt::AlignVCenter);
        content->addWidget(m_noDays);
    }
    column->addWidget(m_working);

    // Daily limit.
    {
        auto* content = new QHBoxLayout(m_limit->content());
        content->setContentsMargins(0, 0, 0, 0);
        content->addLayout(
            titled(fieldTitle(QStringLiteral("Agent time per day"), m_limit->content()), m_dailyLimit));
        content->addStretch(1);
    }
    column->addWidget(m_limit);

    // Breaks: how often and how long.
    {
        auto* content = new QHBoxLayout(m_breaks->content());
        content->setContentsMargins(0, 0, 0, 0);
        content->setSpacing(20);
        content->addLayout(titled(fieldTitle(QStringLiteral("Every"), m_breaks->content()), m_breakEvery));
        content->addLayout(titled(fieldTitle(QStringLiteral("For"), m_breaks->content()), m_breakLength));
        content->addStretch(1);
    }
    column->addWidget(m_breaks);

    if (showsPreset) {
        auto* row = new QHBoxLayout;
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(12);
        m_presetButton =
            new QuorinButton(QuorinButton::Style::secondary, QStringLiteral("Use the balanced preset"), this);
        row->addWidget(m_presetButton, 0, Qt::AlignVCenter);
        auto* explanation = new TextLabel(
            QStringLiteral("Weekdays 9 AM–6 PM, a 4-hour budget and a 10-minute break every hour."),
            Typeface::caption(12), BrandColor::muted, this);
        explanation->setWordWrap(true);
        row->addWidget(explanation, 1, Qt::AlignVCenter);
        column->addLayout(row);
        // Unlike the other controls, this replaces the whole schedule, with the current one as the
        // preset's input. The explanation above spells out the preset's figures as plain text, so
        // the two have to be changed together.
        connect(m_presetButton, &QAbstractButton::clicked, this, [this] {
            write([](QuorinSchedule& schedule) { schedule = uimodel::SchedulePresets::balanced(schedule); });
        });
    }

    // A switch changes only its enabled flag; the times, days and minutes of its card stay in the
    // schedule for when it is switched on again.
    connect(m_working, &ScheduleCard::switchRequested, this,
            [this](bool on) { write([on](QuorinSchedule& schedule) { schedule.workingEnabled = on; }); });
    connect(m_limit, &ScheduleCard::switchRequested, this,
            [this](bool on) { write([on](QuorinSchedule& schedule) { schedule.limitEnabled = on; }); });
    connect(m_breaks, &ScheduleCard::switchRequested, this,
            [this](bool on) { write([on](QuorinSchedule& schedule) { schedule.breaksEnabled = on; }); });
    // The day is toggled in the schedule that write passes in, not in the days the picker shows,
    // so a press builds on the latest saved set.
    connect(m_days, &DayPicker::dayPressed, this, [this](int day) {
        write([day](QuorinSchedule& schedule) { schedule.days = DayPicker::toggled(schedule.days, day); });
    });
    connect(m_start, &QTimeEdit::timeChanged, this, [this](const QTime& time) { writeTime(true, time); });
    connect(m_end, &QTimeEdit::timeChanged, this, [this](const QTime& time) { writeTime(false, time); });
    // Both fields share one error line, and m_errorField tells whose it is. If the start could not
    // be read, settling the end leaves the message up; only the start settling removes it.
    for (TimeField* field : {m_start, m_end}) {
        connect(field, &TimeField::timeUnreadable, this,
                [this, field](const QString& typed) { showUnreadable(field, typed); });
        connect(field, &TimeField::typingSettled, this, [this, field] {
            if (m_errorField == field) {
                m_errorField = nullptr;
                m_timeError->hide();
            }
        });
    }
    connect(m_dailyLimit, &PresetPicker::minutesRequested, this, [this](double minutes) {
        write([minutes](QuorinSchedule& schedule) { schedule.dailyLimit = minutes; });
    });
    connect(m_breakEvery, &PresetPicker::minutesRequested, this, [this](double minutes) {
        write([minutes](QuorinSchedule& schedule) { schedule.breakEvery = minutes; });
    });
    connect(m_breakLength, &PresetPicker::minutesRequested, this, [this](double minutes) {
        write([minutes](QuorinSchedule& schedule) { schedule.breakLength = minutes; });
    });

    // Shows the default model's schedule, so that card visibility, note and warning agree with
    // each other before the first setModel.
    showSchedule();
}

void ScheduleEditor::setModel(const uimodel::DashboardModel& model, const uimodel::DashboardActions& actions)
{
    // Kept as a member because showSchedule reads it, not only below but also later from the timer
    // in write.
    m_model = model;
    m_actions = actions;
    m_start->setLocaleInfo(model.locale);
    m_end->setLocaleInfo(model.locale);
    showSchedule();
}

QSize ScheduleEditor::sizeHint() const
{
    return {maximumWidth, QWidget::sizeHint().height()};
}

QString ScheduleEditor::shiftNote(const QuorinSchedule& schedule)
{
    // 09:00 to 18:00 compares 540 with 1080 and is a day shift; 22:00 to 06:00 compares 1320 with
    // 360 and is overnight. Equal times fail the strict comparison too and count as overnight.
    if (QuorinSchedule::minute(schedule.start) < QuorinSchedule::minute(schedule.end)) {
        return QStringLiteral("Shifts follow this computer’s time zone.");
    }
    return QStringLiteral("Overnight shift: it belongs to the day it starts, including its budget.");
}

std::string ScheduleEditor::timeText(int hour, int minute)
{
    // A time of day needs five characters and the terminator. The format ignores the display
    // locale, so the stored text is the same however the field shows it.
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d", hour, minute);
    return text;
}

void ScheduleEditor::write(const std::function<void(QuorinSchedule&)>& change)
{
    // m_model can lag behind the store until the next snapshot arrives, so a second quick change
    // built on it could undo the first. It serves only when no callback was given. The actions
    // come from setModel, which has to run before a control is used.
    QuorinSchedule schedule = m_currentSchedule ? m_currentSchedule() : m_model.schedule;
    change(schedule);
    m_actions.saveSchedule(schedule);
    // The store answers a saved change with a snapshot on the next turn of the event loop, before
    // this runs; a refused change gets none, and this puts the saved values back in the controls.
    QTimer::singleShot(0, this, [this] { showSchedule(); });
}

void ScheduleEditor::writeTime(bool start, const QTime& time)
{
    const std::string text = timeText(time.hour(), time.minute());
    // The parentheses make the conditional pick which member is assigned. Without them the
    // assignment would belong to the end alone, and a new start time would be dropped.
    write([start, text](QuorinSchedule& schedule) { (start ? schedule.start : schedule.end) = text; });
}

void ScheduleEditor::showUnreadable(TimeField* field, const QString& typed)
{
    // A later unreadable entry in the other field takes over the line, along with the right to
    // clear it.
    m_errorField = field;
    // All four values go into a single arg call, which replaces the markers in one pass. Typed
    // text such as “%2” is thus shown as typed; chained calls would treat it as a marker.
    m_timeErrorText->setText(
        QStringLiteral("Couldn’t read “%1” as a time, so the %2 stays at %3. Type it like %4.")
            .arg(typed, field == m_start ? QStringLiteral("start") : QStringLiteral("end"), field->text(),
                 field->example()));
    m_timeError->show();
    // The message appears without taking focus, so a screen reader has to be told about it by an
    // alert, sent once the line is visible.
    if (QAccessible::isActive()) {
        QAccessibleEvent event(m_timeErrorText, QAccessible::Alert);
        QAccessible::updateAccessibility(&event);
    }
}

void ScheduleEditor::showSchedule()
{
    const QuorinSchedule& schedule = m_model.schedule;
    m_working->setOn(schedule.workingEnabled);
    m_limit->setOn(schedule.limitEnabled);
    m_breaks->setOn(schedule.breaksEnabled);
    m_days->setDays(schedule.days);

    // The shown text is updated before the early return, so a new saved time counts as changed
    // just once. With 09:00 saved and shown, half-typed input survives a repeated snapshot; if the
    // saved time becomes 10:00, it is replaced. A field without pending typing is set even when
    // nothing changed, which is how a refused time returns to the saved one.
    const auto showTime = [](TimeField* field, const std::string& saved, std::string& shown) {
        const bool changed = saved != shown;
        shown = saved;
        // Typing that is not confirmed yet stays while the saved time is the same.
        if (field->hasFocus() && field->isEditing() && !changed) {
            return;
        }
        // setTime emits timeChanged, which leads to writeTime. Unblocked, showing a snapshot would
        // save again, and an unreadable saved text, shown as midnight, would be overwritten with
        // 00:00.
        const QSignalBlocker blocker(field);
        field->setTime(timeOf(saved));
    };
    showTime(m_start, schedule.start, m_shownStart);
    showTime(m_end, schedule.end, m_shownEnd);

    m_shiftNote->setText(shiftNote(schedule));
    // The warning sits inside the working hours container, so an empty set of days is reported
    // only while that card is on.
    m_noDays->setVisible(schedule.days.empty());
    m_dailyLimit->setMinutes(schedule.dailyLimit);
    m_breakEvery->setMinutes(schedule.breakEvery);
    m_breakLength->setMinutes(schedule.breakLength);
}

} // namespace tarnwell::ui
