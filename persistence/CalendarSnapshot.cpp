/*
 * Digests calendar rows along two paths that must agree: StoredRow reads a recordset's current
 * row, while CalendarRow, WeekRow and ExceptionRow take the values a save writes. Both feed a kind
 * letter and then the fields in the same order, with 'n' for a missing value, so a change to one
 * path needs the same change in the other. WrittenRows sums the second kind over a whole calendar.
 * MemoryDigest hashes the content in memory instead and is not comparable with them.
 */
#include "persistence/CalendarSnapshot.h"

#include "persistence/CalendarTimeZoneRows.h"

#include <cmath>

namespace workcal {

namespace {

constexpr std::uint64_t kFnvPrime = 0x100000001b3u;

// A final mix, so that the sums of row digests do not cancel out by structure.
std::uint64_t Mixed(std::uint64_t x) {
    // Each step can be undone (a shifted xor, a product with an odd number modulo 2^64), so two
    // different inputs cannot give the same result.
    x ^= x >> 30;
    x *= 0xbf58476d1ce4e5b9u;
    x ^= x >> 27;
    x *= 0x94d049bb133111ebu;
    return x ^ (x >> 31);
}

// A recordset member as read: null, or its value.
template <typename Recordset>
void AddField(RowDigest& digest, Recordset& set, COleDateTime& member) {
    if (set.IsFieldNull(&member)) {
        digest.Add('n');
    } else {
        digest.Add(member);
    }
}

template <typename Recordset>
void AddStoredSlots(RowDigest& digest, Recordset& set) {
    for (int slot = 0; slot < CCalendar::kWorkShiftBoxes; ++slot) {
        const ShiftSlot s = SlotOf(set, slot);
        AddField(digest, set, *s.from);
        AddField(digest, set, *s.to);
    }
}

void AddSlots(RowDigest& digest, const Array<COleDateTime>& starts,
              const Array<COleDateTime>& ends) {
    // Takes every box, filled or not, to match AddStoredSlots: with five boxes and two shifts,
    // four dates are followed by six 'n'. Shifts beyond the last box are left out, and `ends` must
    // cover each start that is used.
    for (int slot = 0; slot < CCalendar::kWorkShiftBoxes; ++slot) {
        if (slot < starts.GetCount()) {
            digest.Add(starts[slot]);
            digest.Add(ends[slot]);
        } else {
            digest.Add('n');
            digest.Add('n');
        }
    }
}

char Flag(CDaoRecordset& set, BOOL& member) {
    // Null stays apart from false, so a row with a null Working does not match one written with
    // '0'.
    return set.IsFieldNull(&member) ? 'n' : member ? '1' : '0';
}

void AddLong(RowDigest& digest, long value) {
    digest.AddWord(static_cast<std::uint64_t>(static_cast<std::int64_t>(value)));
}

void AddShifts(RowDigest& digest, const CMultiWorkShift& shifts) {
    for (int i = 0; i < shifts.Number(); ++i) {
        digest.Add(shifts.StartAt(i));
        digest.Add(shifts.EndAt(i));
    }
    // Closes the day even when it has no shifts; without it, a shift moved to an empty
    // neighbouring day would leave the digest unchanged.
    digest.Add(';');
}

}  // namespace

void RowDigest::Add(const void* bytes, size_t size) {
    const auto* p = static_cast<const unsigned char*>(bytes);
    for (size_t i = 0; i < size; ++i) {
        AddWord(p[i]);
    }
    AddWord(size);  // so that "ab" + "c" differs from "a" + "bc"
}

void RowDigest::AddWord(std::uint64_t word) {
    m_a = (m_a ^ word) * kFnvPrime;
    m_b = (m_b ^ word) * kFnvPrime;
    m_b ^= m_b >> 29;  // the second hash differs from the first in more than its start
}

void RowDigest::Add(const COleDateTime& t) {
    if (t.GetStatus() == COleDateTime::null) {
        Add('n');
        return;
    }
    // The status goes in first, so dates of different status differ even with the same number.
    // Rounding then hides the last bits of the double: 8:00 is a third of a day and gives
    // 28,800,000.
    Add(static_cast<char>('0' + t.GetStatus()));
    // What the tables keep: whole milliseconds (a saturating cast: NaN and huge values are
    // not stored anyway).
    const double ms = std::round(t.m_dt * 86400000.0);
    // 9.2e18 lies just under 2^63, so the cast cannot overflow; a NaN fails both comparisons and
    // takes the fixed word.
    AddWord(ms >= -9.2e18 && ms <= 9.2e18
                ? static_cast<std::uint64_t>(static_cast<std::int64_t>(ms))
                : 0x7ff0000000000000u);
}

std::uint64_t RowDigest::First() const {
    return Mixed(m_a);
}

std::uint64_t RowDigest::Second() const {
    return Mixed(m_b ^ 0x9e3779b97f4a7c15u);
}

RowDigest StoredRow(CCalendarSet& set) {
    return CalendarRow(set.m_CalendarName);
}

RowDigest CalendarRow(const CString& name) {
    RowDigest digest;
    digest.Add('C');
    const std::string utf8 = Utf8FromCString(name);
    digest.Add(utf8.data(), utf8.size());
    return digest;
}

RowDigest StoredRow(CCalendarWorkingTimesSet& set) {
    RowDigest digest;
    digest.Add('W');
    if (set.IsFieldNull(&set.m_DayOfWeek)) {
        digest.Add('n');
    } else {
        AddLong(digest, set.m_DayOfWeek);
    }
    digest.Add(Flag(set, set.m_Working));
    AddStoredSlots(digest, set);
    return digest;
}

RowDigest WeekRow(long day, bool working, const Array<COleDateTime>& starts,
                  const Array<COleDateTime>& ends) {
    RowDigest digest;
    digest.Add('W');
    AddLong(digest, day);
    digest.Add(working ? '1' : '0');
    AddSlots(digest, starts, ends);
    return digest;
}

RowDigest StoredRow(CCalendarExceptionSet& set) {
    RowDigest digest;
    digest.Add('E');
    AddField(digest, set, set.m_FromDate);
    AddField(digest, set, set.m_ToDate);
    digest.Add(Flag(set, set.m_Working));
    AddStoredSlots(digest, set);
    return digest;
}

RowDigest ExceptionRow(const COleDateTime& from, const COleDateTime& to, bool working,
                       const Array<COleDateTime>& starts, const Array<COleDateTime>& ends) {
    RowDigest digest;
    digest.Add('E');
    digest.Add(from);
    digest.Add(to);
    digest.Add(working ? '1' : '0');
    AddSlots(digest, starts, ends);
    return digest;
}

RowDigest MemoryDigest(const CCalendar& set, int id) {
    RowDigest digest;
    const CSingleCalendar* calendar = set.FindCalendar(id);  // marks nothing changed
    // An unknown id gives the digest of no input; a known calendar adds at least seven ';'.
    if (calendar == nullptr) {
        return digest;
    }
    for (int k = 0; k < 7; ++k) {
        AddShifts(digest, calendar->GetDay(k).Shifts());
    }
    // The digest depends on the order in which ForEach visits the dates. A date without shifts
    // still adds itself and a ';', so a day off counts.
    calendar->Exceptions().ForEach([&](const COleDateTime& date, const CMultiWorkShift& shifts) {
        digest.Add(date);
        AddShifts(digest, shifts);
    });
    // Its time zone, which a save keeps beside the three tables (nothing for a floating one).
    const std::string zone = set.GetCalendarTimeZoneName(id);
    if (!zone.empty()) {
        digest.Add('Z');
        digest.Add(zone.data(), zone.size());
    }
    return digest;
}

RowsDigest WrittenRows(CCalendar& set, int id, const RowsDigest& kept, const int weekRows[7]) {
    RowsDigest rows = kept;
    Array<COleDateTime> starts;
    Array<COleDateTime> ends;
    const Array<COleDateTime> none;
    for (int day = 1; day <= 7; ++day) {
        set.GetCalendarShifts(id, static_cast<DataCalendar::WeekDay>(day), starts, ends);
        // If a weekday with shifts has two stored rows, one takes the shifts and one counts as
        // free; if it has none, one row is added and none is free. Without shifts, both rows count
        // as free.
        int freeRows = weekRows[day - 1];
        if (starts.GetCount() > 0) {
            rows.Add(WeekRow(day, true, starts, ends));
            freeRows = freeRows > 0 ? freeRows - 1 : 0;
        }
        for (int r = 0; r < freeRows; ++r) {
            rows.Add(WeekRow(day, false, none, none));
        }
    }
    ForEachExceptionRow(
        set, id,
        [&](const COleDateTime& from, const COleDateTime& to, bool working,
            const Array<COleDateTime>& rangeStarts, const Array<COleDateTime>& rangeEnds) {
            rows.Add(ExceptionRow(from, to, working, rangeStarts, rangeEnds));
        });
    const std::string zone = set.GetCalendarTimeZoneName(id);
    if (!zone.empty()) {
        rows.Add(TimeZoneRow(zone));
    }
    return rows;
}

}  // namespace workcal
