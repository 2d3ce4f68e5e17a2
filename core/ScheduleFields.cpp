/*
 * Implements the format and range checks that schedule validation applies to the values named in
 * the field table.
 */
#include "core/ScheduleFields.h"

#include <algorithm>

namespace tarnwell::core::schedule {

bool isClockTime(std::string_view text)
{
    // Length first, so the fixed indexes below stay in bounds.
    if (text.size() != 5 || text[2] != ':') {
        return false;
    }
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    if (!digit(text[0]) || !digit(text[1]) || !digit(text[3]) || !digit(text[4])) {
        return false;
    }
    const int hour = (text[0] - '0') * 10 + (text[1] - '0');
    return hour <= 23 && text[3] <= '5';
}

bool isDayList(const std::vector<std::int64_t>& days)
{
    constexpr const Field& field = fields[4];
    // seen has one slot per day, so a changed range or a reordered table must stop the build.
    static_assert(field.key == "days" && field.low == 0 && field.high == 6);
    std::array<bool, 7> seen{};
    for (const std::int64_t day : days) {
        // The range test comes first because day indexes seen.
        if (day < 0 || day > 6 || seen[static_cast<std::size_t>(day)]) {
            return false;
        }
        seen[static_cast<std::size_t>(day)] = true;
    }
    return true;
}

bool inRange(const Field& field, double value)
{
    // NaN fails both comparisons; an infinity fails one of them.
    return value >= field.low && value <= field.high;
}

} // namespace tarnwell::core::schedule
