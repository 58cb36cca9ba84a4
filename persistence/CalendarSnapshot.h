// What one calendar was when this set last loaded or saved it: its stored rows and its content
// in memory, each as texts that compare equal exactly when the values are equal. The save reads
// what is stored now and compares, to tell whether someone else changed the calendar since.
#pragma once

#include <string>
#include <vector>

#include "persistence/CalendarRecordsets.h"
#include "service/Calendar.h"

struct CalendarSnapshot {
    std::vector<std::string> stored;  // one text per stored row of the calendar, sorted
    std::string memory;               // its weekly pattern and exceptions in memory
};

// The text of the current row of each recordset.
std::string StoredRowText(CCalendarSet& set);
std::string StoredRowText(CCalendarWorkingTimesSet& set);
std::string StoredRowText(CCalendarExceptionSet& set);

// The weekly pattern and the exceptions of calendar `id` of `set` (not its name, which a save
// never rewrites, nor its flags).
std::string MemoryText(CCalendar& set, int id);
