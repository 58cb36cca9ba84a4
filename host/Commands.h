// The workcal commands. Each takes its arguments after the command name and returns the exit
// code; failures are thrown as CliError.
#pragma once

#include <string>
#include <vector>

namespace workcal {

using Arguments = std::vector<std::string>;

struct Command {
    const char* name;
    const char* usage;    // the arguments, for the synopsis
    const char* summary;  // one line
    const char* help;     // the rest of `workcal CMD --help`
    int (*run)(const Arguments& args);
};

// Every command, in the order `workcal --help` lists them. Each is defined in the file named
// after it (InitCommand.cpp, ...).
const std::vector<Command>& Commands();

extern const Command kInitCommand;
extern const Command kListCommand;
extern const Command kShowCommand;
extern const Command kTimesCommand;
extern const Command kHoursCommand;
extern const Command kFinishCommand;
extern const Command kNextCommand;
extern const Command kRenderCommand;
extern const Command kNewCommand;
extern const Command kDeleteCommand;
extern const Command kEditCommand;
extern const Command kRenameCommand;
extern const Command kWeekCommand;
extern const Command kExceptCommand;
extern const Command kDefaultCommand;
extern const Command kExportCommand;
extern const Command kImportHolidaysCommand;
extern const Command kWatchCommand;
extern const Command kZoneCommand;

}  // namespace workcal
