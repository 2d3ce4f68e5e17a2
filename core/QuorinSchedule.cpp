/*
 * Turns the settings object into a checked QuorinSchedule and back, and works out when shifts run.
 * decode walks the shared field table, picks a converter by the C++ type of each member and
 * finishes with validate, which reads the same table for formats and ranges. The time queries turn
 * a moment into a local date and minute of day through the calendar and compare that with start
 * and end as read by minute. activityDay and nextShift check validity themselves, while isOnShift
 * leaves that to its caller.
 */
#include "core/QuorinSchedule.h"

#include "core/ScheduleFields.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <type_traits>
#include <variant>

namespace tarnwell::core {

namespace {

bool decodeBool(const JSONValue& value, const std::string& key)
{
    if (const auto b = value.boolValue()) {
        return *b;
    }
    throw ScheduleDecodeError(key, "a boolean");
}

// A whole number: a JSON integer, or a double with an integral value inside 64 bits (1.0 is
// accepted, 1.5 is not).
std::int64_t decodeInteger(const JSONValue& value, const std::string& key)
{
    if (const auto i = value.intValue()) {
        return *i;
    }
    if (value.isDouble()) {
        const double d = *value.doubleValue();
        // The upper bound is exclusive because 2^63 does not fit an int64_t, and casting an
        // out-of-range double is undefined; -2^63 is exact and fits.
        if (std::isfinite(d) && std::trunc(d) == d && d >= -9223372036854775808.0 &&
            d < 9223372036854775808.0) {
            return static_cast<std::int64_t>(d);
        }
    }
    throw ScheduleDecodeError(key, "a whole number");
}

double decodeNumber(const JSONValue& value, const std::string& key)
{
    if (value.isNumber()) {
        return *value.doubleValue();
    }
    throw ScheduleDecodeError(key, "a number");
}

std::string decodeString(const JSONValue& value, const std::string& key)
{
    if (const std::string* s = value.stringValue()) {
        return *s;
    }
    throw ScheduleDecodeError(key, "a string");
}

// One bad entry rejects the whole list under the list's key. Range and duplicates wait for
// validate.
std::vector<std::int64_t> decodeDays(const JSONValue& value, const std::string& key)
{
    const JSONValue::Array* array = value.arrayValue();
    if (array == nullptr) {
        throw ScheduleDecodeError(key, "a list of whole numbers");
    }
    std::vector<std::int64_t> days;
    days.reserve(array->size());
    for (const JSONValue& entry : *array) {
        days.push_back(decodeInteger(entry, key));
    }
    return days;
}

// A decimal integer with an optional leading sign, as a whole piece; absent when it is not one
// or does not fit 64 bits.
std::optional<std::int64_t> parseInteger(std::string_view piece)
{
    bool negative = false;
    if (!piece.empty() && (piece.front() == '+' || piece.front() == '-')) {
        negative = piece.front() == '-';
        piece.remove_prefix(1);
    }
    if (piece.empty()) {
        return std::nullopt;
    }
    // Accumulate toward the negative side so that the most negative value fits too.
    std::int64_t value = 0;
    for (const char c : piece) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        // "45" runs 0, -4, -45 and is negated at the end. The builtins report overflow, which
        // plain signed arithmetic would leave undefined.
        if (__builtin_mul_overflow(value, 10, &value) || __builtin_sub_overflow(value, c - '0', &value)) {
            return std::nullopt;
        }
    }
    if (negative) {
        return value;
    }
    // The unsigned text 9223372036854775808 also lands here, and negating it would overflow; with
    // a minus sign it has already been returned.
    if (value == std::numeric_limits<std::int64_t>::min()) {
        return std::nullopt;
    }
    return -value;
}

bool contains(const std::vector<std::int64_t>& days, std::int64_t day)
{
    return std::find(days.begin(), days.end(), day) != days.end();
}

} // namespace

ScheduleDecodeError::ScheduleDecodeError(std::string key, std::string_view expected)
    : std::runtime_error("Invalid Tarnwell setting: " + key + " must be " + std::string(expected) + "."),
      m_key(std::move(key))
{
}

// Built from the field table on the first call and shared afterwards; the views point at the
// table's literals, so they stay valid.
const std::vector<std::string_view>& QuorinSchedule::keys()
{
    static const std::vector<std::string_view> names = [] {
        std::vector<std::string_view> list;
        list.reserve(schedule::fields.size());
        for (const schedule::Field& field : schedule::fields) {
            list.push_back(field.key);
        }
        return list;
    }();
    return names;
}

QuorinSchedule QuorinSchedule::decode(const JSONObject& object)
{
    // Missing keys keep their defaults and keys outside the table are never looked at.
    // Fields are decoded in file order, so the first wrong field in that order is the one named.
    QuorinSchedule schedule;
    for (const schedule::Field& field : schedule::fields) {
        const JSONValue* value = object.get(field.key);
        if (value == nullptr) {
            continue;
        }
        const std::string key(field.key);
        // The member pointer selects the target and, at compile time, the converter for its type.
        // Whatever is none of the four named types goes to decodeNumber, so a new type in the
        // variant needs its own branch.
        std::visit(
            [&](auto member) {
                auto& target = schedule.*member;
                using Target = std::remove_reference_t<decltype(target)>;
                if constexpr (std::is_same_v<Target, std::int64_t>) {
                    target = decodeInteger(*value, key);
                } else if constexpr (std::is_same_v<Target, bool>) {
                    target = decodeBool(*value, key);
                } else if constexpr (std::is_same_v<Target, std::string>) {
                    target = decodeString(*value, key);
                } else if constexpr (std::is_same_v<Target, std::vector<std::int64_t>>) {
                    target = decodeDays(*value, key);
                } else {
                    target = decodeNumber(*value, key);
                }
            },
            field.member);
    }
    // Runs after all fields are in, so a wrong type is reported before any broken rule, and a
    // returned schedule has passed both checks.
    schedule.validate();
    return schedule;
}

void QuorinSchedule::validate() const
{
    using schedule::Holds;
    const auto passes = [this](const schedule::Field& field) {
        // Each kind reads its member through std::get with a fixed type, so a table row whose
        // holds does not match its member throws std::bad_variant_access, not PolicyError.
        switch (field.holds) {
        case Holds::version:
            return schedule::inRange(
                field, static_cast<double>(this->*std::get<std::int64_t QuorinSchedule::*>(field.member)));
        case Holds::clockTime:
            return schedule::isClockTime(this->*std::get<std::string QuorinSchedule::*>(field.member));
        case Holds::dayList:
            return schedule::isDayList(
                this->*std::get<std::vector<std::int64_t> QuorinSchedule::*>(field.member));
        case Holds::minutes:
        case Holds::moment:
            return schedule::inRange(field, this->*std::get<double QuorinSchedule::*>(field.member));
        case Holds::flag:
            break;
        }
        return true;
    };
    // The rules in the order they are reported: the first one broken is named.
    for (const Holds holds :
         {Holds::version, Holds::clockTime, Holds::dayList, Holds::minutes, Holds::moment}) {
        for (const schedule::Field& field : schedule::fields) {
            if (field.holds == holds && !passes(field)) {
                throw PolicyError::invalid(std::string(field.rule));
            }
        }
    }
}

// Repeats the whole validation on each call. Only PolicyError means invalid; other exceptions pass
// through.
bool QuorinSchedule::isValid() const
{
    try {
        validate();
        return true;
    } catch (const PolicyError&) {
        return false;
    }
}

JSONObject QuorinSchedule::dictionary() const
{
    for (const double number : {dailyLimit, breakEvery, breakLength, breakUntil, snoozeUntil}) {
        if (!std::isfinite(number)) {
            // JSON has no spelling for these; the file form is empty rather than invalid.
            return JSONObject{};
        }
    }
    JSONValue::Array dayValues;
    dayValues.reserve(days.size());
    for (const std::int64_t day : days) {
        dayValues.emplace_back(day);
    }
    // These names must be kept equal to the table's keys by hand: decode ignores unknown keys, so
    // a misspelt one would silently come back as its default.
    return JSONObject{
        {"version", JSONValue(version)},
        {"workingEnabled", JSONValue(workingEnabled)},
        {"start", JSONValue(start)},
        {"end", JSONValue(end)},
        {"days", JSONValue(std::move(dayValues))},
        {"limitEnabled", JSONValue(limitEnabled)},
        {"dailyLimit", JSONValue::number(dailyLimit)},
        {"breaksEnabled", JSONValue(breaksEnabled)},
        {"breakEvery", JSONValue::number(breakEvery)},
        {"breakLength", JSONValue::number(breakLength)},
        {"paused", JSONValue(paused)},
        {"breakUntil", JSONValue::number(breakUntil)},
        {"snoozeUntil", JSONValue::number(snoozeUntil)},
        {"notifications", JSONValue(notifications)},
    };
}

std::vector<std::int64_t> QuorinSchedule::clockPieces(std::string_view text)
{
    std::vector<std::int64_t> numbers;
    while (!text.empty()) {
        const std::size_t colon = text.find(':');
        const std::string_view piece = text.substr(0, colon);
        // Without a further colon the rest becomes empty, which ends the loop. "9::30" gives 9 and
        // 30; "9:x" gives just 9.
        text = colon == std::string_view::npos ? std::string_view{} : text.substr(colon + 1);
        if (piece.empty()) {
            continue;
        }
        if (const auto number = parseInteger(piece)) {
            numbers.push_back(*number);
        }
    }
    return numbers;
}

// "22:00" gives 22 * 60 + 0 = 1320. The range is not checked, so "25:00" gives 1500, and a 0 can
// mean midnight or unreadable text; only validation tells these apart.
std::int64_t QuorinSchedule::minute(std::string_view text)
{
    const std::vector<std::int64_t> numbers = clockPieces(text);
    if (numbers.size() != 2) {
        return 0;
    }
    std::int64_t result = 0;
    if (__builtin_mul_overflow(numbers[0], 60, &result) ||
        __builtin_add_overflow(result, numbers[1], &result)) {
        return 0;
    }
    return result;
}

CivilDate QuorinSchedule::activityDay(double moment, const Calendar& calendar) const
{
    const LocalDateTime local = calendar.localFields(moment);
    if (!workingEnabled || !isValid()) {
        return local.date;
    }
    const std::int64_t now = local.hour * 60 + local.minute;
    const std::int64_t s = minute(start);
    const std::int64_t e = minute(end);
    // With 22:00 to 06:00, s is 1320 and e is 360: 02:15 is minute 135 and counts to the previous
    // date, while 06:00 is minute 360 and keeps its own.
    if (s < e || now >= e) {
        return local.date;
    }
    // Before the end of a shift that began the evening before (or a 24-hour shift).
    return local.date.addingDays(-1);
}

bool QuorinSchedule::isOnShift(double moment, const Calendar& calendar) const
{
    const LocalDateTime local = calendar.localFields(moment);
    const std::int64_t now = local.hour * 60 + local.minute;
    const std::int64_t weekday = local.weekday;
    const std::int64_t s = minute(start);
    const std::int64_t e = minute(end);
    if (s < e) {
        // The end minute is excluded: 09:00 to 22:00 covers minutes 540 to 1319.
        return contains(days, weekday) && s <= now && now < e;
    }
    // From here the shift crosses midnight or, with equal times, lasts 24 hours. Its first part
    // belongs to today's weekday.
    if (now >= s && contains(days, weekday)) {
        return true;
    }
    if (now >= e) {
        return false;
    }
    // The early hours belong to a shift that started on the previous weekday.
    return contains(days, (weekday + 6) % 7);
}

std::optional<double> QuorinSchedule::nextShift(double after, const Calendar& calendar) const
{
    if (!isValid() || !workingEnabled || days.empty()) {
        return std::nullopt;
    }
    // isValid has limited start to 00:00 through 23:59, so both parts fit an int; 09:30 is 570,
    // hour 9 and minute 30.
    const std::int64_t startMinute = minute(start);
    const int hour = static_cast<int>(startMinute / 60);
    const int minuteOfHour = static_cast<int>(startMinute % 60);
    const CivilDate today = calendar.localDate(after);
    // Nine days always include the same weekday of the following week.
    for (int offset = 0; offset <= 8; ++offset) {
        const CivilDate day = today.addingDays(offset);
        if (!contains(days, day.weekday())) {
            continue;
        }
        // Built from the civil date instead of by adding 86400 seconds, so the wall-clock start
        // holds across clock changes.
        const double candidate = calendar.instant(day, hour, minuteOfHour, 0);
        // With only Monday chosen and a 09:00 start, asking on Monday at 10:00 rejects offset 0
        // and finds offset 7.
        if (candidate > after) {
            return candidate;
        }
    }
    return std::nullopt;
}

} // namespace tarnwell::core
