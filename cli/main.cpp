// The policy engine executable. The agents' hooks run it for every prompt and tool call, and the
// application runs it for every engine operation; each run does one command and exits.

#include "cli/Command.h"
#include "cli/Output.h"
#include "cli/ProcessSignals.h"
#include "engine/EngineError.h"

#include <exception>
#include <string>
#include <string_view>

using namespace tarnwell::cli;

int main(int argc, char** argv)
{
    // Neither a reader that went away nor a file-size limit may kill us before the exit status is
    // set: the writes fail instead. Children get the defaults back (the runner resets them).
    ignoreWriteSignals();

    if (argc < 2) {
        writeErr(usageText());
        return exitUsage;
    }
    const std::string_view name = argv[1];
    if (name == "--help" || name == "-h") {
        writeOut(usageText());
        return exitSuccess;
    }
    const Command* command = findCommand(name);
    if (command == nullptr) {
        printError("tarnwell: unknown command " + std::string(name));
        writeErr(usageText());
        return exitUsage;
    }
    Arguments arguments;
    arguments.reserve(static_cast<std::size_t>(argc - 2));
    for (int i = 2; i < argc; ++i) {
        arguments.emplace_back(argv[i]);
    }
    // The one place where errors become an exit status. "hook" catches its own, to fail closed.
    try {
        return command->handler(arguments);
    } catch (const tarnwell::engine::EngineError& error) {
        printError(error.description());
    } catch (const std::exception& error) {
        printError(error.what());
    }
    return exitFailure;
}
