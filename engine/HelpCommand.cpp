/*
 * Answers the help command by writing the usage text and reporting success.
 */
#include "engine/Handlers.h"
#include "engine/Output.h"

namespace tarnwell::engine {

int runHelp(const Arguments&)
{
    writeOut(usageText());
    return exitSuccess;
}

} // namespace tarnwell::engine
