// The working-interval walk and the scheduling queries give, to the last bit, the results that
// they gave before the walk was rewritten as a compiled component over the index: random
// calendars (odd stored shifts included: overlapping, backwards, fractions of a second, null and
// invalid times, long lists, exception keys that stand for no date) and random periods
// (negative day counts, the ends of the date range, powers of two of the day numbers, periods
// that are not valid), each case's answers folded into a digest.
//
// data/walk-digests.tsv holds the digests recorded with the walk of before the rewrite. Set
// WORKCAL_RECORD_WALK to a file name to write the digests of the build at hand there instead;
// re-record only where a change of the walk's results is meant.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/DateConstants.h"
#include "platform/OleAuto.h"
#include "service/Calendar.h"
#include "service/WorkingIntervalSink.h"
#include "support/RecordedLines.h"
#include "support/TestData.h"
#include "support/TimeListSteps.h"
#include "support/Times.h"

namespace workcal {

namespace {

// FNV-1a over the bits of each moment and its status.
class Digest {
public:
    void Add(const COleDateTime& t) {
        add(BitsOf(t.m_dt));
        add(static_cast<std::uint64_t>(t.GetStatus()));
        ++m_count;
    }
    void Add(double value) {
        add(BitsOf(value));
        ++m_count;
    }
    std::string Text() const {
        char text[48];
        std::snprintf(text, sizeof text, "%lld\t%016llx", static_cast<long long>(m_count),
                      static_cast<unsigned long long>(m_hash));
        return text;
    }

private:
    void add(std::uint64_t v) {
        for (int i = 0; i < 8; ++i) {
            m_hash = (m_hash ^ ((v >> (8 * i)) & 0xff)) * 0x100000001b3ULL;
        }
    }
    std::uint64_t m_hash = 0xcbf29ce484222325ULL;
    std::int64_t m_count = 0;
};

// Random numbers from the raw engine only, so that the cases are the same with every library.
class Dice {
public:
    explicit Dice(unsigned seed) : m_rng(seed) {}
    std::uint32_t Below(std::uint32_t n) { return m_rng() % n; }
    bool OneIn(std::uint32_t n) { return Below(n) == 0; }

private:
    std::mt19937 m_rng;
};

COleDateTime WithStatus(double value, COleDateTime::DateTimeStatus status) {
    COleDateTime t(value);
    t.SetStatus(status);
    return t;
}

double SecondAsDays(double second) {
    return second / 86400.0;
}

// A time of day as the stored rows may hold it: mostly whole hours, minutes or seconds; now and
// then a fraction of a second (which may round up to the next second or to 24:00), a time on
// another date, one that is null, invalid or no number.
COleDateTime RandomTime(Dice& dice) {
    const std::uint32_t kind = dice.Below(100);
    if (kind < 30) {
        return At(static_cast<int>(dice.Below(24)));
    }
    // (One roll a statement: the order in which a call's arguments are found is the
    // compiler's.)
    if (kind < 55) {
        const auto hour = static_cast<int>(dice.Below(24));
        return At(hour, static_cast<int>(dice.Below(60)));
    }
    if (kind < 72) {
        const auto hour = static_cast<int>(dice.Below(24));
        const auto minute = static_cast<int>(dice.Below(60));
        return At(hour, minute, static_cast<int>(dice.Below(60)));
    }
    if (kind < 78) {
        return At(0);
    }
    if (kind < 83) {
        const double second = dice.Below(86400);
        return COleDateTime(SecondAsDays(second + dice.Below(1000) / 1000.0));
    }
    if (kind < 85) {
        return COleDateTime(SecondAsDays(86399.7));  // rounds to 24:00
    }
    if (kind < 87) {
        return COleDateTime(SecondAsDays(dice.OneIn(2) ? 0.3 : -0.3));  // about midnight
    }
    if (kind < 90) {
        return WithStatus(0.0, COleDateTime::null);
    }
    if (kind < 92) {
        return WithStatus(SecondAsDays(dice.Below(86400)), COleDateTime::invalid);
    }
    if (kind < 96) {  // a time of day on another date, before or after the epoch
        const double day = static_cast<double>(static_cast<int>(dice.Below(11)) - 5);
        const double time = SecondAsDays(dice.Below(86400));
        return COleDateTime(day >= 0 ? day + time : day - time);
    }
    if (kind < 98) {
        return COleDateTime(std::numeric_limits<double>::quiet_NaN());
    }
    return COleDateTime(dice.OneIn(2) ? 1e10 : -1e10);
}

struct Shift {
    COleDateTime start;
    COleDateTime end;
};
using Shifts = std::vector<Shift>;

// A list as people write them (ascending, apart, some touching, the last one often to
// midnight), or one of odd shifts, or a long list of either kind.
Shifts RandomList(Dice& dice) {
    Shifts list;
    const std::uint32_t kind = dice.Below(20);
    if (kind < 13) {
        int cursor = dice.OneIn(3) ? 0 : static_cast<int>(dice.Below(8 * 3600));
        const int count = static_cast<int>(dice.Below(6));
        for (int i = 0; i < count && cursor < 86400; ++i) {
            const int length = 60 * static_cast<int>(1 + dice.Below(600));
            int end = std::min(86400, cursor + length);
            if (dice.OneIn(6)) {
                end = 86400;
            }
            list.push_back({COleDateTime(SecondAsDays(cursor)),
                            end == 86400 ? At(0) : COleDateTime(SecondAsDays(end))});
            if (end == 86400) {
                break;
            }
            cursor = end + (dice.OneIn(3) ? 0 : 60 * static_cast<int>(dice.Below(180)));
        }
        // Whole seconds as the platform builds them from fields.
        for (Shift& s : list) {
            for (COleDateTime* t : {&s.start, &s.end}) {
                const int second = static_cast<int>(std::lround(t->m_dt * 86400.0));
                *t = At(second / 3600 % 24, second / 60 % 60, second % 60);
            }
        }
    } else if (kind < 18) {
        const int count = static_cast<int>(dice.Below(6));
        for (int i = 0; i < count; ++i) {
            list.push_back({RandomTime(dice), RandomTime(dice)});
        }
    } else {
        const int count = dice.OneIn(2) ? 17 + static_cast<int>(dice.Below(8))
                                        : 60 + static_cast<int>(dice.Below(20));
        int cursor = 0;
        for (int i = 0; i < count; ++i) {
            if (dice.OneIn(4)) {
                list.push_back({RandomTime(dice), RandomTime(dice)});
                continue;
            }
            const int start = cursor % 86400;
            const int end = std::min(86400, start + 60 * static_cast<int>(dice.Below(30)));
            list.push_back({At(start / 3600, start / 60 % 60, start % 60),
                            end == 86400 ? At(0) : At(end / 3600, end / 60 % 60, end % 60)});
            cursor = end + 60 * static_cast<int>(dice.Below(3));
        }
    }
    return list;
}

CMultiWorkShift ListOf(const Shifts& shifts) {
    CMultiWorkShift list;
    for (const Shift& s : shifts) {
        list.Add(s.start, s.end);  // unchecked, as stored rows are read
    }
    return list;
}

// Where a case's dates lie: around the epoch, in our time, across a power of two of the day
// numbers, near the ends of the range, or anywhere.
std::int64_t RandomBaseDay(Dice& dice) {
    switch (dice.Below(8)) {
        case 0:
            return static_cast<std::int64_t>(dice.Below(120)) - 60;
        case 1:
        case 2:
            return 45000 + static_cast<std::int64_t>(dice.Below(3000));
        case 3: {
            const std::int64_t power = std::int64_t{1} << (3 + dice.Below(19));  // 8 .. 2^21
            const std::int64_t around = static_cast<std::int64_t>(dice.Below(80)) - 40;
            return dice.OneIn(3) ? -power + around : power + around;
        }
        case 4:
            return civil::kLastDay - static_cast<std::int64_t>(dice.Below(60));
        case 5:
            return civil::kFirstDay + static_cast<std::int64_t>(dice.Below(60));
        default:
            return civil::kFirstDay +
                   static_cast<std::int64_t>(
                       dice.Below(static_cast<std::uint32_t>(civil::kLastDay - civil::kFirstDay)));
    }
}

// The day count of date `day` at second `second` of it, as the platform sums the fields; a
// second may carry a fraction.
double MomentOf(std::int64_t day, double second) {
    const auto d = static_cast<double>(day);
    return day >= 0 ? d + SecondAsDays(second) : d - SecondAsDays(second);
}

COleDateTime RandomMoment(Dice& dice, std::int64_t baseDay, int spreadDays) {
    const std::int64_t day =
        baseDay + static_cast<std::int64_t>(dice.Below(static_cast<std::uint32_t>(spreadDays))) -
        spreadDays / 4;
    double second = 0;
    switch (dice.Below(6)) {
        case 0:
            second = 0;
            break;
        case 1:
            second = 3600.0 * dice.Below(24);
            break;
        case 2:
            second = dice.Below(86400);
            second += dice.Below(1000) / 1000.0;
            break;
        case 3:
            second = 86399.7;
            break;
        default:
            second = dice.Below(86400);
            break;
    }
    return COleDateTime(MomentOf(day, second));
}

struct Calendar {
    CCalendar set;
    std::int64_t baseDay = 0;
};

void BuildRandomCalendar(Dice& dice, Calendar& c) {
    c.set.AddNewCalendar(1, L"Random", false);
    Shifts week[7];
    for (int k = 0; k < 7; ++k) {
        week[k] = k > 0 && dice.OneIn(3) ? week[k - 1] : RandomList(dice);
        for (const Shift& s : week[k]) {
            c.set.SetCalendarShift(1, static_cast<DataCalendar::WeekDay>(k + 1), s.start, s.end);
        }
    }
    c.baseDay = RandomBaseDay(dice);
    // Exceptions: none, a few, or dense runs; a weekday's own list, one of a few shared lists,
    // an empty one or a list of their own; keys now and then at another time of day, not valid,
    // no number, or removed again.
    const Shifts shared[3] = {RandomList(dice), Shifts{}, RandomList(dice)};
    const std::uint32_t density = dice.Below(4);
    const int count = density == 0 ? 0 : (density == 1 ? 6 : (density == 2 ? 40 : 300));
    CSingleCalendar& calendar = c.set.Calendar(1);
    std::int64_t day = c.baseDay - 30;
    for (int e = 0; e < count; ++e) {
        day += density == 3 ? 1 + dice.Below(3) : 1 + dice.Below(20);
        if (day > civil::kLastDay + 2) {
            break;
        }
        Shifts list;
        switch (dice.Below(6)) {
            case 0:
            case 1: {
                const auto weekday = static_cast<int>(((day % 7) + 7 + 6) % 7);  // day 0: Saturday
                list = week[weekday];
                break;
            }
            case 2:
            case 3:
                list = shared[dice.Below(3)];
                break;
            default:
                list = RandomList(dice);
                break;
        }
        COleDateTime key(static_cast<double>(day));
        switch (dice.Below(40)) {
            case 0:
                key = COleDateTime(MomentOf(day, 43200));  // noon: a date of no visit
                break;
            case 1:
                key.SetStatus(COleDateTime::invalid);
                break;
            case 2:
                key = COleDateTime(std::numeric_limits<double>::quiet_NaN());
                break;
            default:
                break;
        }
        calendar.Exception(key) = ListOf(list);
        if (dice.OneIn(25)) {
            calendar.Exceptions().Remove(key);
        }
    }
    c.set.MarkCalendarsChanged();
}

// A period: mostly from a moment near the exceptions over hours to years; now and then one
// that ends before it starts, at the end of the range, or with an end that is not valid.
std::pair<COleDateTime, COleDateTime> RandomPeriod(Dice& dice, std::int64_t baseDay) {
    const COleDateTime from = RandomMoment(dice, baseDay, 120);
    double length = 0;
    switch (dice.Below(10)) {
        case 0:
            length = 0;
            break;
        case 1:
            length = dice.Below(48) / 24.0;
            break;
        case 2:
            length = 200 + dice.Below(900);
            break;
        case 3:
            length = -static_cast<double>(dice.Below(3));
            break;
        default:
            length = dice.Below(70);
            length += dice.Below(86400) / 86400.0;
            break;
    }
    COleDateTime to(FromContinuousDays(ToContinuousDays(from.m_dt) + length));
    const bool nearTheEnd = from.m_dt > static_cast<double>(civil::kLastDay - 1500);
    if (to.m_dt > kOleDateUpperBound - 1e-9 || (dice.OneIn(30) && nearTheEnd)) {
        to = COleDateTime(static_cast<double>(civil::kLastDay) + SecondAsDays(86399));
    }
    if (dice.OneIn(40)) {
        to.SetStatus(dice.OneIn(2) ? COleDateTime::invalid : COleDateTime::null);
    }
    return {from, to};
}

constexpr int kCalendars = 500;
constexpr int kQueries = 8;

// One query of a case: a period, the list that the working-time list appends to (empty, or
// ending in an interval that the first one may extend), the size that the vector of intervals
// has before, and a working time.
struct Query {
    COleDateTime from;
    COleDateTime to;
    std::vector<COleDateTime> before;
    size_t vectorSize;
    double work;
};

Query RandomQuery(Dice& dice, std::int64_t baseDay) {
    Query q;
    std::tie(q.from, q.to) = RandomPeriod(dice, baseDay);
    switch (dice.Below(4)) {
        case 0:
            q.before = {COleDateTime(q.from.m_dt - 1.0), q.from};
            break;
        case 1:
            q.before = {COleDateTime(q.from.m_dt - 1.0),
                        COleDateTime(std::floor(q.from.m_dt) + dice.Below(24) / 24.0)};
            break;
        default:
            break;
    }
    q.vectorSize = dice.Below(3) * 5;
    q.work = (1 + dice.Below(200)) / 24.0;
    return q;
}

List<COleDateTime> ListBefore(const Query& q) {
    List<COleDateTime> times;
    for (const COleDateTime& t : q.before) {
        times.AddTail(t);
    }
    return times;
}

// Calls `check(calendar, query)` for every case, in order.
template <typename Check>
void ForEachCase(Check&& check) {
    for (int seed = 1; seed <= kCalendars; ++seed) {
        Dice dice(static_cast<unsigned>(seed));
        Calendar c;
        BuildRandomCalendar(dice, c);
        for (int q = 0; q < kQueries; ++q) {
            check(seed, q, c, RandomQuery(dice, c.baseDay));
        }
    }
}

// The answers of a query folded into a digest.
std::string DigestOf(Calendar& c, const Query& q) {
    Digest digest;
    List<COleDateTime> times = ListBefore(q);
    c.set.GetCalendarTimeList(1, q.from, q.to, times);
    for (auto* n = times.Head(); n != nullptr; n = n->m_next) {
        digest.Add(n->m_value);
    }
    std::vector<WorkingInterval> intervals(q.vectorSize);
    c.set.GetWorkingIntervals(1, q.from, q.to, intervals);
    for (const WorkingInterval& i : intervals) {
        digest.Add(i.start);
        digest.Add(i.end);
    }
    digest.Add(c.set.GetWorkingTime(1, q.from, q.to).m_span);
    digest.Add(c.set.AddWorkingTime(1, q.from, COleDateTimeSpan(q.work)));
    digest.Add(c.set.AddWorkingTime(1, q.from, COleDateTimeSpan(-q.work)));
    digest.Add(c.set.NextWorkingMoment(1, q.from));
    digest.Add(c.set.PreviousWorkingMoment(1, q.from));
    digest.Add(c.set.IsWorkingMoment(1, q.from) ? 1.0 : 0.0);
    return digest.Text();
}

// The records were made with the walk of before its rewrite, with nine lines made again since:
// those of calendars 377 and 428, whose weekday lists of some sixty shifts, shared by several
// weekdays, overflowed that walk's buffer of placed shifts (they are what the step-by-step list
// below gives now).
TEST(IntervalWalk, GivesTheResultsRecordedBeforeTheRewrite) {
    std::vector<std::string> lines;
    ForEachCase([&](int seed, int query, Calendar& c, const Query& q) {
        lines.push_back(std::to_string(seed) + "\t" + std::to_string(query) + "\t" +
                        DigestOf(c, q));
    });
    ExpectRecordedLines(lines, "walk-digests.tsv", "WORKCAL_RECORD_WALK",
                        "calendar\tquery\tcount\tdigest");
}

// A list's moments as the bits of their day counts and their statuses.
using Moments = std::vector<std::pair<std::uint64_t, int>>;
Moments BitsOfList(const List<COleDateTime>& times) {
    Moments out;
    for (auto* n = times.Head(); n != nullptr; n = n->m_next) {
        out.emplace_back(BitsOf(n->m_value.m_dt), static_cast<int>(n->m_value.GetStatus()));
    }
    return out;
}
Moments BitsOfValid(const std::vector<double>& times) {
    Moments out;
    for (const double t : times) {
        out.emplace_back(BitsOf(t), static_cast<int>(COleDateTime::valid));
    }
    return out;
}

// A sink that keeps what it is given as a list would, and checks what the walk promises.
class CheckingSink final : public CIntervalSink {
public:
    explicit CheckingSink(bool weeksOneByOne) : m_weeksOneByOne(weeksOneByOne) {}
    void Add(const IntervalMoment& start, const IntervalMoment& end) override {
        check(start);
        check(end);
        EXPECT_TRUE(COleDateTime(start.dayCount) < COleDateTime(end.dayCount));
        m_times.push_back(start.dayCount);
        m_times.push_back(end.dayCount);
    }
    void Extend(const IntervalMoment& end) override {
        check(end);
        ASSERT_FALSE(m_times.empty());
        m_times.back() = end.dayCount;
    }
    void AddRun(const IntervalRun& run) override {
        ++runs;
        EXPECT_GE(run.weeks, 1);
        EXPECT_GE(run.count, 1);
        if (!m_times.empty()) {  // touches nothing before it
            EXPECT_GE(std::fabs(run.Start(0, 0).dayCount - m_times.back()), kHalfSecond);
        }
        if (m_weeksOneByOne) {
            CIntervalSink::AddRun(run);
            return;
        }
        for (std::int64_t w = 0; w < run.weeks; ++w) {
            for (int i = 0; i < run.count; ++i) {
                Add(run.Start(w, i), run.End(w, i));
            }
        }
    }
    const std::vector<double>& Times() const { return m_times; }
    int runs = 0;

private:
    // A moment's date and second are those its day count stands for.
    static void check(const IntervalMoment& m) {
        std::int64_t day = 0;
        int second = 0;
        ASSERT_TRUE(SplitOleDate(m.dayCount, &day, &second));
        EXPECT_EQ(m.day, day);
        EXPECT_EQ(m.second, second);
    }
    bool m_weeksOneByOne;
    std::vector<double> m_times;
};

// Every case, to the bit: the list, the vector and a sink are the list computed step by step
// through the platform's conversions.
TEST(IntervalWalk, IsTheListComputedStepByStep) {
    int runs = 0;
    ForEachCase([&](int seed, int query, Calendar& c, const Query& q) {
        SCOPED_TRACE("calendar " + std::to_string(seed) + " query " + std::to_string(query));
        List<COleDateTime> expected = ListBefore(q);
        TimeListStepByStep(*c.set.FindCalendar(1), q.from, q.to, expected);
        List<COleDateTime> times = ListBefore(q);
        c.set.GetCalendarTimeList(1, q.from, q.to, times);
        ASSERT_EQ(BitsOfList(times), BitsOfList(expected));

        List<COleDateTime> alone;
        TimeListStepByStep(*c.set.FindCalendar(1), q.from, q.to, alone);
        std::vector<WorkingInterval> intervals(q.vectorSize);
        c.set.GetWorkingIntervals(1, q.from, q.to, intervals);
        List<COleDateTime> fromVector;
        for (const WorkingInterval& i : intervals) {
            fromVector.AddTail(i.start);
            fromVector.AddTail(i.end);
        }
        ASSERT_EQ(BitsOfList(fromVector), BitsOfList(alone));

        CheckingSink sink(query % 2 == 0);
        EXPECT_TRUE(c.set.WalkWorkingIntervals(1, q.from, q.to, sink));
        ASSERT_EQ(BitsOfValid(sink.Times()), BitsOfList(alone));
        runs += sink.runs;
    });
    EXPECT_GT(runs, 1000) << "whole weeks went to the sink as runs";
}

// A period's end as an offset from a midnight: at it, within half a second before or after it,
// or hours after it.
double NearMidnight(Dice& dice) {
    switch (dice.Below(6)) {
        case 0:
            return -SecondAsDays(0.4);
        case 1:
            return SecondAsDays(0.4);
        case 2:
            return SecondAsDays(dice.Below(86400));
        default:
            return 0.0;
    }
}

// Periods from a midnight to a midnight a few dates later (or near them), whose whole dates the
// array of intervals takes a short way for, up to a month: to the bit the list computed step
// by step, whatever the array held before, with work across midnight joined; and so are the
// periods that start or end inside a date, and the longer ones, which the walk takes.
TEST(IntervalWalk, PeriodsFromMidnightToMidnightAreTheListComputedStepByStep) {
    for (int seed = 1; seed <= kCalendars; ++seed) {
        Dice dice(static_cast<unsigned>(seed));
        Calendar c;
        BuildRandomCalendar(dice, c);
        Dice periods(static_cast<unsigned>(seed) + 100000u);
        for (int q = 0; q < 8; ++q) {
            const std::int64_t first =
                c.baseDay + static_cast<std::int64_t>(periods.Below(80)) - 20;
            const auto dates = static_cast<std::int64_t>(1 + periods.Below(40));
            const double early = NearMidnight(periods);
            const double late = NearMidnight(periods);
            if (first <= civil::kFirstDay || first + dates > civil::kLastDay) {
                continue;
            }
            const COleDateTime from(FromContinuousDays(static_cast<double>(first) + early));
            const COleDateTime to(FromContinuousDays(static_cast<double>(first + dates) + late));
            SCOPED_TRACE("calendar " + std::to_string(seed) + " query " + std::to_string(q));
            List<COleDateTime> expected;
            TimeListStepByStep(*c.set.FindCalendar(1), from, to, expected);
            std::vector<WorkingInterval> intervals(periods.Below(3) * 40);
            c.set.GetWorkingIntervals(1, from, to, intervals);
            List<COleDateTime> fromVector;
            for (const WorkingInterval& i : intervals) {
                fromVector.AddTail(i.start);
                fromVector.AddTail(i.end);
            }
            ASSERT_EQ(BitsOfList(fromVector), BitsOfList(expected));
        }
    }
}

// The fault that the rewrite mended: a long weekday list (here 40 shifts) that several weekdays
// share was placed once per weekday into a buffer of 64 placed shifts, past its end (the walk
// crashed, or gave moments of no shift).
TEST(IntervalWalk, LongListsThatWeekdaysShare) {
    CCalendar set;
    set.AddNewCalendar(1, L"Long days", false);
    for (int d = DataCalendar::Monday; d <= DataCalendar::Friday; ++d) {
        for (int i = 0; i < 40; ++i) {
            set.SetCalendarShift(1, static_cast<DataCalendar::WeekDay>(d),
                                 At(1 + i / 2, i % 2 * 30), At(1 + i / 2, i % 2 * 30 + 20));
        }
    }
    const COleDateTime from(2026, 1, 1, 0, 0, 0);
    const COleDateTime to(2026, 7, 1, 0, 0, 0);
    List<COleDateTime> expected;
    TimeListStepByStep(*set.FindCalendar(1), from, to, expected);
    List<COleDateTime> times;
    set.GetCalendarTimeList(1, from, to, times);
    EXPECT_EQ(times.GetCount(), 2 * 40 * 129);  // the working days of half a year
    EXPECT_EQ(BitsOfList(times), BitsOfList(expected));
}

// The list that the intervals are appended to may end where the walk's first interval starts,
// whatever date that is on: the interval extends it (the walk of long periods joined only
// intervals that start at 00:00 there).
TEST(IntervalWalk, TheListsLastIntervalExtendsOnAnyDate) {
    CCalendar set;
    set.AddNewCalendar(1, L"Office", false);
    set.SetCalendarShift(1, DataCalendar::Monday, At(8), At(12));
    set.SetCalendarShift(1, DataCalendar::Tuesday, At(10), At(12));
    const COleDateTime from(2026, 3, 2, 13, 0, 0);  // a Monday, after its shift
    const COleDateTime to(2026, 5, 1, 0, 0, 0);
    for (const COleDateTime& tail : {COleDateTime(2026, 3, 3, 10, 0, 0), from}) {
        List<COleDateTime> expected;
        expected.AddTail(COleDateTime(2026, 3, 2, 9, 0, 0));
        expected.AddTail(tail);
        List<COleDateTime> times;
        times.AddTail(COleDateTime(2026, 3, 2, 9, 0, 0));
        times.AddTail(tail);
        TimeListStepByStep(*set.FindCalendar(1), from, to, expected);
        set.GetCalendarTimeList(1, from, to, times);
        EXPECT_EQ(BitsOfList(times), BitsOfList(expected));
    }
}

// The index keeps each distinct list once, lists that split alike being one: a shift to
// midnight (24:00) and one to 00:00 of another date (which ends before it starts) split alike
// but for that, and are two.
TEST(IntervalWalk, AnEndAtMidnightAndOneAtAnotherDatesStartAreTwoLists) {
    CCalendar set;
    set.AddNewCalendar(1, L"Nights", false);
    for (int d = DataCalendar::Sunday; d <= DataCalendar::Saturday; ++d) {
        set.SetCalendarShift(1, static_cast<DataCalendar::WeekDay>(d), At(22), At(0));
    }
    CMultiWorkShift other;
    other.Add(At(22), COleDateTime(5.0));  // 00:00 of 4 January 1900
    set.Calendar(1).Exception(COleDateTime(2026, 3, 4, 0, 0, 0)) = other;
    const COleDateTime from(2026, 3, 1, 0, 0, 0);
    const COleDateTime to(2026, 4, 1, 0, 0, 0);
    List<COleDateTime> expected;
    TimeListStepByStep(*set.FindCalendar(1), from, to, expected);
    List<COleDateTime> times;
    set.GetCalendarTimeList(1, from, to, times);
    EXPECT_EQ(times.GetCount(), 2 * 30);  // no night on 4 March
    EXPECT_EQ(BitsOfList(times), BitsOfList(expected));
}

TEST(IntervalWalk, AnUnknownCalendarGivesTheSinkNothing) {
    CCalendar set;
    CheckingSink sink(false);
    EXPECT_FALSE(set.WalkWorkingIntervals(7, COleDateTime(2026, 1, 1, 0, 0, 0),
                                          COleDateTime(2026, 2, 1, 0, 0, 0), sink));
    EXPECT_TRUE(sink.Times().empty());
}

// Weeks whose work goes on across their ends (each week's last interval runs into the next
// week's first), over periods of many weeks: to the bit the list computed step by step, in the
// list, the vector and a sink that takes runs whole or one by one; before the epoch and after
// it, across the powers of two of the day numbers, around an exception that breaks the nights,
// and appended to a list whose last interval the first night extends.
TEST(IntervalWalk, WeeksThatGoOnAcrossTheirEndsAreTheListComputedStepByStep) {
    struct Case {
        const char* name;
        std::vector<std::pair<COleDateTime, COleDateTime>> everyDay;  // the shifts of each day
        int freeWeekday;  // a weekday with the morning only (-1: none)
    };
    const Case cases[] = {
        {"evenings to 02:00", {{At(0), At(2)}, {At(20), At(0)}}, -1},
        {"nights but Sunday evening", {{At(0), At(6)}, {At(22), At(0)}}, DataCalendar::Sunday},
        {"three shifts", {{At(0), At(1)}, {At(8), At(12)}, {At(23), At(0)}}, -1},
        {"round the clock", {{At(0), At(0)}}, -1},
    };
    struct Period {
        COleDateTime from;
        COleDateTime to;
    };
    const Period periods[] = {
        {COleDateTime(1899, 1, 3, 0, 0, 0), COleDateTime(1899, 12, 1, 0, 0, 0)},
        {COleDateTime(1899, 11, 1, 7, 0, 0), COleDateTime(1900, 3, 1, 7, 0, 0)},
        {COleDateTime(1989, 6, 1, 1, 0, 0), COleDateTime(1990, 2, 1, 0, 0, 0)},  // day 32768
        {COleDateTime(2026, 1, 1, 0, 0, 0), COleDateTime(2029, 1, 1, 0, 0, 0)},
        {COleDateTime(9999, 1, 1, 0, 0, 0), COleDateTime(9999, 12, 31, 23, 0, 0)},
    };
    for (const Case& k : cases) {
        CCalendar set;
        set.AddNewCalendar(1, L"Nights", false);
        for (int d = DataCalendar::Sunday; d <= DataCalendar::Saturday; ++d) {
            for (const auto& [start, end] : k.everyDay) {
                if (d != k.freeWeekday || start.m_dt == 0.0) {
                    set.SetCalendarShift(1, static_cast<DataCalendar::WeekDay>(d), start, end);
                }
            }
        }
        for (const COleDateTime off :
             {COleDateTime(2026, 5, 1, 0, 0, 0), COleDateTime(1899, 6, 15, 0, 0, 0)}) {
            set.SetCalendarException(1, off, off, At(0), At(0));
        }
        for (const Period& p : periods) {
            for (const bool appended : {false, true}) {
                SCOPED_TRACE(std::string(k.name) + " from " + std::to_string(p.from.m_dt) +
                             (appended ? ", appended" : ""));
                Query q{};
                if (appended) {
                    q.before = {COleDateTime(p.from.m_dt - 1.0), p.from};
                }
                List<COleDateTime> expected = ListBefore(q);
                List<COleDateTime> times = ListBefore(q);
                List<COleDateTime> alone;
                TimeListStepByStep(*set.FindCalendar(1), p.from, p.to, expected);
                TimeListStepByStep(*set.FindCalendar(1), p.from, p.to, alone);
                set.GetCalendarTimeList(1, p.from, p.to, times);
                ASSERT_EQ(BitsOfList(times), BitsOfList(expected));

                std::vector<WorkingInterval> intervals;
                set.GetWorkingIntervals(1, p.from, p.to, intervals);
                List<COleDateTime> fromVector;
                for (const WorkingInterval& i : intervals) {
                    fromVector.AddTail(i.start);
                    fromVector.AddTail(i.end);
                }
                ASSERT_EQ(BitsOfList(fromVector), BitsOfList(alone));
                for (const bool oneByOne : {false, true}) {
                    CheckingSink sink(oneByOne);
                    EXPECT_TRUE(set.WalkWorkingIntervals(1, p.from, p.to, sink));
                    ASSERT_EQ(BitsOfValid(sink.Times()), BitsOfList(alone));
                }
            }
        }
    }
}

}  // namespace

}  // namespace workcal
