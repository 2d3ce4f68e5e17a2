/*
 * Drives the schedule page with real clicks, keys and wheel turns, and checks both what it shows
 * and what it asks to save. A snapshot goes in through setModel(), the page fills its editor from
 * it, and a user's change comes out as a whole QuorinSchedule through the saveSchedule action,
 * which the fixture collects. Saving does not change what the page shows; a test has to hand the
 * result back with publish() before the controls follow. The order is therefore: adjust the model,
 * open the page, act, compare the collected schedules, and publish where the next step builds on
 * the change.
 */
#include "ui/pages/ScheduleView.h"

#include "UiTest.h"
#include "ui-model/SchedulePresets.h"
#include "ui/DashboardPages.h"
#include "ui/pages/ScheduleCard.h"
#include "ui/pages/ScheduleEditor.h"
#include "ui/widgets/DayPicker.h"
#include "ui/widgets/PresetPicker.h"
#include "ui/widgets/QuorinButton.h"
#include "ui/widgets/SwitchButton.h"
#include "ui/widgets/TimeField.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <cmath>
#include <map>

namespace tarnwell::core {
// Readable failures: the schedule's fields in file order.
void PrintTo(const QuorinSchedule& s, std::ostream* out)
{
    *out << "{working " << s.workingEnabled << " " << s.start << "-" << s.end << " days";
    // Days are printed in stored order with repeats kept, so a failure that is only about order or
    // a duplicate can be seen in the message.
    for (std::int64_t day : s.days) {
        *out << " " << day;
    }
    *out << " limit " << s.limitEnabled << " " << s.dailyLimit << " breaks " << s.breaksEnabled << " "
         << s.breakEvery << "/" << s.breakLength << " paused " << s.paused << " breakUntil " << s.breakUntil
         << " snoozeUntil " << s.snoozeUntil << " notifications " << s.notifications << "}";
}
} // namespace tarnwell::core

namespace tarnwell::testing {

using namespace tarnwell::ui;

namespace {

using core::QuorinSchedule;
using testing::UiTest;

// Holds one page, the snapshot it was last given and the schedules it asked to save. The save
// action only records, so a test decides when, or whether, a saved schedule comes back as a
// snapshot.
class ScheduleViewTest : public UiTest
{
protected:
    // Every schedule handed to saveSchedule, in order.
    std::vector<QuorinSchedule> saved;
    // Declared after the saved list and so destroyed before it; the action table given to the page
    // writes into that list.
    std::unique_ptr<ScheduleView> page;
    // Tests that need an unusual starting state change this before open(). Afterwards publish()
    // keeps its schedule equal to the last snapshot, so copies of it serve as the base for
    // expected values.
    uimodel::DashboardModel model = testing::baseModel();

    // Takes the stage's table and swaps in only the save entry. Each call builds a fresh table, so
    // a test can replace further entries in its own copy.
    uimodel::DashboardActions actions()
    {
        uimodel::DashboardActions table = stage.actions();
        table.saveSchedule = [this](const QuorinSchedule& schedule) { saved.push_back(schedule); };
        return table;
    }

    // Replaces an earlier page, which invalidates widget pointers taken from its editor. The model
    // goes in before the page is shown, so the first layout already has real values.
    ScheduleView& open(const PageContext& context)
    {
        page = std::make_unique<ScheduleView>(context);
        page->setModel(model, actions());
        showAt(page.get(), 900, 1000);
        return *page;
    }
    ScheduleView& open() { return open(stage.context()); }

    // A new snapshot, as the store sends after a save.
    void publish(const QuorinSchedule& schedule)
    {
        // The model is updated first, so that later tests of "what is saved" and the page start
        // from the same schedule. Settling afterwards lets pending layout and visibility changes
        // finish before anything is checked.
        model.schedule = schedule;
        page->setModel(model, actions());
        testing::settle();
    }

    // Needs an open page: the pointer is dereferenced without a check.
    ScheduleEditor& editor() const { return *page->editor(); }
};

// Measures the drawn pixels instead of the palette, because the style decides how the highlighted
// row is really painted.
TEST_F(ScheduleViewTest, ThePickersHighlightedChoiceReadsInBothAppearances)
{
    // The page is built anew in each round, after the appearance is set, so no colour from the
    // previous mode can linger in its widgets.
    for (ui::AppearanceMode mode : {ui::AppearanceMode::light, ui::AppearanceMode::dark}) {
        SCOPED_TRACE(mode == ui::AppearanceMode::dark ? "dark" : "light");
        testing::ScopedAppearance shown(mode);
        open();
        PresetPicker* picker = editor().dailyLimitPicker();
        picker->showPopup();
        testing::settle();
        QAbstractItemView* list = picker->view();
        ASSERT_TRUE(list->isVisible());
        // The current index is the saved choice. Without one, visualRect() is empty and the test
        // stops here instead of measuring a meaningless image.
        const QRect row = list->visualRect(list->currentIndex());
        ASSERT_FALSE(row.isEmpty());
        const QImage image = list->viewport()->grab(row).toImage();
        // The highlight: the most common colour in the row other than the list's own; the text:
        // what stands out most from it inside the highlight.
        const QRgb base = list->palette().color(QPalette::Base).rgb();
        // Keyed by exact colour, so each blended edge pixel of the text gets its own small count
        // while the flat fill gathers one large count.
        std::map<QRgb, int> counts;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                ++counts[image.pixel(x, y)];
            }
        }
        // The list's own background may fill more of the row than the highlight does, and would
        // then be taken for it. A row with no highlight and no text leaves the map empty, and the
        // next check stops before the maximum is dereferenced.
        counts.erase(base);
        ASSERT_FALSE(counts.empty());
        const QRgb fill = std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) {
                              return a.second < b.second;
                          })->first;
        // Grows to the bounding box of the fill's pixels. A default QRect is null, and uniting a
        // null rectangle with another gives the other, so the first match sets the box.
        QRect highlight;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (image.pixel(x, y) == fill) {
                    highlight |= QRect(x, y, 1, 1);
                }
            }
        }
        // Begins at the fill, then moves to whichever pixel contrasts more. Blended glyph edges
        // lie between text and fill, so the full-strength text colour wins over them.
        QColor text = QColor(fill);
        for (int y = highlight.top(); y <= highlight.bottom(); ++y) {
            for (int x = highlight.left(); x <= highlight.right(); ++x) {
                if (contrast(image.pixelColor(x, y), QColor(fill)) > contrast(text, QColor(fill))) {
                    text = image.pixelColor(x, y);
                }
            }
        }
        EXPECT_GE(contrast(QColor(fill), text), 4.5)
            << QColor(fill).name().toStdString() << " on " << text.name().toStdString();
        picker->hidePopup();
        // Taken down while this round's appearance still applies, since the scoped object ends
        // with the loop body.
        page.reset();
    }
}

// Compares the complete list of visible texts, so an extra label fails as surely as a missing or
// misplaced one. The values in the time fields and pickers are not part of that list and are
// checked separately below.
TEST_F(ScheduleViewTest, DefaultScheduleReadsInOrder)
{
    open();
    EXPECT_TRUE(dashboardPages().hasPage(uimodel::DashboardSection::schedule));
    const QStringList expected{
        "Your agreement",
        "When your agents may work, how much, and when they rest. Changes save automatically.",
        "Working hours",
        "M",
        "T",
        "W",
        "T",
        "F",
        "S",
        "S",
        "Start",
        "End",
        "Shifts follow this computer’s time zone.",
        "Daily limit",
        "Agent time per day",
        "Breaks",
        "Every",
        "For",
        "Use the balanced preset",
        "Weekdays 9 AM–6 PM, a 4-hour budget and a 10-minute break every hour.",
    };
    EXPECT_EQ(testing::visibleTexts(page.get()), expected);
    // Monday first, Sunday last, each named in full for assistive technology.
    const QStringList names{"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"};
    // The order table turns a screen position into a day number: position 0 is Monday, day 1, and
    // position 6 is Sunday, day 0. The first five positions are therefore the default working
    // days.
    for (std::size_t i = 0; i < DayPicker::order.size(); ++i) {
        QWidget* button = editor().dayPicker()->button(DayPicker::order[i]);
        EXPECT_EQ(button->accessibleName(), names[static_cast<int>(i)]);
        EXPECT_EQ(button->accessibleDescription(), i < 5 ? "Working day" : "Day off");
    }
    EXPECT_EQ(editor().startField()->time(), QTime(9, 0));
    EXPECT_EQ(editor().endField()->time(), QTime(22, 0));
    EXPECT_EQ(editor().startField()->text(), "9:00 AM");
    EXPECT_EQ(editor().dailyLimitPicker()->currentText(), "4h");
    EXPECT_EQ(editor().breakEveryPicker()->currentText(), "2h");
    EXPECT_EQ(editor().breakLengthPicker()->currentText(), "15 minutes");
    EXPECT_EQ(editor().workingCard()->switchButton()->accessibleName(), "Limit working hours");
    EXPECT_EQ(editor().limitCard()->switchButton()->accessibleName(), "Limit agent time per day");
    EXPECT_EQ(editor().breaksCard()->switchButton()->accessibleName(), "Require breaks");
    // The pickers are named by their titles; the choice is their value.
    const std::pair<PresetPicker*, std::pair<const char*, const char*>> pickers[] = {
        {editor().dailyLimitPicker(), {"Agent time per day", "4h"}},
        {editor().breakEveryPicker(), {"Every", "2h"}},
        {editor().breakLengthPicker(), {"For", "15 minutes"}}};
    // Name and value are read separately, since a screen reader announces both: a picker that put
    // "4h" in its name would lose its title.
    for (const auto& [picker, reads] : pickers) {
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(picker);
        ASSERT_NE(accessible, nullptr);
        EXPECT_EQ(accessible->role(), QAccessible::ComboBox);
        EXPECT_EQ(accessible->text(QAccessible::Name), QString::fromUtf8(reads.first));
        EXPECT_EQ(accessible->text(QAccessible::Value), QString::fromUtf8(reads.second));
    }
    // Filling the controls from the snapshot must not count as a change by the user.
    EXPECT_TRUE(saved.empty());
}

// Each row publishes a list of days, presses one button and compares the whole schedule, so a
// write that disturbed any other field would fail too.
TEST_F(ScheduleViewTest, DayButtonsWriteTheWholeScheduleWithTheNewDays)
{
    struct Row
    {
        // Day numbers as saved, which need not be sorted or free of repeats; the pressed value is
        // a day number too, not a screen position.
        std::vector<std::int64_t> days;
        int pressed;
        std::vector<std::int64_t> written;
    };
    // Adding a day also sorts the list: {5, 1} with 3 pressed gives {1, 3, 5}. Removing the last
    // remaining day is allowed, so {4} with 4 pressed gives an empty list.
    const Row rows[] = {
        {{1, 2, 3, 4, 5}, 0, {0, 1, 2, 3, 4, 5}}, // Sunday goes first in the list, last on screen
        {{1, 2, 3, 4, 5}, 3, {1, 2, 4, 5}},
        {{1, 1, 2}, 1, {2}}, // every occurrence goes
        {{5, 1}, 3, {1, 3, 5}},
        {{4}, 4, {}},
    };
    open();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.pressed);
        QuorinSchedule schedule = model.schedule;
        schedule.days = row.days;
        publish(schedule);
        // Drops the previous row's write, so that the count of one below speaks for this click
        // alone.
        saved.clear();
        QTest::mouseClick(editor().dayPicker()->button(row.pressed), Qt::LeftButton);
        ASSERT_EQ(saved.size(), 1u);
        QuorinSchedule expected = schedule;
        expected.days = row.written;
        EXPECT_EQ(saved.front(), expected);
        // The static function is checked with the same rows, which ties the button's result to the
        // rule it is meant to follow.
        EXPECT_EQ(DayPicker::toggled(row.days, row.pressed), row.written);
    }
}

// An empty list of days is a legal schedule. The page explains its effect and leaves it alone,
// without putting a day back.
TEST_F(ScheduleViewTest, NoWorkingDayShowsTheRedWarning)
{
    open();
    const QString warning = "No days selected, so new requests stay blocked.";
    EXPECT_FALSE(testing::visibleTexts(page.get()).contains(warning));
    QuorinSchedule schedule = model.schedule;
    schedule.days = {};
    publish(schedule);
    EXPECT_TRUE(testing::visibleTexts(page.get()).contains(warning));
    EXPECT_TRUE(saved.empty());
}

// Takes each card through off and on again, once by mouse and once by keyboard, with a snapshot
// after each step.
TEST_F(ScheduleViewTest, SwitchesWriteOnlyTheirFieldAndHideTheirControls)
{
    open();
    QuorinSchedule schedule = model.schedule;
    // Values that differ from the defaults, so that a switch which reset its card's settings
    // instead of only hiding them would be noticed.
    schedule.days = {0, 6};
    schedule.start = "07:15";
    schedule.dailyLimit = 90;
    publish(schedule);

    struct Row
    {
        ScheduleCard* card;
        // A pointer to the flag inside the schedule, so one loop can build the expected result for
        // three different fields.
        bool QuorinSchedule::*field;
    };
    // The card pointers stay good through the loop because publish() updates the same page and
    // does not rebuild it.
    const Row rows[] = {{editor().workingCard(), &QuorinSchedule::workingEnabled},
                        {editor().limitCard(), &QuorinSchedule::limitEnabled},
                        {editor().breaksCard(), &QuorinSchedule::breaksEnabled}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.card->titleLabel()->text().toStdString());
        saved.clear();
        EXPECT_TRUE(row.card->content()->isVisible());
        QTest::mouseClick(row.card->switchButton(), Qt::LeftButton);
        ASSERT_EQ(saved.size(), 1u);
        // The expected write is the published schedule with one flag cleared; days {0, 6}, start
        // 07:15 and the limit of 90 must come through unchanged.
        QuorinSchedule off = schedule;
        off.*row.field = false;
        EXPECT_EQ(saved.front(), off);
        // The switch shows what is saved, not what was clicked, until the snapshot says so.
        EXPECT_TRUE(row.card->switchButton()->isOn());

        publish(off);
        EXPECT_FALSE(row.card->switchButton()->isOn());
        EXPECT_FALSE(row.card->content()->isVisible());
        saved.clear();
        QTest::keyClick(row.card->switchButton(), Qt::Key_Space);
        ASSERT_EQ(saved.size(), 1u);
        // Turned on again, the hidden settings come back as they were saved.
        EXPECT_EQ(saved.front(), schedule);
        // Puts all three switches back on, so the next card starts from the same schedule as this
        // one did.
        publish(schedule);
        EXPECT_TRUE(row.card->content()->isVisible());
    }
    // After three rounds of hiding and showing, the controls must still hold the saved values.
    EXPECT_EQ(editor().dayPicker()->days(), (std::vector<std::int64_t>{0, 6}));
    EXPECT_EQ(editor().startField()->time(), QTime(7, 15));
    EXPECT_EQ(editor().dailyLimitPicker()->currentText(), "1h 30m");
}

// Shows how a saved value that is not a preset joins the list, and that stepping then moves to its
// neighbour.
TEST_F(ScheduleViewTest, PickersOfferThePresetsAndTheSavedValue)
{
    struct Row
    {
        // A getter and a field are stored as member pointers, so one loop serves three pickers;
        // both are applied to the object with the .* operator.
        PresetPicker* (ScheduleEditor::*picker)() const;
        double QuorinSchedule::*field;
        double value;
        QStringList choices;
        QString selected;
        double next; // what Down then writes
    };
    // 90 is no preset, so it is inserted in order between 1h and 2h, and Down writes 120. 240 is
    // one already and is not listed twice. 44.5 reads as "45m" and sits between 30m and 1h, so
    // Down writes 60.
    const Row rows[] = {
        {&ScheduleEditor::dailyLimitPicker,
         &QuorinSchedule::dailyLimit,
         90,
         {"1h", "1h 30m", "2h", "4h", "6h", "8h"},
         "1h 30m",
         120},
        {&ScheduleEditor::dailyLimitPicker,
         &QuorinSchedule::dailyLimit,
         240,
         {"1h", "2h", "4h", "6h", "8h"},
         "4h",
         360},
        {&ScheduleEditor::breakEveryPicker,
         &QuorinSchedule::breakEvery,
         44.5,
         {"30m", "45m", "1h", "2h", "3h"},
         "45m",
         60},
        {&ScheduleEditor::breakLengthPicker,
         &QuorinSchedule::breakLength,
         7,
         {"5 minutes", "7 minutes", "10 minutes", "15 minutes", "30 minutes"},
         "7 minutes",
         10},
    };
    open();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.selected.toStdString());
        // Starts from the previous row's snapshot, so an earlier field may keep its value. The
        // expected schedule is copied from the same one, which keeps the comparison exact.
        QuorinSchedule schedule = model.schedule;
        schedule.*row.field = row.value;
        publish(schedule);
        PresetPicker* picker = (editor().*row.picker)();
        EXPECT_EQ(picker->choiceTexts(), row.choices);
        EXPECT_EQ(picker->currentText(), row.selected);
        saved.clear();
        picker->setFocus();
        // With the pop-up closed, an arrow key changes the choice and saves at once; there is no
        // separate confirmation as there is for typed times.
        QTest::keyClick(picker, Qt::Key_Down);
        ASSERT_EQ(saved.size(), 1u);
        QuorinSchedule expected = schedule;
        expected.*row.field = row.next;
        EXPECT_EQ(saved.front(), expected);
    }
}

// A picker's pop-up takes the focus while it is open; closed with Escape, it gives the focus back as
// it found it: with the ring when the picker was reached by the keyboard, without after a click.
TEST_F(ScheduleViewTest, APickerKeepsItsFocusRingAcrossItsPopUp)
{
    ScheduleView& view = open();
    // Focus checks only hold in the active window, so the test waits for that before it gives the
    // picker any focus.
    view.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
    PresetPicker* picker = editor().dailyLimitPicker();
    for (const auto& [reason, ring] :
         {std::pair{Qt::TabFocusReason, true}, std::pair{Qt::MouseFocusReason, false}}) {
        SCOPED_TRACE(ring ? "keyboard" : "mouse");
        // A widget that already has the focus gets no new focus event, and the new reason would be
        // lost; clearing it first makes each round count.
        picker->clearFocus();
        picker->setFocus(reason);
        testing::settle();
        ASSERT_EQ(picker->property(keyboardFocusProperty).toBool(), ring);
        saved.clear();
        QTest::keyClick(picker, Qt::Key_Space);
        testing::settle();
        ASSERT_TRUE(picker->view()->isVisible());
        // Sent through the focus and not to the picker, since the open pop-up is what holds the
        // focus at this point.
        testing::pressOnFocus(Qt::Key_Escape);
        EXPECT_FALSE(picker->view()->isVisible());
        EXPECT_TRUE(picker->hasFocus());
        EXPECT_EQ(picker->property(keyboardFocusProperty).toBool(), ring);
        // Closing with Escape picks nothing, so not even the unchanged value is written.
        EXPECT_TRUE(saved.empty());
    }
    // Clicked while the keyboard had brought the focus: the click puts the ring away.
    picker->clearFocus();
    // The focus arrives by keyboard, so the ring is on before the click. The click has to win:
    // after the pop-up closes, the focus returns without the ring.
    picker->setFocus(Qt::TabFocusReason);
    QTest::mouseClick(picker, Qt::LeftButton);
    testing::settle();
    testing::pressOnFocus(Qt::Key_Escape);
    EXPECT_TRUE(picker->hasFocus());
    EXPECT_FALSE(picker->property(keyboardFocusProperty).toBool());
}

// The fixture records the save and publishes nothing, which is just what the page sees when a save
// is refused.
TEST_F(ScheduleViewTest, RefusedChangeLeavesTheSavedValueShowing)
{
    open();
    PresetPicker* picker = editor().dailyLimitPicker();
    picker->setFocus();
    QTest::keyClick(picker, Qt::Key_Down);
    ASSERT_EQ(saved.size(), 1u);
    // One step down from the default 4h is 6h, or 360 minutes.
    EXPECT_EQ(saved.front().dailyLimit, 360);
    // No snapshot follows a refused save: the picker goes back to what is saved.
    testing::settle();
    EXPECT_EQ(picker->currentText(), "4h");
}

// The field reads "9:05 AM" but the schedule gets "09:05": a 24-hour text with the leading zero,
// whatever the display uses.
TEST_F(ScheduleViewTest, TimesAreWrittenAsTwoDigitHourAndMinute)
{
    open();
    TimeField* start = editor().startField();
    start->setFocus();
    // Selecting the minutes makes the two typed digits replace "00" and leaves the hour and AM
    // alone.
    start->setSelectedSection(QDateTimeEdit::MinuteSection);
    QTest::keyClicks(start, "05");
    EXPECT_EQ(start->text(), "9:05 AM");
    EXPECT_TRUE(saved.empty()); // typing counts once confirmed
    QTest::keyClick(start, Qt::Key_Return);
    ASSERT_EQ(saved.size(), 1u);
    QuorinSchedule expected = model.schedule;
    expected.start = "09:05";
    EXPECT_EQ(saved.front(), expected);

    // Stepping counts at once: the hour section of the end, one up from 10 PM.
    publish(expected);
    saved.clear();
    TimeField* end = editor().endField();
    end->setFocus();
    end->setCurrentSection(QDateTimeEdit::HourSection);
    // Hour 22 becomes 23 and is written without Return, unlike the digits typed above.
    QTest::keyClick(end, Qt::Key_Up);
    ASSERT_EQ(saved.size(), 1u);
    // Built on the already published 09:05 start, so changing one end of the shift must carry the
    // other along.
    QuorinSchedule later = expected;
    later.end = "23:00";
    EXPECT_EQ(saved.front(), later);
}

// Calls the parser directly on two standalone fields, so neither a page nor the key handling has a
// part in the result.
TEST_F(ScheduleViewTest, TypedTimesReadInTheFieldsFormat)
{
    struct Row
    {
        const char* typed;
        std::optional<QTime> twelveHour;     // in a "9:00 AM" field
        std::optional<QTime> twentyFourHour; // in a "09:00" field
    };
    // The 12-hour field wants AM or PM unless the text can only be a 24-hour time: "15:00" and
    // "0:30" pass, while "3:00" could mean two times and is refused. The 24-hour field refuses any
    // AM or PM. Hours or minutes out of range give no time in either.
    const Row rows[] = {
        {"3:00 PM", QTime(15, 0), std::nullopt},
        {"3:00 pm", QTime(15, 0), std::nullopt},
        {"3:00pm", QTime(15, 0), std::nullopt},
        {" 11:45  AM ", QTime(11, 45), std::nullopt},
        {"12:30 AM", QTime(0, 30), std::nullopt},
        {"15:00", QTime(15, 0), QTime(15, 0)},
        {"0:30", QTime(0, 30), QTime(0, 30)},
        {"07:45", std::nullopt, QTime(7, 45)}, // morning or evening, on a 12-hour clock
        {"3:00", std::nullopt, QTime(3, 0)},
        {"25:00", std::nullopt, std::nullopt},
        {"9:60 AM", std::nullopt, std::nullopt},
        {"noon", std::nullopt, std::nullopt},
        {"", std::nullopt, std::nullopt},
    };
    TimeField twelve;
    TimeField twentyFour;
    uimodel::LocaleInfo locale = uimodel::LocaleInfo::enUS();
    // Only the clock setting differs between the two fields, so a different result comes from that
    // alone.
    locale.uses24HourClock = true;
    twentyFour.setLocaleInfo(locale);
    EXPECT_EQ(twelve.example(), "3:00 PM");
    EXPECT_EQ(twentyFour.example(), "15:00");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.typed);
        EXPECT_EQ(twelve.readTime(QString::fromUtf8(row.typed)), row.twelveHour);
        EXPECT_EQ(twentyFour.readTime(QString::fromUtf8(row.typed)), row.twentyFourHour);
    }
}

// The saved list is not cleared here: its size runs 1, 2, stays at 2 for the unreadable text, then
// reaches 3.
TEST_F(ScheduleViewTest, TypingAWholeTimeSetsItAndOneThatIsNoTimeSaysSo)
{
    open();
    TimeField* start = editor().startField();
    TimeField* end = editor().endField();

    // Select all, type a time the field's way, Tab: it is saved and focus moves on.
    start->setFocus();
    start->selectAll();
    QTest::keyClicks(start, "3:00 PM");
    EXPECT_EQ(start->text(), "3:00 PM");
    EXPECT_TRUE(saved.empty());
    // Tab has two effects that are both checked: it confirms the typed text, and it moves the
    // focus away.
    QTest::keyClick(start, Qt::Key_Tab);
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved.back().start, "15:00");
    EXPECT_EQ(saved.back().end, "22:00");
    EXPECT_FALSE(start->hasFocus());
    publish(saved.back());

    // A click in the hour selects it, so typing replaces it.
    QTest::mouseClick(end->findChild<QLineEdit*>(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(14, end->height() / 2));
    // The click lands in the "10" of "10:00 PM". Typing 9 over it keeps the minutes and the PM,
    // which is why 21:00 is saved and not 09:00.
    EXPECT_EQ(end->findChild<QLineEdit*>()->selectedText(), "10");
    QTest::keyClicks(end, "9");
    EXPECT_EQ(end->text(), "9:00 PM");
    QTest::keyClick(end, Qt::Key_Return);
    ASSERT_EQ(saved.size(), 2u);
    EXPECT_EQ(saved.back().end, "21:00");
    publish(saved.back());
    EXPECT_FALSE(editor().timeError()->isVisible());

    // Text that is no time: nothing saved, the saved time shows again, and the page says why.
    start->setFocus();
    start->selectAll();
    QTest::keyClicks(start, "25:99");
    QTest::keyClick(start, Qt::Key_Tab);
    // The count has not moved, so the unreadable text was dropped and the published 15:00 start
    // still stands.
    EXPECT_EQ(saved.size(), 2u);
    EXPECT_EQ(start->text(), "3:00 PM");
    EXPECT_TRUE(editor().timeError()->isVisible());
    EXPECT_TRUE(testing::visibleTexts(page.get())
                    .contains("Couldn’t read “25:99” as a time, so the start stays at 3:00 PM. Type it like "
                              "3:00 PM."));
    // A time read afterwards takes the message away.
    start->setFocus();
    start->selectAll();
    QTest::keyClicks(start, "4:15 pm");
    QTest::keyClick(start, Qt::Key_Return);
    ASSERT_EQ(saved.size(), 3u);
    EXPECT_EQ(saved.back().start, "16:15");
    EXPECT_FALSE(editor().timeError()->isVisible());
}

// Covers the choice between the two notes, and also shows that an unreadable start does not break
// the page.
TEST_F(ScheduleViewTest, ShiftNoteFollowsStartAndEnd)
{
    struct Row
    {
        const char* start;
        const char* end;
        bool overnight;
    };
    // An end that is not later than the start makes the shift overnight. Equal times count as
    // such: 09:00 to 09:00 runs a full day. One minute, 00:00 to 00:01, is an ordinary shift, and
    // a start that is no time gets the ordinary note.
    const Row rows[] = {{"09:00", "22:00", false},
                        {"22:00", "06:00", true},
                        {"09:00", "09:00", true},
                        {"00:00", "00:01", false},
                        {"bad", "08:00", false}};
    open();
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.start) + "-" + row.end);
        QuorinSchedule schedule = model.schedule;
        schedule.start = row.start;
        schedule.end = row.end;
        publish(schedule);
        const QString note = row.overnight
                                 ? "Overnight shift: it belongs to the day it starts, including its budget."
                                 : "Shifts follow this computer’s time zone.";
        EXPECT_TRUE(testing::visibleTexts(page.get()).contains(note));
    }
    // A saved time that does not read as a time shows as midnight.
    EXPECT_EQ(editor().startField()->time(), QTime(0, 0));
    // The midnight on show is display only; it is not written over the unreadable saved text.
    EXPECT_TRUE(saved.empty());
}

// Setting a control from a snapshot can fire the same change signals as a user's edit, so this
// makes many controls move and expects no write.
TEST_F(ScheduleViewTest, SnapshotsNeverWriteAndKeepUnconfirmedTyping)
{
    open();
    // Differs from the default in switches, days, times and picker values, including 95 and 7,
    // which are not presets and so change the pickers' lists as well.
    QuorinSchedule odd = model.schedule;
    odd.workingEnabled = false;
    odd.days = {};
    odd.start = "23:30";
    odd.end = "01:00";
    odd.dailyLimit = 95;
    odd.breakLength = 7;
    odd.breaksEnabled = false;
    // The list holds copies made before the loop starts, so its last two entries are still the
    // original schedule although publish() overwrites model.schedule each round. The repeated
    // entry covers a snapshot that changes nothing.
    for (const QuorinSchedule& schedule :
         {uimodel::SchedulePresets::balanced(model.schedule), odd, model.schedule, model.schedule}) {
        publish(schedule);
    }
    EXPECT_TRUE(saved.empty());

    // Typing not yet confirmed survives the periodic snapshots...
    TimeField* start = editor().startField();
    start->setFocus();
    start->setSelectedSection(QDateTimeEdit::MinuteSection);
    QTest::keyClicks(start, "11");
    const QString typed = start->text();
    EXPECT_EQ(typed, "9:11 AM");
    // Without an edit in progress the next check would pass for the wrong reason.
    ASSERT_TRUE(start->isEditing());
    // The same start time as before, which gives the field no cause to replace the half-finished
    // text.
    publish(model.schedule);
    EXPECT_EQ(start->text(), typed);
    // ...and gives way to a new saved time.
    QuorinSchedule moved = model.schedule;
    // The saved start is now different, so it wins over the typed 9:11.
    moved.start = "06:00";
    publish(moved);
    EXPECT_EQ(start->text(), "6:00 AM");
    EXPECT_FALSE(start->isEditing());
    // Escape in the field puts back what it held, and nothing is written.
    start->setSelectedSection(QDateTimeEdit::MinuteSection);
    QTest::keyClicks(start, "17");
    EXPECT_EQ(start->text(), "6:17 AM");
    QTest::keyClick(start, Qt::Key_Escape);
    EXPECT_EQ(start->text(), "6:00 AM");
    // Leaving a field is what confirms typing, so the focus moves away here to show that Escape
    // left nothing behind to confirm.
    editor().dayPicker()->button(1)->setFocus();
    testing::settle();
    EXPECT_TRUE(saved.empty());
}

TEST_F(ScheduleViewTest, TimeOfDaySurvivesADaylightSavingDay)
{
    // 8 March 2026 in New York skips from 2:00 to 3:00: "02:30" does not exist that day.
    model.now = testing::at(2026, 3, 8, 12, 0);
    // Set before open(), together with the date, so the page's first fill already meets the
    // missing hour.
    model.schedule.start = "02:30";
    open();
    TimeField* start = editor().startField();
    // A time of day is kept apart from the date. Combined with that day it could not stay 2:30.
    EXPECT_EQ(start->time(), QTime(2, 30));
    EXPECT_EQ(start->text(), "2:30 AM");

    // Changing the end leaves the start as saved.
    TimeField* end = editor().endField();
    end->setFocus();
    end->setCurrentSection(QDateTimeEdit::MinuteSection);
    QTest::keyClick(end, Qt::Key_Up);
    ASSERT_EQ(saved.size(), 1u);
    // Writing the end sends the whole schedule, so a start that had been shifted by the clock
    // change would be saved here.
    EXPECT_EQ(saved.back().start, "02:30");
    EXPECT_EQ(saved.back().end, "22:01");

    // Changing only the start's minutes keeps its hour.
    start->setFocus();
    start->setCurrentSection(QDateTimeEdit::MinuteSection);
    QTest::keyClick(start, Qt::Key_Up);
    // No snapshot came between the two edits, yet the start still steps from 02:30 by one minute
    // and does not jump to another hour.
    ASSERT_EQ(saved.size(), 2u);
    EXPECT_EQ(saved.back().start, "02:31");
}

// The starting schedule differs from the preset in days, times, limit and break length, and also
// sets the fields the preset has no say in.
TEST_F(ScheduleViewTest, BalancedPresetReplacesTheScheduleFieldsAndKeepsTheRest)
{
    model.schedule.paused = true;
    model.schedule.notifications = true;
    model.schedule.breakUntil = model.now + 300;
    model.schedule.snoozeUntil = model.now + 60;
    model.schedule.days = {0, 6};
    model.schedule.start = "22:00";
    model.schedule.end = "04:00";
    model.schedule.limitEnabled = false;
    model.schedule.breakLength = 30;
    open();
    QTest::mouseClick(editor().presetButton(), Qt::LeftButton);
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved.front(), uimodel::SchedulePresets::balanced(model.schedule));
    // Stated outright as well, because the comparison above would also hold if balanced() itself
    // dropped these fields.
    EXPECT_TRUE(saved.front().paused);
    EXPECT_TRUE(saved.front().notifications);
    EXPECT_EQ(saved.front().breakUntil, model.now + 300);

    // Without the preset row, there is no button and no explanation.
    ScheduleEditor bare(false);
    bare.setModel(model, actions());
    showAt(&bare, 700, 800);
    // The accessor gives null when the editor is made without the preset row, so its callers must
    // be ready for that.
    EXPECT_EQ(bare.presetButton(), nullptr);
    const QStringList texts = testing::visibleTexts(&bare);
    EXPECT_FALSE(texts.contains("Use the balanced preset"));
    EXPECT_FALSE(texts.contains("Weekdays 9 AM–6 PM, a 4-hour budget and a 10-minute break every hour."));
}

TEST_F(ScheduleViewTest, WritesStartFromTheStoresCurrentSchedule)
{
    // The store moved on since the last snapshot (a break started from the tray), and a second
    // click comes before the snapshot of the first.
    QuorinSchedule store = model.schedule;
    store.breakUntil = model.now + 900;
    PageContext context = stage.context();
    // Returns the store as it is at the moment of the call, not as it was when the page was made.
    context.currentSchedule = [&store] { return store; };
    page = std::make_unique<ScheduleView>(context);
    uimodel::DashboardActions table = actions();
    // Saving updates the store but sends no snapshot, which leaves the page showing the old
    // schedule between the two clicks.
    table.saveSchedule = [this, &store](const QuorinSchedule& schedule) {
        saved.push_back(schedule);
        store = schedule;
    };
    // Done by hand and not through open(), which would install the table that only records.
    page->setModel(model, table);
    showAt(page.get(), 900, 1000);

    // The first click adds day 6 to the store's list and the second adds day 0 to that result. Had
    // the second started from the page's own snapshot, day 6 would be lost; so would the break
    // that the snapshot does not know of.
    QTest::mouseClick(editor().dayPicker()->button(6), Qt::LeftButton);
    QTest::mouseClick(editor().dayPicker()->button(0), Qt::LeftButton);
    ASSERT_EQ(saved.size(), 2u);
    EXPECT_EQ(saved[0].breakUntil, model.now + 900);
    EXPECT_EQ(saved[1].days, (std::vector<std::int64_t>{0, 1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(saved[1].breakUntil, model.now + 900);
}

TEST_F(ScheduleViewTest, WheelOverTimesAndPickersScrollsThePageAndChangesNothing)
{
    // The page in a window too short for it, as a small dashboard shows it.
    page = std::make_unique<ScheduleView>(stage.context());
    page->setModel(model, actions());
    QScrollArea scroll;
    scroll.setWidgetResizable(true);
    // The scroll area takes ownership of its widget, although the fixture's pointer still holds
    // the page too. takeWidget() at the end gives it back, so that only one of them deletes it.
    scroll.setWidget(page.get());
    showAt(&scroll, 760, 400);
    QScrollBar* bar = scroll.verticalScrollBar();
    // If the whole page fitted the window, the wheel would have nothing to scroll and the checks
    // below could not tell a passed-on event from a swallowed one.
    ASSERT_GT(bar->maximum(), 0);
    // One notch down, then one up, over the middle of each control, with and without focus.
    struct Row
    {
        const char* name;
        QWidget* control;
    };
    const Row rows[] = {{"Start", editor().startField()},
                        {"End", editor().endField()},
                        {"Agent time per day", editor().dailyLimitPicker()},
                        {"Every", editor().breakEveryPicker()},
                        {"For", editor().breakLengthPicker()}};
    for (bool focused : {false, true}) {
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(row.name) + (focused ? ", focused" : ""));
            if (focused) {
                row.control->setFocus();
            } else {
                scroll.setFocus();
            }
            QWidget* const focus = QApplication::focusWidget();
            // Each control starts from the top, so the notch down has room to move the bar and the
            // notch up has something to undo.
            bar->setValue(bar->minimum());
            testing::wheel(row.control, -1);
            EXPECT_GT(bar->value(), bar->minimum());
            const int scrolled = bar->value();
            testing::wheel(row.control, 1);
            EXPECT_LT(bar->value(), scrolled);
            // Nor does the wheel move the focus onto the control.
            EXPECT_EQ(QApplication::focusWidget(), focus);
        }
    }
    testing::settle();
    EXPECT_TRUE(saved.empty());
    EXPECT_EQ(editor().startField()->time(), QTime(9, 0));
    EXPECT_EQ(editor().endField()->time(), QTime(22, 0));
    // Compared in minutes, the unit that is saved: 240, 120 and 15 are the 4h, 2h and 15 minutes
    // of the default schedule.
    EXPECT_EQ(editor().dailyLimitPicker()->minutes(), 240);
    EXPECT_EQ(editor().breakEveryPicker()->minutes(), 120);
    EXPECT_EQ(editor().breakLengthPicker()->minutes(), 15);
    scroll.takeWidget();
}
} // namespace

} // namespace tarnwell::testing
