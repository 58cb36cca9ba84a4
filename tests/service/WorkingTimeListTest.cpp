/*
 * Checks what GetCalendarTimeList puts in its list: the working time of a period as moments, start
 * and end in turn. In the fixture tests, shifts and exceptions go into calendar 1, and most
 * periods are asked for through Query, which turns the moments into text. Tests that care about
 * the list's earlier contents or the raw doubles pass a list of their own. One of these rebuilds
 * the doubles from the date parts and compares them bit by bit. The last test gives the same
 * random calendar to the set and to a reference model and compares minute numbers.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "platform/OleAuto.h"
#include "service/Calendar.h"
#include "support/CalendarFixtures.h"
#include "support/TestData.h"
#include "support/WorkingTimeReference.h"

namespace workcal {

namespace {

using Strings = std::vector<std::string>;

// Monday 2 March 2026 and the days after it.
COleDateTime Mon(int hour = 0, int minute = 0) {
    return Day(2026, 3, 2, hour, minute);
}
COleDateTime Tue(int hour = 0, int minute = 0) {
    return Day(2026, 3, 3, hour, minute);
}
COleDateTime Wed(int hour = 0, int minute = 0) {
    return Day(2026, 3, 4, hour, minute);
}

// Calendar 1 exists but starts without shifts, so a day works just when the test gives it a shift
// or an exception.
class WorkingTimeListTest : public testing::Test {
protected:
    WorkingTimeListTest() { set.AddNewCalendar(1, L"Standard", false); }

    // Takes a fresh list on each call, because GetCalendarTimeList appends to what it is given and
    // can extend its last interval.
    Strings Query(COleDateTime from, COleDateTime to) {
        List<COleDateTime> times;
        set.GetCalendarTimeList(1, from, to, times);
        return Moments(times);
    }
    void Shift(DataCalendar::WeekDay day, int fromHour, int toHour) {
        // An end of 00:00 stands for the midnight that closes the day, so hour 24 is stored as 0:
        // 22 to 24 becomes 22:00 to 00:00.
        set.SetCalendarShift(1, day, At(fromHour), At(toHour % 24));
    }

    CCalendar set;
};

TEST_F(WorkingTimeListTest, UnknownCalendarWorksTheWholePeriod) {
    // The second pair runs backwards and still comes back as given, whereas a known calendar gives
    // an empty list for such a period.
    for (auto [from, to] : {std::pair{Mon(8), Tue(8)}, std::pair{Tue(8), Mon(8)}}) {
        List<COleDateTime> times;
        set.GetCalendarTimeList(99, from, to, times);
        ASSERT_EQ(times.GetCount(), 2);
        EXPECT_EQ(times.GetHead(), from);
        EXPECT_EQ(times.GetTail(), to);
    }
    EXPECT_FALSE(set.Calendars().Contains(99));
}

TEST_F(WorkingTimeListTest, WeeklyPatternCutToThePeriod) {
    Shift(DataCalendar::Monday, 8, 12);
    Shift(DataCalendar::Monday, 13, 17);
    EXPECT_EQ(Query(Mon(), Tue()), (Strings{"2026-03-02 08:00:00", "2026-03-02 12:00:00",
                                            "2026-03-02 13:00:00", "2026-03-02 17:00:00"}));
    EXPECT_EQ(Query(Mon(10), Mon(14)), (Strings{"2026-03-02 10:00:00", "2026-03-02 12:00:00",
                                                "2026-03-02 13:00:00", "2026-03-02 14:00:00"}));
    EXPECT_EQ(Query(Tue(), Mon()), Strings{});  // from after to
}

TEST_F(WorkingTimeListTest, MidnightJoinsAcrossDaysButAPeriodEndingAtMidnightStopsThere) {
    Shift(DataCalendar::Monday, 22, 24);
    Shift(DataCalendar::Tuesday, 0, 6);
    EXPECT_EQ(Query(Mon(), Wed()), (Strings{"2026-03-02 22:00:00", "2026-03-03 06:00:00"}));
    EXPECT_EQ(Query(Mon(), Tue()), (Strings{"2026-03-02 22:00:00", "2026-03-03 00:00:00"}));
    // A date is visited once the period reaches its 00:00:01, give or take half a second.
    const COleDateTime justAfter(Tue().m_dt + 0.7 / 86400.0);
    // 0.7 seconds round to 00:00:01, so Tuesday's shift is entered and cut there; 0.3 seconds
    // round to 00:00:00, and the interval keeps Monday's end.
    EXPECT_EQ(Query(Mon(), justAfter), (Strings{"2026-03-02 22:00:00", "2026-03-03 00:00:01"}));
    const COleDateTime tooEarly(Tue().m_dt + 0.3 / 86400.0);
    EXPECT_EQ(Query(Mon(), tooEarly), (Strings{"2026-03-02 22:00:00", "2026-03-03 00:00:00"}));
}

TEST_F(WorkingTimeListTest, ExceptionsReplaceTheWeekday) {
    Shift(DataCalendar::Monday, 8, 17);
    Shift(DataCalendar::Tuesday, 8, 17);
    // An exception from 00:00 to 00:00 makes the date non-working. Tuesday's 09:00-11:00 takes the
    // place of 08:00-17:00 and is not added to it.
    set.SetCalendarException(1, Mon(), Mon(), At(0), At(0));
    set.SetCalendarException(1, Tue(), Tue(), At(9), At(11));
    EXPECT_EQ(Query(Mon(), Wed()), (Strings{"2026-03-03 09:00:00", "2026-03-03 11:00:00"}));
}

TEST_F(WorkingTimeListTest, ShiftsThatOnlyTouchOrRunBackwardsGiveNothing) {
    Shift(DataCalendar::Monday, 6, 8);
    EXPECT_EQ(Query(Mon(8), Tue()), Strings{});  // ends exactly at from
    EXPECT_EQ(Query(Mon(), Mon(6)), Strings{});  // starts exactly at to
    // Equal times give an empty shift, and 17:00 to 08:00 is not read as a night shift. Work past
    // midnight needs one shift to 00:00 and another from 00:00 on the next day.
    Shift(DataCalendar::Tuesday, 9, 9);
    Shift(DataCalendar::Wednesday, 17, 8);
    EXPECT_EQ(Query(Tue(), Day(2026, 3, 5)), Strings{});
}

TEST_F(WorkingTimeListTest, AListEndingWhereTheFirstIntervalStartsIsExtended) {
    Shift(DataCalendar::Monday, 8, 12);
    List<COleDateTime> times;
    times.AddTail(Mon(6));
    times.AddTail(Mon(8));
    // The list is not emptied first. Its tail equals the first start, 08:00, so that moment gives
    // way to the end 12:00, and 06:00-08:00 grows to 06:00-12:00.
    set.GetCalendarTimeList(1, Mon(8), Tue(), times);
    EXPECT_EQ(Moments(times), (Strings{"2026-03-02 06:00:00", "2026-03-02 12:00:00"}));
}

TEST_F(WorkingTimeListTest, SeveralWeeksInDateOrder) {
    AddOfficeWeek(set, 1);
    Strings moments = Query(Mon(), Day(2026, 3, 30));
    // Four weeks of five days with two shifts each, so four moments a day, make 80.
    ASSERT_EQ(moments.size(), 4u * 5 * 4);
    EXPECT_EQ(moments.front(), "2026-03-02 08:00:00");
    EXPECT_EQ(moments.back(), "2026-03-27 17:00:00");
    EXPECT_TRUE(std::is_sorted(moments.begin(), moments.end()));
}

TEST_F(WorkingTimeListTest, PeriodsThatAreNotValidGiveNothing) {
    Shift(DataCalendar::Monday, 8, 12);
    COleDateTime null;
    null.SetStatus(COleDateTime::null);
    EXPECT_EQ(Query(null, null), Strings{});
    // The value is still Monday's, so the status alone must rule the moment out.
    COleDateTime invalid = Mon();
    invalid.SetStatus(COleDateTime::invalid);
    EXPECT_EQ(Query(invalid, Tue()), Strings{});
    EXPECT_EQ(Query(Mon(), invalid), Strings{});
}

TEST_F(WorkingTimeListTest, WorksAcrossTheEpochAndAtTheEndOfTheRange) {
    for (int d = 1; d <= 7; ++d) {
        Shift(static_cast<DataCalendar::WeekDay>(d), 22, 24);
    }
    // Before 30 December 1899 day numbers are negative, and OLE dates count the time of day away
    // from zero: 28 December 22:00 is about -2.9167, not -1.0833. The moments must still come out
    // in time order on both sides of zero.
    EXPECT_EQ(Query(Day(1899, 12, 28), Day(1899, 12, 31)),
              (Strings{"1899-12-28 22:00:00", "1899-12-29 00:00:00",  //
                       "1899-12-29 22:00:00", "1899-12-30 00:00:00",  //
                       "1899-12-30 22:00:00", "1899-12-31 00:00:00"}));
    // A shift to midnight on 31 December 9999 ends in a year that does not exist.
    EXPECT_EQ(Query(Day(9999, 12, 30), Day(9999, 12, 31, 23, 59)),
              (Strings{"9999-12-30 22:00:00", "9999-12-31 00:00:00"}));
}

TEST_F(WorkingTimeListTest, AStartThatRoundsTo24IsTheEndOfTheDay) {
    Shift(DataCalendar::Monday, 8, 16);
    const COleDateTime lateStart(At(23, 59, 59).m_dt + 0.6 / 86400.0);  // rounds to 24:00
    // This shift would run from 24:00 to 24:00, which is empty, so Monday keeps just 08:00-16:00.
    set.SetCalendarShift(1, DataCalendar::Monday, lateStart, At(0));
    EXPECT_EQ(Query(Mon(), Wed()), (Strings{"2026-03-02 08:00:00", "2026-03-02 16:00:00"}));
    const COleDateTime earlierStart(At(23, 59, 59).m_dt + 0.4 / 86400.0);  // rounds to 23:59:59
    set.SetCalendarShift(1, DataCalendar::Tuesday, earlierStart, At(0));
    EXPECT_EQ(Query(Tue(), Wed()), (Strings{"2026-03-03 23:59:59", "2026-03-04 00:00:00"}));
}

TEST_F(WorkingTimeListTest, AnExceptionKeyedByNoNumberAppliesToNoDate) {
    Shift(DataCalendar::Monday, 8, 12);
    Shift(DataCalendar::Tuesday, 8, 12);
    // NaN is neither less than, equal to nor greater than a day number, so a search by order can
    // be misled by it. Monday must keep its shift, and Tuesday's exception, stored afterwards,
    // must still be found.
    set.Calendar(1).Exception(COleDateTime(std::nan("")));  // valid status, non-working
    set.SetCalendarException(1, Tue(), Tue(), At(9), At(10));
    EXPECT_EQ(Query(Mon(), Wed()), (Strings{"2026-03-02 08:00:00", "2026-03-02 12:00:00",
                                            "2026-03-03 09:00:00", "2026-03-03 10:00:00"}));
}

// Shifts that touch, in a list or across midnight, are one interval however long the period,
// in weeks without exceptions as around one; the period may start and end inside an interval.
TEST_F(WorkingTimeListTest, TouchingShiftsAreOneIntervalOverManyWeeks) {
    // 00:00-06:00 and 06:00-08:00 join, and the shift to midnight joins the next morning, so an
    // ordinary night runs from 22:00 to 08:00.
    for (int d = DataCalendar::Sunday; d <= DataCalendar::Saturday; ++d) {
        const auto day = static_cast<DataCalendar::WeekDay>(d);
        Shift(day, 0, 6);
        Shift(day, 6, 8);  // touches the shift before
        Shift(day, 22, 24);
    }
    const COleDateTime holiday = Day(2026, 3, 25);  // a Wednesday
    CMultiWorkShift shortDay;
    shortDay.Add(At(0), At(4));
    shortDay.Add(At(4), At(5));
    shortDay.Add(At(12), At(13));
    set.Calendar(1).Exception(holiday) = shortDay;
    auto text = [](COleDateTime date, int hour) {
        return Utf8FromCString(date.Format(L"%Y-%m-%d ")) + (hour < 10 ? "0" : "") +
               std::to_string(hour) + ":00:00";
    };
    Strings expected = {"2026-03-02 03:00:00", "2026-03-02 08:00:00"};
    for (COleDateTime date = Mon(); date < Day(2026, 5, 11); date = date + COleDateTimeSpan(1.0)) {
        const COleDateTime next = date + COleDateTimeSpan(1.0);
        // The night before the holiday runs into its 00:00-04:00 and 04:00-05:00 and so ends at
        // 05:00, while 12:00-13:00 stands apart.
        if (next == holiday) {
            expected.insert(expected.end(),
                            {text(date, 22), text(next, 5), text(next, 12), text(next, 13)});
        } else if (date == holiday) {  // no night shift to join
            expected.insert(expected.end(), {text(next, 0), text(next, 8)});
        } else {
            expected.insert(expected.end(), {text(date, 22), text(next, 8)});
        }
    }
    expected.back() = "2026-05-11 07:00:00";  // the period ends inside the last night
    EXPECT_EQ(Query(Mon(3), Day(2026, 5, 11, 7)), expected);
}

// Every moment is the platform's sum of the date and the fields, to the last bit, wherever in
// the range of day numbers the dates lie.
TEST_F(WorkingTimeListTest, MomentsAreTheFieldByFieldSumsOfTheirDates) {
    struct Fields {
        int h, m, s;
    };
    // The last shift ends at midnight and the first begins there, so neighbouring days join. Most
    // of these times have no exact binary form as a fraction of a day, so adding the parts in
    // another order could change the last bit.
    const std::pair<Fields, Fields> shifts[] = {
        {{0, 0, 0}, {7, 13, 27}}, {{9, 59, 59}, {11, 0, 1}}, {{13, 0, 1}, {0, 0, 0}}};
    for (int d = DataCalendar::Sunday; d <= DataCalendar::Saturday; ++d) {
        for (const auto& [from, to] : shifts) {
            set.SetCalendarShift(1, static_cast<DataCalendar::WeekDay>(d),
                                 At(from.h, from.m, from.s), At(to.h, to.m, to.s));
        }
    }
    // Across powers of two, some far enough into the period for whole weeks to reach them, and
    // 2^18 from every weekday.
    std::vector<std::int64_t> firsts = {1, 30, 65530, 65520, 131067, 131050, 2097140};
    for (std::int64_t k = 0; k < 7; ++k) {
        // 2^18 is 262144, which these seven starts reach after 24 down to 18 days. The spacing of
        // doubles widens at a power of two, so the same time of day can round differently on
        // either side.
        firsts.push_back(262120 + k);
    }
    for (std::int64_t first : firsts) {
        SCOPED_TRACE(first);
        const std::int64_t last = first + 40;  // long enough for the walk of long periods
        // Exceptions that repeat the weekday's list, on both sides of the power of two.
        for (std::int64_t day : {first + 3, first + 37}) {
            set.Calendar(1).Exception(COleDateTime(static_cast<double>(day))) =
                set.Calendar(1).GetDay(0).Shifts();
        }
        std::vector<double> expected;
        for (std::int64_t day = first; day < last; ++day) {
            for (const auto& [from, to] : shifts) {
                const double start = OleDateFromParts(day, from.h, from.m, from.s);
                const double end = to.h == 0 ? OleDateFromParts(day + 1, 0, 0, 0)
                                             : OleDateFromParts(day, to.h, to.m, to.s);
                // Exact equality works because this midnight came from the same call,
                // OleDateFromParts(day + 1, 0, 0, 0), as the next day's first start.
                if (!expected.empty() && expected.back() == start) {
                    expected.back() = end;  // joined across midnight
                } else {
                    expected.push_back(start);
                    expected.push_back(end);
                }
            }
        }
        List<COleDateTime> times;
        set.GetCalendarTimeList(1, COleDateTime(static_cast<double>(first)),
                                COleDateTime(static_cast<double>(last)), times);
        std::vector<double> got;
        for (auto* n = times.Head(); n != nullptr; n = n->m_next) {
            got.push_back(n->m_value.m_dt);
        }
        ASSERT_EQ(got.size(), expected.size());
        for (size_t i = 0; i < got.size(); ++i) {
            // Comparing bits is stricter than ==, which would accept 0.0 for -0.0.
            EXPECT_EQ(BitsOf(got[i]), BitsOf(expected[i])) << i;
        }
    }
}

// --- The randomized comparison with the minute-by-minute reference ---

TEST(WorkingTimeListReference, MatchesAMinuteByMinuteReference) {
    const int seeds = RandomSeeds();
    for (int seed = 1; seed <= seeds; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        // The seed fixes the sequence of draws, so a failing seed shown by the trace can be
        // repeated. Adding or moving a draw changes the cases that the seeds stand for.
        std::mt19937 rng(static_cast<unsigned>(seed));
        WorkingTimeReference model;
        CCalendar set;
        set.AddNewCalendar(1, L"Random", false);
        model.RandomizeWeek(rng, set, 1);
        // Mostly in our time, sometimes just before the epoch, where day counts are negative.
        std::int64_t baseDay = rng() % 4 == 0 ? -40 : 46000 + static_cast<int>(rng() % 2000);
        model.RandomizeExceptions(rng, set, 1, baseDay);
        for (int q = 0; q < 4; ++q) {
            // The start lies less than ten days after the base day and the length reaches 60 days,
            // so with base day -40 a period can cross the epoch, for instance from day -31 to day
            // 29.
            std::int64_t from =
                baseDay * kMinutesPerDay + static_cast<int>(rng() % (10 * kMinutesPerDay));
            std::int64_t length = static_cast<int>(rng() % (60 * kMinutesPerDay + 1));
            if (q == 0) {
                length -= length % kMinutesPerDay;  // a period of whole days
            }
            std::int64_t to = from + length;
            List<COleDateTime> times;
            set.GetCalendarTimeList(1, MomentOfMinute(from), MomentOfMinute(to), times);
            std::vector<std::int64_t> got;
            for (auto* n = times.Head(); n != nullptr; n = n->m_next) {
                got.push_back(MinuteOfMoment(n->m_value));
            }
            ASSERT_EQ(got, model.Reference(from, to))
                << "query " << q << ": minutes " << from << " to " << to;
        }
    }
}

}  // namespace

}  // namespace workcal
