// Calendars in whole seconds and their crews, second by second: the obvious model that the crew
// queries are checked against. A model calendar and a CCalendar are built side by side; the
// model says for every second whether it works, from its own lists alone.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <random>
#include <vector>

#include "service/Calendar.h"
#include "support/Times.h"

namespace workcal {

inline constexpr int kSecondsOfADay = 86400;

struct SecondShift {
    int start;  // seconds after 00:00
    int end;    // 86400 is midnight, stored as 00:00
};
using SecondList = std::vector<SecondShift>;

// A random valid list of up to five shifts: in order, apart, on quarter hours or odd seconds; a
// night's part often (the day's last shift runs to midnight, or its first from 00:00); empty
// days too.
inline SecondList RandomSecondList(std::mt19937& rng) {
    SecondList list;
    if (rng() % 5 == 0) {
        return list;
    }
    auto time = [&rng](int from, int range) {
        const int step = rng() % 4 == 0 ? 1 : 900;
        return from + static_cast<int>(rng() % static_cast<unsigned>(range / step + 1)) * step;
    };
    const int count = 1 + static_cast<int>(rng() % 5);
    int cursor = rng() % 3 == 0 ? 0 : time(0, 6 * 3600);
    for (int i = 0; i < count && cursor < kSecondsOfADay; ++i) {
        const int start = i == 0 ? cursor : time(cursor + 1, 3 * 3600);
        if (start >= kSecondsOfADay) {
            break;
        }
        int end = std::min(kSecondsOfADay, time(start + 1, 8 * 3600));
        if (rng() % 6 == 0) {
            end = kSecondsOfADay;
        }
        list.push_back({start, end});
        cursor = end;
    }
    return list;
}

inline CMultiWorkShift ShiftsOfSeconds(const SecondList& list) {
    CMultiWorkShift shifts;
    for (const SecondShift& s : list) {
        const int end = s.end % kSecondsOfADay;
        shifts.Add(At(s.start / 3600, s.start / 60 % 60, s.start % 60),
                   At(end / 3600, end / 60 % 60, end % 60));
    }
    return shifts;
}

struct SecondCalendar {
    SecondList week[7];                             // 0 = Sunday
    std::map<std::int64_t, SecondList> exceptions;  // by day number

    const SecondList& ListOf(std::int64_t day) const {
        auto it = exceptions.find(day);
        if (it != exceptions.end()) {
            return it->second;
        }
        return week[((day % 7) + 7 + 6) % 7];  // day 0, 30 December 1899, was a Saturday
    }

    // 1 for every second of [from, to) (seconds since 1970-01-01 00:00) that works.
    std::vector<std::uint8_t> Seconds(std::int64_t from, std::int64_t to) const {
        std::vector<std::uint8_t> working(static_cast<size_t>(to - from), 0);
        const std::int64_t epochDay = 25569;
        auto floorDay = [](std::int64_t s) {
            return s / kSecondsOfADay - (s % kSecondsOfADay < 0 ? 1 : 0);
        };
        for (std::int64_t d = floorDay(from); d <= floorDay(to); ++d) {
            const std::int64_t dayStart = d * kSecondsOfADay;
            for (const SecondShift& s : ListOf(d + epochDay)) {
                const std::int64_t a = std::max(from, dayStart + s.start);
                const std::int64_t b = std::min(to, dayStart + s.end);
                for (std::int64_t t = a; t < b; ++t) {
                    working[static_cast<size_t>(t - from)] = 1;
                }
            }
        }
        return working;
    }

    // Calendar `id` of `set` with the same lists.
    void Put(CCalendar& set, int id) const {
        set.AddNewCalendar(id, CString(L"C") + CString(std::to_wstring(id).c_str()), false);
        for (int k = 0; k < 7; ++k) {
            for (const SecondShift& s : week[k]) {
                const int end = s.end % kSecondsOfADay;
                set.SetCalendarShift(id, static_cast<DataCalendar::WeekDay>(k + 1),
                                     At(s.start / 3600, s.start / 60 % 60, s.start % 60),
                                     At(end / 3600, end / 60 % 60, end % 60));
            }
        }
        for (const auto& [day, list] : exceptions) {
            // Set directly, as Apply does (a 00:00-24:00 shift would read as non-working).
            set.Calendar(id).Exception(COleDateTime(static_cast<double>(day))) =
                ShiftsOfSeconds(list);
        }
    }
};

// Random weeks (days often repeating the day before, as real weeks do) and `exceptions`
// exceptions, empty or not, in the `days` days from `firstDay`.
inline SecondCalendar RandomSecondCalendar(std::mt19937& rng, std::int64_t firstDay, int days,
                                           int exceptions) {
    SecondCalendar c;
    for (int k = 0; k < 7; ++k) {
        c.week[k] = k > 0 && rng() % 3 == 0 ? c.week[k - 1] : RandomSecondList(rng);
    }
    for (int e = 0; e < exceptions; ++e) {
        const std::int64_t day =
            firstDay + static_cast<std::int64_t>(rng() % static_cast<unsigned>(days));
        c.exceptions[day] = rng() % 3 == 0 ? SecondList{} : RandomSecondList(rng);
    }
    return c;
}

// How many of `calendars` work at each second of [from, to).
inline std::vector<int> WorkingCounts(const std::vector<SecondCalendar>& calendars,
                                      std::int64_t from, std::int64_t to) {
    std::vector<int> count(static_cast<size_t>(to - from), 0);
    for (const SecondCalendar& c : calendars) {
        const std::vector<std::uint8_t> working = c.Seconds(from, to);
        for (size_t i = 0; i < count.size(); ++i) {
            count[i] += working[i];
        }
    }
    return count;
}

}  // namespace workcal
