// New calendar ids and the rule for deleting a calendar, shared by the editor's dialogs and the
// command line, so that both draw ids and refuse deletions alike.
//
// A new calendar's id is drawn from the hash of a freshly created GUID text. Drawn ids are never
// 0, -1 or 1..100000 (the range the host keeps for ids it numbers itself) and never the id of a
// calendar the set already holds (adding under that id would take the existing calendar over,
// rename it and overwrite it); every other 32-bit value, negative ones included, can occur.
#pragma once

#include "platform/String.h"
#include "platform/Win32Types.h"
#include "service/Calendar.h"

namespace workcal {

// The message shown when the system makes no GUID.
inline constexpr wchar_t kGuidErrorText[] = L"System Error creating Globally Unique ID";
// The message shown when the draw gives up.
inline constexpr wchar_t kNoCalendarIdText[] =
    L"No new calendar id could be drawn: the system could not create a unique id.";
// The draw gives up after this many failed GUID creations in a row, or this many draws in all.
constexpr int kMaxGuidFailuresInARow = 10;
constexpr int kMaxCalendarIdDraws = 1000;

// A new GUID as the 40-character text "{XXXXXXXX-XXXX-xxxx-XXXX-XXXXXXXXXXXX}\r\n": upper-case hex
// digits but for the lower-case third group, and a trailing carriage return and line feed (both
// enter the id's hash). When the system makes no GUID (the record stays all zero), shows
// kGuidErrorText and returns the empty text.
CString CreateGuidText();

// True for hash values that are no drawable id: 0, 0xFFFFFFFF (-1) and 1..100000.
bool IsExcludedCalendarIdHash(UINT hash);

// A fresh id for a new calendar of `set`: HashKey of CreateGuidText(), reinterpreted as a
// signed 32-bit value (hashes with the top bit set become negative ids), drawn again while the
// hash is excluded or the id is in the set. Every failed GUID creation shows kGuidErrorText;
// after kMaxGuidFailuresInARow of them in a row, or kMaxCalendarIdDraws draws, it shows
// kNoCalendarIdText and returns -1 (no calendar): the caller then creates nothing.
int NewCalendarId(const CCalendar& set);

// Why a calendar may not be deleted. (X11's `None` macro, of a program that includes <X11/X.h>
// first, is set aside for the name.)
#pragma push_macro("None")
#undef None
enum class CalendarDeleteRefusal {
    None,            // it may be deleted
    LastCalendar,    // the set holds no other calendar
    InUse,           // the host marked it in use (a default calendar, or one a task uses)
    NoSuchCalendar,  // the set holds no calendar with that id
};
#pragma pop_macro("None")

// The rule, checked in this order: the last calendar of the set is never deleted, nor one in
// use. Reads the set without changing it.
CalendarDeleteRefusal DeleteRefusal(const CCalendar& set, int id);
// The message of a refusal: "You cannot delete the last calendar", "You cannot delete this
// calendar because\nit is either a default calendar or it is in use.", or for no such calendar
// "There is no calendar with this id."; empty for None.
CString DeleteRefusalText(CalendarDeleteRefusal refusal);
// The question asked before a deletion: "Are you sure you want to delete this calendar:  NAME"
// (two blanks after the colon).
CString DeleteQuestionText(const CString& name);

}  // namespace workcal
