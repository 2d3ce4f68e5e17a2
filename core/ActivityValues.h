#pragma once
// Small rules shared by the engine's activity operations: which numbers the data files may hold,
// and how a counter grows without changing its JSON form.

#include "core/JSONValue.h"

#include <cstdint>
#include <string_view>

namespace tarnwell::core::activity {

// The largest value any number in the engine's data files may hold (seconds or minutes or a count).
inline constexpr double maxStoredNumber = 1e12;

// A JSON integer or floating number that is finite and lies in 0...1e12 (negative zero passes).
[[nodiscard]] bool isBoundedNumber(const JSONValue* value);

// `value` grown by `amount` in its own form: an integer stays an integer, a floating number stays
// floating, anything else (or nothing) becomes the integer `amount`. The result never passes
// 1e12, so a counter that reached the bound stays readable instead of locking the file out.
[[nodiscard]] JSONValue grown(const JSONValue* value, std::int64_t amount);

// A floating number `value` plus `amount`, kept within 0...1e12.
[[nodiscard]] JSONValue grownMinutes(double value, double amount);

} // namespace tarnwell::core::activity
