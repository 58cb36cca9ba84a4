// workcal edit in a program built without the windowing library (no Qt 6, or WORKCAL_UI=OFF):
// the command is listed as in every build and says that it is not built in.
#include "host/Commands.h"

#include "host/Session.h"

namespace workcal {

namespace {

int Run(const Arguments& /*args*/) {
    Fail(
        "edit is not built in: this workcal was built without the windowing library (Qt 6); "
        "the other commands work as ever");
}

}  // namespace

const Command kEditCommand = {
    "edit", "DB [CALENDAR]", "edit the calendars in the Calendar Editor",
    "Not built in here: it opens the Calendar Editor, which needs the windowing library, built\n"
    "where Qt 6 Widgets is found (WORKCAL_UI).\n",
    Run};

}  // namespace workcal
