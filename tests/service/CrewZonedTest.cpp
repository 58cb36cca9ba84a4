// Crews of calendars with time zones: they combine in instants. A Berlin machine and its
// operator in New York across the weeks in which only one of the two zones has switched to
// summer time; a floating calendar among zoned ones refused with the reason; a zoned crew of one
// calendar against the calendar's own queries in instants; random zoned crews over two years of
// switches against a plain sweep of the calendars' own intervals in instants.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "platform/CivilDay.h"
#include "platform/EpochSeconds.h"
#include "platform/TimeZone.h"
#include "service/Calendar.h"
#include "service/Crew.h"
#include "support/CrewReference.h"
#include "support/Times.h"
#include "support/WorkingTimeReference.h"
#include "support/ZonePrinters.h"

namespace workcal {

namespace {

using std::chrono::hours;
using std::chrono::seconds;
using std::chrono::sys_seconds;

// Compares crews, built on a set of calendars that a helper has filled first, with answers found
// another way. The expected values are worked out by hand, taken from the one calendar's own
// queries, or rebuilt by counting how many calendars work at each moment. Times are compared as
// UTC instants, save for a few checks that ask in dates and so in the crew's own wall clock.
// Random cases draw from an engine seeded by the loop's number, so a failing seed named in a trace
// gives the same case again.
sys_seconds Utc(int year, unsigned month, int day, int hour, int minute = 0) {
    return AsSysSeconds(
        EpochSecondsOf(civil::DayNumberOf(year, month, day), hour * 3600 + minute * 60));
}

// Monday to Friday `from` to `to` (hours), in `zone` ("" for none).
void Office(CCalendar& set, int id, int from, int to, const std::string& zone) {
    set.AddNewCalendar(id, L"office", false);
    for (int d = DataCalendar::Monday; d <= DataCalendar::Friday; ++d) {
        // The remainder turns an end of 24 into 00:00, the form in which a shift to midnight is
        // stored; 18 stays 18.
        set.SetCalendarShift(id, static_cast<DataCalendar::WeekDay>(d), ::workcal::At(from),
                             ::workcal::At(to % 24));
    }
    std::string reason;
    // A fatal assertion returns from this helper alone, so the calling test still goes on to build
    // its crew.
    ASSERT_TRUE(set.SetCalendarTimeZone(id, zone, &reason)) << reason;
}

TEST(CrewOfZonedCalendars, CombinesInInstantsAcrossTheWeeksOnlyOneZoneHasSwitched) {
    CCalendar set;
    Office(set, 1, 8, 18, "Europe/Berlin");     // the machine
    Office(set, 2, 9, 17, "America/New_York");  // its operator, remote
    // With no third argument both calendars must work at once, so the expected intervals below are
    // overlaps.
    const CCrew crew(set, {1, 2});
    ASSERT_TRUE(crew.IsValid()) << Utf8FromCString(crew.ProblemText());
    ASSERT_NE(crew.TimeZone(), nullptr);
    EXPECT_EQ(crew.TimeZone()->Name(), "Europe/Berlin");
    struct Day {
        const char* what;
        sys_seconds day;  // the day's 00:00 UTC
        sys_seconds start;
        sys_seconds end;
    };
    // The first row in full: Berlin's 08:00-18:00 is 07:00-17:00 UTC and New York's 09:00-17:00 is
    // 14:00-22:00 UTC, which leaves 14:00-17:00. Each switch then moves one side an hour earlier
    // in UTC: New York's moves the start to 13:00, Berlin's moves the end to 16:00.
    const Day days[] = {
        // Winter: Berlin +01:00, New York -05:00: 14:00-17:00 UTC.
        {"a winter Monday", Utc(2027, 3, 1, 0), Utc(2027, 3, 1, 14), Utc(2027, 3, 1, 17)},
        // New York in summer time from 14 March (-04:00), Berlin not yet: 13:00-17:00 UTC.
        {"a Monday in between", Utc(2027, 3, 15, 0), Utc(2027, 3, 15, 13), Utc(2027, 3, 15, 17)},
        // Both in summer time from 28 March: 13:00-16:00 UTC.
        {"a summer Monday", Utc(2027, 3, 29, 0), Utc(2027, 3, 29, 13), Utc(2027, 3, 29, 16)},
    };
    for (const Day& d : days) {
        SCOPED_TRACE(d.what);
        std::vector<InstantInterval> intervals;
        crew.GetWorkingIntervals(d.day, d.day + hours(24), intervals);
        // Fatal, because the next lines index the first interval.
        ASSERT_EQ(intervals.size(), 1u);
        EXPECT_EQ(intervals[0].start, d.start);
        EXPECT_EQ(intervals[0].end, d.end);
        EXPECT_EQ(crew.GetWorkingTime(d.day, d.day + hours(24)), d.end - d.start);
        EXPECT_EQ(crew.NextWorkingMoment(d.day), d.start);
        // The count starts at 00:00 UTC, outside work, so the hour is used up only from the
        // overlap's start: 15:00 on the winter Monday.
        EXPECT_EQ(crew.AddWorkingTime(d.day, hours(1)), d.start + hours(1));
        // Going back from the exact end, the hour just before it counts: 17:00 gives 16:00 in
        // winter.
        EXPECT_EQ(crew.AddWorkingTime(d.end, -hours(1)), d.end - hours(1));
    }
    // In dates the crew's clock is its first calendar's: Berlin's wall clock.
    std::vector<WorkingInterval> local;
    crew.GetWorkingIntervals(COleDateTime(2027, 3, 15, 0, 0, 0), COleDateTime(2027, 3, 16, 0, 0, 0),
                             local);
    ASSERT_EQ(local.size(), 1u);
    EXPECT_EQ(local[0].start, COleDateTime(2027, 3, 15, 14, 0, 0));  // 13:00 UTC
    EXPECT_EQ(local[0].end, COleDateTime(2027, 3, 15, 18, 0, 0));
    // One twenty-fourth of a day is an hour of work, counted from 14:00 in Berlin, where the
    // overlap starts.
    EXPECT_EQ(crew.AddWorkingTime(COleDateTime(2027, 3, 15, 0, 0, 0), COleDateTimeSpan(1.0 / 24)),
              COleDateTime(2027, 3, 15, 15, 0, 0));
    // A time Berlin's clocks skip names nothing.
    EXPECT_EQ(crew.NextWorkingMoment(COleDateTime(2027, 3, 28, 2, 30, 0)).GetStatus(),
              COleDateTime::invalid);
}

TEST(CrewOfZonedCalendars, AFloatingCalendarAmongZonedOnesIsRefusedWithTheReason) {
    CCalendar set;
    Office(set, 1, 8, 16, "Europe/Berlin");
    Office(set, 2, 8, 16, "");
    Office(set, 3, 8, 16, "Asia/Kolkata");
    struct Row {
        std::vector<int> ids;
        // The calendar blamed is the first in the crew's order that differs from the first one in
        // having a zone. In {2, 3, 1} that is 3, although 1 differs from 2 as well.
        int calendar;
        const char* text;
    };
    const Row rows[] = {
        {{1, 2},
         2,
         "Calendar 1 has a time zone (Europe/Berlin) and calendar 2 has none: a crew's calendars "
         "all have time zones, which combine in instants, or none has, and they combine in "
         "wall-clock time; a floating calendar's times are no instants."},
        {{2, 3, 1},
         3,
         "Calendar 3 has a time zone (Asia/Kolkata) and calendar 2 has none: a crew's calendars "
         "all have time zones, which combine in instants, or none has, and they combine in "
         "wall-clock time; a floating calendar's times are no instants."},
    };
    for (const Row& row : rows) {
        // One working calendar would be enough here, and the mixture is refused all the same.
        const CCrew crew(set, row.ids, 1);
        EXPECT_EQ(crew.Problem(), CrewProblem::floatingAndZoned);
        EXPECT_EQ(crew.ProblemCalendar(), row.calendar);
        EXPECT_EQ(Utf8FromCString(crew.ProblemText()), row.text);
        // A refused crew answers with no working time, even on a Monday when calendar 1 works.
        EXPECT_EQ(crew.GetWorkingTime(Utc(2027, 3, 1, 0), Utc(2027, 3, 2, 0)), seconds(0));
    }
    // Zoned calendars of any zones make a crew.
    EXPECT_TRUE(CCrew(set, {1, 3}, 1).IsValid());
}

// Random calendars in zones with switches (and one without), nights and exceptions around the
// switches of 2027 and 2028.
void RandomZonedCalendars(std::mt19937& rng, int n, CCalendar& set, std::vector<int>& ids) {
    // Kolkata is the zone without switches. Lord Howe's clocks move by only half an hour, and St
    // John's lies half an hour off the whole hours, so offsets in whole hours would not pass.
    const char* zones[] = {"Europe/Berlin", "America/New_York", "Australia/Lord_Howe",
                           "Asia/Kolkata",  "America/St_Johns", "Europe/Dublin"};
    for (int i = 0; i < n; ++i) {
        const SecondCalendar model =
            RandomSecondCalendar(rng, civil::DayNumberOf(2027, 1, 1), 730, 20);
        model.Put(set, 20 + i);
        // The divisor must equal the number of zones listed above.
        ASSERT_TRUE(set.SetCalendarTimeZone(20 + i, zones[rng() % 6]));
        ids.push_back(20 + i);
    }
}

TEST(CrewOfZonedCalendars, OfOneCalendarAnswersAsTheCalendarDoesInInstants) {
    for (int seed = 0; seed < RandomSeeds() / 2; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 rng(static_cast<unsigned>(seed) + 500u);
        CCalendar set;
        std::vector<int> ids;
        RandomZonedCalendars(rng, 1, set, ids);
        const CCrew crew(set, ids, 1);
        // The start falls up to about 463 days into the range, so by early April 2028, and the
        // period lasts up to about 347 days more.
        const sys_seconds from = Utc(2027, 1, 1, 0) + seconds(rng() % 40000000);
        const sys_seconds to = from + seconds(rng() % 30000000);
        std::vector<InstantInterval> mine;
        std::vector<InstantInterval> its;
        crew.GetWorkingIntervals(from, to, mine);
        set.GetWorkingIntervals(ids[0], from, to, its);
        ASSERT_EQ(mine, its);
        // Two empty lists would agree without testing anything.
        ASSERT_FALSE(its.empty());
        for (int q = 0; q < 30; ++q) {
            const sys_seconds a = from + seconds(rng() % 30000000);
            const sys_seconds b = a + seconds(rng() % 3000000);
            ASSERT_EQ(crew.GetWorkingTime(a, b), set.GetWorkingTime(ids[0], a, b));
            // The cast comes before the subtraction because the engine's numbers are unsigned: a
            // draw of 0 must give -1000000, not wrap round. Work thus runs from about eleven and a
            // half days back to as much forward.
            const seconds work{static_cast<std::int64_t>(rng() % 2000000) - 1000000};
            ASSERT_EQ(crew.AddWorkingTime(a, work), set.AddWorkingTime(ids[0], a, work)) << work;
            ASSERT_EQ(crew.NextWorkingMoment(a), set.NextWorkingMoment(ids[0], a));
            ASSERT_EQ(crew.PreviousWorkingMoment(a), set.PreviousWorkingMoment(ids[0], a));
            ASSERT_EQ(crew.IsWorkingMoment(a), set.IsWorkingMoment(ids[0], a));
        }
    }
}

TEST(CrewOfZonedCalendars, AgreeWithAPlainSweepOfTheCalendarsOwnIntervals) {
    size_t listed = 0;
    for (int seed = 0; seed < std::max(2, RandomSeeds() / 6); ++seed) {
        std::mt19937 rng(static_cast<unsigned>(seed) + 900u);
        // Crews of two to six calendars in turn: seed 4 gives six, seed 5 two again.
        const int n = 2 + seed % 5;
        CCalendar set;
        std::vector<int> ids;
        RandomZonedCalendars(rng, n, set, ids);
        const sys_seconds from = Utc(2027, 1, 1, 0);
        const sys_seconds to = Utc(2029, 1, 1, 0);
        std::vector<std::pair<sys_seconds, int>> ends;
        for (const int id : ids) {
            std::vector<InstantInterval> intervals;
            set.GetWorkingIntervals(id, from, to, intervals);
            for (const InstantInterval& i : intervals) {
                // A start raises the number of calendars at work by one and an end lowers it, so a
                // running sum gives that number at any moment.
                ends.push_back({i.start, +1});
                ends.push_back({i.end, -1});
            }
        }
        std::sort(ends.begin(), ends.end());
        // The sorted ends serve every threshold, from any one calendar to all of them.
        for (int k = 1; k <= n; ++k) {
            SCOPED_TRACE("seed " + std::to_string(seed) + ": at least " + std::to_string(k) +
                         " of " + std::to_string(n));
            std::vector<InstantInterval> expected;
            int working = 0;
            for (size_t e = 0; e < ends.size();) {
                const sys_seconds t = ends[e].first;
                const bool was = working >= k;
                // All changes at one instant are summed before the threshold is looked at. With k
                // = 1, one calendar ending at 12:00 as another starts takes the sum from 1 to 0
                // and back to 1, and the interval must go on unbroken.
                for (; e < ends.size() && ends[e].first == t; ++e) {
                    working += ends[e].second;
                }
                if (!was && working >= k) {
                    // The end is only a placeholder until the sum falls below k; as each start has
                    // its end, that happens for every interval opened.
                    expected.push_back({t, t});
                } else if (was && working < k) {
                    expected.back().end = t;
                }
            }
            const CCrew crew(set, ids, k);
            std::vector<InstantInterval> got;
            crew.GetWorkingIntervals(from, to, got);
            ASSERT_EQ(got, expected);
            listed += got.size();
            seconds total{0};
            for (const InstantInterval& i : got) {
                total += i.end - i.start;
            }
            ASSERT_EQ(crew.GetWorkingTime(from, to), total);
            // Few calendars may ever work together at a high threshold, and an empty list would
            // make the remainder below divide by zero.
            for (int q = 0; q < 20 && !got.empty(); ++q) {
                const size_t i = rng() % got.size();
                // Stays inside the list and spans at most 200 intervals: with 500 intervals and i
                // = 450, j lies from 450 to 499.
                const size_t j = i + rng() % std::min<size_t>(got.size() - i, 200);
                seconds work{0};
                for (size_t m = i; m <= j; ++m) {
                    work += got[m].end - got[m].start;
                }
                // Work that exactly fills intervals i to j must finish at the end of j, not at the
                // start of the next interval; going back, it must stop at the start of i.
                ASSERT_EQ(crew.AddWorkingTime(got[i].start, work), got[j].end);
                ASSERT_EQ(crew.AddWorkingTime(got[j].end, -work), got[i].start);
            }
        }
    }
    // Keeps the comparison from passing on crews that hardly ever work; the count runs over all
    // seeds and thresholds.
    EXPECT_GT(listed, 5000u);
}

}  // namespace

}  // namespace workcal
