// A zoned calendar's queries in instants on random calendars (any stored shifts: overlapping,
// backwards, ending at midnight; exceptions) near a random switch of a random zone, checked
// against the rule applied date by date through the zone's own local-to-instant answers: each
// shift of each date from the earliest instant of its start to the latest of its end, joined.
// And the properties: intervals ascending, disjoint, not touching, inside the period; the working
// time is their sum; work from the period's start of that length ends at the last interval's
// end, and back from its end begins at the first one's start; the next working moment from the
// start is the first interval's start; working moments are those inside the intervals.
#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "fuzz/FuzzInput.h"
#include "platform/EpochSeconds.h"
#include "platform/TimeZone.h"
#include "service/Calendar.h"

namespace workcal {

namespace {

using std::chrono::seconds;
using std::chrono::sys_seconds;

const char* const kZones[] = {"",
                              "Europe/Berlin",
                              "America/New_York",
                              "America/St_Johns",
                              "Asia/Kolkata",
                              "Asia/Kathmandu",
                              "Australia/Lord_Howe",
                              "Europe/Dublin",
                              "America/Sao_Paulo",
                              "Pacific/Apia",
                              "Africa/Casablanca",
                              "Antarctica/Troll",
                              "Pacific/Kiritimati",
                              "UTC"};
constexpr std::int64_t kDay = 86400;

struct Shift {
    int start;  // seconds of the day, 0..86399
    int end;    // 0 is midnight: 24:00
};
using Shifts = std::vector<Shift>;

COleDateTime TimeOf(int second) {
    COleDateTime t;
    t.SetTime(second / 3600, second / 60 % 60, second % 60);
    return t;
}

Shifts ReadShifts(FuzzInput& in) {
    Shifts shifts(static_cast<size_t>(in.Between(0, 4)));
    for (Shift& s : shifts) {
        s.start = static_cast<int>(in.Between(0, kDay - 1));
        s.end = static_cast<int>(in.Between(0, kDay - 1));
    }
    return shifts;
}

sys_seconds Instant(std::int64_t t) {
    return sys_seconds{seconds{t}};
}

std::int64_t Count(sys_seconds t) {
    return t.time_since_epoch().count();
}

}  // namespace

}  // namespace workcal

using namespace workcal;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput in(data, size);
    const std::string zoneName =
        kZones[in.Between(0, static_cast<std::int64_t>(std::size(kZones)) - 1)];
    std::shared_ptr<const zone::TimeZone> zone;
    if (!zoneName.empty()) {
        zone = zone::TimeZone::Locate(zoneName);
        FUZZ_CHECK(zone != nullptr, "the zone is in the database");
    }

    // Near one of the zone's switches, or any day of 1990-2045 for a zone without them.
    std::int64_t center =
        EpochSecondsOf(civil::DayNumberOf(1990, 1, 1)) + in.Between(0, 56 * 365) * kDay;
    if (zone) {
        const auto switches = zone->CommonYears().Transitions();
        const auto first = std::lower_bound(switches.begin(), switches.end(), center - 40 * kDay);
        if (first != switches.end()) {
            center = *first;
        }
    }
    center += in.Between(-3 * kDay, 3 * kDay);

    CCalendar set;
    set.AddNewCalendar(1, L"Fuzz", false);
    Shifts week[7];
    for (int k = 0; k < 7; ++k) {
        week[k] = ReadShifts(in);
        for (const Shift& s : week[k]) {
            set.SetCalendarShift(1, static_cast<DataCalendar::WeekDay>(k + 1), TimeOf(s.start),
                                 TimeOf(s.end));
        }
    }
    std::map<std::int64_t, Shifts> exceptions;
    const std::int64_t centerDay = DayNumberOfEpochSeconds(center);
    for (std::int64_t e = in.Between(0, 6); e > 0; --e) {
        const std::int64_t day = centerDay + in.Between(-5, 5);
        Shifts shifts = ReadShifts(in);
        CMultiWorkShift list;
        for (const Shift& s : shifts) {
            list.Add(TimeOf(s.start), TimeOf(s.end));
        }
        set.Calendar(1).Exception(COleDateTime(static_cast<double>(day))) = list;
        exceptions[day] = std::move(shifts);
    }
    FUZZ_CHECK(set.SetCalendarTimeZone(1, zoneName), "the zone is set");

    // Long enough for whole weeks between the exceptions to go by at once.
    const std::int64_t from = center - in.Between(0, 30 * kDay);
    const std::int64_t to = center + in.Between(0, 30 * kDay);

    // The rule, date by date.
    auto instantsOf = [&](std::int64_t local) {
        return zone ? zone->FromLocal(local)
                    : zone::LocalInstants{zone::LocalInstants::Kind::once, local, local};
    };
    std::vector<InstantInterval> expected;
    const std::int64_t firstDay = DayNumberOfEpochSeconds(from) - 2;
    const std::int64_t lastDay = DayNumberOfEpochSeconds(to) + 2;
    for (std::int64_t day = firstDay; day <= lastDay; ++day) {
        const auto exception = exceptions.find(day);
        const Shifts& shifts = exception != exceptions.end()
                                   ? exception->second
                                   : week[static_cast<int>(civil::WeekdayOf(day))];
        for (const Shift& s : shifts) {
            const int end = s.end == 0 ? static_cast<int>(kDay) : s.end;
            if (s.start >= end) {
                continue;
            }
            const std::int64_t a =
                std::max(instantsOf(EpochSecondsOf(day, s.start)).earliest, from);
            const std::int64_t b = std::min(instantsOf(EpochSecondsOf(day, end)).latest, to);
            if (a < b) {
                expected.push_back({Instant(a), Instant(b)});
            }
        }
    }
    std::sort(expected.begin(), expected.end(),
              [](const InstantInterval& a, const InstantInterval& b) { return a.start < b.start; });
    std::vector<InstantInterval> joined;
    for (const InstantInterval& i : expected) {
        if (!joined.empty() && i.start <= joined.back().end) {
            joined.back().end = std::max(joined.back().end, i.end);
        } else {
            joined.push_back(i);
        }
    }

    std::vector<InstantInterval> intervals;
    set.GetWorkingIntervals(1, Instant(from), Instant(to), intervals);
    FUZZ_CHECK(intervals == joined, "the intervals follow the rule");

    std::int64_t total = 0;
    for (size_t i = 0; i < intervals.size(); ++i) {
        const std::int64_t a = Count(intervals[i].start);
        const std::int64_t b = Count(intervals[i].end);
        FUZZ_CHECK(from <= a && a < b && b <= to, "an interval lies inside the period");
        FUZZ_CHECK(i == 0 || Count(intervals[i - 1].end) < a,
                   "intervals neither overlap nor touch");
        FUZZ_CHECK(set.IsWorkingMoment(1, Instant(a)), "an interval's start is a working moment");
        FUZZ_CHECK(set.IsWorkingMoment(1, Instant(b - 1)), "its last second too");
        FUZZ_CHECK(b == to || !set.IsWorkingMoment(1, Instant(b)), "its end is not");
        total += b - a;
    }
    FUZZ_CHECK(set.GetWorkingTime(1, Instant(from), Instant(to)).count() == total,
               "the working time is the intervals' sum");
    if (total > 0) {
        FUZZ_CHECK(set.AddWorkingTime(1, Instant(from), seconds{total}) == intervals.back().end,
                   "the work ends at the last interval's end");
        FUZZ_CHECK(set.AddWorkingTime(1, Instant(to), seconds{-total}) == intervals.front().start,
                   "back from the end it begins at the first interval's start");
        FUZZ_CHECK(set.NextWorkingMoment(1, Instant(from)) == intervals.front().start,
                   "the next working moment is the first interval's start");
        FUZZ_CHECK(set.PreviousWorkingMoment(1, Instant(to)) == intervals.back().end,
                   "the previous one is the last interval's end");
    }
    return 0;
}
