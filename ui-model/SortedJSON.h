#pragma once
// JSON texts with every object's keys in sorted order, for files and exports that people and
// other tools compare (the engine codec itself keeps insertion order).

#include "core/JSONValue.h"

#include <string>

namespace tarnwell::uimodel {

// A copy in which the keys of every object, at every depth, are in ascending byte order.
[[nodiscard]] core::JSONValue withSortedKeys(const core::JSONValue& value);

// The codec's indented text of the value with sorted keys (non-ASCII kept as UTF-8), no trailing
// newline.
[[nodiscard]] std::string sortedJSONText(const core::JSONValue& value);

} // namespace tarnwell::uimodel
