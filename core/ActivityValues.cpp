/*
 * Tests whether a JSON number may be stored and adds to counters, capping their growth at the
 * bound that the test uses. The two growing functions differ in input: one keeps the form of an
 * existing JSON value, the other adds plain doubles.
 */
#include "core/ActivityValues.h"

#include <algorithm>
#include <cmath>

namespace tarnwell::core::activity {

bool isBoundedNumber(const JSONValue* value)
{
    if (value == nullptr || !value->isNumber()) {
        return false;
    }
    const double number = *value->doubleValue();
    return std::isfinite(number) && number >= 0 && number <= maxStoredNumber;
}

JSONValue grown(const JSONValue* value, std::int64_t amount)
{
    constexpr auto bound = static_cast<std::int64_t>(maxStoredNumber);
    if (value != nullptr && value->isInt()) {
        // Computed in a range that cannot overflow: both sides are clamped to the bound first.
        const std::int64_t base = std::clamp<std::int64_t>(*value->intValue(), -bound, bound);
        const std::int64_t step = std::clamp<std::int64_t>(amount, -bound, bound);
        // With a base of 999999999990 and a step of 25, the sum 1000000000015 is cut to
        // 1000000000000.
        return JSONValue(std::min(base + step, std::max(base, bound)));
    }
    if (value != nullptr && value->isDouble()) {
        const double base = *value->doubleValue();
        const double sum = base + static_cast<double>(amount);
        return JSONValue::number(sum > maxStoredNumber ? std::max(base, maxStoredNumber) : sum);
    }
    return JSONValue(std::clamp<std::int64_t>(amount, -bound, bound));
}

JSONValue grownMinutes(double value, double amount)
{
    const double sum = value + amount;
    // Negated so that a NaN sum also enters this branch; a plain greater-than test would let it
    // through.
    if (!(sum <= maxStoredNumber)) {
        return JSONValue::number(std::max(value, maxStoredNumber));
    }
    return JSONValue::number(sum);
}

} // namespace tarnwell::core::activity
