// The workcal commands. Each takes its arguments after the command name and returns the exit
// code; failures are thrown as CliError.
#pragma once

#include <string>
#include <vector>

using Arguments = std::vector<std::string>;

struct Command {
    const char* name;
    const char* usage;    // the arguments, for the synopsis
    const char* summary;  // one line
    const char* help;     // the rest of `workcal CMD --help`
    int (*run)(const Arguments& args);
};

const std::vector<Command>& Commands();
