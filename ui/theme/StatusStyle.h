#pragma once
// How the sidebar sums up a status: the colour of its status dots and the one-line text under
// the status title ("Resume when you’re ready", "45m left today", ...); and the status panel's
// colours for each kind.

#include "ui-model/Models.h"
#include "ui-model/StatusPresentation.h"
#include "ui/theme/Brand.h"

#include <string>

namespace tarnwell::ui {

// Red for attention and paused, amber for a break running or due, green for working and
// overtime, muted for off shift and the daily limit.
[[nodiscard]] BrandColor statusColor(uimodel::StatusKind kind);

// The status chip's second line for the kind, from the snapshot.
[[nodiscard]] std::string shortDetail(uimodel::StatusKind kind, const uimodel::DashboardModel& model);

// Whether the status panel turns dark (in both appearances): attention and paused.
[[nodiscard]] bool panelIsDark(uimodel::StatusKind kind);
// The status panel's fill and 1 px border for the kind: near-black for attention and paused,
// sand for a break running or due, sage for working and overtime, stone for off shift and the
// daily limit; each with a light and a dark value.
[[nodiscard]] QColor panelFill(uimodel::StatusKind kind, AppearanceMode mode);
[[nodiscard]] QColor panelFill(uimodel::StatusKind kind);
[[nodiscard]] QColor panelStroke(uimodel::StatusKind kind, AppearanceMode mode);
[[nodiscard]] QColor panelStroke(uimodel::StatusKind kind);

} // namespace tarnwell::ui
