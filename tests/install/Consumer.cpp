// Uses the installed core: a calendar set saved to a new SQLite database and loaded again, its
// working time, the iCalendar export of it, and a time zone of the system's zone database.
// Prints "ok" and exits 0 when all agree.
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <string>

#include "interchange/ICalendarExport.h"
#include "model/WorkShift.h"
#include "persistence/CalendarTables.h"
#include "workcal.h"

using namespace workcal;

namespace {

// A sink of the consumer's own: counts the intervals that the walk gives.
class Counter final : public CIntervalSink {
public:
    void Add(const IntervalMoment&, const IntervalMoment&) override { ++count; }
    void Extend(const IntervalMoment&) override {}
    int count = 0;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: consumer NEW.db\n");
        return 2;
    }
    CDaoDatabase database;
    database.Create(CStringFromUtf8(argv[1]));
    if (!CreateCalendarTables(database)) {
        return 1;
    }
    {
        CFacilityCalendar set(&database);
        set.AddNewCalendar(7, L"Office", false);
        set.SetCalendarShift(7, DataCalendar::Monday, COleDateTime(1899, 12, 30, 8, 0, 0),
                             COleDateTime(1899, 12, 30, 12, 0, 0));
        set.SaveCalendars();
    }
    CFacilityCalendar loaded(&database);
    loaded.LoadCalendars();
    List<COleDateTime> times;
    loaded.GetCalendarTimeList(7, COleDateTime(2026, 3, 9, 0, 0, 0),
                               COleDateTime(2026, 3, 10, 0, 0, 0), times);
    const int count = times.GetCount();
    const std::string ics = WorkingTimeAsICalendar(loaded, 7, COleDateTime(2026, 3, 9, 0, 0, 0),
                                                   COleDateTime(2026, 3, 10, 0, 0, 0), 0);
    CWorkShift shift;
    Counter walked;
    loaded.WalkWorkingIntervals(7, COleDateTime(2026, 3, 2, 0, 0, 0),
                                COleDateTime(2026, 3, 30, 0, 0, 0), walked);
    // Berlin's clocks went forward at 01:00 UTC on 29 March 2026.
    const auto berlin = zone::TimeZone::Locate("Europe/Berlin");
    const std::int64_t forward = EpochSecondsOf(civil::DayNumberOf(2026, 3, 29), 3600);
    const bool zoned = berlin != nullptr && berlin->OffsetAt(forward - 1) == 3600 &&
                       berlin->OffsetAt(forward) == 7200;
    const bool ok = count == 2 && ics.find("DTSTART:20260309T080000") != std::string::npos &&
                    shift.IsNull() && zoned && walked.count == 4;
    std::printf("%s\n", ok ? "ok" : "wrong");
    return ok ? 0 : 1;
}
