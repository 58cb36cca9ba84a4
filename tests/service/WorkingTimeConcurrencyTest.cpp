// The scheduling queries run side by side on one set that nobody changes, while the index of
// each calendar is still to be built: every thread gets the answers a lone thread gets. Built as
// a program of its own so that CI runs it under ThreadSanitizer without the rest.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <optional>
#include <random>
#include <thread>
#include <vector>

#include "service/Calendar.h"
#include "service/Crew.h"
#include "support/CalendarFixtures.h"
#include "support/WorkingTimeReference.h"

namespace workcal {

namespace {

// What `ask` answers in each of eight threads that start together and ask three times each.
template <typename Ask>
auto AnswersOfThreadsAtOnce(Ask ask) {
    constexpr int kThreads = 8;
    std::atomic<int> ready{0};
    std::vector<decltype(ask())> got(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            ready.fetch_add(1);
            while (ready.load() < kThreads) {
            }
            for (int round = 0; round < 3; ++round) {
                got[static_cast<size_t>(t)] = ask();
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    return got;
}

struct Answers {
    std::vector<double> values;
    bool operator==(const Answers& other) const { return values == other.values; }
};

struct Question {
    int calendar;
    COleDateTime from, to;
    double work;  // days
};

Answers Ask(const CCalendar& set, const std::vector<Question>& questions) {
    Answers a;
    std::vector<WorkingInterval> intervals;
    for (const Question& q : questions) {
        a.values.push_back(set.GetWorkingTime(q.calendar, q.from, q.to).m_span);
        a.values.push_back(set.AddWorkingTime(q.calendar, q.from, COleDateTimeSpan(q.work)).m_dt);
        a.values.push_back(set.AddWorkingTime(q.calendar, q.to, COleDateTimeSpan(-q.work)).m_dt);
        a.values.push_back(set.NextWorkingMoment(q.calendar, q.from).m_dt);
        a.values.push_back(set.PreviousWorkingMoment(q.calendar, q.to).m_dt);
        a.values.push_back(set.IsWorkingMoment(q.calendar, q.from) ? 1.0 : 0.0);
        set.GetWorkingIntervals(q.calendar, q.from, q.to, intervals);
        a.values.push_back(static_cast<double>(intervals.size()));
    }
    return a;
}

TEST(WorkingTimeConcurrency, ThreadsThatAskAtOnceGetTheAnswersOfOne) {
    CCalendar set;
    std::mt19937 rng(7);
    for (int id = 1; id <= 6; ++id) {
        set.AddNewCalendar(id, L"Random", false);
        WorkingTimeReference model;
        model.RandomizeWeek(rng, set, id);
        model.RandomizeExceptions(rng, set, id, 46000);
    }
    std::vector<Question> questions;
    for (int i = 0; i < 60; ++i) {
        const double from = 46000 + static_cast<double>(rng() % 100000) / 1000.0;
        questions.push_back({1 + i % 7, COleDateTime(from),
                             COleDateTime(from + static_cast<double>(rng() % 30000) / 1000.0),
                             static_cast<double>(rng() % 5000) / 1000.0});
    }
    const CCalendar alone(set);  // a copy has an index of its own
    const Answers expected = Ask(alone, questions);

    set.MarkCalendarsChanged();  // every index is built by the first thread that needs it
    const CCalendar& shared = set;
    const std::vector<Answers> got = AnswersOfThreadsAtOnce([&] { return Ask(shared, questions); });
    for (size_t t = 0; t < got.size(); ++t) {
        EXPECT_TRUE(got[t] == expected) << "thread " << t;
    }
}

// The queries in instants on zoned calendars likewise, the indexes of the common years and of
// the whole range (asked for by far instants) built by whichever thread needs them first.
struct InstantQuestion {
    int calendar;
    std::int64_t from, to, work;  // seconds
};

std::vector<std::int64_t> AskInInstants(const CCalendar& set,
                                        const std::vector<InstantQuestion>& questions) {
    using std::chrono::seconds;
    using std::chrono::sys_seconds;
    std::vector<std::int64_t> a;
    std::vector<InstantInterval> intervals;
    auto count = [](const std::optional<sys_seconds>& t) {
        return t ? t->time_since_epoch().count() : -1;
    };
    for (const InstantQuestion& q : questions) {
        const sys_seconds from{seconds{q.from}};
        const sys_seconds to{seconds{q.to}};
        a.push_back(set.GetWorkingTime(q.calendar, from, to).count());
        a.push_back(count(set.AddWorkingTime(q.calendar, from, seconds{q.work})));
        a.push_back(count(set.AddWorkingTime(q.calendar, to, seconds{-q.work})));
        a.push_back(count(set.NextWorkingMoment(q.calendar, from)));
        a.push_back(count(set.PreviousWorkingMoment(q.calendar, to)));
        a.push_back(set.IsWorkingMoment(q.calendar, from) ? 1 : 0);
        set.GetWorkingIntervals(q.calendar, from, to, intervals);
        a.push_back(static_cast<std::int64_t>(intervals.size()));
    }
    return a;
}

TEST(WorkingTimeConcurrency, ThreadsThatAskInInstantsAtOnceGetTheAnswersOfOne) {
    CCalendar set;
    std::mt19937 rng(11);
    const char* zones[] = {"Europe/Berlin", "America/New_York", "Australia/Lord_Howe", "",
                           "Pacific/Apia",  "Africa/Casablanca"};
    for (int id = 1; id <= 6; ++id) {
        set.AddNewCalendar(id, L"Random", false);
        WorkingTimeReference model;
        model.RandomizeWeek(rng, set, id);
        model.RandomizeExceptions(rng, set, id, 46000);
        ASSERT_TRUE(set.SetCalendarTimeZone(id, zones[id - 1]));
    }
    std::vector<InstantQuestion> questions;
    for (int i = 0; i < 60; ++i) {
        // Mostly 2026-2029, some in the 2400s.
        const std::int64_t base = i % 5 == 0 ? 13600000000 : 1767225600;
        const std::int64_t from = base + static_cast<std::int64_t>(rng() % 100000000);
        questions.push_back({1 + i % 7, from, from + static_cast<std::int64_t>(rng() % 3000000),
                             static_cast<std::int64_t>(rng() % 500000)});
    }
    const CCalendar alone(set);
    const std::vector<std::int64_t> expected = AskInInstants(alone, questions);

    set.MarkCalendarsChanged();
    const CCalendar& shared = set;
    const std::vector<std::vector<std::int64_t>> got =
        AnswersOfThreadsAtOnce([&] { return AskInInstants(shared, questions); });
    for (size_t t = 0; t < got.size(); ++t) {
        EXPECT_EQ(got[t], expected) << "thread " << t;
    }
}

// One crew asked from several threads at once: the working time it keeps is grown, and started
// afresh elsewhere, by whichever thread needs more, while others read what it kept before.
Answers AskCrew(const CCrew& crew, const std::vector<Question>& questions) {
    Answers a;
    std::vector<WorkingInterval> intervals;
    for (const Question& q : questions) {
        a.values.push_back(crew.GetWorkingTime(q.from, q.to).m_span);
        a.values.push_back(crew.AddWorkingTime(q.from, COleDateTimeSpan(q.work)).m_dt);
        a.values.push_back(crew.AddWorkingTime(q.to, COleDateTimeSpan(-q.work)).m_dt);
        a.values.push_back(crew.NextWorkingMoment(q.from).m_dt);
        a.values.push_back(crew.PreviousWorkingMoment(q.to).m_dt);
        a.values.push_back(crew.IsWorkingMoment(q.from) ? 1.0 : 0.0);
        crew.GetWorkingIntervals(q.from, q.to, intervals);
        a.values.push_back(static_cast<double>(intervals.size()));
    }
    return a;
}

TEST(WorkingTimeConcurrency, ThreadsThatAskOneCrewAtOnceGetTheAnswersOfOne) {
    CCalendar set;
    std::mt19937 rng(11);
    for (int id = 1; id <= 4; ++id) {
        set.AddNewCalendar(id, L"Random", false);
        WorkingTimeReference model;
        model.RandomizeWeek(rng, set, id);
        model.RandomizeExceptions(rng, set, id, 46000);
    }
    std::vector<Question> questions;
    for (int i = 0; i < 40; ++i) {
        // Near each other, and years apart.
        const double from =
            (i % 4 == 0 ? 20000 : 46000) + static_cast<double>(rng() % 400000) / 1000.0;
        questions.push_back({0, COleDateTime(from),
                             COleDateTime(from + static_cast<double>(rng() % 60000) / 1000.0),
                             static_cast<double>(rng() % 8000) / 1000.0});
    }
    const std::vector<int> ids = {1, 2, 3, 4};
    const Answers expected = AskCrew(CCrew(set, ids, 2), questions);

    const CCrew shared(set, ids, 2);
    constexpr int kThreads = 8;
    std::atomic<int> ready{0};
    std::vector<Answers> got(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            ready.fetch_add(1);
            while (ready.load() < kThreads) {
            }
            // Each thread in another order, so that they grow what is kept in other ways.
            std::vector<Question> mine = questions;
            std::rotate(mine.begin(), mine.begin() + 5 * t, mine.end());
            const Answers a = AskCrew(shared, mine);
            Answers back;
            const size_t per = a.values.size() / mine.size();
            back.values.resize(a.values.size());
            for (size_t q = 0; q < mine.size(); ++q) {
                const size_t original = (q + 5 * static_cast<size_t>(t)) % mine.size();
                std::copy_n(a.values.begin() + static_cast<std::ptrdiff_t>(q * per), per,
                            back.values.begin() + static_cast<std::ptrdiff_t>(original * per));
            }
            got[static_cast<size_t>(t)] = back;
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    for (int t = 0; t < kThreads; ++t) {
        EXPECT_TRUE(got[static_cast<size_t>(t)] == expected) << "thread " << t;
    }
}

}  // namespace

}  // namespace workcal
