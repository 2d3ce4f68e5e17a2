#pragma once
// The handlers of the command table, one file each.

#include "cli/Command.h"

namespace tarnwell::cli {

int runHelp(const Arguments& arguments);          // HelpCommand.cpp
int runHook(const Arguments& arguments);          // HookCommand.cpp
int runOvertime(const Arguments& arguments);      // OvertimeCommand.cpp
int runResetActivity(const Arguments& arguments); // ResetActivityCommand.cpp

// The agent side, AgentCommands.cpp: the integration reports print one JSON object each; the
// other commands print nothing on success.
int runDoctor(const Arguments& arguments);          // doctor [--json]
int runConnect(const Arguments& arguments);         // connect --agents <agent>...
int runVerify(const Arguments& arguments);          // verify
int runInstallClaude(const Arguments& arguments);   // install-claude
int runUninstallClaude(const Arguments& arguments); // uninstall-claude
int runUninstallCodex(const Arguments& arguments);  // uninstall-codex
int runRefreshEngine(const Arguments& arguments);   // refresh-engine
int runUninstall(const Arguments& arguments);       // uninstall
int runRun(const Arguments& arguments);             // run -- codex [arguments...]

} // namespace tarnwell::cli
