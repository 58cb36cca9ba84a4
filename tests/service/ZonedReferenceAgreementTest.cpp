// The scheduling queries in instants against the brute-force reference (support/ZonedReference.h,
// minute by minute through the C library's offsets, no code shared with the library's tables or
// index): around every switch of the clocks from 2000 to 2040 in ten zones that between them
// have half-hour and 45-minute offsets, a 30-minute switch, negative summer time, summer time
// abolished and a skipped date, random calendars with night shifts and exceptions near the
// switch give the same intervals, working time, ends of work, next and previous working moments
// and working moments; and the properties hold: AddWorkingTime(start, GetWorkingTime(start, end))
// is end when end is a working moment or an interval's end, else the end of the last interval
// before it; intervals are disjoint and ascending; no answer's wall-clock time lies in a skipped
// hour. Floating calendars answer in instants as on their wall clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/CivilDay.h"
#include "platform/EpochSeconds.h"
#include "platform/TimeZone.h"
#include "service/Calendar.h"
#include "support/WorkingTimeReference.h"
#include "support/ZonePrinters.h"
#include "support/ZonedReference.h"

namespace workcal {

namespace {

using std::chrono::seconds;
using std::chrono::sys_seconds;

constexpr std::int64_t kHour = 3600;
constexpr std::int64_t kDay = 86400;

sys_seconds Instant(std::int64_t t) {
    return sys_seconds{seconds{t}};
}

std::int64_t Count(sys_seconds t) {
    return t.time_since_epoch().count();
}

std::int64_t StartOfYear(int year) {
    return EpochSecondsOf(civil::DayNumberOf(year, 1, 1));
}

// The model's shifts for the reference; a zero-length shift is no work.
ShiftsOfDate ReferenceShifts(const WorkingTimeReference& model) {
    return [&model](std::int64_t day) {
        std::vector<SecondShift> shifts;
        for (const MinuteShift& s : model.ListOf(day)) {
            if (s.start < s.end) {
                shifts.push_back({s.start * 60, s.end * 60});
            }
        }
        return shifts;
    };
}

// What the reference's intervals answer, for instants well inside them.
class Answers {
public:
    explicit Answers(InstantIntervals intervals) : m_intervals(std::move(intervals)) {}

    bool Working(std::int64_t t) const {
        return std::any_of(m_intervals.begin(), m_intervals.end(),
                           [t](const auto& i) { return i.first <= t && t < i.second; });
    }
    std::int64_t Seconds(std::int64_t a, std::int64_t b) const {
        std::int64_t sum = 0;
        for (const auto& [s, e] : m_intervals) {
            sum += std::max<std::int64_t>(0, std::min(e, b) - std::max(s, a));
        }
        return sum;
    }
    // Nothing when the answer lies beyond what the intervals know.
    std::optional<std::int64_t> Next(std::int64_t t) const {
        for (const auto& [s, e] : m_intervals) {
            if (e > t) {
                return std::max(s, t);
            }
        }
        return std::nullopt;
    }
    std::optional<std::int64_t> Previous(std::int64_t t) const {
        for (auto i = m_intervals.rbegin(); i != m_intervals.rend(); ++i) {
            if (i->first < t) {
                return std::min(i->second, t);
            }
        }
        return std::nullopt;
    }
    std::optional<std::int64_t> After(std::int64_t t, std::int64_t work) const {
        for (const auto& [s, e] : m_intervals) {
            const std::int64_t a = std::max(s, t);
            if (e <= a) {
                continue;
            }
            if (e - a >= work) {
                return a + work;
            }
            work -= e - a;
        }
        return std::nullopt;
    }
    std::optional<std::int64_t> Before(std::int64_t t, std::int64_t work) const {
        for (auto i = m_intervals.rbegin(); i != m_intervals.rend(); ++i) {
            const std::int64_t b = std::min(i->second, t);
            if (b <= i->first) {
                continue;
            }
            if (b - i->first >= work) {
                return b - work;
            }
            work -= b - i->first;
        }
        return std::nullopt;
    }
    InstantIntervals Within(std::int64_t a, std::int64_t b) const {
        InstantIntervals cut;
        for (const auto& [s, e] : m_intervals) {
            if (std::min(e, b) > std::max(s, a)) {
                cut.emplace_back(std::max(s, a), std::min(e, b));
            }
        }
        return cut;
    }
    const InstantIntervals& All() const { return m_intervals; }

private:
    InstantIntervals m_intervals;
};

InstantIntervals IntervalsOf(const std::vector<InstantInterval>& intervals) {
    InstantIntervals out;
    for (const InstantInterval& i : intervals) {
        out.emplace_back(Count(i.start), Count(i.end));
    }
    return out;
}

std::string Text(const std::optional<sys_seconds>& t) {
    return t ? UtcText(Count(*t)) : "nothing";
}
std::string Text(const std::optional<std::int64_t>& t) {
    return t ? UtcText(*t) : "nothing";
}

// A random calendar in `zone`, its model, and a few exceptions on the dates around `center`:
// random ones, and often one whose shifts start and end at the wall-clock times just before and
// after the switch at `center` (if it is one) and a minute, half an hour and an hour around them.
struct ZonedCase {
    CCalendar set;
    WorkingTimeReference model;

    ZonedCase(std::mt19937& rng, const CLibraryZone& libc, const std::string& zone,
              std::int64_t center) {
        set.AddNewCalendar(1, L"Random", false);
        model.RandomizeWeek(rng, set, 1);
        const std::int64_t day = DayNumberOfEpochSeconds(center);
        const int exceptions = static_cast<int>(rng() % 4);
        for (int e = 0; e < exceptions; ++e) {
            except(day - 2 + static_cast<std::int64_t>(rng() % 5),
                   rng() % 3 == 0 ? MinuteList{} : RandomList(rng));
        }
        for (const std::int32_t offset : {libc.OffsetAt(center - 1), libc.OffsetAt(center)}) {
            if (rng() % 3 != 0) {
                nearTheSwitch(rng, center + offset);
            }
        }
        std::string reason;
        EXPECT_TRUE(set.SetCalendarTimeZone(1, zone, &reason)) << reason;
    }

private:
    void except(std::int64_t date, const MinuteList& list) {
        if (model.exceptions.count(date) != 0) {
            return;
        }
        model.exceptions[date] = list;
        // Set directly, as Apply does: SetCalendarException would take a 00:00-24:00 shift,
        // whose two times are equal, for a non-working mark.
        set.Calendar(1).Exception(COleDateTime(static_cast<double>(date))) = ShiftsOf(list);
    }

    void nearTheSwitch(std::mt19937& rng, std::int64_t local) {
        const std::int64_t date = DayNumberOfEpochSeconds(local);
        const int minute = SecondOfDayOfEpochSeconds(local) / 60;
        std::vector<int> times;
        for (const int d : {-61, -60, -31, -30, -1, 0, 1, 30, 31, 60, 61}) {
            if (minute + d >= 0 && minute + d <= kMinutesPerDay && rng() % 2 == 0) {
                times.push_back(minute + d);
            }
        }
        MinuteList list;
        for (size_t i = 0; i + 1 < times.size(); i += 2) {
            list.push_back({times[i], times[i + 1]});
        }
        except(date, list);
    }
};

// Checks every query at instants around `center` against the reference.
void CheckAround(const CLibraryZone& libc, const std::string& zone, std::int64_t center,
                 std::mt19937& rng) {
    ZonedCase c(rng, libc, zone, center);
    const ZonedReference reference(libc, center - 5 * kDay, center + 5 * kDay);
    const std::int64_t knownFrom = center - 2 * kDay;
    const std::int64_t knownTo = center + 2 * kDay;
    const Answers answers(reference.Intervals(ReferenceShifts(c.model), knownFrom, knownTo));
    const std::int64_t from = center - 30 * kHour;
    const std::int64_t to = center + 30 * kHour;
    SCOPED_TRACE(zone + " around " + UtcText(center));

    std::vector<InstantInterval> intervals;
    c.set.GetWorkingIntervals(1, Instant(from), Instant(to), intervals);
    ASSERT_EQ(IntervalsOf(intervals), answers.Within(from, to));
    // Disjoint and ascending in UTC (touching ones are one), and the working time of the period
    // is their sum, as `hours` writes it.
    seconds sum{0};
    for (size_t i = 0; i < intervals.size(); ++i) {
        EXPECT_LT(intervals[i].start, intervals[i].end);
        if (i > 0) {
            EXPECT_LT(intervals[i - 1].end, intervals[i].start);
        }
        sum += intervals[i].end - intervals[i].start;
    }
    EXPECT_EQ(c.set.GetWorkingTime(1, Instant(from), Instant(to)), sum);

    // The instants asked about: the period's ends, the switch, every interval's ends and the
    // seconds beside them, and random ones.
    std::vector<std::int64_t> points = {from, to, center - 1, center, center + 1};
    for (const auto& [s, e] : answers.Within(from, to)) {
        for (const std::int64_t t : {s - 1, s, s + 1, e - 1, e, e + 1}) {
            if (t >= from && t <= to) {
                points.push_back(t);
            }
        }
    }
    for (int i = 0; i < 24; ++i) {
        points.push_back(from +
                         static_cast<std::int64_t>(rng() % static_cast<unsigned>(to - from)));
    }
    for (const std::int64_t t : points) {
        SCOPED_TRACE("at " + UtcText(t));
        EXPECT_EQ(c.set.IsWorkingMoment(1, Instant(t)), answers.Working(t));
        if (const std::optional<std::int64_t> next = answers.Next(t)) {
            EXPECT_EQ(Text(c.set.NextWorkingMoment(1, Instant(t))), Text(next));
        }
        if (const std::optional<std::int64_t> previous = answers.Previous(t)) {
            EXPECT_EQ(Text(c.set.PreviousWorkingMoment(1, Instant(t))), Text(previous));
        }
        // Where work of random lengths ends, both ways.
        const std::int64_t work = 1 + static_cast<std::int64_t>(rng() % (20 * kHour));
        if (const std::optional<std::int64_t> end = answers.After(t, work)) {
            EXPECT_EQ(Text(c.set.AddWorkingTime(1, Instant(t), seconds{work})), Text(end))
                << work << " s";
        }
        if (const std::optional<std::int64_t> begin = answers.Before(t, work)) {
            EXPECT_EQ(Text(c.set.AddWorkingTime(1, Instant(t), seconds{-work})), Text(begin))
                << -work << " s";
        }
    }
    // Working time between any two of them, and the property of AddWorkingTime.
    for (int i = 0; i < 48; ++i) {
        std::int64_t a = points[rng() % points.size()];
        std::int64_t b = points[rng() % points.size()];
        if (a > b) {
            std::swap(a, b);
        }
        SCOPED_TRACE("from " + UtcText(a) + " to " + UtcText(b));
        const seconds worked = c.set.GetWorkingTime(1, Instant(a), Instant(b));
        ASSERT_EQ(worked.count(), answers.Seconds(a, b));
        if (worked.count() == 0) {
            continue;
        }
        // b itself when work goes on just before it, else the end of the last interval before.
        const std::optional<std::int64_t> expected = answers.Previous(b);
        EXPECT_EQ(Text(c.set.AddWorkingTime(1, Instant(a), worked)), Text(expected));
        EXPECT_EQ(Text(c.set.AddWorkingTime(1, Instant(b), -worked)), Text(answers.Next(a)));
    }
    // No answer's wall-clock time lies in an hour the clocks skip: each one's local time occurs.
    for (const InstantInterval& i : intervals) {
        for (const sys_seconds t : {i.start, i.end}) {
            EXPECT_NE(c.set.LocalInstantsOf(1, c.set.LocalTimeOf(1, t)).kind,
                      zone::LocalInstants::Kind::skipped);
        }
    }
}

struct Years {
    const char* zone;
    int first;
    int last;
};

class ZonedReferenceAgreement : public testing::TestWithParam<Years> {};

TEST_P(ZonedReferenceAgreement, AroundEverySwitch) {
    const std::string zone = GetParam().zone;
    const CLibraryZone libc(zone);
    std::vector<std::int64_t> centers;
    for (const CLibraryZone::Change& change :
         libc.Changes(StartOfYear(GetParam().first), StartOfYear(GetParam().last + 1))) {
        centers.push_back(change.instant);
    }
    // A zone without switches (or with few) is checked on a day of every year too.
    if (centers.size() < 20) {
        for (int year = GetParam().first; year <= GetParam().last; ++year) {
            centers.push_back(StartOfYear(year) + 180 * kDay + 13 * kHour);
        }
    }
    std::mt19937 rng(static_cast<unsigned>(std::hash<std::string>()(zone) & 0xffffffffu) ^
                     static_cast<unsigned>(GetParam().first));
    for (const std::int64_t center : centers) {
        CheckAround(libc, zone, center, rng);
        if (HasFatalFailure()) {
            return;
        }
    }
}

std::string NameOf(const testing::TestParamInfo<Years>& info) {
    std::string name = info.param.zone;
    std::replace(name.begin(), name.end(), '/', '_');
    return name + "_" + std::to_string(info.param.first) + "_" + std::to_string(info.param.last);
}

INSTANTIATE_TEST_SUITE_P(
    TenZones, ZonedReferenceAgreement,
    testing::Values(Years{"Europe/Berlin", 2000, 2040}, Years{"America/New_York", 2000, 2040},
                    Years{"America/St_Johns", 2000, 2040}, Years{"Asia/Kolkata", 2000, 2040},
                    Years{"Asia/Kathmandu", 2000, 2040}, Years{"Australia/Lord_Howe", 2000, 2040},
                    Years{"Europe/Dublin", 2000, 2040}, Years{"America/Sao_Paulo", 2000, 2040},
                    Years{"Pacific/Apia", 2000, 2040}, Years{"Africa/Casablanca", 2000, 2040}),
    NameOf);

// Beyond the years whose table every zone keeps at hand (1900-2200), the queries go to the
// table of the whole range: around 1900 and 2200 and in the last years of the range.
INSTANTIATE_TEST_SUITE_P(FarYears, ZonedReferenceAgreement,
                         testing::Values(Years{"Europe/Berlin", 1898, 1901},
                                         Years{"America/New_York", 2195, 2205},
                                         Years{"Australia/Lord_Howe", 9990, 9999}),
                         NameOf);

// A floating calendar's instants are its wall-clock seconds: every query in instants answers as
// the wall-clock query does, on random calendars with exceptions.
TEST(FloatingInstants, AnswerAsTheWallClockQueriesDo) {
    for (int seed = 0; seed < RandomSeeds(); ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 rng(static_cast<unsigned>(seed));
        CCalendar set;
        set.AddNewCalendar(1, L"Floating", false);
        WorkingTimeReference model;
        model.RandomizeWeek(rng, set, 1);
        const std::int64_t base = civil::DayNumberOf(2026, 1, 5);
        model.RandomizeExceptions(rng, set, 1, base);
        const std::int64_t from = EpochSecondsOf(base - 3);
        const std::int64_t span = 80 * kDay;
        for (int q = 0; q < 20; ++q) {
            const std::int64_t a = from + static_cast<std::int64_t>(rng() % span);
            const std::int64_t b = a + static_cast<std::int64_t>(rng() % (20 * kDay));
            const COleDateTime wa = OleDateOfEpochSeconds(a);
            const COleDateTime wb = OleDateOfEpochSeconds(b);
            SCOPED_TRACE(UtcText(a) + " .. " + UtcText(b));
            EXPECT_EQ(set.GetWorkingTime(1, Instant(a), Instant(b)).count(),
                      std::llround(set.GetWorkingTime(1, wa, wb).m_span * kDay));
            std::vector<WorkingInterval> wall;
            set.GetWorkingIntervals(1, wa, wb, wall);
            InstantIntervals expected;
            for (const WorkingInterval& i : wall) {
                expected.emplace_back(*EpochSecondsOfOleDate(i.start),
                                      *EpochSecondsOfOleDate(i.end));
            }
            std::vector<InstantInterval> instants;
            set.GetWorkingIntervals(1, Instant(a), Instant(b), instants);
            EXPECT_EQ(IntervalsOf(instants), expected);
            const std::int64_t work = 1 + static_cast<std::int64_t>(rng() % (40 * kHour));
            auto wallAnswer = [](const COleDateTime& t) {
                return t.GetStatus() == COleDateTime::valid
                           ? std::optional<std::int64_t>(*EpochSecondsOfOleDate(t))
                           : std::nullopt;
            };
            for (const std::int64_t w : {work, -work}) {
                EXPECT_EQ(Text(set.AddWorkingTime(1, Instant(a), seconds{w})),
                          Text(wallAnswer(set.AddWorkingTime(
                              1, wa, COleDateTimeSpan(static_cast<double>(w) / kDay)))));
            }
            EXPECT_EQ(Text(set.NextWorkingMoment(1, Instant(a))),
                      Text(wallAnswer(set.NextWorkingMoment(1, wa))));
            EXPECT_EQ(Text(set.PreviousWorkingMoment(1, Instant(a))),
                      Text(wallAnswer(set.PreviousWorkingMoment(1, wa))));
            EXPECT_EQ(set.IsWorkingMoment(1, Instant(a)), set.IsWorkingMoment(1, wa));
        }
    }
}

}  // namespace

}  // namespace workcal
