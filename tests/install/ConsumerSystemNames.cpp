// A program that includes system headers with short names of their own before the library's
// headers: <X11/Xmd.h> (the typedef BOOL), Xlib (Bool, True, False, None, Status as macros) and
// glib (TRUE and FALSE as macros). Each keeps its meaning; the library's names, BOOL, TRUE and
// FALSE among them, are those of namespace workcal. Prints "ok" and exits 0.
#include <X11/Xlib.h>
#include <X11/Xmd.h>
#include <X11/Xutil.h>
#include <glib.h>

#include <cstdint>
#include <cstdio>
#include <type_traits>

#include "workcal.h"
#include "workcal_ui.h"

static_assert(std::is_same_v<BOOL, CARD8>, "X11's BOOL stays X11's");
static_assert(std::is_same_v<workcal::BOOL, std::int32_t>, "the library's BOOL is 32-bit");

int main() {
    // glib's macros, still in force, and the library's constants of the same names.
    const BOOL x11 = TRUE;
    const gboolean g = FALSE;
#pragma push_macro("TRUE")
#pragma push_macro("FALSE")
#undef TRUE
#undef FALSE
    const workcal::BOOL ours = workcal::TRUE;
    const workcal::BOOL oursFalse = workcal::FALSE;
#pragma pop_macro("TRUE")
#pragma pop_macro("FALSE")

    workcal::CCalendar set;
    set.AddNewCalendar(7, L"Office", false);
    set.SetCalendarShift(7, workcal::DataCalendar::Monday,
                         workcal::COleDateTime(1899, 12, 30, 8, 0, 0),
                         workcal::COleDateTime(1899, 12, 30, 12, 0, 0));
    const double hours = set.GetWorkingTime(7, workcal::COleDateTime(2026, 3, 9, 0, 0, 0),
                                            workcal::COleDateTime(2026, 3, 16, 0, 0, 0))
                             .GetTotalHours();
    const Bool xlib = True;  // Xlib's macros too
    const bool ok = x11 == 1 && g == 0 && ours == 1 && oursFalse == 0 && xlib == 1 &&
                    hours > 3.99 && hours < 4.01;
    std::printf("%s\n", ok ? "ok" : "wrong");
    return ok ? 0 : 1;
}
