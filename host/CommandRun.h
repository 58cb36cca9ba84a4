// One command run as `workcal CMD ARGS`: -h and -V among its options answered first, its
// failures told in one sentence with their exit codes, its output flushed. The workcal program
// runs every command so, and the Calendar Editor's program (workcal-edit) runs `edit` so.
#pragma once

#include <cstdio>
#include <string>

#include "host/Commands.h"

namespace workcal {

bool IsHelpOption(const std::string& argument);
bool IsVersionOption(const std::string& argument);

// "usage: workcal CMD USAGE", its summary and its help, on standard output.
void PrintCommandHelp(const Command& command);
// "workcal VERSION", on standard output.
void PrintVersion();

// What was written to standard output has reached it, or else the run failed: output into a
// full disk is no result. Says why on standard error, as `who` ("workcal list"). But a command
// that stored its change has done its work: it succeeds and says that only the confirmation
// was lost, so that a script does not make the change again.
int Finished(int code, const std::string& who);

// Runs `command` with `args` (what follows its name) and returns the program's exit code.
int RunCommand(const Command& command, const Arguments& args);

}  // namespace workcal
