#include "core/Calendar.h"

#include <charconv>
#include <cmath>
#include <ctime>
#include <limits>
#include <vector>

namespace tarnwell::core {

namespace {

constexpr std::int64_t secondsPerDay = 86400;
// Day numbers beyond this would give years that no longer fit an int; about two billion years.
constexpr std::int64_t maxDayNumber = 700'000'000'000;

// Floor division and remainder for negative numerators.
std::int64_t floorDiv(std::int64_t a, std::int64_t b)
{
    std::int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) {
        --q;
    }
    return q;
}

std::int64_t floorMod(std::int64_t a, std::int64_t b)
{
    return a - floorDiv(a, b) * b;
}

// Seconds since 1970 as a whole number, rounded toward minus infinity. Out-of-range values
// saturate and NaN counts as 0, so no conversion is ever undefined.
std::int64_t wholeSeconds(double epochSeconds)
{
    if (std::isnan(epochSeconds)) {
        return 0;
    }
    const double floored = std::floor(epochSeconds);
    // 2^63 is exactly representable; anything at or above it saturates.
    if (floored >= 9223372036854775808.0) {
        return std::numeric_limits<std::int64_t>::max();
    }
    if (floored < -9223372036854775808.0) {
        return std::numeric_limits<std::int64_t>::min();
    }
    return static_cast<std::int64_t>(floored);
}

bool isLeapYear(std::int64_t year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int daysInMonth(std::int64_t year, int month)
{
    static constexpr int lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month == 2 && isLeapYear(year)) {
        return 29;
    }
    return lengths[month - 1];
}

// The local fields of t, or nothing when the C library cannot represent the year.
bool localTime(std::int64_t t, std::tm& out)
{
    const std::time_t value = static_cast<std::time_t>(t);
    return localtime_r(&value, &out) != nullptr;
}

// The zone's offset from UTC at instant t; UTC when the instant is beyond the C library's range.
long offsetAt(std::int64_t t)
{
    std::tm fields{};
    if (!localTime(t, fields)) {
        return 0;
    }
    return fields.tm_gmtoff;
}

// Parses exactly `text.size()` ASCII digits; no sign, no spaces.
std::optional<int> digits(std::string_view text)
{
    int value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        value = value * 10 + (c - '0');
    }
    return value;
}

void appendPadded(std::string& out, std::int64_t value, int width)
{
    if (value < 0) {
        out.push_back('-');
        value = -value;
    }
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    const auto length = static_cast<int>(result.ptr - buffer);
    for (int i = length; i < width; ++i) {
        out.push_back('0');
    }
    out.append(buffer, result.ptr);
}

} // namespace

// Civil-date conversions after Howard Hinnant's days_from_civil / civil_from_days, in 64 bits.
std::int64_t CivilDate::dayNumber() const
{
    const std::int64_t y = static_cast<std::int64_t>(year) - (month <= 2 ? 1 : 0);
    const std::int64_t era = floorDiv(y, 400);
    const std::int64_t yoe = y - era * 400;
    const std::int64_t mp = (month + 9) % 12;
    const std::int64_t doy = (153 * mp + 2) / 5 + day - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

CivilDate CivilDate::fromDayNumber(std::int64_t days)
{
    if (days > maxDayNumber) {
        days = maxDayNumber;
    } else if (days < -maxDayNumber) {
        days = -maxDayNumber;
    }
    const std::int64_t z = days + 719468;
    const std::int64_t era = floorDiv(z, 146097);
    const std::int64_t doe = z - era * 146097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    const std::int64_t d = doy - (153 * mp + 2) / 5 + 1;
    const std::int64_t m = mp < 10 ? mp + 3 : mp - 9;
    const std::int64_t y = yoe + era * 400 + (m <= 2 ? 1 : 0);
    return CivilDate{static_cast<int>(y), static_cast<int>(m), static_cast<int>(d)};
}

int CivilDate::weekday() const
{
    // 1970-01-01 was a Thursday (4).
    return static_cast<int>(floorMod(dayNumber() + 4, 7));
}

CivilDate CivilDate::addingDays(std::int64_t days) const
{
    const std::int64_t base = dayNumber();
    // Saturate rather than overflow; fromDayNumber clamps to its own range anyway.
    if (days > maxDayNumber * 2) {
        days = maxDayNumber * 2;
    } else if (days < -maxDayNumber * 2) {
        days = -maxDayNumber * 2;
    }
    return fromDayNumber(base + days);
}

std::string CivilDate::dayKey() const
{
    std::string out;
    out.reserve(10);
    appendPadded(out, year, 4);
    out.push_back('-');
    appendPadded(out, month, 2);
    out.push_back('-');
    appendPadded(out, day, 2);
    return out;
}

std::optional<CivilDate> CivilDate::fromDayKey(std::string_view text)
{
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') {
        return std::nullopt;
    }
    const auto year = digits(text.substr(0, 4));
    const auto month = digits(text.substr(5, 2));
    const auto day = digits(text.substr(8, 2));
    if (!year || !month || !day || *year < 1 || !isValid(*year, *month, *day)) {
        return std::nullopt;
    }
    return CivilDate{*year, *month, *day};
}

bool CivilDate::isValid(int year, int month, int day)
{
    if (month < 1 || month > 12 || day < 1) {
        return false;
    }
    return day <= daysInMonth(year, month);
}

bool isDay(std::string_view text)
{
    return CivilDate::fromDayKey(text).has_value();
}

LocalDateTime Calendar::localFields(double epochSeconds) const
{
    const std::int64_t t = wholeSeconds(epochSeconds);
    // localtime_r need not notice a changed TZ by itself; tzset is cheap when nothing changed.
    tzset();
    LocalDateTime result;
    std::tm fields{};
    if (localTime(t, fields)) {
        result.date = CivilDate{fields.tm_year + 1900, fields.tm_mon + 1, fields.tm_mday};
        result.hour = fields.tm_hour;
        result.minute = fields.tm_min;
        // A leap second (60) would only come from a "right/" zone; fold it into the minute.
        result.second = fields.tm_sec > 59 ? 59 : fields.tm_sec;
        result.weekday = fields.tm_wday;
        result.utcOffsetSeconds = fields.tm_gmtoff;
        return result;
    }
    // Beyond the C library's years: plain UTC fields, still well defined.
    std::int64_t days = t / secondsPerDay;
    std::int64_t rest = t % secondsPerDay;
    if (rest < 0) {
        rest += secondsPerDay;
        --days;
    }
    result.date = CivilDate::fromDayNumber(days);
    result.hour = static_cast<int>(rest / 3600);
    result.minute = static_cast<int>(rest / 60 % 60);
    result.second = static_cast<int>(rest % 60);
    result.weekday = result.date.weekday();
    result.utcOffsetSeconds = 0;
    return result;
}

double Calendar::instant(const CivilDate& date, int hour, int minute, int second) const
{
    tzset();
    // The wall time read as if it were UTC; the true instant is this minus the offset in force.
    const std::int64_t wall = date.dayNumber() * secondsPerDay + static_cast<std::int64_t>(hour) * 3600 +
                              static_cast<std::int64_t>(minute) * 60 + second;

    // The offsets around the wall time: two days either side lie outside any single transition.
    std::vector<long> offsets;
    const auto remember = [&offsets](long offset) {
        for (const long known : offsets) {
            if (known == offset) {
                return;
            }
        }
        offsets.push_back(offset);
    };
    remember(offsetAt(wall - 2 * secondsPerDay));
    remember(offsetAt(wall + 2 * secondsPerDay));
    for (std::size_t i = 0; i < offsets.size() && i < 8; ++i) {
        remember(offsetAt(wall - offsets[i]));
    }

    // Every offset o for which wall - o really has offset o is a reading of the wall time; the
    // earliest wins, which picks the first of a repeated time.
    std::optional<std::int64_t> earliest;
    for (const long offset : offsets) {
        const std::int64_t candidate = wall - offset;
        if (offsetAt(candidate) == offset && (!earliest || candidate < *earliest)) {
            earliest = candidate;
        }
    }
    if (earliest) {
        return static_cast<double>(*earliest);
    }

    // A gap: the wall time was skipped. Its next existing time is the transition instant, which
    // lies between the readings under the largest and the smallest offset.
    long smallest = offsets.front();
    long largest = offsets.front();
    for (const long offset : offsets) {
        smallest = offset < smallest ? offset : smallest;
        largest = offset > largest ? offset : largest;
    }
    std::int64_t low = wall - largest;   // still before the transition
    std::int64_t high = wall - smallest; // already after it
    const long after = offsetAt(high);
    while (high - low > 1) {
        const std::int64_t middle = low + (high - low) / 2;
        if (offsetAt(middle) == after) {
            high = middle;
        } else {
            low = middle;
        }
    }
    return static_cast<double>(high);
}

std::int64_t Calendar::civilDaysBetween(double from, double to) const
{
    return localDate(to).dayNumber() - localDate(from).dayNumber();
}

} // namespace tarnwell::core
