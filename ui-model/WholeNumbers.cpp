#include "ui-model/WholeNumbers.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace tarnwell::uimodel {

namespace {

// `whole` has no fraction (or is not finite); clamp it into the 64-bit range.
std::int64_t saturated(double whole)
{
    if (std::isnan(whole)) {
        return 0;
    }
    // 2^63 is exactly representable; anything at or above it is out of range.
    if (whole >= 9223372036854775808.0) {
        return std::numeric_limits<std::int64_t>::max();
    }
    if (whole < -9223372036854775808.0) {
        return std::numeric_limits<std::int64_t>::min();
    }
    return static_cast<std::int64_t>(whole);
}

} // namespace

std::int64_t roundedHalfAwayFromZero(double value)
{
    // std::round rounds halves away from zero and leaves NaN and infinities as they are.
    return saturated(std::round(value));
}

std::int64_t fractionDropped(double value)
{
    return saturated(std::trunc(value));
}

std::string decimal(std::int64_t value)
{
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

} // namespace tarnwell::uimodel
