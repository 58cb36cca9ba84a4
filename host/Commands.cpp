#include "host/Commands.h"

const std::vector<Command>& Commands() {
    static const std::vector<Command> commands = {
        kInitCommand,   kListCommand, kShowCommand,   kTimesCommand, kHoursCommand,
        kFinishCommand, kNextCommand, kRenderCommand, kEditCommand,
    };
    return commands;
}
