// A calendar set driven by a random sequence of operations (add, delete, revive, copy, weekly
// shifts, exception ranges, copying the whole set) and checked after every step against a naive
// model: plain maps of each calendar's weekly lists and exception dates, with the working-time
// list recomputed day by day from them in whole seconds. Shift times lie on a grid of 0.4
// seconds, so that no two are exactly half a second apart (where equality turns) and none is
// exactly half a second past a whole second (where rounding turns).
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "fuzz/FuzzInput.h"
#include "platform/DateConstants.h"
#include "platform/OleAuto.h"
#include "platform/String.h"
#include "service/Calendar.h"

namespace workcal {

namespace {

// The two constants must agree: 86400 s / 0.4 s = 216000 steps in a day and 60 s / 0.4 s = 150 in
// a minute, so an hour is 9000 steps.
constexpr int kQuantaPerDay = 216000;  // 0.4 s each
constexpr int kQuantaPerMinute = 150;

// A time of day as the model holds it.
struct Time {
    COleDateTime::DateTimeStatus status;
    // Kept for null and invalid times too, because SameTime compares the day count whatever the
    // status.
    int quanta;  // after 00:00, [0, kQuantaPerDay)
};
struct Shift {
    Time start, end;
};
using Shifts = std::vector<Shift>;

// Deleting a calendar only clears `live`. Its lists stay in the map, so adding the same id again
// brings them back, until copying the whole set erases the entry.
struct ModelCalendar {
    bool live = false;
    std::string name;
    Shifts week[7];                             // 0 = Sunday
    // A date mapped to an empty list is a day off; a date that is absent follows the weekly list.
    std::map<std::int64_t, Shifts> exceptions;  // by day number
};

// A moment: whole seconds on the continuous scale from 30 December 1899 00:00, or not valid.
struct Moment {
    // Seconds count only for a valid moment: two null moments are equal whatever they hold.
    COleDateTime::DateTimeStatus status;
    std::int64_t seconds;
    bool operator==(const Moment& o) const {
        return status == o.status && (status != COleDateTime::valid || seconds == o.seconds);
    }
};

// Division rounding down, where C++ rounds toward zero. Second -1 must belong to day -1: -1 /
// 86400 is 0 with a remainder and differing signs, so 1 is taken off. An exact -86400 has no
// remainder and stays at -1.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

bool Equal(const Time& a, const Time& b) {
    if (a.status != b.status) {
        return false;
    }
    // Null times are all equal, an invalid time equals nothing, not even itself, and valid times
    // are equal up to one step apart: 0.4 s is within half a second, 0.8 s is not. The relation is
    // therefore not transitive, and it does not wrap around midnight.
    return a.status == COleDateTime::null ||
           (a.status == COleDateTime::valid && std::abs(a.quanta - b.quanta) <= 1);
}
// Compares position by position, so the order of shifts matters. A list holding an invalid time
// differs even from itself.
bool Equal(const Shifts& a, const Shifts& b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (!Equal(a[i].start, b[i].start) || !Equal(a[i].end, b[i].end)) {
            return false;
        }
    }
    return true;
}
// True for 00:00:00 and, through the tolerance of Equal, for 00:00:00.4 as well.
bool IsMidnight(const Time& t) {
    return Equal(t, Time{COleDateTime::valid, 0});
}
// The time of day to the nearest second (never a tie on the grid): [0, 86400].
int RoundedSeconds(const Time& t) {
    // Integer tenths keep the rounding exact. Step 4 is 16 tenths, which gives 1 + 1 = 2 seconds;
    // the last step, 215999, is 863996 tenths and gives 86400, a value callers must handle. The
    // last digit is always even, so it is never 5.
    const int tenths = t.quanta * 4;
    return tenths / 10 + (tenths % 10 > 5 ? 1 : 0);
}

COleDateTime OleTime(const Time& t) {
    COleDateTime value(t.quanta / static_cast<double>(kQuantaPerDay));
    // The status is set after the value, so a null or invalid time still carries its day fraction.
    value.SetStatus(t.status);
    return value;
}
COleDateTime OleDay(std::int64_t day) {
    return COleDateTime(static_cast<double>(day));
}
COleDateTime OleMoment(const Moment& m) {
    // Rounding down keeps `second` in 0..86399 before the epoch too: -1 splits into day -1 and
    // 23:59:59.
    const std::int64_t day = FloorDiv(m.seconds, kSecondsPerDay);
    const int second = static_cast<int>(m.seconds - day * kSecondsPerDay);
    COleDateTime value(OleDateFromParts(day, second / 3600, second / 60 % 60, second % 60));
    value.SetStatus(m.status);
    return value;
}
Moment MomentOf(const COleDateTime& value) {
    Moment m{value.GetStatus(), 0};
    if (m.status == COleDateTime::valid) {
        std::int64_t day = 0;
        int second = 0;
        FUZZ_CHECK(SplitOleDate(value.m_dt, &day, &second), "a listed moment is in range");
        m.seconds = day * kSecondsPerDay + second;
    }
    return m;
}

class Model {
public:
    std::map<int, ModelCalendar> calendars;
    // Either the id of a live calendar or -1 when there is none; the operations below keep it so.
    int current = -1;

    bool Live(int id) const {
        auto it = calendars.find(id);
        return it != calendars.end() && it->second.live;
    }
    int SmallestLive() const {
        // The map is ordered by id, so the first live entry has the smallest id.
        for (const auto& [id, c] : calendars) {
            if (c.live) {
                return id;
            }
        }
        return -1;
    }

    // The working-time list, as the service's rules give it, one visited day at a time.
    void TimeList(int id, const Moment& from, const Moment& to, std::vector<Moment>* out) const {
        // An id that is not live counts as working without a break: both ends are appended as they
        // are, even null ones. This test must come before the validity test, which appends
        // nothing.
        if (!Live(id)) {
            out->push_back(from);
            out->push_back(to);
            return;
        }
        if (from.status != COleDateTime::valid || to.status != COleDateTime::valid) {
            return;
        }
        const ModelCalendar& c = calendars.at(id);
        std::int64_t day = FloorDiv(from.seconds, kSecondsPerDay);
        // The first day is visited when `from` is not after `to`, every later one when its
        // 00:00:01 is not after `to`.
        for (bool first = true;
             first ? from.seconds <= to.seconds : day * kSecondsPerDay + 1 <= to.seconds;
             first = false, ++day) {
            auto exception = c.exceptions.find(day);
            // Adding 7 keeps the sum positive for negative days. Day 0 gives 13 % 7 = 6, Saturday;
            // day 1 gives 0, Sunday; day -1 gives 12 % 7 = 5, Friday.
            const int weekday = static_cast<int>(((day % 7) + 7 + 6) % 7);  // day 0: Saturday
            // An exception replaces the weekly list of its date entirely, and an empty one leaves
            // the day without work.
            const Shifts& shifts =
                exception != c.exceptions.end() ? exception->second : c.week[weekday];
            for (const Shift& s : shifts) {
                if (s.start.status != COleDateTime::valid || s.end.status != COleDateTime::valid) {
                    continue;
                }
                // A start that rounds up to 24:00 (23:59:59.6 or later) is the end of the day:
                // the shift contributes nothing.
                if (RoundedSeconds(s.start) == kSecondsPerDay) {
                    continue;
                }
                const std::int64_t base = day * kSecondsPerDay;
                std::int64_t start = base + RoundedSeconds(s.start);
                // An end that rounds up to 24:00 reads as 00:00 of its own date.
                const std::int64_t endDay = IsMidnight(s.end) ? base + kSecondsPerDay : base;
                std::int64_t end = endDay + RoundedSeconds(s.end) % kSecondsPerDay;
                if (start > to.seconds || end < from.seconds) {
                    continue;
                }
                start = std::max(start, from.seconds);
                end = std::min(end, to.seconds);
                // Reversed shifts and those that merely touch the window end here. It has to
                // precede the join below, which would otherwise remove an entry for an interval
                // that adds no time.
                if (start >= end) {
                    continue;
                }
                // A shift that starts where the list ends extends the last interval: 8:00-12:00
                // and 12:00-17:00 become 8:00-17:00. This also applies to an entry the caller put
                // in beforehand. Shifts are taken in stored order, so overlapping ones are not
                // merged.
                if (!out->empty() && out->back() == Moment{COleDateTime::valid, start}) {
                    out->pop_back();
                } else {
                    out->push_back({COleDateTime::valid, start});
                }
                out->push_back({COleDateTime::valid, end});
            }
        }
    }
};

// The low four bits of one byte choose the status (one in sixteen null, one in sixteen invalid)
// and the next two bits choose the kind of time. Exhausted input reads as zero and so gives a null
// time.
Time TimeFrom(FuzzInput& in) {
    const std::uint8_t kind = in.Byte();
    Time t{COleDateTime::valid, 0};
    if (kind % 16 == 0) {
        t.status = COleDateTime::null;
    } else if (kind % 16 == 1) {
        t.status = COleDateTime::invalid;
    }
    switch ((kind >> 4) % 4) {
        case 0:  // midnight, the most common end
            break;
        case 1:
            t.quanta = static_cast<int>(in.Between(0, 23)) * 60 * kQuantaPerMinute;
            break;
        case 2:
            t.quanta = static_cast<int>(in.Between(0, 1439)) * kQuantaPerMinute;
            break;
        default:
            t.quanta = static_cast<int>(in.Between(0, kQuantaPerDay - 1));
    }
    return t;
}

// A moment up to two weeks after `origin` (or a day before it), in whole seconds, sometimes at
// 00:00, rarely null.
Moment MomentFrom(FuzzInput& in, std::int64_t origin, bool wholeDay) {
    if (in.Byte() % 32 == 0) {
        return {COleDateTime::null, 0};
    }
    std::int64_t seconds = origin + in.Between(-kSecondsPerDay, 14 * kSecondsPerDay);
    if (wholeDay) {
        // Rounding down, not toward zero, so that moments before the epoch also land on 00:00 of
        // their own day.
        seconds = FloorDiv(seconds, kSecondsPerDay) * kSecondsPerDay;
    }
    return {COleDateTime::valid, seconds};
}

void CheckListing(CCalendar& set, const Model& model) {
    FUZZ_CHECK(set.GetCurrentCalendar() == model.current, "the current calendar");
    Array<int> ids;
    Array<CString> names;
    set.GetCalendarIds(ids, names);
    int live = 0;
    for (const auto& [id, c] : model.calendars) {
        if (!c.live) {
            continue;
        }
        // `live` doubles as the index of the next expected id. The count is tested first so that a
        // listing that is too short fails the check before it is indexed.
        FUZZ_CHECK(live < ids.GetCount() && ids[live] == id, "the ids, in ascending order");
        FUZZ_CHECK(Utf8FromCString(names[live]) == c.name, "the names, by id");
        ++live;
    }
    FUZZ_CHECK(ids.GetCount() == live && set.GetNumCalendars() == live, "the live calendars");
}

bool SameTime(const COleDateTime& got, const Time& t) {
    // The day counts are compared exactly, not with the tolerance of Equal: the calendar must give
    // back the very value that OleTime passed in.
    return got.GetStatus() == t.status && got.m_dt == OleTime(t).m_dt;
}

void CheckCalendar(CCalendar& set, const Model& model, int id) {
    const ModelCalendar& c = model.calendars.at(id);
    for (int weekday = 0; weekday < 7; ++weekday) {
        Array<COleDateTime> starts, ends;
        // The model counts weekdays from 0, the enumeration from 1, hence the + 1.
        set.GetCalendarShifts(id, static_cast<DataCalendar::WeekDay>(weekday + 1), starts, ends);
        FUZZ_CHECK(starts.GetCount() == static_cast<int>(c.week[weekday].size()) &&
                       ends.GetCount() == starts.GetCount(),
                   "the weekly shifts");
        for (int i = 0; i < starts.GetCount(); ++i) {
            FUZZ_CHECK(SameTime(starts[i], c.week[weekday][static_cast<std::size_t>(i)].start) &&
                           SameTime(ends[i], c.week[weekday][static_cast<std::size_t>(i)].end),
                       "the weekly shifts, in order");
        }
    }
    // Runs of consecutive dates with lists equal to the run's first.
    std::vector<std::pair<std::int64_t, std::int64_t>> runs;
    const Shifts* runShifts = nullptr;
    for (const auto& [day, shifts] : c.exceptions) {
        // Each date is compared with the first of its run, not with its neighbour, and since Equal
        // is not transitive this matters: starts at steps 100, 101 and 102 on three successive
        // dates give two runs, as 102 is two steps from 100. The null test comes first because
        // `runs` is still empty then.
        if (runShifts == nullptr || day > runs.back().second + 1 || !Equal(shifts, *runShifts)) {
            runs.emplace_back(day, day);
            runShifts = &shifts;
        } else {
            runs.back().second = day;
        }
    }
    Array<COleDateTime> fromDates, toDates;
    set.GetCalendarExceptionDates(id, fromDates, toDates);
    FUZZ_CHECK(fromDates.GetCount() == static_cast<int>(runs.size()) &&
                   toDates.GetCount() == fromDates.GetCount(),
               "the exception ranges");
    for (int k = 0; k < fromDates.GetCount(); ++k) {
        FUZZ_CHECK(
            fromDates[k].m_dt == static_cast<double>(runs[static_cast<std::size_t>(k)].first) &&
                toDates[k].m_dt == static_cast<double>(runs[static_cast<std::size_t>(k)].second),
            "the exception ranges' dates");
    }
    for (const auto& [day, shifts] : c.exceptions) {
        // Starts as true so that a date without shifts passes only if the call sets it to false.
        bool working = true;
        Array<COleDateTime> fromTimes, toTimes;
        set.GetCalendarExceptionTimes(id, working, OleDay(day), fromTimes, toTimes);
        FUZZ_CHECK(
            working == !shifts.empty() && fromTimes.GetCount() == static_cast<int>(shifts.size()),
            "an exception date's shifts");
        for (int i = 0; i < fromTimes.GetCount(); ++i) {
            FUZZ_CHECK(SameTime(fromTimes[i], shifts[static_cast<std::size_t>(i)].start) &&
                           SameTime(toTimes[i], shifts[static_cast<std::size_t>(i)].end),
                       "an exception date's shifts, in order");
        }
    }
}

}  // namespace

}  // namespace workcal

using namespace workcal;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput in(data, size);
    // Around now, or across the epoch, where day counts turn negative.
    const std::int64_t baseDay = in.Bit() ? -10 : 46000 + in.Between(0, 400);
    auto set = std::make_unique<CCalendar>();
    Model model;
    int names = 0;
    // Input is tested only between steps. A step that runs out of bytes midway finishes on zeros
    // and is still checked.
    for (int step = 0; step < 64 && !in.Empty(); ++step) {
        const int op = in.Byte() % 8;
        const int id = static_cast<int>(in.Between(0, 5));  // 5 is never added
        switch (op) {
            case 0: {
                if (id == 5) {
                    break;
                }
                // The running number makes every name new, so adding an id again must also replace
                // its name.
                const std::string name = "c" + std::to_string(id) + "." + std::to_string(++names);
                set->AddNewCalendar(id, CStringFromUtf8(name), in.Bit());
                // Finds a deleted or live entry as well as creating one: the lists already there
                // are kept, and only the name and the live state change.
                ModelCalendar& c = model.calendars[id];
                c.live = true;
                c.name = name;
                model.current = id;
                break;
            }
            case 1:
                // Called for unknown and already deleted ids too, which must change nothing.
                set->DeleteCalendar(id);
                if (model.Live(id)) {
                    model.calendars[id].live = false;
                }
                if (id == model.current) {
                    // Evaluated after `live` was cleared, so the deleted calendar cannot be chosen
                    // again; gives -1 when it was the last.
                    model.current = model.SmallestLive();
                }
                break;
            case 2:
                if (model.Live(id)) {
                    set->SetCurrentCalendar(id);
                    model.current = id;
                }
                break;
            case 3: {
                const int weekday = static_cast<int>(in.Between(0, 6));
                // Separate statements fix the order in which the two times take their bytes. They
                // are read before the live test, so the bytes used do not depend on the calendar's
                // state.
                const Time start = TimeFrom(in);
                const Time end = TimeFrom(in);
                if (model.Live(id)) {
                    set->SetCalendarShift(id, static_cast<DataCalendar::WeekDay>(weekday + 1),
                                          OleTime(start), OleTime(end));
                    model.calendars[id].week[weekday].push_back({start, end});
                }
                break;
            }
            case 4: {
                const std::int64_t first = baseDay + in.Between(0, 20);
                // One below `first` is possible: an empty range, which must add no exception at
                // all.
                const std::int64_t last = first + in.Between(-1, 6);
                const Time start = TimeFrom(in);
                const Time end = TimeFrom(in);
                if (model.Live(id)) {
                    set->SetCalendarException(id, OleDay(first), OleDay(last), OleTime(start),
                                              OleTime(end));
                    for (std::int64_t day = first; day <= last; ++day) {
                        // The entry is created even when no shift follows. Equal times, two null
                        // ones included, thus make a new date a day off, while a date that already
                        // has shifts keeps them. Two invalid times are not equal and are stored as
                        // a shift.
                        Shifts& shifts = model.calendars[id].exceptions[day];
                        if (!Equal(start, end)) {
                            shifts.push_back({start, end});
                        }
                    }
                }
                break;
            }
            case 5: {
                const int source = static_cast<int>(in.Between(0, 5));
                set->CopyCalendar(id, source);
                if (model.Live(id) && model.Live(source)) {
                    ModelCalendar& target = model.calendars[id];
                    // Taken by value, so copying a calendar onto itself is harmless. Lists are
                    // replaced, not merged, and the target keeps its name.
                    const ModelCalendar from = model.calendars[source];
                    std::copy(std::begin(from.week), std::end(from.week), std::begin(target.week));
                    target.exceptions = from.exceptions;
                }
                break;
            }
            case 6: {
                // A copy of the set holds the live calendars only: deleted ones do not revive.
                auto copy = std::make_unique<CCalendar>(*set);
                // Destroys the original, so the remaining steps run on the copy alone and would
                // expose anything it still shared with the old set.
                set = std::move(copy);
                std::erase_if(model.calendars,
                              [](const auto& entry) { return !entry.second.live; });
                break;
            }
            default: {
                const bool wholeDays = in.Bit();
                const Moment from = MomentFrom(in, baseDay * kSecondsPerDay, wholeDays);
                const Moment to = MomentFrom(in, from.seconds, wholeDays);
                List<COleDateTime> times;
                std::vector<Moment> expected;
                if (in.Bit() && from.status == COleDateTime::valid) {
                    // The caller's list may end where the first interval starts.
                    const Moment last{COleDateTime::valid, from.seconds - in.Between(0, 1) * 3600};
                    times.AddTail(OleMoment(last));
                    expected.push_back(last);
                }
                model.TimeList(id, from, to, &expected);
                set->GetCalendarTimeList(id, OleMoment(from), OleMoment(to), times);
                std::vector<Moment> got;
                for (auto* n = times.Head(); n != nullptr; n = n->m_next) {
                    got.push_back(MomentOf(n->m_value));
                }
                FUZZ_CHECK(got == expected, "the working-time list matches the per-day model");
            }
        }
        // Runs after every step, including those that did nothing, and over all live calendars, so
        // a change that leaks into another calendar is caught at once. The lists of a deleted
        // calendar are compared only once it is live again.
        CheckListing(*set, model);
        for (const auto& [cid, c] : model.calendars) {
            if (c.live) {
                CheckCalendar(*set, model, cid);
            }
        }
    }
    return 0;
}
