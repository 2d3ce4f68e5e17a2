#include "cli/CurrentEngine.h"
#include "cli/Handlers.h"
#include "cli/Output.h"
#include "cli/ProcessSignals.h"
#include "core/AgentNames.h"
#include "core/EngineCommand.h"
#include "engine/EngineError.h"
#include "integration/EngineAgents.h"

#include <string>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace tarnwell::cli {

using core::EngineCommand;
using core::engineCommandName;
using integration::EngineAgents;
using integration::HookChange;
using integration::Probe;

namespace {

// "usage: tarnwell <command> <options>" on standard error.
int usage(EngineCommand command, std::string_view options = {})
{
    std::string text = "usage: tarnwell " + std::string(engineCommandName(command));
    if (!options.empty()) {
        text += ' ';
        text += options;
    }
    printError(text);
    return exitUsage;
}

// One JSON object and a line feed: the application parses standard output (merged with standard
// error) as a whole, so nothing else may be printed.
int printJSON(const core::JSONObject& object)
{
    writeOut(core::JSON::format(core::JSONValue(object)) + "\n");
    return exitSuccess;
}

int changeAgent(const Arguments& arguments, EngineCommand command, std::string_view agent, HookChange change)
{
    if (!arguments.empty()) {
        return usage(command);
    }
    auto engine = currentEngine();
    EngineAgents(engine).installAgent(std::string(agent), change);
    return exitSuccess;
}

} // namespace

int runDoctor(const Arguments& arguments)
{
    if (arguments.size() > 1 || (arguments.size() == 1 && arguments[0] != "--json")) {
        return usage(EngineCommand::doctor, "--json");
    }
    auto engine = currentEngine();
    return printJSON(EngineAgents(engine).doctor(Probe::run));
}

int runConnect(const Arguments& arguments)
{
    if (arguments.empty() || arguments[0] != "--agents") {
        return usage(EngineCommand::connect, "--agents claude codex");
    }
    const std::vector<std::string> agents(arguments.begin() + 1, arguments.end());
    auto engine = currentEngine();
    return printJSON(EngineAgents(engine).connect(agents, Probe::run));
}

int runVerify(const Arguments& arguments)
{
    if (!arguments.empty()) {
        return usage(EngineCommand::verify);
    }
    auto engine = currentEngine();
    return printJSON(EngineAgents(engine).verify(Probe::run));
}

int runInstallClaude(const Arguments& arguments)
{
    return changeAgent(arguments, EngineCommand::installClaude, core::claudeKey, HookChange::connect);
}

int runUninstallClaude(const Arguments& arguments)
{
    return changeAgent(arguments, EngineCommand::uninstallClaude, core::claudeKey, HookChange::disconnect);
}

int runUninstallCodex(const Arguments& arguments)
{
    return changeAgent(arguments, EngineCommand::uninstallCodex, core::codexKey, HookChange::disconnect);
}

int runRefreshEngine(const Arguments& arguments)
{
    if (!arguments.empty()) {
        return usage(EngineCommand::refreshEngine);
    }
    auto engine = currentEngine();
    EngineAgents(engine).runtime().refreshEngine();
    return exitSuccess;
}

int runUninstall(const Arguments& arguments)
{
    if (!arguments.empty()) {
        return usage(EngineCommand::uninstall);
    }
    auto engine = currentEngine();
    EngineAgents(engine).uninstall();
    return exitSuccess;
}

int runRun(const Arguments& arguments)
{
    if (arguments.size() < 2 || arguments[0] != "--" || arguments[1] != core::codexKey) {
        return usage(EngineCommand::run, "-- codex [arguments...]");
    }
    auto engine = currentEngine();
    const EngineAgents agents(engine);
    // With the application folder deleted the hooks allow everything; the launcher does the same.
    if (!agents.runtime().appRemoved()) {
        try {
            if (const auto blocked = engine.check(core::codexKey, std::nullopt, std::nullopt)) {
                printError(*blocked);
                return exitBlocked;
            }
        } catch (const engine::EngineError& error) {
            // Fail closed, as the hooks do: a check that cannot decide never starts the agent.
            printError("Tarnwell couldn’t check this request: " + error.description());
            return exitBlocked;
        }
    }
    const auto codex = agents.executablePath(std::string(core::codexKey));
    if (!codex) {
        printError("Codex was not found. Install Codex, then try again.");
        return exitFailure;
    }
    std::vector<std::string> words{*codex};
    words.insert(words.end(), arguments.begin() + 2, arguments.end());
    std::vector<char*> argv;
    argv.reserve(words.size() + 1); // and the closing null pointer
    for (auto& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    // Every descriptor the engine opened is close-on-exec, so Codex inherits no lock or pipe; the
    // signals the engine ignores get their default action back.
    restoreWriteSignals();
    ::execve(codex->c_str(), argv.data(), environ);
    printError("Codex could not start.");
    return exitFailure;
}

} // namespace tarnwell::cli
