/*
 * Turns moments in seconds and durations in minutes into short phrases, working from the arguments
 * alone. Every phrase with a clock time goes through timeOfDay, which reads the local fields from
 * the calendar and applies the locale's digits, separator and AM/PM word. The phrases relative to
 * now add a day word chosen by dayDistance, so they turn on calendar days and not on spans of 24
 * hours. No state is kept between calls, so their order does not matter.
 */
#include "ui-model/Format.h"

#include "core/QuorinSchedule.h"
#include "ui-model/WholeNumbers.h"

#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

namespace tarnwell::uimodel::Format {

namespace {

std::string twoDigits(int value)
{
    std::string text = decimal(value);
    return text.size() < 2 ? "0" + text : text;
}

// Calendar days from now's day to the moment's day; absent when either is not a real moment.
std::optional<std::int64_t> dayDistance(double moment, double now, const core::Calendar& calendar)
{
    // NaN and the infinities stop here and never reach the calendar; callers treat the missing
    // distance as a case of its own.
    if (!std::isfinite(moment) || !std::isfinite(now)) {
        return std::nullopt;
    }
    // now goes first so that later days count as positive: the callers read 1 as tomorrow and -1
    // as yesterday. From 23:50 to 00:10 is 1, though only twenty minutes pass.
    return calendar.civilDaysBetween(now, moment);
}

const std::string& monthName(const LocaleInfo& locale, int month)
{
    // Months count from 1 and the array from 0, so 12 gives index 11. The wrap keeps a 0 inside
    // the array too, as index 11. The result refers into the locale and must not outlive it.
    return locale.monthShort[static_cast<std::size_t>((month - 1 + 12) % 12)];
}

const std::string& weekdayName(const std::array<std::string, 7>& names, int weekday)
{
    // The second modulo brings negative values into range: -1 % 7 is -1 in C++, and adding 7 makes
    // it 6.
    return names[static_cast<std::size_t>((weekday % 7 + 7) % 7)];
}

} // namespace

std::string timeOfDay(double moment, const LocaleInfo& locale, const core::Calendar& calendar)
{
    const core::LocalDateTime fields = calendar.localFields(moment);
    // A 12-hour clock has no hour 0: 0 and 12 both show as 12, and 13 shows as 1.
    const int hour = locale.uses24HourClock ? fields.hour : (fields.hour % 12 == 0 ? 12 : fields.hour % 12);
    const int hourDigits = locale.hourDigits.value_or(locale.uses24HourClock ? 2 : 1);
    const std::string digits =
        (hourDigits >= 2 ? twoDigits(hour) : decimal(hour)) + locale.timeSeparator + twoDigits(fields.minute);
    if (locale.uses24HourClock) {
        return locale.timePrefix + digits + locale.timeSuffix;
    }
    // The choice uses the 24-hour field, since the converted hour no longer tells morning from
    // evening.
    const std::string& word = fields.hour < 12 ? locale.amSymbol : locale.pmSymbol;
    // Without a word the spacing is dropped as well, so no stray blank is left beside the digits.
    if (word.empty()) {
        return locale.timePrefix + digits + locale.timeSuffix;
    }
    const std::string time = locale.amPmPlace == AmPmPlace::beforeTime ? word + locale.amPmSpacing + digits
                                                                       : digits + locale.amPmSpacing + word;
    return locale.timePrefix + time + locale.timeSuffix;
}

std::string timestamp(double seconds, const LocaleInfo& locale, const core::Calendar& calendar)
{
    // Written as a negation because each comparison with NaN is false; seconds <= 0 would let NaN
    // through.
    if (!(seconds > 0)) {
        return "Not yet";
    }
    const core::CivilDate date = calendar.localDate(seconds);
    const std::string day = decimal(date.day);
    const std::string& month = monthName(locale, date.month);
    const std::string monthDay =
        locale.dateOrder == DateOrder::dayMonthYear ? day + " " + month : month + " " + day;
    return monthDay + ", " + timeOfDay(seconds, locale, calendar);
}

std::string clock(double moment, double now, const LocaleInfo& locale, const core::Calendar& calendar)
{
    std::string time = timeOfDay(moment, locale, calendar);
    const std::optional<std::int64_t> days = dayDistance(moment, now, calendar);
    if (!days || *days == 0) {
        return time;
    }
    if (*days == 1) {
        return "tomorrow " + time;
    }
    return weekdayName(locale.weekdayShort, calendar.localFields(moment).weekday) + " " + time;
}

std::string when(double moment, double now, const LocaleInfo& locale, const core::Calendar& calendar)
{
    const std::string time = timeOfDay(moment, locale, calendar);
    const std::optional<std::int64_t> days = dayDistance(moment, now, calendar);
    if (!days || *days == 0) {
        return "at " + time;
    }
    if (*days == 1) {
        return "tomorrow at " + time;
    }
    return weekdayName(locale.weekdayLong, calendar.localFields(moment).weekday) + " at " + time;
}

std::string minutes(double value)
{
    if (!std::isfinite(value)) {
        return "0m";
    }
    // Rounding comes before the split into hours, so 119.6 becomes 120 and prints "2h", never "1h
    // 60m".
    const std::int64_t rounded = roundedHalfAwayFromZero(value);
    const std::int64_t shown = rounded > 0 ? rounded : 0;
    if (rounded < 60) {
        return decimal(shown) + "m";
    }
    if (shown % 60 == 0) {
        return decimal(shown / 60) + "h";
    }
    return decimal(shown / 60) + "h " + decimal(shown % 60) + "m";
}

std::string time(std::string_view text, const LocaleInfo& locale, const core::Calendar& calendar)
{
    const std::vector<std::int64_t> numbers = core::QuorinSchedule::clockPieces(text);
    // Rolling over is lenient, but a wall time beyond a few centuries has no date: keep the text.
    constexpr std::int64_t reach = 10'000'000;
    // The bounds also make the narrowing to int below lossless.
    if (numbers.size() != 2 || numbers[0] < -reach || numbers[0] > reach || numbers[1] < -reach ||
        numbers[1] > reach) {
        return std::string(text);
    }
    const double moment = calendar.instant(core::CivilDate{2026, 1, 1}, static_cast<int>(numbers[0]),
                                           static_cast<int>(numbers[1]), 0);
    return timeOfDay(moment, locale, calendar);
}

std::string mediumDate(double moment, const LocaleInfo& locale, const core::Calendar& calendar)
{
    const core::CivilDate date = calendar.localDate(moment);
    const std::string day = decimal(date.day);
    const std::string year = decimal(date.year);
    const std::string& month = monthName(locale, date.month);
    switch (locale.dateOrder) {
    case DateOrder::dayMonthYear:
        return day + " " + month + " " + year;
    case DateOrder::yearMonthDay:
        return year + " " + month + " " + day;
    case DateOrder::monthDayYear:
        // Shares the return after the switch, which also covers a value outside the enumeration.
        break;
    }
    return month + " " + day + ", " + year;
}

std::string relativeDateTime(double moment, double now, const LocaleInfo& locale,
                             const core::Calendar& calendar)
{
    const std::string time = timeOfDay(moment, locale, calendar);
    const std::optional<std::int64_t> days = dayDistance(moment, now, calendar);
    if (days && *days == 0) {
        return "Today at " + time;
    }
    if (days && *days == 1) {
        return "Tomorrow at " + time;
    }
    if (days && *days == -1) {
        return "Yesterday at " + time;
    }
    // Reached for days further away and also when there is no day distance.
    return mediumDate(moment, locale, calendar) + " at " + time;
}

} // namespace tarnwell::uimodel::Format
