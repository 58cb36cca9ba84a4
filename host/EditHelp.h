// The words of `workcal edit`: its synopsis, summary and help. Both programs show them: workcal,
// whose `edit` runs the Calendar Editor's program in its place (EditLauncher.cpp), and that
// program, workcal-edit (EditCommand.cpp).
#pragma once

inline constexpr const char* kEditUsage = "DB [CALENDAR]";
inline constexpr const char* kEditSummary = "edit the calendars in the Calendar Editor";
inline constexpr const char* kEditHelp =
    "Opens the Calendar Editor on the user's display with every calendar of DB, showing\n"
    "CALENDAR (an id or a name; else the calendar the database lists last). OK saves every\n"
    "calendar; Cancel saves nothing. F1 opens the user manual (docs/manual.html, installed in\n"
    "PREFIX/share/doc/workcal). Needs a display (DISPLAY or WAYLAND_DISPLAY).\n";
