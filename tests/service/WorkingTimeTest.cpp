/*
 * Checks the working-time arithmetic of CCalendar: adding hours to a moment, measuring a period,
 * finding the nearest working moments and filling an array of intervals. The fixture tests compare
 * hand-computed answers on small calendars and on a number that was never added. The change test
 * asks once, alters the calendar and expects the next answer to follow. The randomized test takes
 * GetCalendarTimeList as its yardstick: Covered merges that list into disjoint runs of seconds,
 * from which the expected sums and moments are read.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "service/Calendar.h"
#include "support/CalendarFixtures.h"
#include "support/WorkingTimeReference.h"

namespace workcal {

namespace {

// Friday 6 March 2026 and the days after it.
COleDateTime Fri(int hour, int minute = 0) {
    return Day(2026, 3, 6, hour, minute);
}
COleDateTime Mon(int hour, int minute = 0) {
    return Day(2026, 3, 9, hour, minute);
}
COleDateTime Tue(int hour, int minute = 0) {
    return Day(2026, 3, 10, hour, minute);
}
COleDateTime Wed(int hour, int minute = 0) {
    return Day(2026, 3, 11, hour, minute);
}

COleDateTimeSpan Hours(double h) {
    return COleDateTimeSpan(h / 24.0);
}

// A null or invalid status becomes the word invalid, so the tables can hold a failed query as
// text. Comparing text also means comparing to the second, not to the last bit.
std::string Text(const COleDateTime& t) {
    if (t.GetStatus() != COleDateTime::valid) {
        return "invalid";
    }
    return Utf8FromCString(t.Format(L"%a %Y-%m-%d %H:%M:%S"));
}

double HoursOf(const COleDateTimeSpan& span) {
    return span.GetTotalHours();
}

constexpr int kOffice = 1;   // Monday to Friday 08:00-12:00, 13:00-17:00
constexpr int kHoliday = 2;  // the same, with Monday 9 March a holiday
constexpr int kNight = 3;    // every day 00:00-06:00 and 22:00-24:00
constexpr int kNone = 4;     // no working time at all
constexpr int kUnknown = 99;

class WorkingTimeTest : public testing::Test {
protected:
    WorkingTimeTest() {
        set.AddNewCalendar(kOffice, L"Office", false);
        AddOfficeWeek(set, kOffice);
        set.AddNewCalendar(kHoliday, L"Holiday", false);
        AddOfficeWeek(set, kHoliday);
        set.SetCalendarException(kHoliday, Mon(0), Mon(0), At(0), At(0));
        set.AddNewCalendar(kNight, L"Night", false);
        for (int d = DataCalendar::Sunday; d <= DataCalendar::Saturday; ++d) {
            set.SetCalendarShift(kNight, static_cast<DataCalendar::WeekDay>(d), At(0), At(6));
            // The end 00:00 means the midnight closing the day, so this shift joins the next day's
            // 00:00-06:00 into one night of eight hours.
            set.SetCalendarShift(kNight, static_cast<DataCalendar::WeekDay>(d), At(22), At(0));
        }
        set.AddNewCalendar(kNone, L"None", false);
    }
    CCalendar set;
};

TEST_F(WorkingTimeTest, AddingWorkingTimeFindsWhereATaskEnds) {
    struct Case {
        const char* name;
        int calendar;
        COleDateTime start;
        double hours;
        COleDateTime expected;
    };
    // The first case spends 2 hours on Friday until 17:00, 8 on Monday and 6 on Tuesday, which
    // with the lunch break ends at 15:00. Work that runs out exactly with a shift ends there and
    // not at the next start: Monday 08:00 plus 4 hours is 12:00. Zero hours give the start back,
    // even outside a shift.
    const Case cases[] = {
        {"16 h from Friday 15:00", kOffice, Fri(15), 16, Tue(15)},
        {"the same over a Monday holiday", kHoliday, Fri(15), 16, Wed(15)},
        {"16 h back from Tuesday 15:00", kOffice, Tue(15), -16, Fri(15)},
        {"back over the holiday", kHoliday, Wed(15), -16, Fri(15)},
        {"work that ends with a shift ends there", kOffice, Mon(8), 16, Tue(17)},
        {"4 h from Monday 08:00 end with the morning shift", kOffice, Mon(8), 4, Mon(12)},
        {"4 h back from Monday 17:00 start with the afternoon shift", kOffice, Mon(17), -4,
         Mon(13)},
        {"backwards it starts with one", kOffice, Tue(17), -16, Mon(8)},
        {"a start outside the shifts waits for the next", kOffice, Fri(18), 1, Mon(9)},
        {"a lunch break is skipped", kOffice, Mon(11), 2, Mon(14)},
        {"nothing to do", kOffice, Fri(18), 0, Fri(18)},
        {"the night shift across the date change", kNight, Mon(23), 3, Tue(2)},
        {"an unknown calendar works all the time", kUnknown, Fri(15), 16, Day(2026, 3, 7, 7)},
        {"no working time ever", kNone, Fri(15), 1, COleDateTime()},
        {"none before either", kNone, Fri(15), -1, COleDateTime()},
        {"past the last date", kOffice, Day(9999, 12, 30, 8), 100, COleDateTime()},
        {"before the first date", kOffice, Day(100, 1, 4, 9), -100, COleDateTime()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        COleDateTime expected = c.expected;
        // A default-constructed moment, whose value is 0.0, marks a case without an answer. So no
        // case can expect 30 December 1899 00:00 itself.
        if (c.expected.m_dt == 0.0) {
            expected.SetStatus(COleDateTime::invalid);
        }
        EXPECT_EQ(Text(set.AddWorkingTime(c.calendar, c.start, Hours(c.hours))), Text(expected));
    }
}

TEST_F(WorkingTimeTest, WorkingTimeBetweenTwoMoments) {
    struct Case {
        const char* name;
        int calendar;
        COleDateTime from, to;
        double hours;
    };
    // An office week has 40 hours, or 32 without its Monday. The century has 36525 days and starts
    // on a Saturday: 5217 weeks hold 26085 weekdays and the 6 days left over 4 more, so 26089 days
    // of 8 hours. In the last case the nights give 2 hours before midnight and 6 after it.
    const Case cases[] = {
        {"a week", kOffice, Mon(0), Day(2026, 3, 16, 0, 0), 40},
        {"a week with a holiday", kHoliday, Mon(0), Day(2026, 3, 16, 0, 0), 32},
        {"cut at both ends", kOffice, Mon(10), Mon(14), 3},
        {"the night shift across the date change", kNight, Mon(12), Tue(12), 8},
        {"from later than to", kOffice, Tue(0), Mon(0), 0},
        {"an unknown calendar", kUnknown, Mon(8), Tue(9), 25},
        {"an unknown calendar, backwards", kUnknown, Tue(9), Mon(8), 0},
        {"a hundred years", kOffice, Day(2000, 1, 1, 0, 0), Day(2100, 1, 1, 0, 0), 208712},
        // A shift to midnight on the last date ends in a year that does not exist.
        {"the last date of the range", kNight, Day(9999, 12, 30, 12), Day(9999, 12, 31, 23, 59), 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(HoursOf(set.GetWorkingTime(c.calendar, c.from, c.to)), c.hours, 1e-6);
    }
    COleDateTime null;
    null.SetStatus(COleDateTime::null);
    COleDateTime invalid = Tue(0);
    invalid.SetStatus(COleDateTime::invalid);
    // An unknown calendar counts plain elapsed time, so the status has to be respected on that
    // path too.
    for (int calendar : {kOffice, kUnknown}) {
        EXPECT_EQ(set.GetWorkingTime(calendar, null, null).m_span, 0.0);
        EXPECT_EQ(set.GetWorkingTime(calendar, Mon(0), invalid).m_span, 0.0);
    }
}

TEST_F(WorkingTimeTest, TheLastDateOfTheRangeEndsAt2359) {
    const COleDateTime last = Day(9999, 12, 31);
    set.SetCalendarException(kOffice, last, last, At(8), At(9));
    set.SetCalendarException(kOffice, last, last, At(22), At(0));  // would end in year 10000
    EXPECT_NEAR(HoursOf(set.GetWorkingTime(kOffice, last, Day(9999, 12, 31, 23, 59))), 1, 1e-9);
    // Half an hour is left before 09:00 and the shift at 22:00 supplies nothing, so the second
    // half hour is never found.
    EXPECT_EQ(Text(set.AddWorkingTime(kOffice, Day(9999, 12, 31, 8, 30), Hours(1))), "invalid");
    EXPECT_EQ(Text(set.NextWorkingMoment(kOffice, Day(9999, 12, 31, 10))), "invalid");
    EXPECT_EQ(Text(set.PreviousWorkingMoment(kOffice, Day(9999, 12, 31, 23))),
              "Fri 9999-12-31 09:00:00");
}

TEST_F(WorkingTimeTest, OverlappingStoredShiftsCountEachMomentOnce) {
    set.AddNewCalendar(5, L"Overlapping", false);
    set.SetCalendarShift(5, DataCalendar::Monday, At(8), At(12));
    set.SetCalendarShift(5, DataCalendar::Monday, At(10), At(17));
    set.SetCalendarShift(5, DataCalendar::Tuesday, At(17), At(8));  // ends before it starts
    // 08:00-12:00 and 10:00-17:00 together cover 08:00-17:00, which is 9 hours and not 4 + 7.
    // Tuesday adds nothing.
    EXPECT_NEAR(HoursOf(set.GetWorkingTime(5, Mon(0), Wed(0))), 9, 1e-9);
    EXPECT_EQ(Text(set.AddWorkingTime(5, Mon(9), Hours(5))), Text(Mon(14)));
}

TEST_F(WorkingTimeTest, NextAndPreviousWorkingMoments) {
    struct Case {
        const char* name;
        int calendar;
        COleDateTime t;
        const char* next;
        const char* previous;
        bool working;
    };
    // A shift includes its start and excludes its end, so a moment works exactly when it is its
    // own next working moment. Looking back, the end counts instead: 12:00 gives itself, while
    // Monday 08:00 gives Friday 17:00. Midnight inside a joined night has work on both sides and
    // is its own answer in both directions.
    const Case cases[] = {
        {"inside a shift", kOffice, Mon(10), "Mon 2026-03-09 10:00:00", "Mon 2026-03-09 10:00:00",
         true},
        {"at a shift's start", kOffice, Mon(8), "Mon 2026-03-09 08:00:00",
         "Fri 2026-03-06 17:00:00", true},
        {"at a shift's end", kOffice, Mon(12), "Mon 2026-03-09 13:00:00", "Mon 2026-03-09 12:00:00",
         false},
        {"over the weekend", kOffice, Day(2026, 3, 7, 12), "Mon 2026-03-09 08:00:00",
         "Fri 2026-03-06 17:00:00", false},
        {"over a holiday", kHoliday, Mon(10), "Tue 2026-03-10 08:00:00", "Fri 2026-03-06 17:00:00",
         false},
        {"midnight inside the night shift", kNight, Tue(0), "Tue 2026-03-10 00:00:00",
         "Tue 2026-03-10 00:00:00", true},
        {"no working time", kNone, Mon(10), "invalid", "invalid", false},
        {"an unknown calendar", kUnknown, Mon(10), "Mon 2026-03-09 10:00:00",
         "Mon 2026-03-09 10:00:00", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Text(set.NextWorkingMoment(c.calendar, c.t)), c.next);
        EXPECT_EQ(Text(set.PreviousWorkingMoment(c.calendar, c.t)), c.previous);
        EXPECT_EQ(set.IsWorkingMoment(c.calendar, c.t), c.working);
    }
    COleDateTime invalid = Mon(10);
    invalid.SetStatus(COleDateTime::invalid);
    EXPECT_EQ(Text(set.NextWorkingMoment(kOffice, invalid)), "invalid");
    EXPECT_EQ(Text(set.PreviousWorkingMoment(kUnknown, invalid)), "invalid");
    EXPECT_FALSE(set.IsWorkingMoment(kUnknown, invalid));
}

TEST_F(WorkingTimeTest, IntervalsAreTheListsInAnArray) {
    std::vector<WorkingInterval> intervals{{Mon(1), Mon(2)}};  // emptied first
    set.GetWorkingIntervals(kNight, Mon(5), Day(2027, 3, 9, 5), intervals);
    // The first entry is the rest of a night, 05:00-06:00. Entry i after it starts at 22:00, i - 1
    // days after 9 March, so entry 200 starts 199 days later, on 24 September.
    ASSERT_EQ(intervals.size(), 1u + 365);  // a year of nights, each joined across midnight
    EXPECT_EQ(Text(intervals[0].end), "Mon 2026-03-09 06:00:00");
    EXPECT_EQ(Text(intervals[200].start), "Thu 2026-09-24 22:00:00");
    EXPECT_EQ(Text(intervals[200].end), "Fri 2026-09-25 06:00:00");
    EXPECT_EQ(Text(intervals.back().end), "Tue 2027-03-09 05:00:00");
    set.GetWorkingIntervals(kNight, Mon(5), Tue(12), intervals);  // fewer than it holds
    ASSERT_EQ(intervals.size(), 2u);
    EXPECT_EQ(Text(intervals[0].start), "Mon 2026-03-09 05:00:00");
    EXPECT_EQ(Text(intervals[0].end), "Mon 2026-03-09 06:00:00");
    EXPECT_EQ(Text(intervals[1].start), "Mon 2026-03-09 22:00:00");  // joined across midnight
    EXPECT_EQ(Text(intervals[1].end), "Tue 2026-03-10 06:00:00");
    // An unknown calendar yields one interval even for a period that runs backwards, so an
    // interval's end can lie before its start.
    set.GetWorkingIntervals(kUnknown, Tue(0), Mon(0), intervals);
    ASSERT_EQ(intervals.size(), 1u);  // as the list: from and to, whatever they are
    EXPECT_EQ(Text(intervals[0].start), Text(Tue(0)));
}

// Every path that changes a calendar makes the next query see the change.
class CalendarWithEditor : public CCalendar {
public:
    int loads = 0;

protected:
    // LoadCalendars reaches this hook, and its Saturday shift comes on top of the office week: 40
    // + 2 hours.
    void loadCalendars() override {
        SetCalendarShift(kOffice, DataCalendar::Saturday, At(8), At(10));
        ++loads;
    }
};

TEST(WorkingTimeIndex, EveryChangeOfACalendarIsSeen) {
    struct Case {
        const char* name;
        std::function<void(CalendarWithEditor&)> change;
        double weekHours;  // of calendar 1, Monday 9 to Monday 16 March
    };
    // The calendar and the date are set before the search, because the cells are matched by the
    // dates they show at that moment. Clearing old selections keeps the next edit to the given
    // days.
    auto selectDays = [](CCalendar& set, std::initializer_list<int> days) {
        set.SetCurrentCalendar(kOffice);
        set.SetDate(Mon(0));
        set.ClearAllSelections();
        for (int cell = 0; cell < 42; ++cell) {
            for (int day : days) {
                if (set.FindCalendar(kOffice)->Grid(cell).m_date == Day(2026, 3, day)) {
                    set.SelectCell(cell, true);
                }
            }
        }
    };
    // Each change moves the office week's 40 hours by a known amount: an hour on Sunday makes 41,
    // and Monday and Tuesday off leave 24. CopyCalendar(1, 2) gives calendar 1 the 2-hour week of
    // calendar 2. Once deleted, calendar 1 counts as unknown and works 7 * 24 hours.
    const Case cases[] = {
        {"a weekly shift",
         [](auto& s) { s.SetCalendarShift(1, DataCalendar::Sunday, At(8), At(9)); }, 41},
        {"an exception", [](auto& s) { s.SetCalendarException(1, Mon(0), Tue(0), At(0), At(0)); },
         24},
        {"the editor's Default",
         [&](auto& s) {
             s.SetCalendarException(1, Mon(0), Mon(0), At(0), At(0));
             s.GetWorkingTime(1, Mon(0), Mon(1));  // the index now knows the holiday
             selectDays(s, {9});
             // This query brings the index up to date after the selection, so removing the
             // exception must itself be noticed for Monday to count again.
             s.GetWorkingTime(1, Mon(0), Mon(1));
             s.RemoveSelectedExceptions();
         },
         40},
        {"the editor's Apply",
         [&](auto& s) {
             selectDays(s, {9, 10});
             s.GetWorkingTime(1, Mon(0), Mon(1));  // selecting changes no working time
             s.SetFromBoxTime(0, At(9));
             s.SetToBoxTime(0, At(10));
             s.UpdateDaysAndCells();
         },
         26},
        {"a copy", [](auto& s) { s.CopyCalendar(1, 2); }, 2},
        {"deleting it", [](auto& s) { s.DeleteCalendar(1); }, 7 * 24},
        {"adding it back",
         [](auto& s) {
             s.DeleteCalendar(1);
             s.GetWorkingTime(1, Mon(0), Mon(1));
             // The query before this has seen the set without calendar 1, so adding it must be
             // noticed as well. The expected 40 hours mean that the old week comes back with the
             // number.
             s.AddNewCalendar(1, L"Back", false);
         },
         40},
        {"an assignment",
         [](auto& s) {
             CCalendar other;
             other.AddNewCalendar(1, L"Other", false);
             static_cast<CCalendar&>(s) = other;
         },
         0},
        {"a loaded set", [](auto& s) { s.LoadCalendars(); }, 42},
        {"a reference handed out",
         [](auto& s) { s.Calendar(1).GetDay(0).Shifts().Add(At(8), At(11)); }, 43},
        {"a reference kept, then marked",
         [](auto& s) {
             // The reference is fetched before the query and written through after it, so
             // MarkCalendarsChanged has to announce the write. Monday then has 1 hour in place of
             // 8, which makes 33.
             CSingleCalendar& kept = s.Calendar(1);
             s.GetWorkingTime(1, Mon(0), Mon(1));
             kept.Exception(Mon(0)).Add(At(8), At(9));
             s.MarkCalendarsChanged();
         },
         33},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CalendarWithEditor set;
        set.AddNewCalendar(kOffice, L"Office", false);
        AddOfficeWeek(set, kOffice);
        set.AddNewCalendar(2, L"Short", false);
        set.SetCalendarShift(2, DataCalendar::Monday, At(8), At(10));
        // This query must come before the change: it makes the set work out the old state, so an
        // outdated answer would show below as 40 hours.
        ASSERT_NEAR(HoursOf(set.GetWorkingTime(kOffice, Mon(0), Day(2026, 3, 16, 0, 0))), 40, 1e-9);
        c.change(set);
        EXPECT_NEAR(HoursOf(set.GetWorkingTime(kOffice, Mon(0), Day(2026, 3, 16, 0, 0))),
                    c.weekHours, 1e-9);
    }
}

// --- The randomized agreement with the working-time list ---

// The list's intervals for a period, as continuous seconds, merged: the covered time.
struct Covered {
    std::vector<std::pair<double, double>> runs;  // ascending, disjoint

    // Two nodes in a row are the start and end of an interval, so the walk advances by pairs. OLE
    // dates before the epoch do not grow evenly with time: -1.75 is day -1 at 18:00, or -0.25 in
    // continuous days. Without the conversion, differences would not be elapsed seconds.
    Covered(CCalendar& set, int id, const COleDateTime& from, const COleDateTime& to) {
        List<COleDateTime> times;
        set.GetCalendarTimeList(id, from, to, times);
        std::vector<std::pair<double, double>> all;
        for (auto* n = times.Head(); n != nullptr && n->m_next != nullptr; n = n->m_next->m_next) {
            all.emplace_back(ToContinuousDays(n->m_value.m_dt) * 86400.0,
                             ToContinuousDays(n->m_next->m_value.m_dt) * 86400.0);
        }
        // The merge looks back at the last run alone, which needs ascending starts.
        std::sort(all.begin(), all.end());
        for (const auto& r : all) {
            if (!runs.empty() && r.first <= runs.back().second) {
                // The larger end is kept because an interval can lie inside the run: 0-10 followed
                // by 5-8 must stay 0-10.
                runs.back().second = std::max(runs.back().second, r.second);
            } else {
                runs.push_back(r);
            }
        }
    }
    double Total() const {
        double sum = 0;
        for (const auto& r : runs) {
            sum += r.second - r.first;
        }
        return sum;
    }
    // The moment at which `work` seconds have passed, from the first run on; -1 if never.
    double Forward(double work) const {
        // With runs 0-10 and 20-30, work of 12 gives 22. Work of 10 gives 10, because >= lets a
        // run that is used up exactly answer with its own end. A moment before the epoch can be -1
        // too, so callers compare the work with Total first.
        for (const auto& r : runs) {
            if (r.second - r.first >= work) {
                return r.first + work;
            }
            work -= r.second - r.first;
        }
        return -1;
    }
    // The mirror image from the last run: with runs 0-10 and 20-30, work of 12 gives 8, and work
    // of 10 gives the start 20.
    double Backward(double work) const {
        for (auto r = runs.rbegin(); r != runs.rend(); ++r) {
            if (r->second - r->first >= work) {
                return r->second - work;
            }
            work -= r->second - r->first;
        }
        return -1;
    }
};

double Seconds(const COleDateTime& t) {
    return ToContinuousDays(t.m_dt) * 86400.0;
}

COleDateTime MomentOfSecond(std::int64_t s) {
    // FloorDiv rounds down, which keeps the second of the day between 0 and 86399 for negative
    // input: -1 is day -1 at 23:59:59, where plain division would give day 0 and second -1.
    std::int64_t day = FloorDiv(s, 86400);
    int second = static_cast<int>(s - day * 86400);
    return COleDateTime(OleDateFromParts(day, second / 3600, second / 60 % 60, second % 60));
}

TEST(WorkingTimeReferenceAgreement, EveryQueryAgreesWithTheListToTheSecond) {
    const int seeds = RandomSeeds();
    constexpr std::int64_t kHorizon = 120LL * 86400;  // beyond which the list is not asked
    for (int seed = 1; seed <= seeds; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 rng(static_cast<unsigned>(seed));
        WorkingTimeReference model;
        CCalendar set;
        set.AddNewCalendar(1, L"Random", false);
        model.RandomizeWeek(rng, set, 1);
        if (rng() % 4 == 0) {  // a stored shift that overlaps the others
            const int k = static_cast<int>(rng() % 7);
            const MinuteShift extra{static_cast<int>(rng() % 1000),
                                    1000 + static_cast<int>(rng() % 440)};
            // The model and the set must both get the extra shift, where index k in the model is
            // weekday value k + 1. It starts before minute 1000 and ends at 1000 or later, so it
            // is neither empty nor backwards.
            model.week[k].push_back(extra);
            set.SetCalendarShift(1, static_cast<DataCalendar::WeekDay>(k + 1),
                                 TimeOfMinute(extra.start), TimeOfMinute(extra.end));
        }
        std::int64_t baseDay = rng() % 4 == 0 ? -40 : 46000 + static_cast<int>(rng() % 2000);
        model.RandomizeExceptions(rng, set, 1, baseDay);
        std::vector<WorkingInterval> intervals;
        for (int q = 0; q < 8; ++q) {
            SCOPED_TRACE("query " + std::to_string(q));
            const std::int64_t a =
                baseDay * 86400 - 5 * 86400 + static_cast<std::int64_t>(rng() % (80 * 86400));
            const std::int64_t length = static_cast<std::int64_t>(rng() % (30 * 86400));
            const COleDateTime from = MomentOfSecond(a);
            const COleDateTime to = MomentOfSecond(a + length);

            const Covered period(set, 1, from, to);
            EXPECT_NEAR(set.GetWorkingTime(1, from, to).GetTotalSeconds(), period.Total(), 1e-3);
            // The model counts whole minutes, so it can judge just the periods that start and end
            // on one.
            if (a % 60 == 0 && length % 60 == 0) {
                EXPECT_NEAR(
                    period.Total(),
                    60.0 * static_cast<double>(model.WorkingMinutes(a / 60, (a + length) / 60)),
                    1e-3);
            }

            // Into a vector that holds the intervals of the query before, and over a longer
            // period too.
            for (const COleDateTime& end : {to, MomentOfSecond(a + length + 60 * 86400)}) {
                set.GetWorkingIntervals(1, from, end, intervals);
                List<COleDateTime> times;
                set.GetCalendarTimeList(1, from, end, times);
                // The walk below takes two nodes for each interval without looking for the end of
                // the list, so the counts have to match first.
                ASSERT_EQ(static_cast<int>(intervals.size()) * 2, times.GetCount());
                auto* node = times.Head();
                for (const WorkingInterval& i : intervals) {
                    EXPECT_EQ(i.start.m_dt, node->m_value.m_dt);
                    EXPECT_EQ(i.end.m_dt, node->m_next->m_value.m_dt);
                    node = node->m_next->m_next;
                }
            }

            const Covered ahead(set, 1, from, MomentOfSecond(a + kHorizon));
            const Covered behind(set, 1, MomentOfSecond(a - kHorizon), from);
            // A whole number of seconds, at least 1: with 7200 covered seconds and a draw of 500
            // it is 3601. With no covered time the work of 1 exceeds Total, so the answer lies
            // beyond the horizon and is not compared.
            const double work = std::floor(ahead.Total() * (rng() % 1000) / 1000.0) + 1;
            const COleDateTime end = set.AddWorkingTime(1, from, COleDateTimeSpan(work / 86400.0));
            if (work <= ahead.Total()) {
                EXPECT_NEAR(Seconds(end), ahead.Forward(work), 1e-3) << work;
            }
            const double back = std::floor(behind.Total() * (rng() % 1000) / 1000.0) + 1;
            const COleDateTime start =
                set.AddWorkingTime(1, from, COleDateTimeSpan(-back / 86400.0));
            if (back <= behind.Total()) {
                EXPECT_NEAR(Seconds(start), behind.Backward(back), 1e-3) << back;
            }
            const COleDateTime next = set.NextWorkingMoment(1, from);
            if (!ahead.runs.empty()) {
                // The runs are cut at the start of the period, so inside a shift the first run
                // begins at from itself, which is then the expected moment.
                EXPECT_NEAR(Seconds(next), ahead.runs.front().first, 1e-3);
            }
            const COleDateTime previous = set.PreviousWorkingMoment(1, from);
            if (!behind.runs.empty()) {
                EXPECT_NEAR(Seconds(previous), behind.runs.back().second, 1e-3);
            }
            // The queries use whole seconds, so the second that starts at from tells whether work
            // goes on there. At a shift's end that second is not covered, unless another shift
            // follows at once.
            const Covered instant(set, 1, from, MomentOfSecond(a + 1));
            EXPECT_EQ(set.IsWorkingMoment(1, from), !instant.runs.empty());
        }
    }
}

}  // namespace

}  // namespace workcal
