// workcal edit follows what other programs commit while the editor is open, through the
// database's change notices (a CBackgroundCalendarWatch, read every 50 ms without waiting):
//   - A calendar that this editor has not changed is taken in as it is stored now, at once: the
//     calendar list and the grid are shown again (the selection stays), and it becomes the
//     conflict check's new baseline. One that was deleted leaves the list; if it was the
//     calendar shown, the person is told.
//   - Calendars this editor changed too are named in one box once the editor is idle (no message
//     box or New Calendar dialog open, no time box holding text being typed): Take theirs (read
//     them as stored, dropping the person's changes) or Keep mine (their changes are overwritten
//     at OK). Deleted ones this editor changed: Keep mine (stored again at OK) or Let it go.
// Nothing is taken in while another window stands above the editor; it is done once the person
// is back in it. A database without change notices has no watch: the conflicts are found at OK,
// as before.
#pragma once

#include <set>
#include <vector>

#include "dialogs/DialogCalendar.h"
#include "host/EditSession.h"
#include "persistence/CalendarWatch.h"
#include "platform/ui/RepeatingCall.h"

namespace workcal {

// The choices of the follower's boxes.
enum EditorFollowChoice : int {
    kChoiceTakeTheirsNow = 30,
    kChoiceKeepMine = 31,
    kChoiceLetItGo = 32,
};

class CEditorFollower {
public:
    static constexpr int kLookPeriodMs = 50;

    // `watch` was started on the set's database before the set loaded.
    CEditorFollower(CEditedCalendars& set, CBackgroundCalendarWatch& watch);
    // The editor now open on the set, or null while none is.
    void Follow(CDialogCalendar* editor) { m_editor = editor; }
    // One look, as the repeating call makes it: takes what the watch reported, takes in what
    // can be, and asks about the rest when the editor is idle.
    void Look();

private:
    // Takes in the reported calendars that this editor did not change; keeps the others for
    // the boxes. False when the database could not be read (tried again later).
    bool takeIn();
    // Reads these calendars as stored into the set and shows them; the time boxes follow when
    // they showed the selection untouched.
    bool take(const std::vector<int>& ids);
    void askAboutChanged();
    void askAboutDeleted();

    CEditedCalendars& m_set;
    CBackgroundCalendarWatch& m_watch;
    CDialogCalendar* m_editor = nullptr;
    std::set<int> m_reported;             // reported, not looked at yet
    std::vector<int> m_changedBoth;       // changed here and there: to ask about
    std::vector<int> m_deletedChanged;    // deleted there, changed here: to ask about
    std::vector<CString> m_deletedShown;  // names of shown calendars deleted there: to tell
    long long m_lastFailureMs = -1;       // when the database last could not be read
    CRepeatingCall m_looking;
};

}  // namespace workcal
