// The one box that names the calendars someone else changed while this person edited them, and
// asks what becomes of the person's changes to them. The words around the list and the choices
// are the caller's: after a save that refused the calendars (Overwrite their changes, Take
// theirs, Back to the editor), or while the editor is open and another program commits a change
// (Take theirs, Keep mine). However many calendars, it is one box.
#pragma once

#include <vector>

#include "dialogs/ChoiceBox.h"
#include "service/Calendar.h"

namespace workcal {

constexpr wchar_t kChangedCalendarsCaption[] = L"Calendars changed by someone else";

// The names of the calendars `ids` of `set`, each in double quotes, in the order of `ids`, all
// of them: ""Standard", "Night" and "Early"". An id that the set does not hold is named by its
// number ("calendar 12").
CString CalendarNameList(const CCalendar& set, const std::vector<int>& ids);

// Shows `before`, the names of `ids` (CalendarNameList) on a paragraph of their own, then
// `after`, over the choices; the id of the choice taken (CChoiceBox: a long list scrolls).
int AskAboutChangedCalendars(const CCalendar& set, const std::vector<int>& ids,
                             const CString& before, const CString& after,
                             std::vector<BoxChoice> choices, int defaultChoice, int escapeChoice);

}  // namespace workcal
