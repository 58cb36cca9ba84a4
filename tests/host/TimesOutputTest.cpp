// workcal times writes, byte for byte, what it wrote before its output was formatted from the
// walk's day numbers and seconds: long periods in the three formats, early in the range, across
// the epoch (where day counts turn negative) and up to its last second, on a calendar that
// works round the clock (intervals joined across midnight, seconds in its shifts) and on an
// office week with holidays, a night across the weekend and overlapping shifts.
//
// data/times-digests.tsv holds the digests recorded before that change. Set
// WORKCAL_RECORD_TIMES to a file name to write the digests of the build at hand there instead.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "persistence/CalendarTables.h"
#include "persistence/FacilityCalendar.h"
#include "platform/CivilDay.h"
#include "support/RecordedLines.h"
#include "support/TestData.h"
#include "support/TestDatabase.h"
#include "support/Times.h"
#include "support/WorkcalRun.h"

namespace workcal {

namespace {

std::string DigestOf(const std::string& text) {
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    for (const char c : text) {
        hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001b3ULL;
    }
    char out[64];
    std::snprintf(out, sizeof out, "%zu\t%016llx", text.size(),
                  static_cast<unsigned long long>(hash));
    return out;
}

void Holidays(CCalendar& set, int id, int firstYear, int lastYear) {
    for (int year = firstYear; year <= lastYear; ++year) {
        const COleDateTime newYear(year, 1, 1, 0, 0, 0);
        const COleDateTime christmas(year, 12, 24, 0, 0, 0);
        const COleDateTime christmasEnd(year, 12, 26, 0, 0, 0);
        set.SetCalendarException(id, newYear, newYear, At(0), At(0));
        set.SetCalendarException(id, christmas, christmasEnd, At(0), At(0));
        const COleDateTime shortDay(year, 7, 3, 0, 0, 0);
        set.SetCalendarException(id, shortDay, shortDay, At(9), At(13, 30));
        const COleDateTime night(year, 3, 10, 0, 0, 0);  // ends at midnight, joined or not
        set.SetCalendarException(id, night, night, At(20), At(0));
    }
}

void MakeProject(const std::string& file) {
    CDaoDatabase database;
    database.Create(CStringFromUtf8(file));
    ASSERT_TRUE(CreateCalendarTables(database));
    CFacilityCalendar set(&database);
    set.AddNewCalendar(1, L"Round the clock", false);
    for (int d = DataCalendar::Sunday; d <= DataCalendar::Saturday; ++d) {
        const auto day = static_cast<DataCalendar::WeekDay>(d);
        set.SetCalendarShift(1, day, At(0), At(3));
        set.SetCalendarShift(1, day, At(6, 0, 30), At(10));
        set.SetCalendarShift(1, day, At(11), At(14, 0, 15));
        set.SetCalendarShift(1, day, At(15), At(19));
        set.SetCalendarShift(1, day, At(21), At(0));
    }
    set.AddNewCalendar(2, L"Office", false);
    for (int d = DataCalendar::Monday; d <= DataCalendar::Friday; ++d) {
        const auto day = static_cast<DataCalendar::WeekDay>(d);
        set.SetCalendarShift(2, day, At(8), At(12));
        set.SetCalendarShift(2, day, At(13), At(17));
    }
    set.SetCalendarShift(2, DataCalendar::Wednesday, At(10), At(14));  // overlaps both
    set.SetCalendarShift(2, DataCalendar::Saturday, At(22), At(0));
    set.SetCalendarShift(2, DataCalendar::Sunday, At(0), At(2, 30));
    for (int id : {1, 2}) {
        Holidays(set, id, 100, 130);
        Holidays(set, id, 1880, 1920);
        Holidays(set, id, 9990, 9999);
    }
    set.SaveCalendars();
}

struct TimesRun {
    const char* calendar;
    const char* from;
    const char* to;
};
const TimesRun kRuns[] = {
    {"Round the clock", "0100-01-01", "0130-01-01"},
    {"Office", "0100-01-01T10:30", "0130-01-01"},
    {"Round the clock", "1880-01-01T07:30:15", "1920-06-30T16:00"},
    {"Office", "1880-01-01", "1920-06-30T16:00"},
    {"Round the clock", "9990-01-01", "9999-12-31T23:59:59"},
    {"Office", "9990-01-01T12:00", "9999-12-31T23:59:59"},
    {"Office", "2026-03-09T08:00:30", "2026-03-09T16:00"},
};

TEST(TimesOutput, IsTheTextRecordedBeforeItWasFormattedFromDayNumbers) {
    TempDir dir;
    const std::string db = dir.File("project.db");
    MakeProject(db);
    std::vector<std::string> lines;
    for (const TimesRun& run : kRuns) {
        for (const char* format : {"text", "csv", "json"}) {
            const WorkcalOutcome r = RunWorkcal(
                {"times", db, run.calendar, "--from", run.from, "--to", run.to, "--format", format},
                dir.Path());
            ASSERT_EQ(r.code, 0) << r.err;
            lines.push_back(std::string(run.calendar) + "\t" + run.from + "\t" + run.to + "\t" +
                            format + "\t" + DigestOf(r.out));
        }
    }
    ExpectRecordedLines(lines, "times-digests.tsv", "WORKCAL_RECORD_TIMES",
                        "calendar\tfrom\tto\tformat\tbytes\tdigest");
}

}  // namespace

}  // namespace workcal
