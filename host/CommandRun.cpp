/*
 * Runs one command from its arguments to its exit code. RunCommand answers help and version
 * requests first, otherwise calls the command's function, and passes either result through
 * Finished, which flushes standard output and may change the code. A command that throws skips
 * Finished: its error goes to standard error and the code comes from the catch block.
 */
#include "host/CommandRun.h"

#include <iostream>

#include "host/Session.h"
#include "host/TextOutput.h"
#include "platform/File.h"

#ifndef WORKCAL_VERSION
// Used only when the build does not define the version itself.
#define WORKCAL_VERSION "unknown"
#endif

namespace workcal {

bool IsHelpOption(const std::string& argument) {
    return argument == "-h" || argument == "--help";
}

bool IsVersionOption(const std::string& argument) {
    return argument == "-V" || argument == "--version";
}

void PrintCommandHelp(const Command& command) {
    std::printf("usage: workcal %s %s\n\n%s.\n", command.name, command.usage, command.summary);
    if (*command.help != '\0') {
        std::printf("\n%s", command.help);
    }
}

void PrintVersion() {
    std::printf("workcal %s\n", WORKCAL_VERSION);
}

int Finished(int code, const std::string& who) {
    std::string reason;
    if (!FlushOutput(stdout, &reason)) {
        // Only a code of 0 together with a stored change keeps the success; a command that had
        // already failed keeps its own code below.
        if (code == 0 && ChangeStored()) {
            std::cerr << who
                      << ": the change was saved, but its confirmation could not be written: "
                      << reason << "\n";
            return 0;
        }
        std::cerr << who << ": cannot write the output: " << reason << "\n";
        return code == 0 ? kExitFailure : code;
    }
    return code;
}

int RunCommand(const Command& command, const Arguments& args) {
    const std::string who = std::string("workcal ") + command.name;
    // -h and -V anywhere among the options (not after --, which ends them) are answered first.
    for (const std::string& a : args) {
        // The first match wins: with -h before -V only the help is printed.
        if (a == "--") {
            break;
        }
        if (IsHelpOption(a)) {
            PrintCommandHelp(command);
            return Finished(0, who);
        }
        if (IsVersionOption(a)) {
            PrintVersion();
            return Finished(0, who);
        }
    }
    // The synopsis follows only errors in usage, where it helps. Exceptions of other types pass on
    // to the caller.
    try {
        return Finished(command.run(args), who);
    } catch (const CliError& e) {
        std::cerr << who << ": " << e.message << "\n";
        if (e.code == kExitUsage) {
            std::cerr << "usage: workcal " << command.name << " " << command.usage << "\n";
        }
        return e.code;
    } catch (CDaoException* e) {
        std::cerr << who << ": database error: " << Text(TakeDaoExceptionText(e)) << "\n";
        return kExitFailure;
    }
}

}  // namespace workcal
