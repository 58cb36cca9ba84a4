// Crews: the common working time of calendars of a set, at least K of N of them at work. A
// readable table of crews, the errors a caller sees, a crew of one calendar against the
// calendar's own queries (to the bit), random crews against counting second by second, and long
// horizons against a plain sweep of the calendars' own intervals.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "platform/CivilDay.h"
#include "platform/EpochSeconds.h"
#include "service/Calendar.h"
#include "service/Crew.h"
#include "service/WorkingIntervalSink.h"
#include "support/CrewReference.h"
#include "support/Printers.h"
#include "support/Times.h"
#include "support/WorkingTimeReference.h"

namespace workcal {

namespace {

// Monday 2 March 2026 and the days after it.
const std::int64_t kMonday = civil::DayNumberOf(2026, 3, 2);
const char* const kDays[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};

// "Tue 13:30" of the week from kMonday (and "Mon+7 08:00" of the next).
COleDateTime WeekMoment(const std::string& text) {
    int day = -1;
    for (int d = 0; d < 7; ++d) {
        if (text.rfind(kDays[d], 0) == 0) {
            day = d;
        }
    }
    EXPECT_GE(day, 0) << text;
    size_t at = 3;
    if (text[at] == '+') {
        day += std::stoi(text.substr(at + 1));
        at = text.find(' ');
    }
    const int hour = std::stoi(text.substr(at + 1, 2));
    const int minute = std::stoi(text.substr(at + 4, 2));
    const civil::YearMonthDay ymd = civil::CivilOf(kMonday + day);
    return COleDateTime(ymd.year, static_cast<int>(ymd.month), static_cast<int>(ymd.day), hour,
                        minute, 0);
}

std::string WeekText(const COleDateTime& t) {
    if (t.GetStatus() != COleDateTime::valid) {
        return "invalid";
    }
    std::int64_t day = 0;
    int second = 0;
    EXPECT_TRUE(SplitOleDate(t.m_dt, &day, &second));
    char text[32];
    const std::int64_t d = day - kMonday;
    if (d >= 0 && d < 7) {
        std::snprintf(text, sizeof text, "%s %02d:%02d", kDays[d], second / 3600, second / 60 % 60);
    } else {
        std::snprintf(text, sizeof text, "%s+%lld %02d:%02d", kDays[(d % 7 + 7) % 7],
                      static_cast<long long>(d - (d % 7 + 7) % 7), second / 3600, second / 60 % 60);
    }
    return text;
}

// "Mon 08:00-12:00" (or "Mon 22:00-Tue 02:00"), joined by ", ".
std::string IntervalsText(const std::vector<WorkingInterval>& intervals) {
    std::string text;
    for (const WorkingInterval& i : intervals) {
        const std::string start = WeekText(i.start);
        std::string end = WeekText(i.end);
        if (end.substr(0, 4) == start.substr(0, 4)) {
            end = end.substr(4);
        }
        text += (text.empty() ? "" : ", ") + start + "-" + end;
    }
    return text;
}

// The calendars of the readable tables, by name.
class CrewTables : public ::testing::Test {
protected:
    void SetUp() override {
        add("machine", {{2, 6}, {6, 22}}, {{6, 22}});
        add("operator", {{2, 6}}, {{8, 12}, {13, 17}});
        // Five staggered shifts of eight hours, two hours apart.
        add("A", {{2, 6}}, {{6, 14}});
        add("B", {{2, 6}}, {{8, 16}});
        add("C", {{2, 6}}, {{10, 18}});
        add("D", {{2, 6}}, {{12, 20}});
        add("E", {{2, 6}}, {{14, 22}});
        // Nights from Monday to Friday: 22:00 to 06:00 of the next day.
        add("night", {{2, 6}}, {{22, 24}});
        add("night", {{3, 7}}, {{0, 6}});
        // Every evening 20:00 to 02:00.
        add("guard", {{1, 7}}, {{0, 2}, {20, 24}});
        add("empty", {}, {});
        // The operator's Wednesday is a holiday.
        const COleDateTime wednesday(static_cast<double>(kMonday + 2));
        m_set.SetCalendarException(m_ids.at("operator"), wednesday, wednesday, At(0), At(0));
    }

    // Shifts `hours` (24 is midnight) on the weekdays from..to (1 = Sunday) of calendar `name`.
    void add(const std::string& name, std::vector<std::pair<int, int>> weekdays,
             std::vector<std::pair<int, int>> hours) {
        if (m_ids.count(name) == 0) {
            const int id = static_cast<int>(m_ids.size()) + 1;
            m_ids[name] = id;
            m_set.AddNewCalendar(id, CStringFromUtf8(name), false);
        }
        for (const auto& [first, last] : weekdays) {
            for (int d = first; d <= last; ++d) {
                for (const auto& [from, to] : hours) {
                    m_set.SetCalendarShift(m_ids[name], static_cast<DataCalendar::WeekDay>(d),
                                           At(from), At(to % 24));
                }
            }
        }
    }

    std::vector<int> idsOf(const std::vector<std::string>& names) const {
        std::vector<int> ids;
        for (const std::string& n : names) {
            ids.push_back(m_ids.at(n));
        }
        return ids;
    }

    CCalendar m_set;
    std::map<std::string, int> m_ids;
};

TEST_F(CrewTables, GiveTheTimeInWhichAtLeastKWork) {
    struct Row {
        std::vector<std::string> crew;
        int atLeast;
        const char* from;
        const char* to;
        const char* intervals;
    };
    const Row rows[] = {
        // A machine and its operator: when both work, the operator's hours.
        {{"machine", "operator"}, 2, "Mon 00:00", "Tue 00:00", "Mon 08:00-12:00, Mon 13:00-17:00"},
        {{"operator", "machine"}, 2, "Mon 00:00", "Tue 00:00", "Mon 08:00-12:00, Mon 13:00-17:00"},
        // Either of them: the machine's, the operator's lunch inside it.
        {{"machine", "operator"}, 1, "Mon 00:00", "Tue 00:00", "Mon 06:00-22:00"},
        // The operator's holiday stops the crew, not the machine.
        {{"machine", "operator"}, 2, "Wed 00:00", "Thu 00:00", ""},
        {{"machine", "operator"}, 1, "Wed 00:00", "Thu 00:00", "Wed 06:00-22:00"},
        // Cut to the period.
        {{"machine", "operator"}, 2, "Mon 10:00", "Mon 14:00", "Mon 10:00-12:00, Mon 13:00-14:00"},
        // Three of five staggered shifts: from the third one's start to the third one's end.
        {{"A", "B", "C", "D", "E"}, 1, "Mon 00:00", "Tue 00:00", "Mon 06:00-22:00"},
        {{"A", "B", "C", "D", "E"}, 2, "Mon 00:00", "Tue 00:00", "Mon 08:00-20:00"},
        {{"A", "B", "C", "D", "E"}, 3, "Mon 00:00", "Tue 00:00", "Mon 10:00-18:00"},
        {{"E", "D", "C", "B", "A"}, 3, "Mon 00:00", "Tue 00:00", "Mon 10:00-18:00"},
        {{"A", "B", "C", "D", "E"}, 4, "Mon 00:00", "Tue 00:00", "Mon 12:00-16:00"},
        {{"A", "B", "C", "D", "E"}, 5, "Mon 00:00", "Tue 00:00", ""},
        // Intervals that touch are one: 2 of these 3 work from 10:00 to 14:00 and from 14:00.
        {{"A", "C", "E"}, 2, "Mon 00:00", "Tue 00:00", "Mon 10:00-18:00"},
        // Across midnight: the night and the guard share 22:00 to 02:00, as one interval.
        {{"night", "guard"},
         2,
         "Mon 00:00",
         "Wed 00:00",
         "Mon 22:00-Tue 02:00, Tue 22:00-Wed 00:00"},
        {{"night", "guard"},
         2,
         "Mon 00:00",
         "Wed 12:00",
         "Mon 22:00-Tue 02:00, Tue 22:00-Wed 02:00"},
        {{"night", "guard"}, 1, "Sun 00:00", "Sun 23:59", "Sun 00:00-02:00, Sun 20:00-23:59"},
        // A crew of one is the calendar.
        {{"operator"}, 1, "Mon 00:00", "Tue 00:00", "Mon 08:00-12:00, Mon 13:00-17:00"},
        // A calendar that never works: nobody together with it, the others alone without it.
        {{"machine", "empty"}, 2, "Mon 00:00", "Tue 00:00", ""},
        {{"machine", "empty"}, 1, "Mon 00:00", "Tue 00:00", "Mon 06:00-22:00"},
    };
    for (const Row& row : rows) {
        std::string name;
        for (const std::string& n : row.crew) {
            name += n + " ";
        }
        SCOPED_TRACE(name + "at least " + std::to_string(row.atLeast) + ", " + row.from + " to " +
                     row.to);
        const CCrew crew(m_set, idsOf(row.crew), row.atLeast);
        ASSERT_TRUE(crew.IsValid()) << Utf8FromCString(crew.ProblemText());
        std::vector<WorkingInterval> intervals;
        crew.GetWorkingIntervals(WeekMoment(row.from), WeekMoment(row.to), intervals);
        EXPECT_EQ(IntervalsText(intervals), row.intervals);
        double hours = 0;
        for (const WorkingInterval& i : intervals) {
            hours += (i.end.m_dt - i.start.m_dt) * 24;
        }
        EXPECT_NEAR(crew.GetWorkingTime(WeekMoment(row.from), WeekMoment(row.to)).GetTotalHours(),
                    hours, 1e-9);
    }
}

TEST_F(CrewTables, FinishJobsOfCommonWorkingTime) {
    struct Row {
        std::vector<std::string> crew;
        int atLeast;
        const char* start;
        double hours;  // negative: backwards
        const char* finish;
    };
    const Row rows[] = {
        // 10 h of the machine with its operator: Monday's 8 h, then 2 h on Tuesday.
        {{"machine", "operator"}, 2, "Mon 08:00", 10, "Tue 10:00"},
        // A job that ends with a shift ends at the shift's end.
        {{"machine", "operator"}, 2, "Mon 08:00", 8, "Mon 17:00"},
        {{"machine", "operator"}, 2, "Mon 08:00", 4, "Mon 12:00"},
        // Backwards: the latest start that finishes by Tuesday 10:00.
        {{"machine", "operator"}, 2, "Tue 10:00", -10, "Mon 08:00"},
        {{"machine", "operator"}, 2, "Tue 13:00", -1, "Tue 11:00"},
        // The holiday on Wednesday is skipped: Tuesday's 8 h, then Thursday.
        {{"machine", "operator"}, 2, "Tue 08:00", 12, "Thu 12:00"},
        {{"machine", "operator"}, 2, "Thu 08:00", -9, "Mon 16:00"},
        // 3 of 5: eight hours a working day, 10:00 to 18:00.
        {{"A", "B", "C", "D", "E"}, 3, "Mon 00:00", 20, "Wed 14:00"},
        {{"A", "B", "C", "D", "E"}, 3, "Sat 00:00", 1, "Mon+7 11:00"},
        // A crew that never works together has no finish.
        {{"machine", "empty"}, 2, "Mon 08:00", 1, "invalid"},
        {{"machine", "empty"}, 2, "Mon 08:00", -1, "invalid"},
        {{"A", "B", "C", "D", "E"}, 5, "Mon 08:00", 1, "invalid"},
        // Across midnight.
        {{"night", "guard"}, 2, "Mon 23:00", 2, "Tue 01:00"},
        {{"night", "guard"}, 2, "Mon 23:00", 3, "Tue 02:00"},
        {{"night", "guard"}, 2, "Mon 23:00", 4, "Tue 23:00"},
        {{"night", "guard"}, 2, "Tue 23:00", -4, "Mon 23:00"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.start) + " " + std::to_string(row.hours) + " h");
        const CCrew crew(m_set, idsOf(row.crew), row.atLeast);
        EXPECT_EQ(
            WeekText(crew.AddWorkingTime(WeekMoment(row.start), COleDateTimeSpan(row.hours / 24))),
            row.finish);
    }
}

TEST_F(CrewTables, FindTheNextAndThePreviousCommonMoment) {
    const CCrew crew(m_set, idsOf({"machine", "operator"}));
    struct Row {
        const char* at;
        const char* next;
        const char* previous;
        bool working;
    };
    const Row rows[] = {
        {"Mon 07:00", "Mon 08:00", "Fri+-7 17:00", false},
        {"Mon 08:00", "Mon 08:00", "Fri+-7 17:00", true},
        {"Mon 09:00", "Mon 09:00", "Mon 09:00", true},
        {"Mon 12:00", "Mon 13:00", "Mon 12:00", false},
        {"Mon 17:00", "Tue 08:00", "Mon 17:00", false},
        {"Tue 18:00", "Thu 08:00", "Tue 17:00", false},
        {"Thu 07:59", "Thu 08:00", "Tue 17:00", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.at);
        EXPECT_EQ(WeekText(crew.NextWorkingMoment(WeekMoment(row.at))), row.next);
        EXPECT_EQ(WeekText(crew.PreviousWorkingMoment(WeekMoment(row.at))), row.previous);
        EXPECT_EQ(crew.IsWorkingMoment(WeekMoment(row.at)), row.working);
    }
}

TEST_F(CrewTables, RefuseWhatCannotBeAsked) {
    struct Row {
        std::vector<int> ids;
        int atLeast;
        CrewProblem problem;
        int calendar;
        const char* text;
    };
    const Row rows[] = {
        {{}, 1, CrewProblem::noCalendar, -1, "A crew needs at least one calendar."},
        {{1, 99}, 1, CrewProblem::unknownCalendar, 99, "No calendar has the id 99."},
        {{-1}, 1, CrewProblem::unknownCalendar, -1, "No calendar has the id -1."},
        {{1, 2, 1}, 2, CrewProblem::calendarTwice, 1, "Calendar 1 is named twice in the crew."},
        {{1, 2},
         0,
         CrewProblem::atLeastOutOfRange,
         -1,
         "Of a crew of 2 calendars, at least 1 to 2 can be asked to work, not 0."},
        {{1, 2},
         3,
         CrewProblem::atLeastOutOfRange,
         -1,
         "Of a crew of 2 calendars, at least 1 to 2 can be asked to work, not 3."},
        {{1},
         -4,
         CrewProblem::atLeastOutOfRange,
         -1,
         "Of a crew of 1 calendar, at least 1 to 1 can be asked to work, not -4."},
    };
    const COleDateTime from = WeekMoment("Mon 00:00");
    const COleDateTime to = WeekMoment("Fri 00:00");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        const CCrew crew(m_set, row.ids, row.atLeast);
        EXPECT_FALSE(crew.IsValid());
        EXPECT_EQ(crew.Problem(), row.problem);
        EXPECT_EQ(crew.ProblemCalendar(), row.calendar);
        EXPECT_EQ(Utf8FromCString(crew.ProblemText()), row.text);
        // Nothing is answered, not even the whole period that an unknown id of CCalendar gives.
        std::vector<WorkingInterval> intervals(3);
        crew.GetWorkingIntervals(from, to, intervals);
        EXPECT_TRUE(intervals.empty());
        struct Counting final : CIntervalSink {
            void Add(const IntervalMoment&, const IntervalMoment&) override { ++count; }
            void Extend(const IntervalMoment&) override { ++count; }
            int count = 0;
        } sink;
        EXPECT_FALSE(crew.WalkWorkingIntervals(from, to, sink));
        EXPECT_EQ(sink.count, 0);
        EXPECT_EQ(crew.GetWorkingTime(from, to).m_span, 0.0);
        EXPECT_EQ(crew.AddWorkingTime(from, COleDateTimeSpan(1.0)).GetStatus(),
                  COleDateTime::invalid);
        EXPECT_EQ(crew.NextWorkingMoment(from).GetStatus(), COleDateTime::invalid);
        EXPECT_EQ(crew.PreviousWorkingMoment(to).GetStatus(), COleDateTime::invalid);
        EXPECT_FALSE(crew.IsWorkingMoment(WeekMoment("Mon 09:00")));
        EXPECT_EQ(crew.WorkingSeconds(0, 1 << 30), 0);
    }
    const CCrew all(m_set, {1, 2});
    EXPECT_TRUE(all.IsValid());
    EXPECT_EQ(all.AtLeast(), 2);
    EXPECT_EQ(Utf8FromCString(all.ProblemText()), "");
}

TEST_F(CrewTables, NoticeChangesOfTheSet) {
    CCrew crew(m_set, idsOf({"machine", "operator"}));
    const COleDateTime monday = WeekMoment("Mon 00:00");
    EXPECT_EQ(WeekText(crew.AddWorkingTime(monday, COleDateTimeSpan(9.0 / 24))), "Tue 09:00");
    // The operator works Monday evening too now: what the crew kept is dropped.
    m_set.SetCalendarShift(m_ids["operator"], DataCalendar::Monday, At(18), At(20));
    EXPECT_EQ(WeekText(crew.AddWorkingTime(monday, COleDateTimeSpan(9.0 / 24))), "Mon 19:00");
    // A change through a reference that the host keeps, told with MarkCalendarsChanged.
    CSingleCalendar& machine = m_set.Calendar(m_ids["machine"]);
    EXPECT_EQ(crew.GetWorkingTime(monday, WeekMoment("Tue 00:00")).GetTotalHours(), 10.0);
    machine.Exception(COleDateTime(static_cast<double>(kMonday))) = CMultiWorkShift();
    m_set.MarkCalendarsChanged();
    EXPECT_EQ(crew.GetWorkingTime(monday, WeekMoment("Tue 00:00")).GetTotalHours(), 0.0);
    // Moved, it answers as before.
    CCrew moved(std::move(crew));
    EXPECT_EQ(moved.GetWorkingTime(monday, WeekMoment("Wed 00:00")).GetTotalHours(), 8.0);
}

}  // namespace

namespace {

COleDateTime DateOfSeconds(std::int64_t s) {
    return OleDateOfEpochSeconds(s);
}

bool SameBits(const COleDateTime& a, const COleDateTime& b) {
    return a.GetStatus() == b.GetStatus() && std::memcmp(&a.m_dt, &b.m_dt, sizeof a.m_dt) == 0;
}

// A second of [from, to), at random.
std::int64_t RandomSecond(std::mt19937& rng, std::int64_t from, std::int64_t to) {
    return from + static_cast<std::int64_t>(rng() % static_cast<std::uint64_t>(to - from));
}

TEST(CrewOfOneCalendar, AnswersAsTheCalendarDoesToTheBit) {
    for (int seed = 0; seed < RandomSeeds(); ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 rng(static_cast<unsigned>(seed) + 1000u);
        // Periods of a few hours to thirty years, near the epoch of the day counts and near both
        // ends of the range too.
        const std::int64_t firstDays[] = {civil::DayNumberOf(2026, 1, 1), 0, civil::kFirstDay,
                                          civil::kLastDay - 400};
        const std::int64_t firstDay = firstDays[seed % 4] - (seed % 4 == 1 ? 200 : 0);
        const int lengths[] = {1, 9, 60, 800, 11000};
        const int days =
            std::min<int>(lengths[seed % 5], static_cast<int>(civil::kLastDay - firstDay));
        SecondCalendar model = RandomSecondCalendar(rng, firstDay, days + 1, 3 + seed % 40);
        CCalendar set;
        model.Put(set, 5);
        const std::int64_t from =
            EpochSecondsOf(firstDay) + static_cast<std::int64_t>(rng() % 40000);
        const std::int64_t to =
            std::min(kLastEpochSecond,
                     EpochSecondsOf(firstDay + days) + static_cast<std::int64_t>(rng() % 90000));
        const CCrew crew(set, {5}, 1);
        ASSERT_TRUE(crew.IsValid());

        std::vector<WorkingInterval> mine;
        std::vector<WorkingInterval> its;
        crew.GetWorkingIntervals(DateOfSeconds(from), DateOfSeconds(to), mine);
        set.GetWorkingIntervals(5, DateOfSeconds(from), DateOfSeconds(to), its);
        ASSERT_EQ(mine.size(), its.size());
        for (size_t i = 0; i < its.size(); ++i) {
            ASSERT_TRUE(SameBits(mine[i].start, its[i].start)) << i << " " << mine[i].start;
            ASSERT_TRUE(SameBits(mine[i].end, its[i].end)) << i << " " << mine[i].end;
        }
        for (int q = 0; q < 40; ++q) {
            const COleDateTime a = DateOfSeconds(RandomSecond(rng, from, to));
            const COleDateTime b = DateOfSeconds(RandomSecond(rng, from, to));
            const COleDateTimeSpan spanMine = crew.GetWorkingTime(a, b);
            const COleDateTimeSpan spanIts = set.GetWorkingTime(5, a, b);
            // The same seconds (the calendar's sum of a cut carries some 1e-10 s of the cut's
            // rounding, the crew's is whole).
            ASSERT_EQ(std::llround(spanMine.m_span * 86400), std::llround(spanIts.m_span * 86400))
                << a << " " << b;
            ASSERT_NEAR(spanMine.m_span * 86400, spanIts.m_span * 86400, 1e-3) << a << " " << b;
            const std::int64_t scales[] = {1, 60, 3600, 86400, 30 * 86400, 400 * 86400};
            const std::int64_t work = static_cast<std::int64_t>(rng() % 100) * scales[rng() % 6] *
                                      (rng() % 2 == 0 ? 1 : -1);
            const COleDateTimeSpan span(static_cast<double>(work) / 86400);
            ASSERT_TRUE(SameBits(crew.AddWorkingTime(a, span), set.AddWorkingTime(5, a, span)))
                << a << " " << work << ": " << crew.AddWorkingTime(a, span) << " "
                << set.AddWorkingTime(5, a, span);
            ASSERT_TRUE(SameBits(crew.NextWorkingMoment(a), set.NextWorkingMoment(5, a))) << a;
            ASSERT_TRUE(SameBits(crew.PreviousWorkingMoment(a), set.PreviousWorkingMoment(5, a)))
                << a;
            ASSERT_EQ(crew.IsWorkingMoment(a), set.IsWorkingMoment(5, a)) << a;
        }
    }
}

// Random crews of random calendars (nights, exceptions, empty days), every K of them, against
// counting the calendars at work second by second.
TEST(CrewAtLeastK, AgreesWithCountingSecondBySecond) {
    for (int seed = 0; seed < RandomSeeds(); ++seed) {
        std::mt19937 rng(static_cast<unsigned>(seed) + 7000u);
        const int n = 1 + seed % 12;
        // Either exceptions anywhere, or only in the first days so that weeks of the weekly
        // patterns follow, which the crew combines a week for all of them.
        const int days = 8 + static_cast<int>(rng() % 28);
        const bool weeksAfter = seed % 2 == 1;
        const std::int64_t firstDay =
            civil::DayNumberOf(2026, 1, 1) + static_cast<std::int64_t>(rng() % 7);
        std::vector<SecondCalendar> models;
        CCalendar set;
        std::vector<int> ids;
        for (int i = 0; i < n; ++i) {
            models.push_back(RandomSecondCalendar(rng, firstDay - 1, weeksAfter ? 5 : days + 2,
                                                  static_cast<int>(rng() % 8)));
            models.back().Put(set, 10 + i);
            ids.push_back(10 + i);
        }
        const std::int64_t from =
            EpochSecondsOf(firstDay) + static_cast<std::int64_t>(rng() % 50000);
        const std::int64_t to =
            EpochSecondsOf(firstDay + days) + static_cast<std::int64_t>(rng() % 50000);
        const std::vector<int> count = WorkingCounts(models, from, to);
        std::vector<std::int64_t> before(count.size() + 1, 0);  // common seconds before each
        for (int k = 1; k <= n; ++k) {
            SCOPED_TRACE("seed " + std::to_string(seed) + ": at least " + std::to_string(k) +
                         " of " + std::to_string(n));
            std::vector<CrewInterval> expected;
            for (size_t i = 0; i < count.size(); ++i) {
                const bool common = count[i] >= k;
                before[i + 1] = before[i] + (common ? 1 : 0);
                if (common) {
                    const auto t = from + static_cast<std::int64_t>(i);
                    if (!expected.empty() && expected.back().end == t) {
                        ++expected.back().end;
                    } else {
                        expected.push_back({t, t + 1});
                    }
                }
            }
            const CCrew crew(set, ids, k);
            std::vector<CrewInterval> got;
            crew.GetIntervals(from, to, got);
            ASSERT_EQ(got.size(), expected.size());
            for (size_t i = 0; i < got.size(); ++i) {
                ASSERT_EQ(got[i].start, expected[i].start) << i;
                ASSERT_EQ(got[i].end, expected[i].end) << i;
            }
            // The dates of the same intervals.
            std::vector<WorkingInterval> dates;
            crew.GetWorkingIntervals(DateOfSeconds(from), DateOfSeconds(to), dates);
            ASSERT_EQ(dates.size(), expected.size());
            for (size_t i = 0; i < dates.size(); ++i) {
                ASSERT_EQ(*EpochSecondsOfOleDate(dates[i].start), expected[i].start);
                ASSERT_EQ(*EpochSecondsOfOleDate(dates[i].end), expected[i].end);
            }
            auto at = [&](std::int64_t t) { return static_cast<size_t>(t - from); };
            for (int q = 0; q < 25; ++q) {
                std::int64_t a = RandomSecond(rng, from, to);
                std::int64_t b = RandomSecond(rng, from, to);
                if (b < a) {
                    std::swap(a, b);
                }
                ASSERT_EQ(crew.WorkingSeconds(a, b), before[at(b)] - before[at(a)])
                    << a << " " << b;
                ASSERT_EQ(crew.GetWorkingTime(DateOfSeconds(a), DateOfSeconds(b)).m_span,
                          static_cast<double>(before[at(b)] - before[at(a)]) / 86400);

                const std::int64_t work =
                    1 + static_cast<std::int64_t>(rng() % (q % 2 == 0 ? 20000 : 400000));
                // Forwards: the earliest end with `work` more; beyond the period when it holds
                // less.
                const auto forwards = crew.AddWorkingSeconds(a, work);
                if (before.back() - before[at(a)] >= work) {
                    const auto end =
                        std::lower_bound(before.begin(), before.end(), before[at(a)] + work);
                    ASSERT_EQ(forwards, from + (end - before.begin())) << a << " + " << work;
                } else if (forwards) {
                    ASSERT_GT(*forwards, to) << a << " + " << work;
                }
                // Backwards: the latest start from which `work` ends at b.
                const auto backwards = crew.AddWorkingSeconds(b, -work);
                if (before[at(b)] >= work) {
                    const auto start =
                        std::upper_bound(before.begin(), before.end(), before[at(b)] - work);
                    ASSERT_EQ(backwards, from + (start - before.begin()) - 1) << b << " - " << work;
                } else if (backwards) {
                    ASSERT_LT(*backwards, from) << b << " - " << work;
                }
                // Next, previous, at work: where the count of common seconds grows next, or
                // grew last.
                const std::int64_t t = RandomSecond(rng, from + 1, to);
                ASSERT_EQ(crew.IsWorkingSecond(t), count[at(t)] >= k) << t;
                const auto gotNext = crew.NextWorkingSecond(t);
                const auto grows = std::upper_bound(before.begin(), before.end(), before[at(t)]);
                if (grows != before.end()) {
                    ASSERT_EQ(gotNext, from + (grows - before.begin()) - 1) << t;
                } else if (gotNext) {
                    ASSERT_GE(*gotNext, to) << t;
                }
                const auto gotPrevious = crew.PreviousWorkingSecond(t);
                if (before[at(t)] > 0) {
                    const auto grew = std::lower_bound(before.begin(), before.end(), before[at(t)]);
                    ASSERT_EQ(gotPrevious, from + (grew - before.begin())) << t;
                } else if (gotPrevious) {
                    ASSERT_LE(*gotPrevious, from) << t;
                }
            }
        }
    }
}

}  // namespace
namespace {

// The common intervals of calendars' own interval lists, by a plain sweep of their ends.
std::vector<CrewInterval> PlainSweep(const std::vector<std::vector<WorkingInterval>>& lists,
                                     size_t atLeast) {
    std::vector<std::pair<std::int64_t, int>> events;
    for (const auto& list : lists) {
        for (const WorkingInterval& i : list) {
            events.push_back({*EpochSecondsOfOleDate(i.start), +1});
            events.push_back({*EpochSecondsOfOleDate(i.end), -1});
        }
    }
    std::sort(events.begin(), events.end());
    std::vector<CrewInterval> out;
    size_t working = 0;
    for (size_t e = 0; e < events.size();) {
        const std::int64_t t = events[e].first;
        const bool was = working >= atLeast;
        for (; e < events.size() && events[e].first == t; ++e) {
            working += static_cast<size_t>(events[e].second + 1) / 2;
            working -= static_cast<size_t>(1 - events[e].second) / 2;
        }
        if (!was && working >= atLeast) {
            out.push_back({t, t});
        } else if (was && working < atLeast) {
            out.back().end = t;
        }
    }
    return out;
}

// A century of crews of calendars with holidays and nights, in chunks and weeks combined at
// once, against a plain sweep of the calendars' own intervals; the kept working time grown and
// started afresh by finishes from moments all over it.
TEST(CrewAtLeastK, OverACenturyAgreesWithAPlainSweepOfTheCalendarsIntervals) {
    for (int seed = 0; seed < std::max(2, RandomSeeds() / 10); ++seed) {
        std::mt19937 rng(static_cast<unsigned>(seed) + 31000u);
        const int n = 2 + seed % 4;
        CCalendar set;
        std::vector<int> ids;
        std::vector<SecondCalendar> models;
        const std::int64_t first = civil::DayNumberOf(2000, 1, 1);
        for (int i = 0; i < n; ++i) {
            models.push_back(
                RandomSecondCalendar(rng, first, 36525, 50 + static_cast<int>(rng() % 400)));
            models.back().Put(set, i + 1);
            ids.push_back(i + 1);
        }
        const COleDateTime from(2000, 1, 1, 0, 0, 0);
        const COleDateTime to(2100, 1, 1, 0, 0, 0);
        std::vector<std::vector<WorkingInterval>> lists(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) {
            set.GetWorkingIntervals(ids[static_cast<size_t>(i)], from, to,
                                    lists[static_cast<size_t>(i)]);
        }
        for (int k = 1; k <= n; ++k) {
            SCOPED_TRACE("seed " + std::to_string(seed) + ": at least " + std::to_string(k) +
                         " of " + std::to_string(n));
            const std::vector<CrewInterval> expected = PlainSweep(lists, static_cast<size_t>(k));
            const CCrew crew(set, ids, k);
            std::vector<CrewInterval> got;
            crew.GetIntervals(*EpochSecondsOfOleDate(from), *EpochSecondsOfOleDate(to), got);
            ASSERT_EQ(got.size(), expected.size());
            std::vector<std::int64_t> before(1, 0);  // common seconds before each interval
            for (size_t i = 0; i < got.size(); ++i) {
                ASSERT_EQ(got[i].start, expected[i].start) << i;
                ASSERT_EQ(got[i].end, expected[i].end) << i;
                before.push_back(before.back() + got[i].end - got[i].start);
            }
            ASSERT_EQ(crew.WorkingSeconds(*EpochSecondsOfOleDate(from), *EpochSecondsOfOleDate(to)),
                      before.back());
            // Finishes from interval starts all over the century, forwards and backwards.
            for (int q = 0; q < 60 && !got.empty(); ++q) {
                const size_t i = rng() % got.size();
                const size_t j = i + rng() % std::min<size_t>(got.size() - i, 1 + rng() % 3000);
                const std::int64_t work = before[j + 1] - before[i];
                ASSERT_EQ(crew.AddWorkingSeconds(got[i].start, work), got[j].end) << i << " " << j;
                ASSERT_EQ(crew.AddWorkingSeconds(got[j].end, -work), got[i].start) << i << " " << j;
            }
        }
    }
}

}  // namespace

}  // namespace workcal
