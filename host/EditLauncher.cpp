// workcal edit in the workcal program: the Calendar Editor is a program of its own,
// workcal-edit, which links the windowing library and Qt, so that no other command loads them.
// This command runs it in its own place with the arguments as given, and it answers as `workcal
// edit` always has: the same messages, the same exit codes, the same process.
#include "host/Commands.h"
#include "host/EditHelp.h"
#include "host/Session.h"
#include "platform/File.h"
#include "platform/Program.h"

// Where the build put the editor's program, and where an installation keeps it: relative to the
// installed workcal, and under the prefix it was configured for (CMake sets these).
#ifndef WORKCAL_EDITOR_NAME
#define WORKCAL_EDITOR_NAME "workcal-edit"
#endif
#ifndef WORKCAL_EDITOR_FROM_PROGRAM
#define WORKCAL_EDITOR_FROM_PROGRAM "../libexec/" WORKCAL_EDITOR_NAME
#endif
#ifndef WORKCAL_EDITOR_INSTALLED
#define WORKCAL_EDITOR_INSTALLED ""
#endif
#ifndef WORKCAL_EDITOR_BUILT
#define WORKCAL_EDITOR_BUILT ""
#endif

namespace workcal {

namespace {

// `folder` (ending in "/") joined with `relative`, each "../" at its start taking off the last
// folder of `folder` (which is the running program's real folder: no link lies on the way).
std::string Joined(std::string folder, std::string relative) {
    while (relative.rfind("../", 0) == 0 && folder.size() > 1) {
        folder.pop_back();
        folder.erase(folder.rfind('/') + 1);
        relative.erase(0, 3);
    }
    return folder + relative;
}

// The places of the editor's program, in the order they are tried: beside this program (the
// build tree, or a folder both were copied into), where an installed tree keeps it next to this
// program (PREFIX/libexec, so an installation may be moved), where it was to be installed, and
// where it was built (for a workcal copied elsewhere from its build tree). Each is fixed by this
// installation: none comes from PATH, the current folder or the environment.
std::vector<std::string> EditorPlaces() {
    std::vector<std::string> places;
    const std::string program = ExecutablePath();
    const size_t slash = program.rfind('/');
    if (slash != std::string::npos) {
        const std::string folder = program.substr(0, slash + 1);
        places.push_back(folder + WORKCAL_EDITOR_NAME);
        places.push_back(Joined(folder, WORKCAL_EDITOR_FROM_PROGRAM));
    }
    for (const char* fixed : {WORKCAL_EDITOR_INSTALLED, WORKCAL_EDITOR_BUILT}) {
        if (*fixed != '\0') {
            places.emplace_back(fixed);
        }
    }
    return places;
}

int Run(const Arguments& args) {
    const std::vector<std::string> places = EditorPlaces();
    for (const std::string& place : places) {
        if (IsTrustedProgram(place)) {
            Fail("cannot start the Calendar Editor (" + place + "): " + RunInstead(place, args));
        }
    }
    std::string looked;
    for (const std::string& place : places) {
        looked += (looked.empty() ? "" : ", ") + place;
        if (PathExists(place)) {
            looked += " (not run: another user's, or others may write it)";
        }
    }
    Fail("cannot start the Calendar Editor: its program " WORKCAL_EDITOR_NAME
         " is not installed (looked for " +
         looked + "); install workcal again");
}

}  // namespace

const Command kEditCommand = {"edit", kEditUsage, kEditSummary, kEditHelp, Run};

}  // namespace workcal
