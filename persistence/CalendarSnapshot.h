// What one calendar was when this set last loaded or saved it: a digest of its stored rows and
// one of its content in memory. The save reads what is stored now and compares, to tell
// whether someone else changed the calendar since.
//
// A row's digest covers every value as the tables keep it (dates to the millisecond); a
// calendar's stored digest is the order-free sum of its rows' digests and their number, so the
// rows may come in any order. Two 64-bit hashes make an accidental match negligible.
#pragma once

#include <cstddef>
#include <cstdint>

#include "model/Array.h"
#include "persistence/CalendarRecordsets.h"
#include "service/Calendar.h"

namespace workcal {

// The digest of one row, or of a calendar in memory.
class RowDigest {
public:
    void Add(const void* bytes, size_t size);
    void Add(char c) { AddWord(static_cast<unsigned char>(c)); }
    void AddWord(std::uint64_t word);
    void Add(const COleDateTime& t);  // null, or its status and milliseconds
    std::uint64_t First() const;
    std::uint64_t Second() const;
    bool operator==(const RowDigest& other) const {
        return First() == other.First() && Second() == other.Second();
    }

private:
    std::uint64_t m_a = 0xcbf29ce484222325u;  // FNV-1a with two offset bases
    std::uint64_t m_b = 0x84222325cbf29ce4u;
};

// The digest of a set of rows: the same whatever their order.
class RowsDigest {
public:
    void Add(const RowDigest& row) {
        ++m_count;
        m_first += row.First();
        m_second += row.Second();
    }
    void Remove(const RowDigest& row) {
        --m_count;
        m_first -= row.First();
        m_second -= row.Second();
    }
    bool operator==(const RowsDigest& other) const {
        return m_count == other.m_count && m_first == other.m_first && m_second == other.m_second;
    }
    bool operator!=(const RowsDigest& other) const { return !(*this == other); }

private:
    std::uint64_t m_count = 0;
    std::uint64_t m_first = 0;
    std::uint64_t m_second = 0;
};

struct CalendarSnapshot {
    RowsDigest stored;  // the calendar's stored rows
    RowDigest memory;   // its weekly pattern and exceptions in memory
    // The set's change number of the calendar (CCalendar::GetCalendarChangeCount) when
    // `memory` was taken: while it is the same, so is the calendar.
    std::uint64_t changeCount = 0;
    // The stored rows, all readable, are not those a save writes for what was read from them
    // (a weekday stored in two rows, ranges stored in pieces or overlapping): the next save
    // rewrites the calendar, changed or not, as a save of every calendar did.
    bool rewrite = false;
};

// The digest of the current row of each recordset.
RowDigest StoredRow(CCalendarSet& set);
RowDigest StoredRow(CCalendarWorkingTimesSet& set);
RowDigest StoredRow(CCalendarExceptionSet& set);

// The same digests for the rows a save writes: the slots hold the first five shifts, null
// beyond.
RowDigest CalendarRow(const CString& name);
RowDigest WeekRow(long day, bool working, const Array<COleDateTime>& starts,
                  const Array<COleDateTime>& ends);
RowDigest ExceptionRow(const COleDateTime& from, const COleDateTime& to, bool working,
                       const Array<COleDateTime>& starts, const Array<COleDateTime>& ends);

// The weekly pattern and the exceptions of calendar `id` of `set` (not its name, which a save
// never rewrites, nor its flags).
RowDigest MemoryDigest(const CCalendar& set, int id);

// The exception rows a save writes for calendar `id` of `set`, one per range of
// GetCalendarExceptionDates in date order: visit(from, to, working, starts, ends), the ends as
// stored (StoredExceptionEnd).
template <typename Visit>
void ForEachExceptionRow(CCalendar& set, int id, Visit&& visit) {
    Array<COleDateTime> fromDates;
    Array<COleDateTime> toDates;
    set.GetCalendarExceptionDates(id, fromDates, toDates);
    Array<COleDateTime> starts;
    Array<COleDateTime> ends;
    for (int d = 0; d < fromDates.GetCount(); ++d) {
        bool working = false;
        set.GetCalendarExceptionTimes(id, working, fromDates[d], starts, ends);
        for (int i = 0; i < ends.GetCount(); ++i) {
            ends[i] = StoredExceptionEnd(starts[i], ends[i]);
        }
        visit(fromDates[d], toDates[d], working, starts, ends);
    }
}

// The digest of the rows that a save of calendar `id` of `set` leaves over stored rows of this
// shape: `kept`, the rows it leaves as they are (the CalendarSummary rows, weekday rows with a
// DayOfWeek outside 1 to 7), and `weekRows[k]` rows of weekday k + 1. A weekday with shifts
// gets them in its first row (added when it has none) and leaves its others free; a weekday
// without shifts leaves each of its rows free; the exception rows are the ranges.
RowsDigest WrittenRows(CCalendar& set, int id, const RowsDigest& kept, const int weekRows[7]);

}  // namespace workcal
