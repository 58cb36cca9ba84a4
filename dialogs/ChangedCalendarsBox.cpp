/*
 * Joins the names of the given calendars into one phrase and shows it in a modal choice box, whose
 * result goes back to the caller unchanged.
 */
#include "dialogs/ChangedCalendarsBox.h"

#include <string>

namespace workcal {

namespace {

CString NameOf(const CCalendar& set, int id) {
    if (const CSingleCalendar* calendar = set.FindCalendar(id)) {
        return L"\"" + calendar->GetName() + L"\"";
    }
    return CStringFromUtf8("calendar " + std::to_string(id));
}

}  // namespace

CString CalendarNameList(const CCalendar& set, const std::vector<int>& ids) {
    CString list;
    for (size_t i = 0; i < ids.size(); ++i) {
        if (i > 0) {
            // The last name is joined by "and" with no comma before it: three ids give "A", "B"
            // and "C", one id gets no separator, and no ids leave the list empty.
            list += i + 1 == ids.size() ? L" and " : L", ";
        }
        list += NameOf(set, ids[i]);
    }
    return list;
}

int AskAboutChangedCalendars(const CCalendar& set, const std::vector<int>& ids,
                             const CString& before, const CString& after,
                             std::vector<BoxChoice> choices, int defaultChoice, int escapeChoice) {
    CChoiceBox box(kChangedCalendarsCaption, before, CalendarNameList(set, ids), after,
                   std::move(choices), defaultChoice, escapeChoice);
    return box.DoModal();
}

}  // namespace workcal
