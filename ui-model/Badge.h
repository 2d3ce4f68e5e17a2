#pragma once
// The eight badges (shown as pins) that reward keeping to the schedule, worked out from the
// activity and the retained day history of one dashboard snapshot.

#include "ui-model/Models.h"

#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tarnwell::uimodel {

struct Badge
{
    int id = 0; // 0 to 7, the place in the catalog
    std::string name;
    std::string criteria; // the rule as shown to the user
    bool earned = false;

    // The badge's image: "pin-1" to "pin-8".
    [[nodiscard]] std::string art() const;

    friend bool operator==(const Badge&, const Badge&) = default;

    // Name and criteria, in catalog order; the order gives the ids.
    static const std::array<std::pair<std::string_view, std::string_view>, 8> catalog;

    // The eight badges in catalog order with their earned flags. Overtime attempts are the
    // requests the policy turned away (the activity's violations). The seven-day streak counts
    // back from the activity day (the day a shift running past midnight started), so it does not
    // drop during the early hours of an overnight shift.
    [[nodiscard]] static std::vector<Badge> all(const DashboardModel& model);
};

} // namespace tarnwell::uimodel
