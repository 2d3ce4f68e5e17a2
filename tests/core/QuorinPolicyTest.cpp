/*
 * Checks how a schedule, the recorded activity and a moment turn into a decision, a status and the
 * sentences the user reads. The fixture keeps New York time in force, so the instants built by
 * at() and the calendar handed to the policy agree on wall time. Inputs start from office() and
 * change just the fields under test, then table rows run through one loop whose trace names the
 * failing row. Moments are seconds since 1970, with 0 for none, while work and session lengths are
 * minutes. The phrase tests at the end stand outside the fixture, and those that depend on a zone
 * set their own.
 */
#include "core/QuorinPolicy.h"

#include "testsupport/ScopedTimeZone.h"

#include <clocale>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace tarnwell::testing {

using tarnwell::core::ActivityFigures;
using tarnwell::core::BlockKind;
using tarnwell::core::Calendar;
using tarnwell::core::CivilDate;
using tarnwell::core::PolicyDecision;
using tarnwell::core::QuorinSchedule;
using tarnwell::core::QuorinStatus;
using tarnwell::testing::ScopedTimeZone;
namespace QuorinPolicy = tarnwell::core::QuorinPolicy;

namespace {

// These are plain calendar dates, not instants, so they can be built before a test has set its
// time zone. They lie in one December week, well away from a clock change, which keeps a day at 24
// hours in the sums below.
constexpr CivilDate monday{2026, 12, 14};
constexpr CivilDate wednesday{2026, 12, 16};
constexpr CivilDate friday{2026, 12, 18};
constexpr CivilDate saturday{2026, 12, 19};

// Builds a new Calendar per call, so the result belongs to the zone in force at that moment. Call
// it while the fixture or a ScopedTimeZone is alive, or the wall times in the expected messages
// will not match.
double at(const CivilDate& date, int hour, int minute)
{
    return Calendar{}.instant(date, hour, minute);
}

// Every test here reads wall times in New York, whatever zone the machine is in.
class QuorinPolicyTest : public ::testing::Test
{
protected:
    // Declared before m_calendar on purpose: members are built in this order and destroyed in
    // reverse, so the zone is set before the calendar exists and outlives it.
    ScopedTimeZone m_zone{"America/New_York"};
    Calendar m_calendar;

    // Puts now second and lets the rest default to 0, meaning no work, no session and no overtime
    // pass. The policy's own order is minutes, session, overtimeUntil, now. All four are doubles,
    // so a swapped pair would compile without complaint.
    PolicyDecision evaluate(const QuorinSchedule& schedule, double now, double minutes = 0,
                            double session = 0, double overtimeUntil = 0) const
    {
        return QuorinPolicy::evaluate(schedule, minutes, session, overtimeUntil, now, m_calendar);
    }
};

// Sets only the hours and leaves the rest at the defaults. The tests lean on those: Monday to
// Friday, a limit of 240 minutes, a break due after 120 minutes and a break length of 15. Changing
// a default moves the expected results here.
QuorinSchedule office()
{
    QuorinSchedule schedule;
    schedule.start = "09:00";
    schedule.end = "17:00";
    return schedule;
}

} // namespace

TEST(BlockKind, RawValuesAndOvertimeAttempts)
{
    struct Case
    {
        BlockKind kind;
        const char* raw;
        bool attempt;
    };
    // The kinds that count as overtime attempts are the three a pass can lift: off shift, limit
    // and break due. A pause or a running break is not lifted by a pass, so being blocked by one
    // is no attempt.
    const Case cases[] = {
        {BlockKind::paused, "paused", false},    {BlockKind::breakTime, "break", false},
        {BlockKind::offShift, "offShift", true}, {BlockKind::limit, "limit", true},
        {BlockKind::breakDue, "breakDue", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.raw);
        EXPECT_EQ(tarnwell::core::rawValue(c.kind), c.raw);
        EXPECT_EQ(tarnwell::core::blockKindFromRaw(c.raw), c.kind);
        EXPECT_EQ(tarnwell::core::countsAsOvertimeAttempt(c.kind), c.attempt);
    }
    // The raw text for breakTime is "break", so the enumerator's own spelling must not parse. The
    // next check shows that matching is case-sensitive.
    EXPECT_FALSE(tarnwell::core::blockKindFromRaw("breakTime"));
    EXPECT_FALSE(tarnwell::core::blockKindFromRaw("Paused"));
}

TEST(QuorinStatus, LabelsRoundTrip)
{
    const std::pair<QuorinStatus, const char*> cases[] = {
        {QuorinStatus::invalid, "Settings need attention"}, {QuorinStatus::working, "Working hours"},
        {QuorinStatus::paused, "Agents on strike"},         {QuorinStatus::resting, "On a coffee break"},
        {QuorinStatus::overtime, "Overtime pass"},          {QuorinStatus::offShift, "Agents off shift"},
        {QuorinStatus::dailyLimit, "Daily limit reached"},  {QuorinStatus::breakDue, "A break is due"},
    };
    for (const auto& [status, text] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(tarnwell::core::label(status), text);
        EXPECT_EQ(tarnwell::core::statusFromLabel(text), status);
    }
    // Parsing takes the full label "Working hours", not the enumerator's name.
    EXPECT_FALSE(tarnwell::core::statusFromLabel("working"));
}

TEST_F(QuorinPolicyTest, EveryMessageWordForWord)
{
    const double wednesdayMorning = at(wednesday, 10, 0);
    QuorinSchedule noDays = office();
    // With no working day there is no next shift to name, so the message has to use its own
    // wording instead of a clock-in time.
    noDays.days = {};
    QuorinSchedule hoursOff = office();
    // Without working hours there is no next shift either. The limit message then points to
    // midnight, even on a Saturday.
    hoursOff.workingEnabled = false;
    QuorinSchedule paused = office();
    paused.paused = true;
    QuorinSchedule onBreak = office();
    onBreak.breakUntil = at(wednesday, 10, 15);
    QuorinSchedule lateBreak = office();
    // Five past midnight on Thursday, seen from Wednesday 23:50, is 15 minutes away but on the
    // next date, so the text must say "tomorrow".
    lateBreak.breakUntil = at(CivilDate{2026, 12, 17}, 0, 5);
    QuorinSchedule shortLimit = office();
    // Equal to the 90 minutes worked in its row, which shows that reaching the limit already
    // blocks.
    shortLimit.dailyLimit = 90;

    struct Case
    {
        const char* what;
        QuorinSchedule schedule;
        double now;
        double minutes;
        double session;
        BlockKind kind;
        const char* message;
    };
    // Figures in the messages come from different sources. The limit rows quote the allowance, so
    // 300 minutes worked against 240 still reads "4h", while the break row quotes the session
    // itself, 125 minutes as "2h 5m". The Friday row asks at 17:00 exactly: the end minute is
    // already off shift, and the search skips the weekend to Monday.
    const Case cases[] = {
        {"strike", paused, wednesdayMorning, 0, 0, BlockKind::paused,
         "On strike. You paused your agents. Resume them from the Tarnwell menu when you’re ready."},
        {"coffee break today", onBreak, wednesdayMorning, 0, 0, BlockKind::breakTime,
         "Coffee break until 10:15 AM. Your agents are back after that, or end the break early from the "
         "Tarnwell menu."},
        {"coffee break past midnight", lateBreak, at(wednesday, 23, 50), 0, 0, BlockKind::breakTime,
         "Coffee break until tomorrow 12:05 AM. Your agents are back after that, or end the break early from "
         "the Tarnwell menu."},
        {"off shift in the evening", office(), at(wednesday, 18, 0), 0, 0, BlockKind::offShift,
         "Off shift. Your agents clock back in tomorrow at 9:00 AM. Need to finish something? Take an "
         "overtime pass from the Tarnwell menu."},
        {"off shift early", office(), at(wednesday, 7, 5), 0, 0, BlockKind::offShift,
         "Off shift. Your agents clock back in at 9:00 AM. Need to finish something? Take an overtime pass "
         "from the Tarnwell menu."},
        {"off shift for the weekend", office(), at(friday, 17, 0), 0, 0, BlockKind::offShift,
         "Off shift. Your agents clock back in Monday at 9:00 AM. Need to finish something? Take an overtime "
         "pass from the Tarnwell menu."},
        {"no working days", noDays, wednesdayMorning, 0, 0, BlockKind::offShift,
         "Off shift. No working days are selected, so your agents stay off duty. Add working days in "
         "Tarnwell’s Schedule."},
        {"limit with a next shift", office(), wednesdayMorning, 240, 0, BlockKind::limit,
         "Daily limit reached. Your agents have used today’s 4h. They clock back in tomorrow at 9:00 AM. "
         "Need to finish something? Take an overtime pass from the Tarnwell menu."},
        {"limit with working hours off", hoursOff, at(saturday, 13, 0), 300, 0, BlockKind::limit,
         "Daily limit reached. Your agents have used today’s 4h. The limit resets at midnight. Need to "
         "finish something? Take an overtime pass from the Tarnwell menu."},
        {"limit of 90 minutes", shortLimit, wednesdayMorning, 90, 0, BlockKind::limit,
         "Daily limit reached. Your agents have used today’s 1h 30m. They clock back in tomorrow at 9:00 "
         "AM. Need to finish something? Take an overtime pass from the Tarnwell menu."},
        {"break due", office(), wednesdayMorning, 0, 125, BlockKind::breakDue,
         "Break time. Your agents have worked 2h 5m without a break. Start a 15 min break or snooze it for 5 "
         "minutes from the Tarnwell menu."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const PolicyDecision decision = evaluate(c.schedule, c.now, c.minutes, c.session);
        EXPECT_EQ(decision.kind, c.kind);
        EXPECT_EQ(decision.message, c.message);
        // No row holds a pass, so a blocked decision must not carry the overtime flag, and
        // allowed() must agree that it blocks.
        EXPECT_FALSE(decision.overtime);
        EXPECT_FALSE(decision.allowed());
    }
}

TEST_F(QuorinPolicyTest, BlocksTakePrecedenceInOrder)
{
    // Moments are given as seconds relative to "now"; absent means 0 (none).
    using Offset = std::optional<double>;
    // The expected kind is empty when work may go on. The overtime flag is expected separately,
    // because a pass that permits work must be told apart from ordinary working time.
    struct Case
    {
        const char* what;
        bool paused;
        Offset breakUntil;
        Offset overtimeUntil;
        bool offShift;
        double minutes;
        double session;
        Offset snoozeUntil;
        std::optional<BlockKind> kind;
        bool overtime;
    };
    // Several rows switch on everything ranked lower as well, so a wrong order shows up as a wrong
    // kind. The first has a pause, a break and a pass with 600 seconds left, a time after hours
    // and 999 minutes of work and session: the pause must win, and the running pass must not set
    // the overtime flag. Timers are over at their exact end: an offset of 0 no longer counts,
    // while a snooze with 1 second left still holds back the due break.
    const Case cases[] = {
        {"strike beats break and overtime", true, 600, 600, true, 999, 999, {}, BlockKind::paused, false},
        {"break beats overtime", false, 600, 600, true, 999, 999, {}, BlockKind::breakTime, false},
        {"break ending now is over", false, 0, {}, false, 0, 0, {}, std::nullopt, false},
        {"overtime lifts off shift, limit and break due",
         false,
         {},
         600,
         true,
         999,
         999,
         {},
         std::nullopt,
         true},
        {"overtime ending now is over", false, {}, 0, true, 0, 0, {}, BlockKind::offShift, false},
        {"off shift beats limit", false, {}, {}, true, 999, 999, {}, BlockKind::offShift, false},
        {"limit beats break due", false, {}, {}, false, 240, 999, {}, BlockKind::limit, false},
        {"one minute below the limit", false, {}, {}, false, 239, 0, {}, std::nullopt, false},
        {"break due at the interval", false, {}, {}, false, 0, 120, {}, BlockKind::breakDue, false},
        {"snoozed one second more", false, {}, {}, false, 0, 120, 1, std::nullopt, false},
        {"snooze ends now", false, {}, {}, false, 0, 120, 0, BlockKind::breakDue, false},
        {"working", false, {}, {}, false, 10, 10, {}, std::nullopt, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // 20:00 is past the 17:00 end and 10:00 is inside the shift, so this choice alone puts a
        // row off or on shift.
        const double now = c.offShift ? at(wednesday, 20, 0) : at(wednesday, 10, 0);
        // An absent offset gives 0.0, no timer at all, but an offset of 0 gives now itself. The
        // rows for timers that end now depend on that difference.
        const auto moment = [now](Offset offset) { return offset ? now + *offset : 0.0; };
        QuorinSchedule schedule = office();
        schedule.paused = c.paused;
        schedule.breakUntil = moment(c.breakUntil);
        schedule.snoozeUntil = moment(c.snoozeUntil);
        const PolicyDecision decision =
            evaluate(schedule, now, c.minutes, c.session, moment(c.overtimeUntil));
        EXPECT_EQ(decision.kind, c.kind);
        // A message is present exactly when something blocks, so callers may rely on either one.
        EXPECT_EQ(decision.message.has_value(), c.kind.has_value());
        EXPECT_EQ(decision.overtime, c.overtime);
    }

    // A NaN never blocks and never counts as a running break or pass.
    const double nan = std::nan("");
    QuorinSchedule odd = office();
    odd.breakUntil = nan;
    // Comparisons with NaN are false, so the break is not running and neither the limit nor the
    // interval is reached. During working hours that leaves the default decision, which has no
    // kind, no message and no overtime.
    EXPECT_EQ(evaluate(odd, at(wednesday, 10, 0), nan, nan, nan), PolicyDecision{});
    // At 20:00 a NaN pass must not lift the off-shift block. Written the other way round, as "not
    // yet ended", the comparison would let it through.
    EXPECT_EQ(evaluate(odd, at(wednesday, 20, 0), 0, 0, nan).kind, BlockKind::offShift);

    // Features that are off never block.
    QuorinSchedule relaxed = office();
    relaxed.workingEnabled = relaxed.limitEnabled = relaxed.breaksEnabled = false;
    // Saturday at 03:00 with 9999 minutes would break all three rules if they were on, so an empty
    // decision proves that each switch is respected.
    EXPECT_EQ(evaluate(relaxed, at(saturday, 3, 0), 9999, 9999), PolicyDecision{});
}

TEST_F(QuorinPolicyTest, SessionMinutesResetAfterFiveIdleMinutes)
{
    // The idle gap is now minus lastCheck. A gap of 300 seconds keeps the 42 minutes and 301 drops
    // them to 0. Without a lastCheck there is no gap to measure and the stored value stands;
    // without a stored value the result is 0.
    const double now = at(wednesday, 10, 0);
    EXPECT_EQ(QuorinPolicy::sessionMinutes({}, now), 0);
    EXPECT_EQ(QuorinPolicy::sessionMinutes({{"sessionMinutes", 42}}, now), 42);
    EXPECT_EQ(QuorinPolicy::sessionMinutes({{"sessionMinutes", 42}, {"lastCheck", now - 300}}, now), 42);
    EXPECT_EQ(QuorinPolicy::sessionMinutes({{"sessionMinutes", 42}, {"lastCheck", now - 301}}, now), 0);
    EXPECT_EQ(QuorinPolicy::sessionMinutes({{"lastCheck", now}}, now), 0);
}

TEST_F(QuorinPolicyTest, StatusFollowsTheDecision)
{
    const double now = at(wednesday, 10, 0);
    const auto status = [&](const QuorinSchedule& schedule, const ActivityFigures& activity, double moment) {
        return QuorinPolicy::status(schedule, activity, moment, m_calendar);
    };
    QuorinSchedule invalid = office();
    invalid.paused = true;
    // A break length of 0 fails validation. Validity is settled before the decision, so the status
    // is invalid even though the schedule is also paused and the 999 minutes exceed the limit.
    invalid.breakLength = 0;
    EXPECT_EQ(status(invalid, {{"minutes", 999}}, now), QuorinStatus::invalid);

    QuorinSchedule paused = office();
    paused.paused = true;
    EXPECT_EQ(status(paused, {}, now), QuorinStatus::paused);
    QuorinSchedule onBreak = office();
    onBreak.breakUntil = now + 60;
    EXPECT_EQ(status(onBreak, {}, now), QuorinStatus::resting);
    // A pass that runs out at 20:00 is over at 20:00, so the evening reads as off shift. The next
    // check gives the pass five more minutes and gets overtime.
    EXPECT_EQ(status(office(), {{"overtimeUntil", at(wednesday, 20, 0)}}, at(wednesday, 20, 0)),
              QuorinStatus::offShift);
    EXPECT_EQ(status(office(), {{"overtimeUntil", at(wednesday, 20, 5)}}, at(wednesday, 20, 0)),
              QuorinStatus::overtime);
    EXPECT_EQ(status(office(), {}, at(wednesday, 20, 0)), QuorinStatus::offShift);
    EXPECT_EQ(status(office(), {{"minutes", 240}}, now), QuorinStatus::dailyLimit);
    EXPECT_EQ(status(office(), {{"minutes", 100}}, now), QuorinStatus::working);

    // The session ends after more than 300 idle seconds.
    EXPECT_EQ(status(office(), {{"sessionMinutes", 130}, {"lastCheck", now - 300}}, now),
              QuorinStatus::breakDue);
    EXPECT_EQ(status(office(), {{"sessionMinutes", 130}, {"lastCheck", now - 301}}, now),
              QuorinStatus::working);

    // A break the engine has not recorded yet has ended the session.
    QuorinSchedule afterBreak = office();
    afterBreak.breakUntil = now - 60;
    // lastBreak is older than breakUntil, so the break that ended 60 seconds ago is not in the
    // figures yet and the stored 130 minutes predate it. Counting them would demand a new break
    // right after one.
    EXPECT_EQ(status(afterBreak,
                     {{"sessionMinutes", 130}, {"lastCheck", now - 10}, {"lastBreak", now - 4000}}, now),
              QuorinStatus::working);
    // Once recorded, the stored session counts again.
    EXPECT_EQ(
        status(afterBreak, {{"sessionMinutes", 130}, {"lastCheck", now - 10}, {"lastBreak", now - 60}}, now),
        QuorinStatus::breakDue);
}

TEST_F(QuorinPolicyTest, ClockAndWhenPhrases)
{
    const double now = at(wednesday, 10, 0);
    struct Case
    {
        const char* what;
        double moment;
        const char* clock;
        const char* when;
    };
    // Both phrases leave out the day for today, say "tomorrow" for the next date and otherwise
    // name the weekday, also for the past and for a full week ahead. clock() shortens the weekday
    // and has no "at", to follow "until"; when() spells it out. Seconds are cut, not rounded:
    // 23:59:59 stays 11:59 PM and does not slip into the next day.
    const Case cases[] = {
        {"later today", at(wednesday, 21, 5), "9:05 PM", "at 9:05 PM"},
        {"earlier today", at(wednesday, 0, 0), "12:00 AM", "at 12:00 AM"},
        {"noon", at(wednesday, 12, 0), "12:00 PM", "at 12:00 PM"},
        {"a minute before midnight", at(wednesday, 23, 59) + 59, "11:59 PM", "at 11:59 PM"},
        {"tomorrow", at(CivilDate{2026, 12, 17}, 9, 0), "tomorrow 9:00 AM", "tomorrow at 9:00 AM"},
        {"three days ahead", at(saturday, 13, 30), "Sat 1:30 PM", "Saturday at 1:30 PM"},
        {"yesterday", at(CivilDate{2026, 12, 15}, 10, 0), "Tue 10:00 AM", "Tuesday at 10:00 AM"},
        {"a week ahead", at(CivilDate{2026, 12, 23}, 9, 0), "Wed 9:00 AM", "Wednesday at 9:00 AM"},
        {"Monday", at(monday, 8, 0), "Mon 8:00 AM", "Monday at 8:00 AM"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(QuorinPolicy::clock(c.moment, now, m_calendar), c.clock);
        EXPECT_EQ(QuorinPolicy::when(c.moment, now, m_calendar), c.when);
    }

    // Days are counted by the calendar, not in 24-hour steps: across the spring-forward night
    // 23:30 EST to 03:00 EDT is tomorrow.
    EXPECT_EQ(QuorinPolicy::when(1772953200, 1772944200, m_calendar), "tomorrow at 3:00 AM");
}

TEST(QuorinPolicyPhrases, TimesFollowTheZoneInForce)
{
    // 2026-12-17 04:13 UTC is 3:13 PM on Lord Howe Island (+11:00 in summer) and 11:13 PM the
    // evening before in New York.
    const double moment = 1797480780;
    {
        // The inner block ends this zone before the next one starts, and the Calendar is made
        // while it is in force.
        const ScopedTimeZone zone("Australia/Lord_Howe");
        EXPECT_EQ(QuorinPolicy::when(moment, moment - 3600, Calendar{}), "at 3:13 PM");
    }
    {
        const ScopedTimeZone zone("America/New_York");
        // Seen from a day earlier, 23:13 on the 15th in New York, the moment falls on the 16th and
        // so reads as tomorrow.
        EXPECT_EQ(QuorinPolicy::clock(moment, moment - 86400, Calendar{}), "tomorrow 11:13 PM");
    }
}

TEST(QuorinPolicyPhrases, FormatMinutes)
{
    const double nan = std::nan("");
    const double infinity = std::numeric_limits<double>::infinity();
    struct Case
    {
        double minutes;
        const char* text;
    };
    // The value is rounded to whole minutes before it is split, with halves going to the even
    // number: 0.5 gives 0, while 1.5 and 2.5 both give 2. Rounding first turns 59.5 into "1h"
    // rather than "60 min". Negative and non-finite input reads as 0. A huge finite value is held
    // at the largest 64-bit integer: 153722867280912930 times 60, plus 7, is 9223372036854775807.
    const Case cases[] = {
        {0, "0 min"},    {0.4, "0 min"},      {0.5, "0 min"},       {1.5, "2 min"},
        {2.5, "2 min"},  {45, "45 min"},      {59.4, "59 min"},     {59.5, "1h"},
        {60, "1h"},      {90, "1h 30m"},      {125, "2h 5m"},       {240, "4h"},
        {1439.5, "24h"}, {-0.0, "0 min"},     {-5, "0 min"},        {-0.4, "0 min"},
        {nan, "0 min"},  {infinity, "0 min"}, {-infinity, "0 min"}, {1e300, "153722867280912930h 7m"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.minutes);
        EXPECT_EQ(QuorinPolicy::formatMinutes(c.minutes), c.text);
    }
}

TEST(QuorinPolicyPhrases, NoLocaleDependence)
{
    // The application sets the user's locale; the agents' messages must not change with it.
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    // A failed call leaves the locale as it was, so skipping here has nothing to restore.
    if (std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr) {
        GTEST_SKIP() << "de_DE.UTF-8 is not installed";
    }
    const ScopedTimeZone zone("Europe/Berlin");
    const Calendar calendar;
    const double now = calendar.instant(CivilDate{2026, 12, 16}, 10, 0);
    // Wednesday 10:00 plus two days, three hours and 300 seconds is Friday 13:05. A formatter that
    // used the locale would give a German day name.
    const std::string when = QuorinPolicy::when(now + 2 * 86400 + 3 * 3600 + 300, now, calendar);
    const std::string clock = QuorinPolicy::clock(now + 5 * 3600, now, calendar);
    const std::string minutes = QuorinPolicy::formatMinutes(90.25);
    // The three strings were made under the German locale. It is put back before they are
    // compared, so the checks run under the previous one.
    std::setlocale(LC_ALL, previous.c_str());
    EXPECT_EQ(when, "Friday at 1:05 PM");
    EXPECT_EQ(clock, "3:00 PM");
    EXPECT_EQ(minutes, "1h 30m");
}

} // namespace tarnwell::testing
