/*
 * Brings calendars that others stored into the open editor's set without dropping what the person
 * changed. Look runs on a repeating call: it gathers reported ids in m_reported and hands them to
 * takeIn, which reads the calendars unchanged here through take and queues the others for a
 * question. Ids whose read fails go back to, or stay in, the list they came from, so a later look
 * tries again. Calendars are taken in even while a time is being typed, but message boxes wait
 * until it is done.
 */
#include "host/EditorFollower.h"

#include <algorithm>
#include <chrono>

#include "dialogs/ChangedCalendarsBox.h"
#include "platform/MessageBox.h"

namespace workcal {

namespace {

// After a failed read, the next attempt waits this long.
constexpr long long kRetryAfterMs = 1000;

// A steady clock, so setting the system's time neither shortens nor stretches the wait after a
// failed read.
long long NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The five rows of time boxes as the set holds them.
struct Boxes {
    COleDateTime from[CCalendar::kWorkShiftBoxes];
    COleDateTime to[CCalendar::kWorkShiftBoxes];
};

Boxes BoxesOf(const CCalendar& set) {
    Boxes boxes;
    for (int i = 0; i < CCalendar::kWorkShiftBoxes; ++i) {
        boxes.from[i] = set.GetFromBoxTime(i);
        boxes.to[i] = set.GetToBoxTime(i);
    }
    return boxes;
}

// Two times that are both not valid, with the same status, count as equal whatever value they
// hold; only valid ones are compared by value.
bool Same(const COleDateTime& a, const COleDateTime& b) {
    return a.GetStatus() == b.GetStatus() && (a.GetStatus() != COleDateTime::valid || a == b);
}

bool Same(const Boxes& a, const Boxes& b) {
    for (int i = 0; i < CCalendar::kWorkShiftBoxes; ++i) {
        if (!Same(a.from[i], b.from[i]) || !Same(a.to[i], b.to[i])) {
            return false;
        }
    }
    return true;
}

bool AnyBoxFocused(const CCalendar& set) {
    for (int i = 0; i < CCalendar::kWorkShiftBoxes; ++i) {
        if (set.IsFromBoxInFocus(i) || set.IsToBoxInFocus(i)) {
            return true;
        }
    }
    return false;
}

// True when the boxes show what the selection's days share: nothing typed into them since.
bool BoxesShowTheSelection(CCalendar& set) {
    // UpdateWorkShiftBoxes overwrites the boxes, so their content is saved first and put back
    // after the comparison. The caller finds them as they were, including anything typed.
    const Boxes before = BoxesOf(set);
    set.UpdateWorkShiftBoxes();
    const Boxes shown = BoxesOf(set);
    for (int i = 0; i < CCalendar::kWorkShiftBoxes; ++i) {
        set.SetFromBoxTime(i, before.from[i]);
        set.SetToBoxTime(i, before.to[i]);
    }
    return Same(before, shown);
}

// The library's messages while the follower reads: not shown (a read that fails is tried
// again, and the save at OK finds any conflict all the same).
class Quiet {
public:
    // Answers boxes for as long as the object lives, which is why the callers keep it in a small
    // block around the read alone.
    Quiet() : m_handler([](const CString&, UINT type) { return UnattendedAnswer(type); }) {}

private:
    ScopedMessageBoxHandler m_handler;
};

// A calendar reported again before its question is asked is still listed once.
void Append(std::vector<int>* ids, int id) {
    if (std::find(ids->begin(), ids->end(), id) == ids->end()) {
        ids->push_back(id);
    }
}

}  // namespace

// m_looking is the last member declared, so it is built after, and destroyed before, the lists
// that Look uses.
CEditorFollower::CEditorFollower(CEditedCalendars& set, CBackgroundCalendarWatch& watch)
    : m_set(set), m_watch(watch), m_looking(kLookPeriodMs, [this] { Look(); }) {}

void CEditorFollower::Look() {
    // Taken on each look, even with no editor open or another window above it; the ids gather in a
    // set, so repeats merge.
    for (const CalendarChange& change : m_watch.TakeReport().changes) {
        m_reported.insert(change.id);
    }
    if (m_editor == nullptr || !m_editor->IsForemost()) {
        return;  // taken in once the person is back in the editor
    }
    // A negative time means no read has failed yet. After a failure, ids reported meanwhile wait
    // out the same second, about 20 looks of 50 ms.
    if (!m_reported.empty() &&
        (m_lastFailureMs < 0 || NowMs() - m_lastFailureMs >= kRetryAfterMs)) {
        if (!takeIn()) {
            m_lastFailureMs = NowMs();
        }
    }
    if (m_editor->IsTypingATime()) {
        return;  // a box now would take the keys being typed
    }
    while (!m_deletedShown.empty() && m_editor->IsForemost()) {
        // The name leaves the list before its box opens, so a look made while the box is up cannot
        // announce it twice.
        const CString name = m_deletedShown.front();
        m_deletedShown.erase(m_deletedShown.begin());
        AfxMessageBox(
            L"Calendar \"" + name + L"\", which the editor showed, was deleted by someone else.",
            MB_OK | MB_ICONINFORMATION);
    }
    if (!m_changedBoth.empty() && m_editor->IsForemost()) {
        askAboutChanged();
    }
    if (!m_deletedChanged.empty() && m_editor->IsForemost()) {
        askAboutDeleted();
    }
}

bool CEditorFollower::takeIn() {
    const std::vector<int> ids(m_reported.begin(), m_reported.end());
    std::vector<CFacilityCalendar::StoredChange> changes;
    {
        Quiet quiet;
        // A failed read returns with m_reported untouched, so the same ids are asked for again.
        if (!m_set.FindStoredChanges(ids, &changes)) {
            return false;
        }
    }
    m_reported.clear();
    std::vector<int> taken;
    for (const CFacilityCalendar::StoredChange& change : changes) {
        // Covers deleted calendars as well as changed ones: with no change here to lose, either
        // can be taken without asking.
        if (!change.changedHere) {
            taken.push_back(change.id);
        } else if (change.stored) {
            Append(&m_changedBoth, change.id);
        } else {
            Append(&m_deletedChanged, change.id);
        }
    }
    if (taken.empty()) {
        return true;
    }
    const int shown = m_set.GetCurrentCalendar();
    const CSingleCalendar* current = m_set.FindCalendar(shown);
    // The name is copied before take, since a deleted calendar can no longer be asked for it
    // afterwards.
    const CString shownName = current != nullptr ? current->GetName() : CString();
    if (!take(taken)) {
        // Only these ids go back; the ones queued for a question are already in their own lists.
        m_reported.insert(taken.begin(), taken.end());
        return false;
    }
    if (std::find(taken.begin(), taken.end(), shown) != taken.end() &&
        m_set.FindCalendar(shown) == nullptr) {
        m_deletedShown.push_back(shownName);
    }
    return true;
}

bool CEditorFollower::take(const std::vector<int>& ids) {
    const int shown = m_set.GetCurrentCalendar();
    const bool shownTaken = std::find(ids.begin(), ids.end(), shown) != ids.end();
    // Must be settled before the read: afterwards, untouched boxes would differ from the new
    // shifts and look as if someone had typed in them.
    const bool follow = shownTaken && !AnyBoxFocused(m_set) && BoxesShowTheSelection(m_set);
    {
        Quiet quiet;
        if (!m_set.TakeStoredCalendars(ids)) {
            return false;
        }
    }
    // When the shown calendar was deleted the set may show another one, and the boxes are then not
    // refreshed here.
    if (follow && m_set.GetCurrentCalendar() == shown) {
        m_set.UpdateWorkShiftBoxes();
    }
    if (m_editor != nullptr) {
        m_editor->ShowCalendarsAgain();
    }
    return true;
}

void CEditorFollower::askAboutChanged() {
    std::vector<int> ids;
    // Empties the list before the box opens, so changes found meanwhile gather for a later
    // question and are not mixed into this one.
    std::swap(ids, m_changedBoth);
    const int choice = AskAboutChangedCalendars(
        m_set, ids, L"Someone else saved changes to these calendars, which you have changed too:",
        L"Take theirs drops your changes to them and shows them as they are stored now; Keep "
        L"mine keeps your changes, and OK stores them over theirs.",
        {{kChoiceTakeTheirsNow, L"Take theirs"}, {kChoiceKeepMine, L"&Keep mine"}}, kChoiceKeepMine,
        kChoiceKeepMine);
    if (choice == kChoiceTakeTheirsNow) {
        if (!take(ids)) {
            // The read failed, so the calendars are queued again and the question returns on a
            // later look.
            m_changedBoth.insert(m_changedBoth.end(), ids.begin(), ids.end());
        }
        return;
    }
    // Reached for every answer but Take theirs, so the person's changes are dropped only on that
    // choice.
    m_set.OverwriteOnNextSave(ids);
}

void CEditorFollower::askAboutDeleted() {
    std::vector<int> ids;
    std::swap(ids, m_deletedChanged);
    const int choice = AskAboutChangedCalendars(
        m_set, ids, L"Someone else deleted these calendars, which you have changed:",
        L"Keep mine stores them again when you press OK; Let it go removes them here too.",
        {{kChoiceKeepMine, L"&Keep mine"}, {kChoiceLetItGo, L"Let it go"}}, kChoiceKeepMine,
        kChoiceKeepMine);
    // Letting go uses the same take as a changed calendar; reading one that is no longer stored
    // removes it from the set.
    if (choice == kChoiceLetItGo) {
        if (!take(ids)) {
            m_deletedChanged.insert(m_deletedChanged.end(), ids.begin(), ids.end());
        }
        return;
    }
    m_set.OverwriteOnNextSave(ids);
}

}  // namespace workcal
