// Uses the installed windowing library: its controls and the editor's time box, without a
// window on screen. Prints "ok" and exits 0.
#include <cstdio>

#include "dialogs/TimeEdit.h"
#include "workcal_ui.h"

// The installed headers leave no TRUE/FALSE macros behind (a program may have its own).
#if defined(TRUE) || defined(FALSE)
#error "the installed headers define TRUE or FALSE as a macro"
#endif

using namespace workcal;

int main() {
    CCalendar set;
    CTimeEdit edit;
    CButton button;
    const bool ok = edit.GetSafeHwnd() == nullptr && button.GetSafeHwnd() == nullptr &&
                    set.GetNumCalendars() == 0;
    std::printf("%s\n", ok ? "ok" : "wrong");
    return ok ? 0 : 1;
}
