// workcal: create, inspect, query and draw the working-time calendars of a project database.
#include <clocale>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

#include "host/Commands.h"
#include "host/Session.h"
#include "host/TextOutput.h"
#include "platform/File.h"

#ifndef WORKCAL_VERSION
#define WORKCAL_VERSION "unknown"
#endif

namespace {

void PrintUsage(std::FILE* out) {
    std::fprintf(out,
                 "usage: workcal COMMAND [ARGS]\n\n"
                 "The working-time calendars of a project database. DB is a SQLite file or a\n"
                 "postgresql:// URI; only init creates a database.\n\nCommands:\n");
    for (const Command& c : Commands()) {
        std::fprintf(out, "  %-8s %s\n", c.name, c.summary);
    }
    std::fprintf(
        out, "\nworkcal COMMAND --help tells more. Exit codes: 0 done, 1 failed, 2 bad usage.\n");
}

void PrintCommandHelp(const Command& c) {
    std::printf("usage: workcal %s %s\n\n%s.\n", c.name, c.usage, c.summary);
    if (*c.help != '\0') {
        std::printf("\n%s", c.help);
    }
}

// What was written to standard output has reached it, or else the run failed: output into a full
// disk is no result. Says why, with the system's words.
int Finished(int code, const std::string& who) {
    std::string reason;
    if (!FlushOutput(stdout, &reason)) {
        std::cerr << who << ": cannot write the output: " << reason << "\n";
        return code == 0 ? kExitFailure : code;
    }
    return code;
}

}  // namespace

int main(int argc, char** argv) {
    std::setlocale(LC_ALL, "C.UTF-8");
    if (argc < 2) {
        PrintUsage(stderr);
        return kExitUsage;
    }
    const std::string first = argv[1];
    if (first == "--help" || first == "-h" || first == "help") {
        if (first == "help" && argc > 2) {
            for (const Command& c : Commands()) {
                if (argv[2] == std::string(c.name)) {
                    PrintCommandHelp(c);
                    return Finished(0, "workcal");
                }
            }
        }
        PrintUsage(stdout);
        return Finished(0, "workcal");
    }
    if (first == "--version") {
        std::printf("workcal %s\n", WORKCAL_VERSION);
        return Finished(0, "workcal");
    }
    for (const Command& c : Commands()) {
        if (first != c.name) {
            continue;
        }
        const std::string who = std::string("workcal ") + c.name;
        Arguments args(argv + 2, argv + argc);
        for (const std::string& a : args) {
            if (a == "--help" || a == "-h") {
                PrintCommandHelp(c);
                return Finished(0, who);
            }
        }
        try {
            return Finished(c.run(args), who);
        } catch (const CliError& e) {
            std::cerr << "workcal " << c.name << ": " << e.message << "\n";
            if (e.code == kExitUsage) {
                std::cerr << "usage: workcal " << c.name << " " << c.usage << "\n";
            }
            return e.code;
        } catch (CDaoException* e) {
            std::cerr << "workcal " << c.name
                      << ": database error: " << Text(TakeDaoExceptionText(e)) << "\n";
            return kExitFailure;
        }
    }
    std::fprintf(stderr, "workcal: unknown command \"%s\"\n\n", Echoed(first).c_str());
    PrintUsage(stderr);
    return kExitUsage;
}
