#pragma once
// Gregorian civil dates and the process time zone. Local fields come from localtime_r and
// tm_gmtoff; local times become instants through our own resolver: a local time that does not
// exist (a spring-forward gap) resolves to the next existing time, a repeated one to the first.
// No C-locale calls: nothing here formats through the C library.

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tarnwell::core {

// A day of the proleptic Gregorian calendar.
struct CivilDate
{
    int year = 1970;
    int month = 1; // 1...12
    int day = 1;   // 1...31

    // clang-tidy 14 takes the 0 of a defaulted <=> for a null pointer.
    friend auto operator<=>(const CivilDate&, const CivilDate&) = default; // NOLINT(modernize-use-nullptr)

    // Days since 1970-01-01 (negative before).
    [[nodiscard]] std::int64_t dayNumber() const;
    [[nodiscard]] static CivilDate fromDayNumber(std::int64_t days);
    // 0 = Sunday ... 6 = Saturday, the schedule's numbering.
    [[nodiscard]] int weekday() const;
    [[nodiscard]] CivilDate addingDays(std::int64_t days) const;
    // "yyyy-MM-dd" with four-digit year.
    [[nodiscard]] std::string dayKey() const;
    // Strict: four ASCII digits, "-", two, "-", two, and a real Gregorian date.
    [[nodiscard]] static std::optional<CivilDate> fromDayKey(std::string_view text);
    [[nodiscard]] static bool isValid(int year, int month, int day);
};

// Whether text is a day key: four ASCII digits, two, two, joined by hyphens, naming a real date.
[[nodiscard]] bool isDay(std::string_view text);

// The local fields of an instant in the process time zone.
struct LocalDateTime
{
    CivilDate date;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int weekday = 4;           // 0 = Sunday
    long utcOffsetSeconds = 0; // tm_gmtoff at that instant
};

// The calendar of the process time zone (TZ, else /etc/localtime). Stateless: a value the engine
// context and the dashboard snapshot carry, so tests can reason about which zone is in force.
class Calendar
{
public:
    // Local fields of an instant given in seconds since 1970 (fractions truncated toward -inf).
    [[nodiscard]] LocalDateTime localFields(double epochSeconds) const;
    [[nodiscard]] CivilDate localDate(double epochSeconds) const { return localFields(epochSeconds).date; }

    // The instant of a local wall time. A time inside a gap gives the transition instant (the next
    // existing time, e.g. 03:00 for 02:30 on a spring-forward day); a repeated time gives the
    // earlier of its two instants. Never mktime.
    [[nodiscard]] double instant(const CivilDate& date, int hour, int minute, int second = 0) const;
    // The first instant of a civil day.
    [[nodiscard]] double startOfDay(const CivilDate& date) const { return instant(date, 0, 0, 0); }
    // Whole civil days from the local date of `from` to the local date of `to` (negative when `to`
    // lies on an earlier day). Counts calendar days, so a 23- or 25-hour day still counts as one.
    [[nodiscard]] std::int64_t civilDaysBetween(double from, double to) const;
};

} // namespace tarnwell::core
