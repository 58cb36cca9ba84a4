// CWorkShift: one working interval of a day, from a start time to an end time.
//
// Times are times of day on the zero date (day count in [0, 1)); a null time is an empty value.
// Midnight, the time that "12:00:00 AM" parses to, means 24:00 (the end of the day) as an end and
// 00:00 as a start.
// - A shift is null when both times are null; a new shift is null (day counts 0, status null).
// - A shift is valid when both times are valid and its end equals midnight or is at or after its
//   start; a zero-length shift is valid. A shift with only one time is neither null nor valid.
#pragma once

#include "platform/OleDateTime.h"

namespace workcal {

// Midnight, parsed afresh from "12:00:00 AM" for the user's default locale. If the text were
// rejected, the value would be invalid (day count 0 for a type mismatch, -1 otherwise) and equal
// to no time.
COleDateTime ParseMidnight();

class CWorkShift {
public:
    CWorkShift();

    void operator=(const CWorkShift& other);
    CWorkShift(const CWorkShift& other) = default;

    COleDateTime GetStart() const { return m_start; }
    COleDateTime GetEnd() const { return m_end; }
    // Store the time unchanged, status included, with no test of any kind.
    void SetStart(COleDateTime start) { m_start = start; }
    void SetEnd(COleDateTime end) { m_end = end; }

    // Makes both times null; the day counts stay.
    void Clear();
    bool IsNull() const;
    bool IsValid() const;

    // Starts equal and ends equal (time equality).
    bool operator==(const CWorkShift& other) const;
    bool operator!=(const CWorkShift& other) const { return !(*this == other); }
    // This shift may follow `earlier` on the same day: `earlier` does not end at midnight and this
    // shift starts strictly later than `earlier` ends.
    bool operator>(const CWorkShift& earlier) const;

private:
    COleDateTime m_start;  // the From box
    COleDateTime m_end;    // the To box; midnight means 24:00
};

}  // namespace workcal
