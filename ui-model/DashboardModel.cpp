#include "ui-model/Models.h"

// The snapshot's derived values live apart from the readers, so that code needing only the
// readers does not pull in the policy.

namespace tarnwell::uimodel {

core::QuorinStatus DashboardModel::status() const
{
    if (needsAttention()) {
        return core::QuorinStatus::invalid;
    }
    return core::QuorinPolicy::status(schedule, activity.metrics(), now, calendar);
}

std::optional<OutsideChange> DashboardModel::homeChange() const
{
    for (const OutsideChange& change : outsideChanges) {
        if (change.date > dismissedChangesBefore) {
            return change;
        }
    }
    return std::nullopt;
}

} // namespace tarnwell::uimodel
