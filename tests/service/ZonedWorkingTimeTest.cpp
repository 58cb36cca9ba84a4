// The scheduling queries in instants on zoned calendars (service/Calendar.h, "Time zones"): the
// readable cases here; the cases around every switch of ten zones, against the reference, in
// ZonedReferenceAgreementTest.cpp.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/CivilDay.h"
#include "platform/EpochSeconds.h"
#include "platform/TimeZone.h"
#include "service/Calendar.h"
#include "support/Times.h"
#include "support/ZonePrinters.h"

namespace workcal {

namespace {

using std::chrono::hours;
using std::chrono::minutes;
using std::chrono::seconds;
using std::chrono::sys_seconds;

// The instant of a wall-clock time given with its UTC offset in minutes.
sys_seconds At(int year, unsigned month, int day, int hour, int minute, int offsetMinutes) {
    return AsSysSeconds(
        EpochSecondsOf(civil::DayNumberOf(year, month, day), hour * 3600 + minute * 60) -
        offsetMinutes * 60);
}

sys_seconds Utc(int year, unsigned month, int day, int hour, int minute = 0) {
    return At(year, month, day, hour, minute, 0);
}

std::chrono::local_seconds Local(int year, unsigned month, int day, int hour, int minute = 0) {
    return AsLocalSeconds(
        EpochSecondsOf(civil::DayNumberOf(year, month, day), hour * 3600 + minute * 60));
}

// A calendar with the night shift 22:00-24:00 and 00:00-06:00 every day, in `zone`.
CCalendar NightShifts(const std::string& zone) {
    CCalendar set;
    set.AddNewCalendar(1, L"Night", false);
    for (int d = DataCalendar::Sunday; d <= DataCalendar::Saturday; ++d) {
        set.SetCalendarShift(1, static_cast<DataCalendar::WeekDay>(d), ::workcal::At(0),
                             ::workcal::At(6));
        set.SetCalendarShift(1, static_cast<DataCalendar::WeekDay>(d), ::workcal::At(22),
                             ::workcal::At(0));
    }
    std::string reason;
    EXPECT_TRUE(set.SetCalendarTimeZone(1, zone, &reason)) << reason;
    return set;
}

TEST(ZonedWorkingTime, ANightShiftLastsSevenHoursWhenTheClocksGoForwardAndNineWhenTheyGoBack) {
    const CCalendar set = NightShifts("Europe/Berlin");
    struct Night {
        const char* name;
        sys_seconds from;  // 21:00 local the evening before
        sys_seconds to;    // 07:00 local the morning after
        seconds expected;
    };
    const Night nights[] = {
        {"an ordinary night", At(2027, 3, 20, 21, 0, 60), At(2027, 3, 21, 7, 0, 60), hours(8)},
        {"27/28 March 2027", At(2027, 3, 27, 21, 0, 60), At(2027, 3, 28, 7, 0, 120), hours(7)},
        {"30/31 October 2027", At(2027, 10, 30, 21, 0, 120), At(2027, 10, 31, 7, 0, 60), hours(9)},
    };
    for (const Night& n : nights) {
        SCOPED_TRACE(n.name);
        EXPECT_EQ(set.GetWorkingTime(1, n.from, n.to), n.expected);
        std::vector<InstantInterval> intervals;
        set.GetWorkingIntervals(1, n.from, n.to, intervals);
        ASSERT_EQ(intervals.size(), 1u);  // one interval: 22:00 to 06:00, joined at midnight
        EXPECT_EQ(intervals[0].end - intervals[0].start, n.expected);
    }
    // The spring night: 22:00+01:00 to 06:00+02:00.
    std::vector<InstantInterval> spring;
    set.GetWorkingIntervals(1, Utc(2027, 3, 27, 0), Utc(2027, 3, 29, 0), spring);
    ASSERT_GE(spring.size(), 2u);
    EXPECT_EQ(spring[0].start, Utc(2027, 3, 27, 0));  // Friday's night, cut at the period
    EXPECT_EQ(spring[0].end, At(2027, 3, 27, 6, 0, 60));
    EXPECT_EQ(spring[1].start, At(2027, 3, 27, 22, 0, 60));
    EXPECT_EQ(spring[1].end, At(2027, 3, 28, 6, 0, 120));
}

TEST(ZonedWorkingTime, TimesInASkippedHourFallAtTheSwitchAndARepeatedHourIsCoveredWhole) {
    CCalendar set;
    set.AddNewCalendar(1, L"Early", false);
    // Sunday 01:30-02:30 and 02:45-04:00: in spring the first ends at the switch, the second
    // starts at it; in autumn the first runs to the second 02:30 and the second from the first
    // 02:45, so they overlap and are one.
    set.SetCalendarShift(1, DataCalendar::Sunday, ::workcal::At(1, 30), ::workcal::At(2, 30));
    set.SetCalendarShift(1, DataCalendar::Sunday, ::workcal::At(2, 45), ::workcal::At(4));
    ASSERT_TRUE(set.SetCalendarTimeZone(1, "Europe/Berlin"));
    std::vector<InstantInterval> spring;
    set.GetWorkingIntervals(1, Utc(2027, 3, 27, 12), Utc(2027, 3, 28, 12), spring);
    // 01:30+01:00 to the switch and the switch to 04:00+02:00: touching, given as one.
    ASSERT_EQ(spring.size(), 1u);
    EXPECT_EQ(spring[0].start, At(2027, 3, 28, 1, 30, 60));
    EXPECT_EQ(spring[0].end, At(2027, 3, 28, 4, 0, 120));
    EXPECT_EQ(set.GetWorkingTime(1, spring[0].start, spring[0].end), minutes(90));

    std::vector<InstantInterval> autumn;
    set.GetWorkingIntervals(1, Utc(2027, 10, 30, 12), Utc(2027, 10, 31, 12), autumn);
    ASSERT_EQ(autumn.size(), 1u);
    EXPECT_EQ(autumn[0].start, At(2027, 10, 31, 1, 30, 120));
    EXPECT_EQ(autumn[0].end, At(2027, 10, 31, 4, 0, 60));
    EXPECT_EQ(set.GetWorkingTime(1, Utc(2027, 10, 30, 12), Utc(2027, 10, 31, 12)),
              hours(3) + minutes(30));
}

TEST(ZonedWorkingTime, ADateThatTheZoneSkippedHasNoWork) {
    // Pacific/Apia went from -10:00 to +14:00 at the end of 29 December 2011.
    CCalendar set;
    set.AddNewCalendar(1, L"Office", false);
    for (int d = DataCalendar::Sunday; d <= DataCalendar::Saturday; ++d) {
        set.SetCalendarShift(1, static_cast<DataCalendar::WeekDay>(d), ::workcal::At(9),
                             ::workcal::At(17));
    }
    ASSERT_TRUE(set.SetCalendarTimeZone(1, "Pacific/Apia"));
    std::vector<InstantInterval> intervals;
    set.GetWorkingIntervals(1, At(2011, 12, 29, 0, 0, -600), At(2011, 12, 31, 23, 0, 840),
                            intervals);
    EXPECT_EQ(intervals, (std::vector<InstantInterval>{
                             {At(2011, 12, 29, 9, 0, -600), At(2011, 12, 29, 17, 0, -600)},
                             {At(2011, 12, 31, 9, 0, 840), At(2011, 12, 31, 17, 0, 840)}}));
}

TEST(ZonedWorkingTime, WorkEndsAtTheEndOfAShiftAndTheNextMomentIsTheNextShiftsStart) {
    const CCalendar set = NightShifts("America/New_York");
    // 14 March 2027: the clocks go from 02:00 to 03:00 in New York.
    const sys_seconds start = At(2027, 3, 13, 22, 0, -300);
    EXPECT_EQ(set.AddWorkingTime(1, start, hours(7)), At(2027, 3, 14, 6, 0, -240));
    EXPECT_EQ(set.AddWorkingTime(1, start, hours(8)), At(2027, 3, 14, 23, 0, -240));
    EXPECT_EQ(set.AddWorkingTime(1, At(2027, 3, 14, 6, 0, -240), -hours(7)), start);
    EXPECT_EQ(set.NextWorkingMoment(1, At(2027, 3, 14, 12, 0, -240)), At(2027, 3, 14, 22, 0, -240));
    EXPECT_EQ(set.PreviousWorkingMoment(1, At(2027, 3, 14, 12, 0, -240)),
              At(2027, 3, 14, 6, 0, -240));
    EXPECT_TRUE(set.IsWorkingMoment(1, At(2027, 3, 14, 3, 0, -240)));
    EXPECT_FALSE(set.IsWorkingMoment(1, At(2027, 3, 14, 6, 0, -240)));
}

TEST(ZonedWorkingTime, AMomentWithoutAZoneIsLocalToTheCalendarsZone) {
    const CCalendar set = NightShifts("Europe/Berlin");
    std::string reason;
    EXPECT_EQ(set.InstantOf(1, Local(2027, 3, 28, 1, 30), &reason), At(2027, 3, 28, 1, 30, 60));
    // The repeated 02:30 of autumn means the earlier.
    EXPECT_EQ(set.InstantOf(1, Local(2027, 10, 31, 2, 30), &reason), At(2027, 10, 31, 2, 30, 120));
    EXPECT_EQ(set.InstantOf(1, Local(2027, 3, 28, 2, 30), &reason), std::nullopt);
    EXPECT_EQ(reason,
              "2027-03-28 02:30:00 does not exist in Europe/Berlin: the clocks went from "
              "2027-03-28 02:00:00 straight to 2027-03-28 03:00:00");
    EXPECT_EQ(set.LocalTimeOf(1, Utc(2027, 3, 28, 4)), Local(2027, 3, 28, 6));
    EXPECT_EQ(set.UtcOffsetAt(1, Utc(2027, 3, 28, 4)), hours(2));
    EXPECT_EQ(set.InstantOf(1, COleDateTime(2027, 7, 1, 12, 0, 0), &reason), Utc(2027, 7, 1, 10));
}

TEST(ZonedWorkingTime, AFloatingCalendarsInstantsAreItsWallClockSeconds) {
    CCalendar set = NightShifts("Europe/Berlin");
    ASSERT_TRUE(set.SetCalendarTimeZone(1, ""));
    EXPECT_EQ(set.GetCalendarTimeZoneName(1), "");
    const COleDateTime from(2027, 3, 27, 21, 0, 0);
    const COleDateTime to(2027, 3, 28, 7, 0, 0);
    EXPECT_EQ(set.GetWorkingTime(1, *set.InstantOf(1, from), *set.InstantOf(1, to)), hours(8));
    EXPECT_DOUBLE_EQ(set.GetWorkingTime(1, from, to).m_span * 24.0, 8.0);
    EXPECT_EQ(set.LocalTimeOf(1, Utc(2027, 3, 28, 4)), Local(2027, 3, 28, 4));
}

TEST(ZonedWorkingTime, ANameThatIsNoZoneIsRefusedAndChangesNothing) {
    CCalendar set = NightShifts("Europe/Berlin");
    std::string reason;
    EXPECT_FALSE(set.SetCalendarTimeZone(1, "Europe/Berln", &reason));
    EXPECT_NE(reason.find("Europe/Berln"), std::string::npos) << reason;
    EXPECT_EQ(set.GetCalendarTimeZoneName(1), "Europe/Berlin");
    EXPECT_FALSE(set.SetCalendarTimeZone(7, "Europe/Berlin", &reason));
    EXPECT_EQ(set.GetCalendarTimeZoneName(7), "");
}

TEST(ZonedWorkingTime, CopiesOfTheSetAndOfACalendarCarryTheZone) {
    CCalendar set = NightShifts("Asia/Kolkata");
    set.AddNewCalendar(2, L"Copy", false);
    set.CopyCalendar(2, 1);
    EXPECT_EQ(set.GetCalendarTimeZoneName(2), "Asia/Kolkata");
    const CCalendar copy(set);
    EXPECT_EQ(copy.GetCalendarTimeZoneName(1), "Asia/Kolkata");
    CCalendar assigned;
    assigned = set;
    EXPECT_EQ(assigned.GetCalendarTimeZoneName(2), "Asia/Kolkata");
    // A deleted calendar keeps its zone with its shifts, for AddNewCalendar to bring back.
    set.DeleteCalendar(1);
    EXPECT_EQ(set.GetCalendarTimeZoneName(1), "");
    set.AddNewCalendar(1, L"Back", false);
    EXPECT_EQ(set.GetCalendarTimeZoneName(1), "Asia/Kolkata");
}

// Searches that run past the years every zone keeps at hand (1900-2200) go on through the table
// of the whole range, to its ends.
TEST(ZonedWorkingTime, SearchesRunToTheEndsOfTheRangeOfDates) {
    const CCalendar nights = NightShifts("Europe/Berlin");
    // Two years of nights from mid-2199 on, and back from early 1901.
    for (const auto& [start, work] : {std::pair{Utc(2199, 6, 1, 12), hours(8 * 730)},
                                      std::pair{Utc(1901, 2, 1, 12), -hours(8 * 730)}}) {
        SCOPED_TRACE(UtcText(start.time_since_epoch().count()));
        const std::optional<sys_seconds> end = nights.AddWorkingTime(1, start, work);
        ASSERT_TRUE(end);
        const auto [a, b] = work.count() > 0 ? std::pair{start, *end} : std::pair{*end, start};
        EXPECT_EQ(nights.GetWorkingTime(1, a, b), work.count() > 0 ? work : -work);
        // Forwards the work ends with a shift, backwards it starts with one.
        if (work.count() > 0) {
            EXPECT_EQ(nights.PreviousWorkingMoment(1, b), b);
        } else {
            EXPECT_EQ(nights.NextWorkingMoment(1, a), a);
        }
    }

    // One date of work in each of the range's first and last years, nothing else.
    CCalendar set;
    set.AddNewCalendar(1, L"Rare", false);
    const COleDateTime first(100, 1, 2, 0, 0, 0);
    const COleDateTime last(9999, 12, 30, 0, 0, 0);
    set.SetCalendarException(1, first, first, ::workcal::At(9), ::workcal::At(17));
    set.SetCalendarException(1, last, last, ::workcal::At(9), ::workcal::At(17));
    ASSERT_TRUE(set.SetCalendarTimeZone(1, "America/New_York"));
    const sys_seconds now = Utc(2027, 3, 14, 12);
    const sys_seconds lastStart = *set.InstantOf(1, COleDateTime(9999, 12, 30, 9, 0, 0));
    const sys_seconds firstEnd = *set.InstantOf(1, COleDateTime(100, 1, 2, 17, 0, 0));
    EXPECT_EQ(set.NextWorkingMoment(1, now), lastStart);
    EXPECT_EQ(set.PreviousWorkingMoment(1, now), firstEnd);
    EXPECT_EQ(set.AddWorkingTime(1, now, hours(9)), std::nullopt);
    EXPECT_EQ(set.AddWorkingTime(1, now, hours(8)), lastStart + hours(8));
    EXPECT_EQ(set.AddWorkingTime(1, now, -hours(8)), firstEnd - hours(8));
    EXPECT_EQ(set.GetWorkingTime(1, firstEnd - hours(20), lastStart + hours(20)), hours(16));
    EXPECT_EQ(set.NextWorkingMoment(1, lastStart + hours(8)), std::nullopt);
    EXPECT_EQ(set.PreviousWorkingMoment(1, firstEnd - hours(8)), std::nullopt);

    // Without any work, nothing is found anywhere.
    CCalendar none;
    none.AddNewCalendar(1, L"None", false);
    ASSERT_TRUE(none.SetCalendarTimeZone(1, "Australia/Lord_Howe"));
    EXPECT_EQ(none.NextWorkingMoment(1, now), std::nullopt);
    EXPECT_EQ(none.PreviousWorkingMoment(1, now), std::nullopt);
    EXPECT_EQ(none.AddWorkingTime(1, now, seconds(1)), std::nullopt);
    EXPECT_EQ(none.AddWorkingTime(1, now, seconds(0)), now);
}

TEST(ZonedWorkingTime, InstantsOutsideTheRangeOfDatesAndUnknownCalendars) {
    const CCalendar set = NightShifts("Pacific/Apia");
    const sys_seconds before = AsSysSeconds(kFirstEpochSecond - 20 * 86400);
    const sys_seconds after = AsSysSeconds(kLastEpochSecond + 20 * 86400);
    const sys_seconds now = Utc(2027, 3, 14, 12);
    EXPECT_EQ(set.GetWorkingTime(1, before, now), seconds(0));
    EXPECT_EQ(set.GetWorkingTime(1, now, after), seconds(0));
    EXPECT_EQ(set.AddWorkingTime(1, after, -hours(1)), std::nullopt);
    EXPECT_EQ(set.NextWorkingMoment(1, before), std::nullopt);
    EXPECT_FALSE(set.IsWorkingMoment(1, after));
    std::vector<InstantInterval> intervals{{now, now}};
    set.GetWorkingIntervals(1, after, after + hours(100), intervals);
    EXPECT_TRUE(intervals.empty());
    // The whole range, walked: the last date's night ends at its 24:00.
    set.GetWorkingIntervals(1, AsSysSeconds(kLastEpochSecond - 86400 * 3), after, intervals);
    ASSERT_FALSE(intervals.empty());
    EXPECT_EQ(set.LocalDateTimeOf(1, intervals.back().end - seconds(1)),
              COleDateTime(9999, 12, 31, 5, 59, 59));

    // An id that names no calendar works the whole time.
    EXPECT_EQ(set.GetWorkingTime(7, now, now + hours(5)), hours(5));
    EXPECT_EQ(set.AddWorkingTime(7, now, hours(5)), now + hours(5));
    EXPECT_EQ(set.NextWorkingMoment(7, now), now);
    EXPECT_TRUE(set.IsWorkingMoment(7, now));
    set.GetWorkingIntervals(7, now, now + hours(5), intervals);
    EXPECT_EQ(intervals, (std::vector<InstantInterval>{{now, now + hours(5)}}));
    struct Counter : CInstantSink {
        int given = 0;
        void Add(sys_seconds, sys_seconds) override { ++given; }
        void Extend(sys_seconds) override { ++given; }
    } counter;
    EXPECT_FALSE(set.WalkWorkingIntervals(7, now, now + hours(5), counter));
    EXPECT_EQ(counter.given, 0);
    EXPECT_EQ(set.LocalTimeOf(7, now), Local(2027, 3, 14, 12));
}

// Every change of a calendar, and of its zone, is seen by the next query in instants, however
// the indexes of before are laid out in memory.
TEST(ZonedWorkingTime, AChangeOfTheCalendarOrItsZoneIsSeenAtOnce) {
    CCalendar set = NightShifts("Europe/Berlin");
    const sys_seconds from = Utc(2027, 6, 7, 0);  // a Monday
    const sys_seconds to = Utc(2027, 6, 14, 0);
    seconds expected = set.GetWorkingTime(1, from, to);
    for (int round = 1; round <= 12; ++round) {
        SCOPED_TRACE(round);
        // Wednesday 07:00-08:00, then 08:00-09:00 too, ...: one more hour each round.
        set.SetCalendarShift(1, DataCalendar::Wednesday, ::workcal::At(6 + round),
                             ::workcal::At(7 + round));
        expected += hours(1);
        EXPECT_EQ(set.GetWorkingTime(1, from, to), expected);
        ASSERT_TRUE(set.SetCalendarTimeZone(1, round % 2 == 0 ? "Europe/Berlin" : "Asia/Tokyo"));
        std::vector<InstantInterval> intervals;
        set.GetWorkingIntervals(1, from, to, intervals);
        ASSERT_FALSE(intervals.empty());
        // The Monday night's start, 22:00 local, in the zone of this round.
        const sys_seconds monday =
            round % 2 == 0 ? At(2027, 6, 7, 22, 0, 120) : At(2027, 6, 7, 22, 0, 540);
        EXPECT_TRUE(std::any_of(intervals.begin(), intervals.end(),
                                [&](const InstantInterval& i) { return i.start == monday; }));
        expected = set.GetWorkingTime(1, from, to);
    }
}

}  // namespace

}  // namespace workcal
