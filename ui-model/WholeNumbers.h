#pragma once
// Whole numbers from doubles for display. A plain cast of NaN, an infinity or a value beyond 64 bits
// is undefined behaviour; these saturate instead (NaN counts as 0), so a corrupt figure can never
// stop the dashboard.

#include <cstdint>
#include <string>

namespace tarnwell::uimodel {

// Rounded to the nearest whole number, halves away from zero (2.5 gives 3, -2.5 gives -3).
[[nodiscard]] std::int64_t roundedHalfAwayFromZero(double value);
// The fraction dropped (toward zero): 10.9 gives 10, -10.9 gives -10.
[[nodiscard]] std::int64_t fractionDropped(double value);
// Plain ASCII decimal, a minus sign for negatives, no grouping, whatever the C locale.
[[nodiscard]] std::string decimal(std::int64_t value);

} // namespace tarnwell::uimodel
