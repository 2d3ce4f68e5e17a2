#pragma once
// A schedule described in four labelled rows ("Hours", "Days", "Daily limit", "Breaks"), as the
// schedule page and onboarding show it.

#include "core/Calendar.h"
#include "core/QuorinSchedule.h"
#include "ui-model/LocaleInfo.h"

#include <string>
#include <vector>

namespace tarnwell::uimodel {

class ScheduleSummary
{
public:
    struct Row
    {
        std::string title;
        std::string value;
        friend bool operator==(const Row&, const Row&) = default;
    };

    // Hours through the locale's time of day; the day names are fixed English.
    ScheduleSummary(const core::QuorinSchedule& schedule, const LocaleInfo& locale,
                    const core::Calendar& calendar);

    [[nodiscard]] const std::vector<Row>& rows() const { return m_rows; }

    // Row by row, title against title and value against value (joining each title to its value
    // before comparing would let ("Hour", "s 9") equal ("Hours", " 9")).
    friend bool operator==(const ScheduleSummary&, const ScheduleSummary&) = default;

    // The days text alone: "No days selected", "Weekdays", "Every day", or short English names
    // Monday first ("Mon, Wed", "Sat, Sun"); repeats count once and numbers outside 0-6 are ignored.
    [[nodiscard]] static std::string daysText(const std::vector<std::int64_t>& days);

private:
    std::vector<Row> m_rows;
};

} // namespace tarnwell::uimodel
