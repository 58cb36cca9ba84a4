// CFacilityCalendar: settling a save whose COMMIT the server did not confirm. The unconfirmed
// transaction holds the project's write lock until it ends; once the lock is had, its outcome is
// final, and the stored rows tell it: a calendar stored as that save wrote it is that save's, one
// stored as before it was not written.
#include <algorithm>

#include "persistence/FacilityCalendar.h"
#include "persistence/SaveSteps.h"

namespace workcal {

using save_steps::kNotStored;
using save_steps::NotSaved;
using save_steps::WriteTransaction;

SaveState CFacilityCalendar::settleUnconfirmed(const std::map<int, RowsDigest>& stored) {
    const std::unique_ptr<UnconfirmedSave> save = std::move(m_unconfirmed);
    int ours = 0;   // calendars the save changed, stored as it wrote them
    int older = 0;  // calendars the save changed, stored as they were before it
    for (const auto& [id, written] : save->written) {
        const auto found = stored.find(id);
        const RowsDigest now = found != stored.end() ? found->second : RowsDigest();
        const bool changed = written != save->before.at(id);
        if (now == written) {
            m_snapshots[id] = save->memory.at(id);  // stored as that save wrote it
            m_overwrite.erase(id);
            ours += changed ? 1 : 0;
        } else if (now == save->before.at(id)) {
            ++older;
        }
    }
    if (older == 0 && (ours > 0 || save->written.empty() ||
                       std::all_of(save->written.begin(), save->written.end(), [&](const auto& w) {
                           return w.second == save->before.at(w.first);
                       }))) {
        return SaveState::saved;
    }
    return ours == 0 && older > 0 ? SaveState::notSaved : SaveState::unknown;
}

SaveState CFacilityCalendar::settleUnconfirmedNow() {
    if (m_unconfirmed == nullptr) {
        return m_lastSave.state;
    }
    const int busyTimeout = m_database->GetBusyTimeout();
    try {
        m_database->Reconnect();
        // The unconfirmed transaction holds the write lock until it ends: a healthy server ends
        // it within the answer limit once its client has gone.
        m_database->SetBusyTimeout(m_database->GetAnswerLimit());
        WriteTransaction lock(m_database);
        try {
            lock.Begin();
        } catch (...) {
            m_database->SetBusyTimeout(busyTimeout);
            throw;
        }
        m_database->SetBusyTimeout(busyTimeout);
        std::vector<int> written;
        for (const auto& w : m_unconfirmed->written) {
            written.push_back(w.first);
        }
        std::map<int, RowsDigest> stored;
        CString why;
        const bool read = readStoredDigests(written, &stored, &why);
        closeRecordsets();
        return read ? settleUnconfirmed(stored) : SaveState::unknown;
    } catch (CDaoException* e) {
        e->Delete();
        return SaveState::unknown;
    }
}

const SaveOutcome& CFacilityCalendar::ConfirmLastSave() {
    if (m_lastSave.state != SaveState::unknown || m_unconfirmed == nullptr || !canUseDatabase()) {
        return m_lastSave;
    }
    const SaveOutcome committed = m_unconfirmed->outcome;
    switch (settleUnconfirmedNow()) {
        case SaveState::saved:
            m_lastSave = committed;
            break;
        case SaveState::notSaved:
            m_lastSave = NotSaved(DaoErrorKind::commitUnconfirmed, kNotStored);
            break;
        default:
            break;
    }
    return m_lastSave;
}

}  // namespace workcal
