/*
 * Rebuilds a JSON value recursively with ordered keys, then hands that copy to the codec for its
 * text. The codec keeps the member order it is given, so the sorting has to happen before
 * formatting.
 */
#include "ui-model/SortedJSON.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace tarnwell::uimodel {

core::JSONValue withSortedKeys(const core::JSONValue& value)
{
    if (const core::JSONValue::Array* array = value.arrayValue()) {
        core::JSONValue::Array sorted;
        sorted.reserve(array->size());
        // Array order is data, so elements keep their positions; only objects nested inside them
        // are reordered.
        for (const core::JSONValue& element : *array) {
            sorted.push_back(withSortedKeys(element));
        }
        return core::JSONValue(std::move(sorted));
    }
    if (const core::JSONObject* object = value.objectValue()) {
        std::vector<core::JSONObject::Member> members;
        members.reserve(object->size());
        for (const auto& [key, member] : *object) {
            members.emplace_back(key, withSortedKeys(member));
        }
        // Only keys are compared, byte by byte, so "B" comes before "a".
        std::sort(members.begin(), members.end(),
                  [](const core::JSONObject::Member& a, const core::JSONObject::Member& b) {
                      return a.first < b.first;
                  });
        return core::JSONValue(core::JSONObject(std::move(members)));
    }
    // Values without children end the recursion here.
    return value;
}

std::string sortedJSONText(const core::JSONValue& value)
{
    return core::JSON::format(withSortedKeys(value), core::NonASCII::keep);
}

} // namespace tarnwell::uimodel
