// "hook": one policy check for an agent's prompt or tool call. The agents block a request only on
// exit status 2 and show standard error; any other failure status lets the request through. So
// every way this command can fail ends in exit 2 with a reason ("fail closed"), and an allowed
// request prints nothing at all (agents add a hook's standard output to the conversation).

#include "cli/CurrentEngine.h"
#include "cli/Handlers.h"
#include "cli/Output.h"
#include "core/Result.h"
#include "engine/Engine.h"
#include "engine/EngineError.h"
#include "integration/EngineRuntime.h"

#include <cerrno>
#include <chrono>
#include <exception>
#include <optional>
#include <poll.h>
#include <string>
#include <unistd.h>

namespace tarnwell::cli {

namespace {

constexpr std::string_view failurePrefix = "Tarnwell couldn’t check this request: ";

// The agents write a JSON payload (the prompt, the tool call) to standard input. We read it to
// the end before answering, so a writer never meets a closed pipe (a failed write would count
// as a hook error, which lets the request through). Bounded in size and in time, so neither a
// huge payload nor a writer that never closes can hold the hook past the agents' limit.
constexpr std::size_t stdinLimit = std::size_t{16} * 1024 * 1024;
constexpr std::chrono::milliseconds stdinTimeLimit{3000};

void drainStandardInput()
{
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + stdinTimeLimit;
    std::size_t total = 0;
    char buffer[65536];
    while (total < stdinLimit) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) {
            return;
        }
        pollfd watch{STDIN_FILENO, POLLIN, 0};
        const int ready = ::poll(&watch, 1, static_cast<int>(left));
        if (ready < 0) {
            if (errno == EINTR) {
                continue;
            }
            return;
        }
        if (ready == 0) {
            return; // the time is up
        }
        if ((watch.revents & POLLNVAL) != 0) {
            return; // no standard input at all: nothing to drain
        }
        const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (got > 0) {
            total += static_cast<std::size_t>(got);
        } else if (got == 0 || errno != EINTR) {
            return; // end of input, or an error: either way nothing more will come
        }
    }
}

int failClosed(std::string_view message)
{
    std::string text(failurePrefix);
    text += message;
    printError(text);
    return exitBlocked;
}

struct HookOptions
{
    // The self-test runs "hook" without options: the agent defaults to Claude Code and the event
    // stays absent, so the check records no event.
    std::string_view agent = core::claudeKey;
    std::optional<std::string_view> event;
};

// Parses "--agent a", "--agent=a", "--event e", "--event=e"; the failure's message says what is
// wrong with them.
core::Result<HookOptions> parse(const Arguments& arguments)
{
    HookOptions options;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string_view word = arguments[i];
        std::string_view name = word;
        std::optional<std::string_view> value;
        if (const auto equals = word.find('='); word.starts_with("--") && equals != std::string_view::npos) {
            name = word.substr(0, equals);
            value = word.substr(equals + 1);
        }
        if (name != "--agent" && name != "--event") {
            return core::failure(0, "Unknown hook option " + std::string(word));
        }
        if (!value) {
            if (i + 1 >= arguments.size()) {
                return core::failure(0, "Missing value for " + std::string(name));
            }
            value = arguments[++i];
        }
        if (name == "--agent") {
            options.agent = *value;
        } else {
            options.event = *value;
        }
    }
    // An unknown name would be recorded in "activity.json" and make every later check fail, so it
    // is refused here, before the lock is taken or anything is written.
    if (!engine::TarnwellEngine::isAgent(options.agent)) {
        return core::failure(0, "Unknown agent " + std::string(options.agent) +
                                    ". Reconnect the agent in Tarnwell.");
    }
    if (options.event && !engine::TarnwellEngine::isEvent(*options.event)) {
        return core::failure(0, "Unknown hook event " + std::string(*options.event) +
                                    ". Reconnect the agent in Tarnwell.");
    }
    return options;
}

} // namespace

int runHook(const Arguments& arguments)
{
    try {
        drainStandardInput();
        const auto options = parse(arguments);
        if (!options) {
            return failClosed(options.error().message);
        }
        engine::TarnwellEngine engine = currentEngine();
        // The application folder was deleted without "uninstall": nobody is left to change the
        // schedule, so the hooks stop enforcing it and record nothing.
        if (integration::EngineRuntime(engine).appRemoved()) {
            return exitSuccess;
        }
        const std::optional<std::string> reason = engine.check(options->agent, options->event);
        if (!reason) {
            return exitSuccess;
        }
        printError(*reason);
        return exitBlocked;
    } catch (const engine::EngineError& error) {
        return failClosed(error.description());
    } catch (const std::exception& error) {
        return failClosed(error.what());
    } catch (...) {
        return failClosed("unexpected failure");
    }
}

} // namespace tarnwell::cli
