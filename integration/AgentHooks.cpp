/*
 * Adds, replaces and removes Tarnwell's own hook handlers in an agent's JSON settings while
 * leaving the user's other entries in place. Settings go through validate first, which yields the
 * HookData that rewrite takes; rewrite then walks the known events and uses ownHook to tell our
 * handlers from others by the words of their command. The texts built by hookCommand and the
 * patterns accepted by ownHook must therefore change together. Everything here works on values in
 * memory; reading and writing the settings is left to the caller.
 */
#include "integration/AgentHooks.h"

#include "core/EngineCommand.h"
#include "core/Shell.h"
#include "integration/PathNames.h"

#include <algorithm>

namespace tarnwell::integration {

using core::JSONObject;
using core::JSONValue;

namespace {

constexpr std::string_view homeAssignment = "TARNWELL_HOME=";

bool tailIsOwn(const std::vector<std::string>& words, std::size_t from, std::string_view agent)
{
    // The min keeps the unsigned subtraction from wrapping when from lies past the end. Accepting
    // just 3 or 5 remaining words also makes the fixed indexes below valid.
    const std::size_t count = words.size() - std::min(from, words.size());
    if (count != 3 && count != 5) {
        return false;
    }
    if (words[from] != core::engineCommandName(core::EngineCommand::hook) || words[from + 1] != "--agent" ||
        words[from + 2] != agent) {
        return false;
    }
    if (count == 3) {
        return true;
    }
    // The event only has to be a known name; it is not compared with the event the handler is
    // listed under.
    return words[from + 3] == "--event" && core::isHookEventName(words[from + 4]);
}

bool isHandlerList(const JSONValue* value)
{
    const auto* handlers = value ? value->arrayValue() : nullptr;
    if (!handlers) {
        return false;
    }
    // An empty list passes, so an entry with no handlers is a valid shape.
    return std::all_of(handlers->begin(), handlers->end(), [](const JSONValue& h) { return h.isObject(); });
}

} // namespace

std::string AgentHooks::settingsFileName(std::string_view agent)
{
    return isCodex(agent) ? "hooks.json" : "settings.json";
}

core::Result<std::string> AgentHooks::settingsPath(std::string_view agent, const std::string& home,
                                                   const engine::Environment& environment)
{
    const char* variable = isCodex(agent) ? "CODEX_HOME" : "CLAUDE_CONFIG_DIR";
    const auto found = environment.find(variable);
    std::string folder;
    // A variable that is set but empty counts as unset, so it falls through to the home folder.
    if (found != environment.end() && !found->second.empty()) {
        folder = found->second;
    } else if (!home.empty()) {
        folder = PathNames::appending(home, isCodex(agent) ? ".codex" : ".claude");
    } else {
        return core::failure(0, std::string("There is no home folder for the agent’s settings: HOME is not "
                                            "set and this user has no home folder. Set HOME or ") +
                                    variable + ".");
    }
    return PathNames::appending(folder, settingsFileName(agent));
}

core::Result<HookData> AgentHooks::validate(const JSONObject& settings)
{
    static const std::string notObject = "Hooks must be an object; repair the agent settings and scan again.";
    static const std::string badShape = "Hooks have an unsupported shape; no changes were made.";
    JSONObject hooks;
    if (const auto* value = settings.get("hooks")) {
        const auto* object = value->objectValue();
        if (!object) {
            return core::failure(0, notObject);
        }
        hooks = *object;
    }
    // Only known events are checked; others pass through untouched whatever they hold. For the
    // known ones this establishes what ownSlot and rewrite rely on when they dereference without
    // checks: each entry is an object whose "hooks" is a list of objects.
    for (const std::string_view event : core::hookEventNames) {
        const auto* value = hooks.get(event);
        if (!value) {
            continue;
        }
        const auto* entries = value->arrayValue();
        if (!entries) {
            return core::failure(0, badShape);
        }
        for (const auto& entry : *entries) {
            const auto* object = entry.objectValue();
            if (!object || !isHandlerList(object->get("hooks"))) {
                return core::failure(0, badShape);
            }
        }
    }
    // Carries the full settings next to a separate copy of the hooks, which is an empty object
    // when the key is absent.
    return HookData{settings, std::move(hooks)};
}

std::string AgentHooks::hookCommand(std::string_view agent, std::string_view event,
                                    const std::string& resolvedRoot, const std::string& enginePath)
{
    // These eight words are what ownHook has to recognise later: droppingEnvironment takes off the
    // first two, the engine path must end in "tarnwell", and the five words after it satisfy
    // tailIsOwn. Joining through Shell keeps a path with spaces as one word when it is split
    // again.
    return core::Shell::join({"env", std::string(homeAssignment) + resolvedRoot, enginePath,
                              std::string(core::engineCommandName(core::EngineCommand::hook)), "--agent",
                              std::string(agent), "--event", std::string(event)});
}

JSONObject AgentHooks::policyHandler(const std::string& command)
{
    return JSONObject{
        {"type", JSONValue("command")}, {"command", JSONValue(command)}, {"timeout", JSONValue(10)}};
}

JSONObject AgentHooks::entry(std::string_view event, JSONObject handler)
{
    JSONObject result{{"hooks", JSONValue(JSONValue::Array{JSONValue(std::move(handler))})}};
    if (event == core::toolEvent) {
        result.set("matcher", JSONValue("*"));
    }
    return result;
}

core::Result<std::vector<std::string>> AgentHooks::words(const std::string& command)
{
    try {
        return core::Shell::split(command);
    } catch (const core::Shell::SplitError& error) {
        // The exception becomes a failure, which ownHook reads as "not ours", so a user's command
        // that cannot be split stays where it is.
        return core::failure(0, error.what());
    }
}

std::vector<std::string> AgentHooks::droppingEnvironment(std::vector<std::string> list)
{
    // Starts-with test on the second word. The pair goes only in exactly this position; with
    // another assignment in between, the list stays whole and ownHook does not match it.
    if (list.size() >= 2 && list[0] == "env" && list[1].rfind(homeAssignment, 0) == 0) {
        list.erase(list.begin(), list.begin() + 2);
    }
    return list;
}

bool AgentHooks::ownHook(const JSONValue& handler, std::string_view agent)
{
    const auto* object = handler.objectValue();
    if (!object) {
        return false;
    }
    const auto* type = object->get("type");
    const auto* command = object->get("command");
    if (!type || !type->stringValue() || *type->stringValue() != "command" || !command ||
        !command->stringValue()) {
        return false;
    }
    auto split = words(*command->stringValue());
    if (!split) {
        return false;
    }
    auto list = droppingEnvironment(std::move(*split));
    if (!list.empty() && PathNames::lastComponent(list[0]) == "tarnwell") {
        return tailIsOwn(list, 1, agent);
    }
    // The second accepted form is an interpreter followed by a script. "python3 -I -B
    // /x/tarnwell.py hook --agent A" shrinks to "python3 /x/tarnwell.py hook --agent A", so the
    // script is at index 1 and the tail starts at 2. The interpreter's name is not checked.
    if (list.size() >= 3 && list[1] == "-I" && list[2] == "-B") {
        list.erase(list.begin() + 1, list.begin() + 3);
    }
    if (list.size() >= 2 && PathNames::lastComponent(list[1]) == "tarnwell.py") {
        return tailIsOwn(list, 2, agent);
    }
    return false;
}

// True when the entry has no narrowing matcher (absent, empty or "*") and no keys besides "hooks"
// and "matcher". An extra key could carry a condition or setting that a handler placed inside
// would inherit.
bool AgentHooks::isPlainEntry(const JSONObject& entry)
{
    if (const auto* matcher = entry.get("matcher")) {
        const auto* text = matcher->stringValue();
        if (!text || (*text != "*" && !text->empty())) {
            return false;
        }
    }
    for (const auto& member : entry) {
        if (member.first != "hooks" && member.first != "matcher") {
            return false;
        }
    }
    return true;
}

namespace {

// Where a connect puts the event's handler: the first entry holding one of ours that either runs
// for every tool (ours is replaced inside it) or holds nothing but ours (the whole entry is
// replaced). Either way no other entry or handler moves.
std::optional<std::size_t> ownSlot(const JSONValue::Array& entries, std::string_view agent)
{
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const auto& entry = *entries[i].objectValue();
        const auto& handlers = *entry.get("hooks")->arrayValue();
        const auto own = [agent](const JSONValue& handler) { return AgentHooks::ownHook(handler, agent); };
        // An entry with an empty handler list is skipped here, so the all_of below cannot succeed
        // on an empty list.
        if (std::none_of(handlers.begin(), handlers.end(), own)) {
            continue;
        }
        if (AgentHooks::isPlainEntry(entry) || std::all_of(handlers.begin(), handlers.end(), own)) {
            return i;
        }
    }
    return std::nullopt;
}

} // namespace

JSONObject AgentHooks::rewrite(const HookData& data, std::string_view agent, HookChange change,
                               const std::map<std::string_view, JSONObject>& handlers)
{
    // Codex keys the trust a user gave each hook by the hook's entry and handler position, so a
    // reconnect updates our handler where it stands: entries are only ever dropped when they held
    // nothing but ours, and a new entry goes last.
    JSONObject settings = data.settings;
    JSONObject hooks = data.hooks;
    const bool connecting = change == HookChange::connect;
    for (const std::string_view event : core::hookEventNames) {
        const auto* value = hooks.get(event);
        // A copy, so the later set or remove on hooks cannot disturb the entries being walked.
        const JSONValue::Array entries =
            value && value->arrayValue() ? *value->arrayValue() : JSONValue::Array{};
        // Stays empty when disconnecting, so no index equals it, every handler of ours is dropped
        // and the handlers map is never read. When connecting, the map must hold every known
        // event, since at throws for a missing one.
        const auto slot = connecting ? ownSlot(entries, agent) : std::nullopt;
        JSONValue::Array kept;
        for (std::size_t i = 0; i < entries.size(); ++i) {
            JSONObject entryObject = *entries[i].objectValue();
            const bool isSlot = slot == i;
            // ownSlot picks an entry that is not plain only if all its handlers are ours, so
            // replacing it whole loses no handler of the user's, and the old matcher goes with it.
            if (isSlot && !isPlainEntry(entryObject)) {
                kept.emplace_back(entry(event, handlers.at(event)));
                continue;
            }
            JSONValue::Array remaining;
            bool removed = false;
            for (const auto& handler : *entryObject.get("hooks")->arrayValue()) {
                if (!ownHook(handler, agent)) {
                    remaining.push_back(handler);
                } else if (isSlot && !removed) {
                    remaining.emplace_back(handlers.at(event));
                    removed = true;
                } else {
                    removed = true;
                }
            }
            // An entry emptied here goes; one that was empty already keeps its place.
            if (removed && remaining.empty()) {
                continue;
            }
            if (removed) {
                entryObject.set("hooks", JSONValue(std::move(remaining)));
            }
            kept.emplace_back(std::move(entryObject));
        }
        if (connecting && !slot) {
            kept.emplace_back(entry(event, handlers.at(event)));
        }
        if (!kept.empty()) {
            hooks.set(event, JSONValue(std::move(kept)));
        } else {
            hooks.remove(event);
        }
    }
    // Has to be read before hooks is moved from on the next line.
    const bool hooksEmpty = hooks.empty();
    settings.set("hooks", JSONValue(std::move(hooks)));
    if (hooksEmpty) {
        const auto* original = data.settings.get("hooks");
        // An empty "hooks" object that the user already had is kept; otherwise the key is removed,
        // so a disconnect leaves no empty object behind.
        const bool wasEmptyObject = original && original->objectValue() && original->objectValue()->empty();
        if (!wasEmptyObject) {
            settings.remove("hooks");
        }
    }
    return settings;
}

std::string AgentHooks::launcherScript(const std::string& resolvedRoot, const std::string& enginePath)
{
    // The "$@" is added outside join because quoting it there would pass it on literally. With
    // exec the engine takes the shell's place, so its exit status reaches the caller directly.
    return "#!/bin/sh\nexec " +
           core::Shell::join({"env", std::string(homeAssignment) + resolvedRoot, enginePath}) + " \"$@\"\n";
}

std::string AgentHooks::backupPrefix(const std::string& settingsPath)
{
    std::string name = PathNames::lastComponent(settingsPath);
    // "settings.json" gives "settings.tarnwell-backup-". A dot in first place is part of the name,
    // not the start of an extension, so such a name is kept whole.
    if (const auto dot = name.rfind('.'); dot != std::string::npos && dot != 0) {
        name.erase(dot);
    }
    return name + ".tarnwell-backup-";
}

core::Result<void> AgentHooks::checkDataFolder(std::string_view resolvedRoot)
{
    bool bad = false;
    for (std::size_t i = 0; i < resolvedRoot.size() && !bad; ++i) {
        // Unsigned, because a plain char may be negative for bytes from 0x80 up and would then
        // pass as less than 0x20. U+0085 (C2 85) is refused, while U+00A0 (C2 A0) is accepted.
        const auto byte = static_cast<unsigned char>(resolvedRoot[i]);
        // C0 controls, DEL, and the C1 controls U+0080...U+009F (UTF-8 C2 80...C2 9F).
        bad = byte == '=' || byte < 0x20 || byte == 0x7F ||
              (byte == 0xC2 && i + 1 < resolvedRoot.size() &&
               static_cast<unsigned char>(resolvedRoot[i + 1]) >= 0x80 &&
               static_cast<unsigned char>(resolvedRoot[i + 1]) <= 0x9F);
    }
    if (!bad) {
        return {};
    }
    return core::failure(0, "The Tarnwell data folder path can’t contain “=” or control characters. "
                            "Choose another folder.");
}

} // namespace tarnwell::integration
