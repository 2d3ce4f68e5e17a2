#include "cli/Handlers.h"
#include "cli/Output.h"

namespace tarnwell::engine {

int runHelp(const Arguments&)
{
    writeOut(usageText());
    return exitSuccess;
}

} // namespace tarnwell::engine
