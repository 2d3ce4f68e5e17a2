#include "integration/AgentDiagnostics.h"

#include "core/UTF8.h"

#include <algorithm>
#include <array>
#include <span>
#include <vector>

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

// The events Codex reads from hooks.json, as its schema lists them (the lists of entries in
// ManagedHooksRequirements); it skips every other key, whatever it holds.
constexpr std::array<std::string_view, 14> codexEvents{
    "PreModelRequest", "PostModelRequest", "PreToolUse",   "PermissionRequest", "PostToolUse",
    "PreCompact",      "PostCompact",      "SessionStart", "SessionEnd",        "UserPromptSubmit",
    "SubagentStart",   "SubagentStop",     "Stop",         "Interrupt"};

template <std::size_t N> bool contains(const std::array<std::string_view, N>& list, std::string_view name)
{
    return std::find(list.begin(), list.end(), name) != list.end();
}

// What Codex takes in a handler field, after the field's type in Codex's schema.
enum class FieldType
{
    text,          // "string"
    flag,          // "boolean"
    seconds,       // "integer", format "uint64", minimum 0
    count,         // "integer", format "uint", minimum 0
    object,        // "object"
    failurePolicy, // ConfiguredHookFailurePolicy: "continue" or "block"
};

enum class Presence
{
    required,
    optional
};

enum class NullValue
{
    refused,
    accepted
};

struct HandlerField
{
    std::string_view name;
    // A second spelling Codex reads for the same field; empty when there is none.
    std::string_view otherSpelling;
    FieldType type;
    Presence presence;
    NullValue null;
};

struct HandlerKind
{
    std::string_view type;
    // How the kind is named in a refusal.
    std::string_view called;
    std::span<const HandlerField> fields;
};

constexpr std::array<std::string_view, 2> failurePolicies{"continue", "block"};

// The fields Codex reads from a handler of each kind, with their types, taken from the schema the
// pinned Codex prints (`codex app-server generate-json-schema`: the variants of
// ConfiguredHookHandler and the definitions they refer to). Where hooks.json differs from that
// schema the real Codex decides, and tests/agents compares every field with it: the file names the
// time limit "timeout" (the schema "timeoutSec"), takes "command_windows" as well as
// "commandWindows", and may leave out "async" and "input", which then take their defaults. Codex
// ignores keys a kind does not read, and every key of a prompt or agent hook, which it skips as not
// supported yet.
constexpr HandlerField timeoutField{
    "timeout", {}, FieldType::seconds, Presence::optional, NullValue::accepted};
constexpr HandlerField statusMessageField{
    "statusMessage", {}, FieldType::text, Presence::optional, NullValue::accepted};
constexpr HandlerField onFailureField{
    "onFailure", {}, FieldType::failurePolicy, Presence::optional, NullValue::accepted};
constexpr HandlerField additionalContextLimitField{
    "additionalContextLimit", {}, FieldType::count, Presence::optional, NullValue::accepted};

constexpr std::array<HandlerField, 7> commandFields{{
    {"command", {}, FieldType::text, Presence::required, NullValue::refused},
    {"commandWindows", "command_windows", FieldType::text, Presence::optional, NullValue::accepted},
    {"async", {}, FieldType::flag, Presence::optional, NullValue::refused},
    timeoutField,
    statusMessageField,
    onFailureField,
    additionalContextLimitField,
}};

constexpr std::array<HandlerField, 7> mcpToolFields{{
    {"server", {}, FieldType::text, Presence::required, NullValue::refused},
    {"tool", {}, FieldType::text, Presence::required, NullValue::refused},
    {"input", {}, FieldType::object, Presence::optional, NullValue::refused},
    timeoutField,
    statusMessageField,
    onFailureField,
    additionalContextLimitField,
}};

constexpr std::array<HandlerKind, 4> handlerKinds{{
    {"command", "a command hook", commandFields},
    {"mcp_tool", "an MCP tool hook", mcpToolFields},
    {"prompt", "a prompt hook", {}},
    {"agent", "an agent hook", {}},
}};

const HandlerKind* handlerKind(const JSONValue* type)
{
    const auto* name = type ? type->stringValue() : nullptr;
    for (const auto& kind : handlerKinds) {
        if (name && kind.type == *name) {
            return &kind;
        }
    }
    return nullptr;
}

const HandlerField* handlerField(const HandlerKind& kind, std::string_view key)
{
    for (const auto& field : kind.fields) {
        if (field.name == key || (!field.otherSpelling.empty() && field.otherSpelling == key)) {
            return &field;
        }
    }
    return nullptr;
}

// A policy is one of its words, or, as Codex's reader also takes an enumeration, an object whose one
// key is that word with null beside it ({"block": null}).
bool isFailurePolicy(const JSONValue& value)
{
    if (const auto* word = value.stringValue()) {
        return contains(failurePolicies, *word);
    }
    const auto* object = value.objectValue();
    if (!object || object->size() != 1) {
        return false;
    }
    const auto& [key, inner] = *object->begin();
    return contains(failurePolicies, key) && inner.isNull();
}

bool holds(const JSONValue& value, const HandlerField& field)
{
    if (value.isNull()) {
        return field.null == NullValue::accepted;
    }
    switch (field.type) {
    case FieldType::text:
        return value.isString();
    case FieldType::flag:
        return value.isBool();
    case FieldType::seconds:
    case FieldType::count:
        return value.isInt() && *value.intValue() >= 0;
    case FieldType::object:
        return value.isObject();
    case FieldType::failurePolicy:
        return isFailurePolicy(value);
    }
    return false;
}

std::string_view takes(FieldType type)
{
    switch (type) {
    case FieldType::text:
        return "text";
    case FieldType::flag:
        return "true or false";
    case FieldType::seconds:
        return "whole seconds";
    case FieldType::count:
        return "whole numbers";
    case FieldType::object:
        return "an object";
    case FieldType::failurePolicy:
        return "“continue” or “block”";
    }
    return "";
}

bool isTextOrNull(const JSONValue* value)
{
    return !value || value->isNull() || value->isString();
}

std::string quoted(std::string_view name)
{
    return "“" + std::string(name) + "”";
}

// A value as a refusal shows it: JSON, with lists, objects and long texts shortened so that another
// tool's large value cannot swamp the message.
std::string shown(const JSONValue& value)
{
    constexpr std::size_t longest = 40;
    if (const auto* object = value.objectValue()) {
        return object->empty() ? "{}" : "{…}";
    }
    if (const auto* array = value.arrayValue()) {
        return array->empty() ? "[]" : "[…]";
    }
    const std::string text = core::JSON::format(value, core::NonASCII::keep);
    const std::string_view start = core::UTF8::prefix(text, longest);
    return start.size() == text.size() ? text : std::string(start) + "…";
}

// The first problem in the handler's key order, then a required field that is missing, as Codex
// reports them.
std::optional<std::string> handlerRefusal(const JSONValue& handler, const std::string& event)
{
    const auto* object = handler.objectValue();
    if (!object) {
        return "a hook of " + event + " that is not an object";
    }
    const HandlerKind* kind = handlerKind(object->get("type"));
    if (!kind) {
        return "a hook of " + event + " whose “type” is not one Codex knows";
    }
    std::vector<const HandlerField*> present;
    for (const auto& [key, value] : *object) {
        const HandlerField* field = handlerField(*kind, key);
        if (!field) {
            continue;
        }
        if (std::find(present.begin(), present.end(), field) != present.end()) {
            return "a hook of " + event + " with both " + quoted(field->name) + " and " +
                   quoted(field->otherSpelling) + " (Codex takes one of them)";
        }
        present.push_back(field);
        if (!holds(value, *field)) {
            return "the " + quoted(key) + " " + shown(value) + " of a hook of " + event + " (Codex takes " +
                   std::string(takes(field->type)) + " only)";
        }
    }
    for (const auto& field : kind->fields) {
        if (field.presence == Presence::required &&
            std::find(present.begin(), present.end(), &field) == present.end()) {
            return std::string(kind->called) + " of " + event + " without " + quoted(field.name);
        }
    }
    return std::nullopt;
}

// An event is a list of entries (ConfiguredHookMatcherGroup in the schema): a "matcher" that is
// text or null and a list of "hooks", which Codex lets an entry leave out.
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
