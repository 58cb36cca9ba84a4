// The words of `workcal edit`: its synopsis, summary and help. Both programs show them: workcal,
// whose `edit` runs the Calendar Editor's program in its place (EditLauncher.cpp), and that
// program, workcal-edit (EditCommand.cpp).
#pragma once

namespace workcal {

inline constexpr const char* kEditUsage = "DB [CALENDAR]";
inline constexpr const char* kEditSummary = "edit the calendars in the Calendar Editor";
inline constexpr const char* kEditHelp =
    "Opens the Calendar Editor on the user's display with every calendar of DB, showing\n"
    "CALENDAR (an id or a name; else the calendar the database lists last). OK saves every\n"
    "calendar; Cancel saves nothing. After a save that did not store everything, a box offers\n"
    "Retry, Edit (the editor again on the same changes) or Discard; calendars someone else\n"
    "changed meanwhile are named in one box (Overwrite their changes, Take theirs, Back to the\n"
    "editor). Before a save would remove stored rows that could not be read, a Yes/No box lists\n"
    "them. While it is open it follows what other programs commit (through the change notices):\n"
    "a calendar it has not changed is shown as stored; those it changed too are named in one box\n"
    "(Take theirs, Keep mine); a deleted one leaves the list (Keep mine or Let it go if changed).\n"
    "Exit 0 when everything is saved or after Cancel, 1 after Discard. F1 opens the user\n"
    "manual (docs/manual.html, installed in PREFIX/share/doc/workcal). Needs a display (DISPLAY\n"
    "or WAYLAND_DISPLAY).\n";

}  // namespace workcal
