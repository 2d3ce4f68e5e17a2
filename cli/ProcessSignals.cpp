/*
 * Sets how the whole process treats two signals; restoring puts back the system defaults, not
 * whatever was in force before ignoring.
 */
#include "cli/ProcessSignals.h"

#include <csignal>

namespace tarnwell::cli {

void ignoreWriteSignals()
{
    ::signal(SIGPIPE, SIG_IGN);
    ::signal(SIGXFSZ, SIG_IGN);
}

void restoreWriteSignals()
{
    ::signal(SIGPIPE, SIG_DFL);
    ::signal(SIGXFSZ, SIG_DFL);
}

} // namespace tarnwell::cli
