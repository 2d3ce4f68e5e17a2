#include "integration/AgentDiagnostics.h"

namespace tarnwell::integration::AgentDiagnostics {

using core::JSONObject;
using core::JSONValue;

namespace {

bool isTrue(const JSONObject& object, std::string_view key)
{
    const auto* value = object.get(key);
    return value && value->boolValue() == std::optional<bool>(true);
}

} // namespace

std::optional<std::string> claudeHooksDisabled(const JSONObject& managed, const JSONObject& user)
{
    if (isTrue(managed, "disableAllHooks"))
        return "Your organization’s managed Claude Code settings disable all hooks.";
    if (isTrue(managed, "allowManagedHooksOnly"))
        return "Your organization’s managed Claude Code settings only allow managed hooks.";
    if (isTrue(user, "disableAllHooks"))
        return "Hooks are turned off in Claude Code (disableAllHooks). Turn hooks back on, restart Claude "
               "Code, and "
               "scan again.";
    return std::nullopt;
}

bool isPlainEntry(const JSONObject& entry)
{
    if (const auto* matcher = entry.get("matcher")) {
        const auto* text = matcher->stringValue();
        if (!text || (*text != "*" && !text->empty()))
            return false;
    }
    for (const auto& member : entry) {
        if (member.first != "hooks" && member.first != "matcher")
            return false;
    }
    return true;
}

JSONValue latestTime(const JSONObject* times)
{
    const JSONValue* best = nullptr;
    if (times) {
        for (const auto& member : *times) {
            if (!member.second.isNumber())
                continue;
            if (!best || *member.second.doubleValue() > *best->doubleValue())
                best = &member.second;
        }
    }
    return best ? *best : JSONValue(0);
}

bool allTrue(const JSONObject& flags)
{
    for (const auto& member : flags) {
        if (member.second.boolValue() != std::optional<bool>(true))
            return false;
    }
    return true;
}

} // namespace tarnwell::integration::AgentDiagnostics
