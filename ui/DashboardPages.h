#pragma once
// The window's pages, its onboarding flow and its sheets: the one list of them. A new page or
// sheet gets its line here.

#include "ui/shell/PageTable.h"

namespace tarnwell::ui {

// Every section's page, the onboarding flow and every sheet.
[[nodiscard]] PageTable dashboardPages();

} // namespace tarnwell::ui
