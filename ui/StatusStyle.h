#pragma once
// How the sidebar sums up a status: the colour of its status dots and the one-line text under
// the status title ("Resume when you’re ready", "45m left today", ...).

#include "ui-model/Models.h"
#include "ui-model/StatusPresentation.h"
#include "ui/Brand.h"

#include <string>

namespace tarnwell::ui {

// Red for attention and paused, amber for a break running or due, green for working and
// overtime, muted for off shift and the daily limit.
[[nodiscard]] BrandColor statusColor(uimodel::StatusKind kind);

// The status chip's second line for the kind, from the snapshot.
[[nodiscard]] std::string shortDetail(uimodel::StatusKind kind, const uimodel::DashboardModel& model);

} // namespace tarnwell::ui
