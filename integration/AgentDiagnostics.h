#pragma once
// The pure rules of the per-agent report: Claude Code's switches that turn hooks off and the latest
// time in an event map.

#include "core/JSONValue.h"

#include <optional>
#include <string>

namespace tarnwell::integration::AgentDiagnostics {

// The first reason, in order: managed "disableAllHooks", managed "allowManagedHooksOnly", user
// "disableAllHooks". Only the JSON value true counts.
[[nodiscard]] std::optional<std::string> claudeHooksDisabled(const core::JSONObject& managed,
                                                             const core::JSONObject& user);

// What makes Codex ignore every hook in a hooks.json object, named for the user ("the top-level key
// “owner” (…)"), the first problem in the file's order; absent when Codex reads the file. Codex
// parses the file strictly: only "hooks" and "description" at the top, and under each event it
// knows a list of entries whose "hooks" are handlers of a known type, each field it reads of that
// type holding a value of the field's type and the required fields present (the table follows
// Codex's own schema of the handlers). Events it does not know are skipped whatever they hold.
[[nodiscard]] std::optional<std::string> codexRefusal(const core::JSONObject& settings);

// The largest number among the values, in the form it has (the first of equal values wins);
// values that are not numbers are never chosen; integer 0 when there is none.
[[nodiscard]] core::JSONValue latestTime(const core::JSONObject* times);

// Every value is the JSON boolean true (an empty object passes).
[[nodiscard]] bool allTrue(const core::JSONObject& flags);

} // namespace tarnwell::integration::AgentDiagnostics
