// CFacilityCalendar::saveCalendars: writes every calendar of the set into the three tables.
//
// Per calendar: its CalendarSummary row when it has none (an existing row's name is never
// rewritten), one CalendarWorkingTimeSummary row per weekday with shifts (a free weekday's row,
// if any, is rewritten as not working), and all its CalendarExceptionSummary rows replaced by
// the exception ranges. Each write is guarded: a failure is reported and the save goes on as the
// failing step allows. The whole save is one transaction; if the engine ends it by itself, the
// save stops at once and nothing of it stays.
#include <optional>
#include <vector>

#include "model/Array.h"
#include "persistence/FacilityCalendar.h"
#include "platform/MessageBox.h"

namespace {

// Collects the message boxes of a save and shows them when it is destroyed, after the commit
// or the rollback.
class DeferredMessages {
public:
    DeferredMessages() {
        m_collecting.emplace([this](const CString& text, UINT type) {
            m_texts.push_back({text, type});
            return UnattendedAnswer(type);
        });
    }
    ~DeferredMessages() {
        m_collecting.reset();
        for (const auto& [text, type] : m_texts) {
            AfxMessageBox(text, type);
        }
    }
    DeferredMessages(const DeferredMessages&) = delete;
    DeferredMessages& operator=(const DeferredMessages&) = delete;

private:
    std::vector<std::pair<CString, UINT>> m_texts;
    std::optional<ScopedMessageBoxHandler> m_collecting;
};

// Rolls the save's transaction back unless it was committed.
class WriteTransaction {
public:
    explicit WriteTransaction(CDaoDatabase* database) : m_database(database) {}
    ~WriteTransaction() {
        if (m_open) {
            m_database->Rollback();
        }
    }
    WriteTransaction(const WriteTransaction&) = delete;
    WriteTransaction& operator=(const WriteTransaction&) = delete;

    void Begin() {
        m_database->BeginTrans(DaoTransaction::write);
        m_open = true;
    }
    bool IsOpen() const { return m_open; }
    // Throws when the engine does not confirm; the transaction is rolled back then.
    void Commit() {
        m_open = false;
        m_database->CommitTrans();
    }
    void Rollback() {
        m_open = false;
        m_database->Rollback();
    }

private:
    CDaoDatabase* m_database;
    bool m_open = false;
};

// The engine ended the save's transaction: nothing more can be written.
struct SaveAborted {};

// Runs one guarded write step: true when it went through; a failure is reported and answers
// false, or ends the save when the engine ended the transaction with it.
template <typename Step>
bool Guarded(CDaoDatabase& database, Step&& step) {
    try {
        step();
        return true;
    } catch (CDaoException* e) {
        ReportDaoException(e);
        if (database.IsTransactionAborted()) {
            throw SaveAborted{};
        }
        return false;
    }
}

// The result of an OpenForCalendar, which may have ended the transaction as it failed.
bool Opened(CDaoDatabase& database, BOOL ok) {
    if (!ok && database.IsTransactionAborted()) {
        throw SaveAborted{};
    }
    return ok != FALSE;
}

// Fills the five shift slots from the list; slots beyond it become null.
template <typename Recordset>
void WriteSlots(Recordset& set, const Array<COleDateTime>& starts,
                const Array<COleDateTime>& ends) {
    for (int slot = 0; slot < 5; ++slot) {
        const ShiftSlot s = SlotOf(set, slot);
        if (slot < starts.GetCount()) {
            *s.from = starts[slot];
            *s.to = ends[slot];
        } else {
            set.SetFieldNull(s.from, TRUE);
            set.SetFieldNull(s.to, TRUE);
        }
    }
}

}  // namespace

void CFacilityCalendar::saveCalendars() {
    if (!canUseDatabase()) {
        return;
    }
    DeferredMessages messages;  // destroyed last: shown after the commit or rollback
    WriteTransaction transaction(m_database);
    if (m_database->IsOpen()) {
        try {
            transaction.Begin();
        } catch (CDaoException* e) {
            ReportDaoException(e);
            return;
        }
    }
    try {
        saveAll();
    } catch (SaveAborted&) {
        closeRecordsets();
        transaction.Rollback();
        AfxMessageBox(L"The calendars were not saved: the database ended the transaction.", MB_OK);
        return;
    } catch (...) {
        closeRecordsets();
        throw;  // the transaction is rolled back on the way out
    }
    closeRecordsets();
    if (transaction.IsOpen()) {
        try {
            transaction.Commit();
        } catch (CDaoException* e) {
            ReportDaoException(e);
            AfxMessageBox(L"The calendars were not saved.", MB_OK);
        }
    }
}

void CFacilityCalendar::saveAll() {
    Array<int> ids;
    Array<CString> names;
    GetCalendarIds(ids, names);
    for (int a = 0; a < ids.GetCount(); ++a) {
        if (!saveCalendar(ids[a], names[a])) {
            return;
        }
    }
}

bool CFacilityCalendar::saveCalendar(int id, const CString& name) {
    if (!saveCalendarRow(id, name)) {
        return false;
    }
    saveWeeklyPattern(id);
    return saveExceptions(id);
}

bool CFacilityCalendar::saveCalendarRow(int id, const CString& name) {
    CCalendarSet& calendars = *m_calendarSet;
    if (!Opened(*m_database, calendars.OpenForCalendar(m_database, id))) {
        return false;
    }
    if (!calendars.IsEOF()) {
        return true;  // a stored name is never rewritten
    }
    return Guarded(*m_database, [&] {
        calendars.AddNew();
        calendars.m_CalendarID = id;
        calendars.m_CalendarName = name;
        calendars.Update();
    });
}

void CFacilityCalendar::saveWeeklyPattern(int id) {
    Array<COleDateTime> starts;
    Array<COleDateTime> ends;
    CCalendarWorkingTimesSet& week = *m_workingTimesSet;
    for (int day = 1; day <= 7; ++day) {
        GetCalendarShifts(id, static_cast<DataCalendar::WeekDay>(day), starts, ends);
        if (!Opened(*m_database, week.OpenForCalendar(m_database, id, day))) {
            break;
        }
        bool written = true;
        if (starts.GetCount() == 0) {
            if (!week.IsEOF()) {
                written = Guarded(*m_database, [&] {
                    week.Edit();
                    week.m_Working = FALSE;
                    for (int slot = 0; slot < 5; ++slot) {
                        week.SetFieldNull(SlotOf(week, slot).from, TRUE);
                        week.SetFieldNull(SlotOf(week, slot).to, TRUE);
                    }
                    week.Update();
                });
            }
        } else {
            written = Guarded(*m_database, [&] {
                if (week.IsEOF()) {
                    week.AddNew();
                    week.m_CalendarID = id;
                    week.m_DayOfWeek = day;
                } else {
                    week.Edit();  // the first row, if there are several
                }
                week.m_Working = TRUE;
                WriteSlots(week, starts, ends);
                week.Update();
            });
        }
        if (!written) {
            break;  // the remaining weekdays are skipped; the exceptions are still saved
        }
    }
}

bool CFacilityCalendar::saveExceptions(int id) {
    Array<COleDateTime> starts;
    Array<COleDateTime> ends;
    CCalendarExceptionSet& exceptions = *m_exceptionSet;
    if (!Opened(*m_database, exceptions.OpenForCalendar(m_database, id))) {
        return false;
    }
    while (!exceptions.IsEOF()) {
        if (!Guarded(*m_database, [&] { exceptions.Delete(); })) {
            break;  // rows not deleted stay beside the new ones
        }
        exceptions.MoveNext();
    }
    Array<COleDateTime> fromDates;
    Array<COleDateTime> toDates;
    GetCalendarExceptionDates(id, fromDates, toDates);
    for (int d = 0; d < fromDates.GetCount(); ++d) {
        bool working = false;
        GetCalendarExceptionTimes(id, working, fromDates[d], starts, ends);
        const bool added = Guarded(*m_database, [&] {
            exceptions.AddNew();
            exceptions.m_CalendarID = id;
            exceptions.m_FromDate = fromDates[d];
            exceptions.m_ToDate = toDates[d];
            exceptions.m_Working = working ? TRUE : FALSE;
            WriteSlots(exceptions, starts, ends);
            exceptions.Update();
        });
        if (!added) {
            break;  // the remaining ranges of this calendar are skipped
        }
    }
    return true;
}
