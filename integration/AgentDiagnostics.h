#pragma once
// The pure rules of the per-agent report: Claude Code's switches that turn hooks off, which hook
// entries count as plain (run for every tool), and the latest time in an event map.

#include "core/JSONValue.h"

#include <optional>
#include <string>

namespace tarnwell::integration::AgentDiagnostics {

// The first reason, in order: managed "disableAllHooks", managed "allowManagedHooksOnly", user
// "disableAllHooks". Only the JSON value true counts.
[[nodiscard]] std::optional<std::string> claudeHooksDisabled(const core::JSONObject& managed,
                                                             const core::JSONObject& user);

// An entry whose matcher is absent, "*" or "" and whose only keys are "hooks" and "matcher".
[[nodiscard]] bool isPlainEntry(const core::JSONObject& entry);

// The largest number among the values, in the form it has (the first of equal values wins);
// values that are not numbers are never chosen; integer 0 when there is none.
[[nodiscard]] core::JSONValue latestTime(const core::JSONObject* times);

// Every value is the JSON boolean true (an empty object passes).
[[nodiscard]] bool allTrue(const core::JSONObject& flags);

} // namespace tarnwell::integration::AgentDiagnostics
