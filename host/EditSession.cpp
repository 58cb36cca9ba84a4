/*
 * Runs the editor and the boxes that follow its OK, over one calendar set that outlives each
 * editor window. The set asks before a save removes unreadable rows, keeps the save's messages and
 * records whether the save was declined. After an OK the session reads that state and the save
 * outcome, shows the fitting box, and either saves again, ends, or has a new editor opened on the
 * same set. The result is gathered in one EditSessionEnd that the loop and the session share, so a
 * failure noted early is still there when a later editor is cancelled.
 */
#include "host/EditSession.h"

#include <memory>

#include "dialogs/ChangedCalendarsBox.h"
#include "dialogs/ChoiceBox.h"
#include "host/EditorFollower.h"
#include "platform/MessageBox.h"

namespace workcal {

namespace {

using LoadNote = CFacilityCalendar::LoadNote;

// The question lists at most this many rows (it must fit on a screen).
constexpr size_t kListedRows = 20;

// Identifies a row the person agreed to lose. The reason is part of the key, so the same row
// failing for another reason is asked about again.
std::wstring RemovalKey(const LoadNote& note) {
    return std::to_wstring(note.calendar) + L"\n" + note.row.StdString() + L"\n" +
           note.reason.StdString();
}

// Gives "?" for an id the set does not hold, so messages can be built without checking the id
// first.
CString QuotedName(const CCalendar& set, int id) {
    const CSingleCalendar* calendar = set.FindCalendar(id);
    return calendar != nullptr ? L"\"" + calendar->GetName() + L"\"" : CString(L"?");
}

CString RemovalQuestion(const CCalendar& set, const std::vector<LoadNote>& rows) {
    CString text = L"Saving removes these stored rows, which could not be read:\n";
    for (size_t i = 0; i < rows.size() && i < kListedRows; ++i) {
        text += L"\nCalendar " + QuotedName(set, rows[i].calendar) + L": " + rows[i].row + L": " +
                rows[i].reason;
    }
    // With 25 rows the first 20 are listed and this line says "and 5 more".
    if (rows.size() > kListedRows) {
        text += CStringFromUtf8("\nand " + std::to_string(rows.size() - kListedRows) +
                                " more (workcal show lists each calendar's)");
    }
    return text + L"\n\nRemove them and save? No saves nothing.";
}

// A message without the blanks and line breaks after it.
CString Trimmed(CString text) {
    text.TrimRight();
    return text;
}

// The words of the save for a calendar refused as changed by someone else.
CString ConflictMessage(const CCalendar& set, int id) {
    return L"Calendar " + QuotedName(set, id) +
           L" was changed by someone else; your changes to it were not saved";
}

// The messages in one clause after "saving the calendars failed: ": each without its closing
// full stop, joined by "; ", without the library's own "The calendars were not saved", which
// that says already.
std::string OneClause(const std::vector<CString>& messages) {
    const std::string notSaved = "The calendars were not saved";
    std::string clause;
    for (const CString& message : messages) {
        std::string text = Utf8FromCString(message);
        if (text.rfind(notSaved, 0) == 0) {
            text.erase(0, notSaved.size());
            // "The calendars were not saved: disk full." becomes "disk full" once the loop below
            // has taken the full stop. If nothing but punctuation follows the prefix, the search
            // finds no position, the whole rest is erased and the message is skipped.
            text.erase(0, text.find_first_not_of(":. "));
            if (text.empty()) {
                continue;
            }
        }
        while (!text.empty() && (text.back() == '.' || text.back() == ' ')) {
            text.pop_back();
        }
        // Line breaks become blanks, since the clause is to stay on one line.
        for (char& c : text) {
            c = c == '\n' ? ' ' : c;
        }
        clause += (clause.empty() ? "" : "; ") + text;
    }
    return clause;
}

// The messages shown meanwhile, kept for the next box instead of shown one by one.
class KeptMessages {
public:
    // While this object lives, message boxes go to the handler, which stores the text and returns
    // the unattended answer for the box type instead of waiting for a person. The handler holds
    // this object's address.
    KeptMessages()
        : m_handler([this](const CString& text, UINT type) {
              m_texts.push_back(Trimmed(text));
              return UnattendedAnswer(type);
          }) {}
    CString Lines() const {
        CString lines;
        for (const CString& text : m_texts) {
            lines += (lines.IsEmpty() ? L"" : L"\n") + text;
        }
        return lines;
    }

private:
    std::vector<CString> m_texts;
    ScopedMessageBoxHandler m_handler;  // last: installed after, removed before the list
};

}  // namespace

// --- The set ---

void CEditedCalendars::loadCalendars() {
    if (m_loadedOnce) {
        return;
    }
    // Set before the load, so a load that fails is not tried again by the next editor on this set.
    m_loadedOnce = true;
    loadStored();
}

// Works in three steps: ask about rows that would be lost, run the base save with its boxes
// captured, then sort the captured messages. The declined flag and messages of the previous save
// are cleared first, because a No returns early and the session reads both afterwards.
void CEditedCalendars::saveCalendars() {
    m_declined = false;
    m_messages.clear();
    std::vector<LoadNote> asked;
    for (const LoadNote& note : GetRowsTheNextSaveRemoves()) {
        if (m_agreedRemovals.count(RemovalKey(note)) == 0) {
            asked.push_back(note);
        }
    }
    if (!asked.empty()) {
        // Asked before the capturing handler is installed, so the question reaches the person. Any
        // answer other than Yes leaves the set unsaved and marks the save as declined.
        if (AfxMessageBox(RemovalQuestion(*this, asked), MB_YESNO | MB_ICONQUESTION) != IDYES) {
            m_declined = true;
            return;
        }
        // Remembered before the save runs, so a Retry after a failed save does not ask about the
        // same rows again.
        for (const LoadNote& note : asked) {
            m_agreedRemovals.insert(RemovalKey(note));
        }
    }
    std::vector<CString> texts;
    {
        ScopedMessageBoxHandler keeping([&texts](const CString& text, UINT type) {
            texts.push_back(Trimmed(text));
            return UnattendedAnswer(type);
        });
        CFacilityCalendar::saveCalendars();
    }
    std::vector<CString> conflicts;
    for (const int id : GetLastSaveOutcome().refused) {
        conflicts.push_back(ConflictMessage(*this, id));
    }
    // Keeps the first of equal texts and leaves out those about refused calendars, which the
    // conflict box names together.
    for (const CString& text : texts) {
        const auto told = [&text](const CString& t) { return t == text; };
        if (std::none_of(conflicts.begin(), conflicts.end(), told) &&
            std::none_of(m_messages.begin(), m_messages.end(), told)) {
            m_messages.push_back(text);
        }
    }
}

// --- The session ---

namespace {

// With done, the end's kind is already set and the session is over; with edit, RunEditSession
// opens another editor.
enum class Next { done, edit };

class Session {
public:
    Session(CEditedCalendars& set, EditSessionEnd& end) : m_set(set), m_end(end) {}

    // After an OK of an editor (its save has run, or was declined): the boxes, until the set is
    // saved, the person discards, or goes back to the editor.
    Next AfterOk();

private:
    void save() {
        // The next save may refuse calendars anew, and those refusals must be asked about, so the
        // earlier answer no longer counts.
        m_conflictsTaken = false;
        m_set.SaveCalendars();
    }
    // The failed-save box with `text` over Retry, Edit and Discard; false for Edit.
    bool failed(const CString& text, const std::string& failure, bool* retry);
    // The conflict box for `refused`; `othersSaved`: the rest of the save is stored.
    int conflict(const std::vector<int>& refused, bool othersSaved);

    CEditedCalendars& m_set;
    EditSessionEnd& m_end;
    bool m_conflictsTaken = false;  // Take theirs answered the refusals of the last save
    CString m_problem;              // why the last choice could not be carried out
};

// Notes the failure before asking, so it stays in the result whatever is chosen. Discard returns
// true with retry false and sets the kind; Retry returns true with retry true and leaves the kind
// alone.
bool Session::failed(const CString& text, const std::string& failure, bool* retry) {
    m_end.failed = true;
    m_end.failure = failure;
    CString shown = text;
    // Shown on top once and then cleared, so a later box does not repeat an old problem.
    if (!m_problem.IsEmpty()) {
        shown = m_problem + L"\n\n" + shown;
        m_problem.Empty();
    }
    CChoiceBox box(
        kNotSavedCaption, shown,
        {{kChoiceRetry, L"&Retry"}, {kChoiceEdit, L"&Edit"}, {kChoiceDiscard, L"Discard"}},
        kChoiceRetry, kChoiceEdit);
    const int choice = box.DoModal();
    *retry = choice == kChoiceRetry;
    if (choice == kChoiceDiscard) {
        m_end.kind = EditSessionEnd::Kind::discarded;
    }
    return choice != kChoiceEdit;
}

// Returns the chosen button's id and leaves acting on it to AfterOk. The failure is recorded
// first, so going back to the editor and cancelling there still reports it.
int Session::conflict(const std::vector<int>& refused, bool othersSaved) {
    m_end.failed = true;
    m_end.failure = "your changes to " + Utf8FromCString(CalendarNameList(m_set, refused)) +
                    " were not saved: someone else changed them";
    CString before =
        L"Someone else changed these calendars since you opened them, so your changes to them "
        L"were not saved:";
    if (!m_problem.IsEmpty()) {
        before = m_problem + L"\n\n" + before;
        m_problem.Empty();
    }
    const CString after =
        CString(othersSaved ? L"The other calendars are saved. " : L"") +
        L"Overwrite their changes stores yours over theirs; Take theirs drops your changes to these "
        L"calendars and reads them as they are stored; Back to the editor keeps your changes for "
        L"now.";
    return AskAboutChangedCalendars(m_set, refused, before, after,
                                    {{kChoiceOverwriteTheirs, L"Overwrite their changes"},
                                     {kChoiceTakeTheirs, L"Take theirs"},
                                     {kChoiceBackToTheEditor, L"&Back to the editor"}},
                                    kChoiceBackToTheEditor, kChoiceBackToTheEditor);
}

// Each pass judges the last save afresh, and a retry saves and goes round again. The order
// matters: a declined save did not run, so the outcome must not be read for it; an unconfirmed one
// is settled next; then success, conflicts and other failures are told apart.
Next Session::AfterOk() {
    for (;;) {
        bool retry = false;
        if (m_set.SaveDeclined()) {
            if (!failed(L"Nothing was saved: the stored rows that could not be read are kept, "
                        L"and a save would have removed them.\n\nYour changes are still here: "
                        L"Retry asks again, Edit goes back to the editor, Discard ends without "
                        L"saving them.",
                        "nothing was saved: the stored rows that could not be read were kept",
                        &retry)) {
                return Next::edit;
            }
            if (!retry) {
                return Next::done;
            }
            save();
            continue;
        }
        if (m_set.GetLastSaveOutcome().state == SaveState::unknown) {
            // Boxes raised while confirming are swallowed; the outcome read next decides what is
            // shown.
            KeptMessages kept;
            m_set.ConfirmLastSave();  // before anything else: it may have been committed
        }
        // A copy, so the list of refused ids stays as it was while the calls below work on the
        // set.
        const SaveOutcome outcome = m_set.GetLastSaveOutcome();
        if (outcome.state == SaveState::saved || outcome.state == SaveState::none) {
            m_end.kind = EditSessionEnd::Kind::saved;
            return Next::done;
        }
        // A save that may have been stored is told as such first: its refusals, if any, stand
        // only if it was not (Retry finds out before it writes).
        const bool unknown = outcome.state == SaveState::unknown;
        // After Take theirs the outcome can still list the same refusals; the flag leads past them
        // to the box for whatever else failed.
        if (!unknown && !outcome.refused.empty() && !m_conflictsTaken) {
            // Claimed only when the save was partly stored and nothing is incomplete, so the box
            // never calls other calendars saved when some are not.
            const bool othersSaved =
                outcome.state == SaveState::partlySaved && outcome.incomplete.empty();
            switch (conflict(outcome.refused, othersSaved)) {
                case kChoiceOverwriteTheirs:
                    m_set.OverwriteOnNextSave(outcome.refused);
                    save();
                    continue;
                case kChoiceTakeTheirs: {
                    // Collected before the stored versions are read in, because afterwards a
                    // calendar may have another name or be gone.
                    std::vector<std::string> names;
                    for (const int id : outcome.refused) {
                        names.push_back(Utf8FromCString(QuotedName(m_set, id)));
                    }
                    KeptMessages kept;
                    if (!m_set.TakeStoredCalendars(outcome.refused)) {
                        // The loop comes round with the problem set, and the next box shows it
                        // above its own text.
                        m_problem = L"Their calendars could not be read: " + kept.Lines();
                        continue;
                    }
                    m_end.taken.insert(m_end.taken.end(), names.begin(), names.end());
                    m_conflictsTaken = true;
                    // The refused calendars were all that was left, and they now match what is
                    // stored, so no further save is needed.
                    if (othersSaved) {
                        m_end.kind = EditSessionEnd::Kind::saved;
                        return Next::done;
                    }
                    continue;  // what else the save did not store
                }
                default:
                    return Next::edit;
            }
        }
        CString text;
        std::string failure;
        if (unknown) {
            text =
                L"The server did not confirm the save; it may have been stored.\n\nRetry finds "
                L"out first whether it was, then saves your changes once more; Edit goes back to "
                L"the editor; Discard ends without knowing (workcal show tells what is stored).";
            failure =
                "the server did not confirm the save; it may have been stored (workcal show "
                "tells what is stored now)";
        } else {
            CString messages;
            for (const CString& message : m_set.SaveMessages()) {
                messages += (messages.IsEmpty() ? L"" : L"\n") + message;
            }
            const bool partly = outcome.state == SaveState::partlySaved;
            // Can be empty when every message was about a refused calendar and was filtered out,
            // so a general sentence stands in.
            if (messages.IsEmpty()) {
                messages =
                    partly ? L"Not every calendar was saved." : L"The calendars were not saved.";
            }
            text = messages +
                   (partly ? L"\n\nThe other calendars are saved. Retry saves the calendars again, "
                             L"Edit goes back to the editor, Discard ends and leaves the rest "
                             L"unsaved."
                           : L"\n\nYour changes are still here: Retry saves them again, Edit goes "
                             L"back to the editor, Discard ends without saving them.");
            failure = "saving the calendars failed: " + OneClause(m_set.SaveMessages());
        }
        if (!failed(text, failure, &retry)) {
            return Next::edit;
        }
        if (!retry) {
            return Next::done;
        }
        save();
    }
}

}  // namespace

// The caller owns the first editor, and later ones belong to this function. The loop ends on
// Cancel, on an editor that returns neither OK nor Cancel, or when the session is done. Cancel
// leaves the failure fields alone, so a save that failed before it is still reported.
EditSessionEnd RunEditSession(CEditedCalendars& set, CDialogCalendar& editor,
                              CEditorFollower* follower) {
    EditSessionEnd end;
    Session session(set, end);
    std::unique_ptr<CDialogCalendar> again;  // the editor opened again on the same set
    CDialogCalendar* shown = &editor;
    for (;;) {
        // The follower is attached only while the editor runs. It is detached before the boxes
        // come up, and so before a finished editor is replaced and destroyed.
        if (follower != nullptr) {
            follower->Follow(shown);
        }
        const int result = shown->DoModal();
        if (follower != nullptr) {
            follower->Follow(nullptr);
        }
        if (result == IDCANCEL) {
            end.kind = EditSessionEnd::Kind::cancelled;
            return end;
        }
        if (result != IDOK) {
            end.kind = EditSessionEnd::Kind::notShown;
            return end;
        }
        if (session.AfterOk() == Next::done) {
            return end;
        }
        // The new editor is built before the previous one is released, and the set keeps the
        // person's changes between them.
        again = std::make_unique<CDialogCalendar>(&set, nullptr);  // not loaded again
        shown = again.get();
    }
}

}  // namespace workcal
