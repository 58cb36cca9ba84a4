// The working time of a calendar, minute by minute: the obvious model that the working-time
// queries are checked against. Shift lists hold whole minutes; a model and a CCalendar are built
// side by side from random weeks and exceptions.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "platform/OleAuto.h"
#include "service/Calendar.h"
#include "support/Printers.h"
#include "support/Times.h"

namespace workcal {

inline constexpr int kMinutesPerDay = 1440;

struct MinuteShift {
    int start;  // minutes after 00:00
    int end;    // minutes after 00:00; 1440 is midnight, stored as 00:00
};
using MinuteList = std::vector<MinuteShift>;

inline std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

// Minute m since the epoch as a date value, built as the platform builds one from fields.
inline COleDateTime MomentOfMinute(std::int64_t m) {
    std::int64_t day = FloorDiv(m, kMinutesPerDay);
    int minuteOfDay = static_cast<int>(m - day * kMinutesPerDay);
    return COleDateTime(OleDateFromParts(day, minuteOfDay / 60, minuteOfDay % 60, 0));
}

inline std::int64_t MinuteOfMoment(const COleDateTime& t) {
    std::int64_t day = 0;
    int second = 0;
    EXPECT_TRUE(SplitOleDate(t.m_dt, &day, &second));
    EXPECT_EQ(second % 60, 0);
    return day * kMinutesPerDay + second / 60;
}

inline COleDateTime TimeOfMinute(int minute) {
    return At((minute % kMinutesPerDay) / 60, minute % 60);
}

// A valid list of up to five shifts: in order, each starting after the previous one ends,
// possibly zero-length, possibly the last ending at midnight.
inline MinuteList RandomList(std::mt19937& rng) {
    MinuteList list;
    int count = static_cast<int>(rng() % 6);
    int cursor = 0;
    for (int i = 0; i < count && cursor < kMinutesPerDay; ++i) {
        int start = cursor + static_cast<int>(rng() % 240);
        if (start >= kMinutesPerDay) {
            break;
        }
        int end = std::min(kMinutesPerDay, start + static_cast<int>(rng() % 480));
        if (rng() % 5 == 0) {
            end = kMinutesPerDay;
        } else if (end == 0) {
            end = 1;  // an end at 00:00 reads as midnight, 24:00
        }
        list.push_back({start, end});
        if (end == kMinutesPerDay) {
            break;
        }
        cursor = end + 1 + static_cast<int>(rng() % 30);
    }
    // Often start the day at 00:00, so that midnight shifts of the day before join.
    if (!list.empty() && rng() % 3 == 0) {
        list.front().start = 0;
    }
    return list;
}

inline CMultiWorkShift ShiftsOf(const MinuteList& list) {
    CMultiWorkShift shifts;
    for (const MinuteShift& s : list) {
        shifts.Add(TimeOfMinute(s.start), TimeOfMinute(s.end));
    }
    return shifts;
}

struct WorkingTimeReference {
    MinuteList week[7];                             // 0 = Sunday
    std::map<std::int64_t, MinuteList> exceptions;  // by day number

    const MinuteList& ListOf(std::int64_t day) const {
        auto it = exceptions.find(day);
        if (it != exceptions.end()) {
            return it->second;
        }
        int weekday = static_cast<int>(((day % 7) + 7 + 6) % 7);  // day 0 was a Saturday
        return week[weekday];
    }

    bool Working(std::int64_t minute) const {
        std::int64_t day = FloorDiv(minute, kMinutesPerDay);
        int minuteOfDay = static_cast<int>(minute - day * kMinutesPerDay);
        for (const MinuteShift& s : ListOf(day)) {
            if (s.start <= minuteOfDay && minuteOfDay < s.end) {
                return true;
            }
        }
        return false;
    }

    // The boundaries of the maximal working runs inside [from, to), minute by minute.
    std::vector<std::int64_t> Reference(std::int64_t from, std::int64_t to) const {
        std::vector<std::int64_t> out;
        bool inRun = false;
        for (std::int64_t m = from; m < to; ++m) {
            bool w = Working(m);
            if (w && !inRun) {
                out.push_back(m);
            } else if (!w && inRun) {
                out.push_back(m);
            }
            inRun = w;
        }
        if (inRun) {
            out.push_back(to);
        }
        return out;
    }

    // The working minutes inside [from, to).
    std::int64_t WorkingMinutes(std::int64_t from, std::int64_t to) const {
        std::int64_t n = 0;
        for (std::int64_t m = from; m < to; ++m) {
            n += Working(m) ? 1 : 0;
        }
        return n;
    }

    // Random weekly lists (often repeating the day before, as real weeks do), in the model and
    // in calendar `id` of `set`.
    void RandomizeWeek(std::mt19937& rng, CCalendar& set, int id) {
        for (int k = 0; k < 7; ++k) {
            week[k] = k > 0 && rng() % 3 == 0 ? week[k - 1] : RandomList(rng);
            CMultiWorkShift shifts = ShiftsOf(week[k]);
            CString message;
            ASSERT_TRUE(shifts.IsValid(message)) << Utf8FromCString(message);
            for (const MinuteShift& s : week[k]) {
                set.SetCalendarShift(id, static_cast<DataCalendar::WeekDay>(k + 1),
                                     TimeOfMinute(s.start), TimeOfMinute(s.end));
            }
        }
    }

    // Twelve random exceptions, empty or not, in the 70 days from `baseDay`, likewise.
    void RandomizeExceptions(std::mt19937& rng, CCalendar& set, int id, std::int64_t baseDay) {
        for (int e = 0; e < 12; ++e) {
            std::int64_t day = baseDay + static_cast<int>(rng() % 70);
            MinuteList list = rng() % 3 == 0 ? MinuteList{} : RandomList(rng);
            if (exceptions.count(day)) {
                continue;
            }
            exceptions[day] = list;
            // Set directly, as Apply does: SetCalendarException would take a 00:00-24:00
            // shift, whose two times are equal, for a non-working mark.
            set.Calendar(id).Exception(COleDateTime(static_cast<double>(day))) = ShiftsOf(list);
        }
    }
};

// How many random cases a randomized test runs: WORKCAL_RANDOM_SEEDS, 60 by default.
inline int RandomSeeds() {
    const char* env = std::getenv("WORKCAL_RANDOM_SEEDS");
    return env != nullptr ? std::max(1, std::atoi(env)) : 60;
}

}  // namespace workcal
