// "reset-activity": sets an activity file the engine cannot read aside, so counting starts again.
// A readable file is refused; the error text goes to standard error with a non-zero exit.

#include "cli/CurrentEngine.h"
#include "cli/Handlers.h"
#include "cli/Output.h"
#include "core/EngineCommand.h"
#include "engine/Engine.h"

namespace tarnwell::cli {

int runResetActivity(const Arguments& arguments)
{
    if (!arguments.empty()) {
        printError(std::string(core::engineCommandName(core::EngineCommand::resetActivity)) +
                   " takes no options");
        return exitUsage;
    }
    currentEngine().resetActivity();
    return exitSuccess;
}

} // namespace tarnwell::cli
