/*
 * Collects the commands, each defined elsewhere, into one table.
 */
#include "host/Commands.h"

namespace workcal {

const std::vector<Command>& Commands() {
    // Built on the first call and then shared; a new command must be added here as well as
    // declared.
    static const std::vector<Command> commands = {
        kInitCommand,   kListCommand,   kShowCommand,           kNewCommand,     kRenameCommand,
        kDeleteCommand, kWeekCommand,   kExceptCommand,         kDefaultCommand, kZoneCommand,
        kTimesCommand,  kHoursCommand,  kFinishCommand,         kNextCommand,    kRenderCommand,
        kEditCommand,   kExportCommand, kImportHolidaysCommand, kWatchCommand,
    };
    return commands;
}

}  // namespace workcal
