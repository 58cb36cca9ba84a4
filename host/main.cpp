// workcal: create, inspect, query and draw the working-time calendars of a project database.
#include <clocale>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

#include "host/Commands.h"
#include "host/Options.h"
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
        std::fprintf(out, "  %-15s %s\n", c.name, c.summary);
    }
    std::fprintf(
        out,
        "\nworkcal COMMAND --help (or -h) tells more; workcal --version (or -V) gives the version.\n"
        "Options come in any order among the arguments; -- ends them, so an argument after it\n"
        "that starts with - is taken as it is. Exit codes: 0 done, 1 failed, 2 bad usage.\n");
}

void PrintCommandHelp(const Command& c) {
    std::printf("usage: workcal %s %s\n\n%s.\n", c.name, c.usage, c.summary);
    if (*c.help != '\0') {
        std::printf("\n%s", c.help);
    }
}

bool IsHelpOption(const std::string& a) {
    return a == "-h" || a == "--help";
}

bool IsVersionOption(const std::string& a) {
    return a == "-V" || a == "--version";
}

void PrintVersion() {
    std::printf("workcal %s\n", WORKCAL_VERSION);
}

const Command* FindCommand(const std::string& name) {
    for (const Command& c : Commands()) {
        if (name == c.name) {
            return &c;
        }
    }
    return nullptr;
}

// What was written to standard output has reached it, or else the run failed: output into a full
// disk is no result. Says why, with the system's words. But a command that stored its change
// has done its work: it succeeds and says that only the confirmation was lost, so that a script
// does not make the change again.
int Finished(int code, const std::string& who) {
    std::string reason;
    if (!FlushOutput(stdout, &reason)) {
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

}  // namespace

int main(int argc, char** argv) {
    std::setlocale(LC_ALL, "C.UTF-8");
    if (argc < 2) {
        PrintUsage(stderr);
        return kExitUsage;
    }
    const std::string first = argv[1];
    if (IsHelpOption(first) || first == "help") {
        if (first == "help" && argc > 2) {
            const Command* c = FindCommand(argv[2]);
            if (c == nullptr) {
                std::fprintf(stderr, "workcal help: no command is named \"%s\"\n\n",
                             Echoed(argv[2]).c_str());
                PrintUsage(stderr);
                return kExitUsage;
            }
            PrintCommandHelp(*c);
            return Finished(0, "workcal");
        }
        PrintUsage(stdout);
        return Finished(0, "workcal");
    }
    if (IsVersionOption(first)) {
        PrintVersion();
        return Finished(0, "workcal");
    }
    const Command* c = FindCommand(first);
    if (c == nullptr) {
        if (first.size() > 1 && first[0] == '-') {
            std::fprintf(stderr, "workcal: %s\n\n", UnknownOptionText(first).c_str());
        } else {
            std::fprintf(stderr, "workcal: unknown command \"%s\"\n\n", Echoed(first).c_str());
        }
        PrintUsage(stderr);
        return kExitUsage;
    }
    const std::string who = std::string("workcal ") + c->name;
    Arguments args(argv + 2, argv + argc);
    // -h and -V anywhere among the options (not after --, which ends them) are answered first.
    for (const std::string& a : args) {
        if (a == "--") {
            break;
        }
        if (IsHelpOption(a)) {
            PrintCommandHelp(*c);
            return Finished(0, who);
        }
        if (IsVersionOption(a)) {
            PrintVersion();
            return Finished(0, who);
        }
    }
    try {
        return Finished(c->run(args), who);
    } catch (const CliError& e) {
        std::cerr << "workcal " << c->name << ": " << e.message << "\n";
        if (e.code == kExitUsage) {
            std::cerr << "usage: workcal " << c->name << " " << c->usage << "\n";
        }
        return e.code;
    } catch (CDaoException* e) {
        std::cerr << "workcal " << c->name << ": database error: " << Text(TakeDaoExceptionText(e))
                  << "\n";
        return kExitFailure;
    }
}
