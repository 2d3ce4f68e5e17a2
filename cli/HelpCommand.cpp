/*
 * Prints the usage text to standard output and succeeds, ignoring any arguments.
 */
#include "cli/Handlers.h"
#include "cli/Output.h"

namespace tarnwell::cli {

int runHelp(const Arguments&)
{
    writeOut(usageText());
    return exitSuccess;
}

} // namespace tarnwell::cli
