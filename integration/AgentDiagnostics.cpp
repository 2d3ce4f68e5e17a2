#include "integration/AgentDiagnostics.h"

#include <algorithm>
#include <array>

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
    if (isTrue(managed, "disableAllHooks")) {
        return "Your organization’s managed Claude Code settings disable all hooks.";
    }
    if (isTrue(managed, "allowManagedHooksOnly")) {
        return "Your organization’s managed Claude Code settings only allow managed hooks.";
    }
    if (isTrue(user, "disableAllHooks")) {
        return "Hooks are turned off in Claude Code (disableAllHooks). Turn hooks back on, restart Claude "
               "Code, and "
               "scan again.";
    }
    return std::nullopt;
}

namespace {

// The events Codex reads from hooks.json, spelled as in the file; it skips every other key.
constexpr std::array<std::string_view, 14> codexEvents{
    "PreModelRequest", "PostModelRequest", "PreToolUse",   "PermissionRequest", "PostToolUse",
    "PreCompact",      "PostCompact",      "SessionStart", "SessionEnd",        "UserPromptSubmit",
    "SubagentStart",   "SubagentStop",     "Stop",         "Interrupt"};

// The handler types Codex knows; any other refuses the file (it skips the ones it cannot run yet).
constexpr std::array<std::string_view, 4> codexHandlerTypes{"command", "mcp_tool", "prompt", "agent"};

template <std::size_t N> bool contains(const std::array<std::string_view, N>& list, std::string_view name)
{
    return std::find(list.begin(), list.end(), name) != list.end();
}

bool isTextOrNull(const JSONValue* value)
{
    return !value || value->isNull() || value->isString();
}

std::string quoted(std::string_view name)
{
    return "“" + std::string(name) + "”";
}

std::optional<std::string> handlerRefusal(const JSONValue& handler, const std::string& event)
{
    const auto* object = handler.objectValue();
    if (!object) {
        return "a hook of " + event + " that is not an object";
    }
    const auto* type = object->get("type");
    if (!type || !type->stringValue() || !contains(codexHandlerTypes, *type->stringValue())) {
        return "a hook of " + event + " whose “type” is not one Codex knows";
    }
    const auto* timeout = object->get("timeout");
    if (timeout && !timeout->isNull() && !(timeout->isInt() && *timeout->intValue() >= 0)) {
        return "the “timeout” " + core::JSON::format(*timeout) + " of a hook of " + event +
               " (Codex takes whole seconds only)";
    }
    if (*type->stringValue() == "command") {
        const auto* command = object->get("command");
        if (!command || !command->isString()) {
            return "a command hook of " + event + " without a command text";
        }
    }
    return std::nullopt;
}

std::optional<std::string> eventRefusal(const JSONValue& value, const std::string& event)
{
    const auto* entries = value.arrayValue();
    if (!entries) {
        return event + ", which is not a list of entries";
    }
    for (const auto& entry : *entries) {
        const auto* object = entry.objectValue();
        if (!object) {
            return "an entry of " + event + " that is not an object";
        }
        if (!isTextOrNull(object->get("matcher"))) {
            return "an entry of " + event + " whose “matcher” is not text";
        }
        const auto* handlers = object->get("hooks");
        if (!handlers) {
            continue;
        }
        if (!handlers->arrayValue()) {
            return "an entry of " + event + " whose “hooks” is not a list";
        }
        for (const auto& handler : *handlers->arrayValue()) {
            if (auto refusal = handlerRefusal(handler, event)) {
                return refusal;
            }
        }
    }
    return std::nullopt;
}

} // namespace

std::optional<std::string> codexRefusal(const JSONObject& settings)
{
    for (const auto& [key, value] : settings) {
        if (key == "description") {
            if (!isTextOrNull(&value)) {
                return std::string("a top-level “description” that is not text");
            }
        } else if (key == "hooks") {
            const auto* hooks = value.objectValue();
            // A "hooks" that is not an object never gets here: reading the settings refuses it.
            if (!hooks) {
                continue;
            }
            for (const auto& [event, entries] : *hooks) {
                if (!contains(codexEvents, event)) {
                    continue;
                }
                if (auto refusal = eventRefusal(entries, quoted(event))) {
                    return refusal;
                }
            }
        } else {
            return "the top-level key " + quoted(key) + " (Codex allows only “hooks” and “description”)";
        }
    }
    return std::nullopt;
}

JSONValue latestTime(const JSONObject* times)
{
    const JSONValue* best = nullptr;
    if (times) {
        for (const auto& member : *times) {
            if (!member.second.isNumber()) {
                continue;
            }
            if (!best || *member.second.doubleValue() > *best->doubleValue()) {
                best = &member.second;
            }
        }
    }
    return best ? *best : JSONValue(0);
}

bool allTrue(const JSONObject& flags)
{
    for (const auto& member : flags) {
        if (member.second.boolValue() != std::optional<bool>(true)) {
            return false;
        }
    }
    return true;
}

} // namespace tarnwell::integration::AgentDiagnostics
