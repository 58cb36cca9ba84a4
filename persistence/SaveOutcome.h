// What the last save of a calendar set did (CFacilityCalendar::GetLastSaveOutcome), so that a
// host can tell its user the truth and offer a way on: save the same set again ("Retry"), write
// the refused calendars over what is stored ("Overwrite their changes"), or reload them ("Take
// theirs"). A save never changes the set in memory: after any outcome the set still holds every
// edit and can be saved again.
#pragma once

#include <vector>

#include "platform/String.h"
#include "platform/dao/DaoException.h"

namespace workcal {

enum class SaveState {
    none,         // no save has run on this set yet, or the set has no database
    saved,        // committed: every calendar of the set is stored as it is in memory
    partlySaved,  // committed, but the calendars in `refused` or `incomplete` are not stored as
                  // they are in memory; the others are
    notSaved,     // nothing of this save is stored: the tables are as they were before it
    unknown,      // COMMIT was sent and not confirmed, and whether it took effect could not be
                  // found out yet (CFacilityCalendar::ConfirmLastSave asks again)
};

// How a save treats a write that fails.
enum class SavePolicy {
    // As the editor's OK: the failure is shown and the save goes on as the failing step allows
    // (a calendar row that cannot be added stops it; a weekday skips the rest of that week; a
    // calendar's exceptions stay as stored); what went through is committed.
    goOnAfterFailure,
    // Every change or none (the command line): the first failing write, or a calendar changed
    // in memory that someone else changed too, rolls the whole save back.
    allOrNothing,
};

struct SaveOutcome {
    SaveState state = SaveState::none;
    // The calendars this set changed that someone else changed too since this set loaded or
    // saved them (or, for a calendar this set added, stored under the same id): left as the
    // other writer stored them, each named in a message "Calendar "NAME" was changed by someone
    // else; your changes to it were not saved". In id order.
    std::vector<int> refused;
    // The calendars of which some rows could not be written (a failing write, shown in its own
    // message); their other rows are saved. In id order.
    std::vector<int> incomplete;
    // For notSaved and unknown: what stopped the save (DaoErrorKind::statement when a write of
    // one row failed under SavePolicy::allOrNothing, or the tables could not be read; also
    // statement when it stopped for the refused calendars alone), and the cause in one sentence
    // without a closing full stop, such as "the database is read-only".
    DaoErrorKind cause = DaoErrorKind::statement;
    CString reason;

    // True when saving the same set again may store what this save did not: nothing, or not
    // everything, was stored, and the save is known not to have been committed. A calendar in
    // `refused` stays refused until it is overwritten or taken from the database.
    bool CanRetry() const {
        return state == SaveState::notSaved ||
               (state == SaveState::partlySaved && !incomplete.empty());
    }
};

}  // namespace workcal
