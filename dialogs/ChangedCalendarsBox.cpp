#include "dialogs/ChangedCalendarsBox.h"

#include <algorithm>
#include <string>

namespace {

CString NameOf(const CCalendar& set, int id) {
    if (const CSingleCalendar* calendar = set.FindCalendar(id)) {
        return L"\"" + calendar->GetName() + L"\"";
    }
    return CStringFromUtf8("calendar " + std::to_string(id));
}

}  // namespace

CString CalendarNameList(const CCalendar& set, const std::vector<int>& ids) {
    const size_t listed = std::min(ids.size(), static_cast<size_t>(kListedCalendarNames));
    CString list;
    for (size_t i = 0; i < listed; ++i) {
        if (i > 0) {
            list += i + 1 == listed && listed == ids.size() ? L" and " : L", ";
        }
        list += NameOf(set, ids[i]);
    }
    if (listed < ids.size()) {
        list += CStringFromUtf8(" and " + std::to_string(ids.size() - listed) + " more");
    }
    return list;
}

int AskAboutChangedCalendars(const CCalendar& set, const std::vector<int>& ids,
                             const CString& before, const CString& after,
                             std::vector<BoxChoice> choices, int defaultChoice, int escapeChoice) {
    CChoiceBox box(kChangedCalendarsCaption,
                   before + L"\n\n" + CalendarNameList(set, ids) + L"\n\n" + after,
                   std::move(choices), defaultChoice, escapeChoice);
    return box.DoModal();
}
