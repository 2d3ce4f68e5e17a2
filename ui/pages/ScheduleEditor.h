#pragma once
// The form in which the user sets the agents' schedule, on the Schedule page and in the second
// onboarding step: three cards (working hours with the weekdays and the shift's start and end,
// the daily limit, the breaks), each with a switch that shows its controls only while it is on,
// and, when asked for, the balanced preset button. There is no Save button: every control
// writes its change at once through the saveSchedule action, one call per change, starting from
// the schedule the store holds at that moment and changing only that control's field. The store
// validates, saves and sends the next snapshot, which the controls then show; showing a snapshot
// never writes. The editor validates nothing itself.

#include "ui-model/Models.h"

#include <QWidget>
#include <array>
#include <functional>

namespace tarnwell::ui {

class DayPicker;
class PresetPicker;
class QuorinButton;
class ScheduleCard;
class SymbolView;
class TextLabel;
class TimeField;

class ScheduleEditor : public QWidget
{
    Q_OBJECT

public:
    static constexpr int maximumWidth = 640;

    // `currentSchedule` answers the store's schedule at the moment of a change; empty means the
    // last snapshot's (see PageContext::currentSchedule).
    ScheduleEditor(bool showsPreset, std::function<core::QuorinSchedule()> currentSchedule = {},
                   QWidget* parent = nullptr);

    // A new snapshot: the controls show its schedule. Writes nothing. A time field being typed
    // into keeps the typing unless the saved time itself changed.
    void setModel(const uimodel::DashboardModel& model, const uimodel::DashboardActions& actions);

    // As wide as it may be: a column that aligns it leading gives it up to its maximum width.
    [[nodiscard]] QSize sizeHint() const override;

    [[nodiscard]] ScheduleCard* workingCard() const { return m_working; }
    [[nodiscard]] ScheduleCard* limitCard() const { return m_limit; }
    [[nodiscard]] ScheduleCard* breaksCard() const { return m_breaks; }
    [[nodiscard]] DayPicker* dayPicker() const { return m_days; }
    [[nodiscard]] TimeField* startField() const { return m_start; }
    [[nodiscard]] TimeField* endField() const { return m_end; }
    // The line under the times that says a typed time could not be read (hidden otherwise).
    [[nodiscard]] QWidget* timeError() const { return m_timeError; }
    [[nodiscard]] TextLabel* timeErrorText() const { return m_timeErrorText; }
    [[nodiscard]] PresetPicker* dailyLimitPicker() const { return m_dailyLimit; }
    [[nodiscard]] PresetPicker* breakEveryPicker() const { return m_breakEvery; }
    [[nodiscard]] PresetPicker* breakLengthPicker() const { return m_breakLength; }
    // Null when the preset row is not shown.
    [[nodiscard]] QuorinButton* presetButton() const { return m_presetButton; }

    // The note under the times: the time-zone note, or the overnight note when the shift ends at
    // or before its start.
    [[nodiscard]] static QString shiftNote(const core::QuorinSchedule& schedule);
    // A time of day as the schedule stores it: "09:05".
    [[nodiscard]] static std::string timeText(int hour, int minute);

private:
    // Writes one change: the store's current schedule, changed by `change`.
    void write(const std::function<void(core::QuorinSchedule&)>& change);
    void writeTime(bool start, const QTime& time);
    // Says that what was typed into a field is no time and that the saved one stays.
    void showUnreadable(TimeField* field, const QString& typed);
    // Shows the last snapshot's schedule in every control.
    void showSchedule();

    std::function<core::QuorinSchedule()> m_currentSchedule;
    uimodel::DashboardModel m_model;
    uimodel::DashboardActions m_actions;
    // The saved start and end last shown, to tell a new saved time from a repeated snapshot.
    std::string m_shownStart;
    std::string m_shownEnd;

    ScheduleCard* m_working;
    DayPicker* m_days;
    TimeField* m_start;
    TimeField* m_end;
    QWidget* m_timeError;
    TextLabel* m_timeErrorText;
    // The field the error line speaks of.
    TimeField* m_errorField = nullptr;
    TextLabel* m_shiftNote;
    QWidget* m_noDays;
    ScheduleCard* m_limit;
    PresetPicker* m_dailyLimit;
    ScheduleCard* m_breaks;
    PresetPicker* m_breakEvery;
    PresetPicker* m_breakLength;
    QuorinButton* m_presetButton = nullptr;
};

} // namespace tarnwell::ui
