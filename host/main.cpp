// workcal: create, inspect, query and draw the working-time calendars of a project database.
#include <clocale>
#include <cstdio>
#include <string>

#include "host/CommandRun.h"
#include "host/Commands.h"
#include "host/Options.h"
#include "host/Session.h"
#include "host/TextOutput.h"

namespace workcal {

namespace {

// The caller picks the stream: stdout when help was asked for, stderr after a usage error. The
// commands are listed from Commands(), so a new entry there shows up without a change here.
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

// Matches the whole name exactly, with no abbreviations, and gives nullptr when there is none. The
// pointer is into what Commands() returns, so that list has to outlive the call.
const Command* FindCommand(const std::string& name) {
    for (const Command& c : Commands()) {
        if (name == c.name) {
            return &c;
        }
    }
    return nullptr;
}

}  // namespace

}  // namespace workcal

using namespace workcal;

int main(int argc, char** argv) {
    // A C program starts in the "C" locale whatever the environment says, so the UTF-8 locale has
    // to be chosen explicitly, before any argument is handled.
    std::setlocale(LC_ALL, "C.UTF-8");
    // Has to precede the read of argv[1], which is a null pointer when no argument was given.
    if (argc < 2) {
        PrintUsage(stderr);
        return kExitUsage;
    }
    const std::string first = argv[1];
    if (IsHelpOption(first) || first == "help") {
        // Only the word help looks at a further argument: "workcal help zone" explains zone, while
        // "workcal --help zone" prints the general usage.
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
        // A lone - is too short to be an option and is reported as an unknown command; -x or --x
        // is reported as an unknown option.
        if (first.size() > 1 && first[0] == '-') {
            std::fprintf(stderr, "workcal: %s\n\n", UnknownOptionText(first).c_str());
        } else {
            std::fprintf(stderr, "workcal: unknown command \"%s\"\n\n", Echoed(first).c_str());
        }
        PrintUsage(stderr);
        return kExitUsage;
    }
    // Drops the program and command names: "workcal zone site.db Standard" passes on site.db and
    // Standard. With no more arguments the two pointers are equal and the list is empty.
    return RunCommand(*c, Arguments(argv + 2, argv + argc));
}
