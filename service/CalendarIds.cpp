#include "service/CalendarIds.h"

#include "platform/Guid.h"
#include "platform/MessageBox.h"
#include "platform/StringHash.h"

namespace workcal {

namespace {

constexpr UINT kLastHostNumberedId = 100000;

bool IsAllZero(const GUID& g) {
    if (g.Data1 != 0 || g.Data2 != 0 || g.Data3 != 0) {
        return false;
    }
    for (BYTE b : g.Data4) {
        if (b != 0) {
            return false;
        }
    }
    return true;
}

}  // namespace

CString CreateGuidText() {
    GUID g{};
    // The result code says no more than the record does: a record left all zero is the failure.
    (void)CoCreateGuid(&g);
    if (IsAllZero(g)) {
        AfxMessageBox(kGuidErrorText, MB_OK);
        return CString();
    }
    CString text;
    text.Format(L"{%08lX-%04X-%04x-%02X%02X-%02X%02X%02X%02X%02X%02X}\r\n",
                static_cast<unsigned long>(g.Data1), static_cast<unsigned>(g.Data2),
                static_cast<unsigned>(g.Data3), static_cast<unsigned>(g.Data4[0]),
                static_cast<unsigned>(g.Data4[1]), static_cast<unsigned>(g.Data4[2]),
                static_cast<unsigned>(g.Data4[3]), static_cast<unsigned>(g.Data4[4]),
                static_cast<unsigned>(g.Data4[5]), static_cast<unsigned>(g.Data4[6]),
                static_cast<unsigned>(g.Data4[7]));
    return text;
}

// The comparison is unsigned, so hashes from 0x80000000 up pass it and become negative ids; of
// those only 0xFFFFFFFF is caught, which keeps -1 free to mean failure in NewCalendarId.
bool IsExcludedCalendarIdHash(UINT hash) {
    return hash == 0 || hash == 0xFFFFFFFFu || hash <= kLastHostNumberedId;
}

int NewCalendarId(const CCalendar& set) {
    int failuresInARow = 0;
    for (int draw = 0; draw < kMaxCalendarIdDraws; ++draw) {
        const CString text = CreateGuidText();
        if (text.IsEmpty()) {
            if (++failuresInARow >= kMaxGuidFailuresInARow) {
                break;
            }
            // A failed creation still uses up one of the draws.
            continue;
        }
        // Only an unbroken run counts: nine failures, a success and nine more do not end the draw.
        failuresInARow = 0;
        const UINT hash = HashKey(text);
        const auto id = static_cast<int>(hash);
        if (!IsExcludedCalendarIdHash(hash) && set.FindCalendar(id) == nullptr) {
            return id;
        }
    }
    AfxMessageBox(kNoCalendarIdText, MB_OK);
    return -1;
}

CalendarDeleteRefusal DeleteRefusal(const CCalendar& set, int id) {
    // Tested before the lookup, so an unknown id in a set of one calendar, or of none, is answered
    // with LastCalendar and not NoSuchCalendar.
    if (set.GetNumCalendars() <= 1) {
        return CalendarDeleteRefusal::LastCalendar;
    }
    const CSingleCalendar* calendar = set.FindCalendar(id);
    if (calendar == nullptr) {
        return CalendarDeleteRefusal::NoSuchCalendar;
    }
    return calendar->IsUsed() ? CalendarDeleteRefusal::InUse : CalendarDeleteRefusal::None;
}

CString DeleteRefusalText(CalendarDeleteRefusal refusal) {
    switch (refusal) {
        case CalendarDeleteRefusal::LastCalendar:
            return L"You cannot delete the last calendar";
        case CalendarDeleteRefusal::InUse:
            return L"You cannot delete this calendar because\nit is either a default calendar or "
                   L"it is in use.";
        case CalendarDeleteRefusal::NoSuchCalendar:
            return L"There is no calendar with this id.";
        case CalendarDeleteRefusal::None:
            break;
    }
    return CString();
}

CString DeleteQuestionText(const CString& name) {
    CString text;
    text.Format(L"Are you sure you want to delete this calendar:  %s", name.GetString());
    return text;
}

}  // namespace workcal
