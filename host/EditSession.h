// workcal edit's session with the person at the display: the Calendar Editor on the project's
// calendar set, and what follows an OK whose save did not store every change. The set still
// holds every change after any save, so nothing is thrown away without the person's word:
//   - A save that stored nothing, or not everything: one box, Retry (save the same set again),
//     Edit (a new editor on the same set, not loaded again, on the calendar and month left) or
//     Discard. Its text holds the save's messages; they are not shown one by one.
//   - Calendars the save refused as changed by someone else: one box names them all, Overwrite
//     their changes (saved again over what they stored), Take theirs (only those calendars read
//     again; the person's changes to them dropped) or Back to the editor. Comes first when a save
//     also failed otherwise.
//   - A save whose COMMIT the server did not confirm: settled first (ConfirmLastSave); a save
//     found committed is not repeated, and one that cannot be told yet is said to be so (Retry
//     then settles it before it writes, so a committed save is never saved again as lost).
// Before a save that would remove stored rows the load could not read, a Yes/No box says which
// rows and why; only Yes removes them (asked once for the same rows); No saves nothing, and the
// failed-save box follows.
//
// Enter takes Retry (or Back to the editor); Esc and closing a box go back to the editor, never
// to Discard, and Discard, Overwrite and Take theirs have no mnemonic: a stray key loses nothing.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "dialogs/DialogCalendar.h"
#include "persistence/FacilityCalendar.h"

namespace workcal {

// The choices of the session's boxes (the ids of their buttons).
enum EditSessionChoice : int {
    kChoiceRetry = 10,
    kChoiceEdit = 11,
    kChoiceDiscard = 12,
    kChoiceOverwriteTheirs = 20,
    kChoiceTakeTheirs = 21,
    kChoiceBackToTheEditor = 22,
};

constexpr wchar_t kNotSavedCaption[] = L"Calendars not saved";

// The calendar set of an editing session.
class CEditedCalendars : public CFacilityCalendar {
public:
    using CFacilityCalendar::CFacilityCalendar;

    // The first call loads the set (loadStored); later ones, made by the editors opened again on
    // the same set, read nothing: the set holds the person's changes.
    void loadCalendars() override;
    // Asks before a save that would remove stored rows the load could not read, then saves with
    // the library's messages kept for the session's box instead of shown.
    void saveCalendars() override;

    // The last save was not run: the person kept the rows the load could not read.
    bool SaveDeclined() const { return m_declined; }
    // The messages of the last save, each once, in order, but those of the calendars refused as
    // changed by someone else (the session names those in one box).
    const std::vector<CString>& SaveMessages() const { return m_messages; }

protected:
    // The first load.
    virtual void loadStored() { CFacilityCalendar::loadCalendars(); }

private:
    bool m_loadedOnce = false;
    bool m_declined = false;
    std::vector<CString> m_messages;
    std::set<std::wstring> m_agreedRemovals;  // rows the person let a save remove
};

// How the session ended.
struct EditSessionEnd {
    enum class Kind {
        saved,      // every change is stored (or was taken as someone else stored it)
        cancelled,  // Cancel in an editor
        discarded,  // Discard after a save that did not store everything
        notShown,   // an editor could not be shown (no current calendar, no display)
    };
    Kind kind = Kind::notShown;
    // A save of the session did not store everything (told in `failure`, one sentence without a
    // closing full stop, "saving the calendars failed: ..."); for a cancelled session too.
    bool failed = false;
    std::string failure;
    std::vector<std::string> taken;  // names of the calendars taken as someone else stored them
};

class CEditorFollower;

// Runs `editor` (constructed on `set`, which it loaded) and, after its OK, the boxes above, until
// the set is saved, the person discards or cancels, or an editor cannot be shown. A `follower`
// (EditorFollower.h) follows what others commit while an editor is open.
EditSessionEnd RunEditSession(CEditedCalendars& set, CDialogCalendar& editor,
                              CEditorFollower* follower = nullptr);

}  // namespace workcal
