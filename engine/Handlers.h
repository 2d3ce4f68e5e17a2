#pragma once
// The handlers of the command table, one file each.

#include "engine/Command.h"

namespace tarnwell::engine {

int runHelp(const Arguments& arguments);          // HelpCommand.cpp
int runHook(const Arguments& arguments);          // HookCommand.cpp
int runOvertime(const Arguments& arguments);      // OvertimeCommand.cpp
int runResetActivity(const Arguments& arguments); // ResetActivityCommand.cpp

} // namespace tarnwell::engine
