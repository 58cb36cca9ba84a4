// The walk of a calendar's working intervals in instants (CZonedIndex::Walk): region by region,
// a block's intervals as found exactly, a run's dates as the wall-clock index gives their spans,
// shifted by the run's offset. All in whole seconds, so a week of a run is the week before it
// moved by 604,800 s, exactly: stretches of dates without an exception go to the sink as runs of
// whole weeks.
#include <algorithm>
#include <limits>

#include "platform/CivilDay.h"
#include "platform/DateConstants.h"
#include "platform/EpochSeconds.h"
#include "service/WorkingTimeIndex.h"
#include "service/ZonedIndex.h"

namespace workcal {

namespace worktime {

namespace {

constexpr std::int64_t kDay = kSecondsPerDay;
constexpr std::int64_t kWeek = InstantRun::kWeek;

std::chrono::sys_seconds Instant(std::int64_t t) {
    return std::chrono::sys_seconds{std::chrono::seconds{t}};
}

class InstantWalk {
public:
    InstantWalk(const CZonedIndex& index, std::int64_t from, std::int64_t to, CInstantSink& sink,
                std::optional<std::int64_t>& lastEnd)
        : m_index(index),
          m_floating(index.Floating()),
          m_from(from),
          m_to(to),
          m_sink(sink),
          m_last(lastEnd) {}

    void Run() {
        const std::vector<CZonedIndex::Region>& regions = m_index.Regions();
        for (size_t k = m_index.RegionOf(m_from); k < regions.size() && regions[k].start < m_to;
             ++k) {
            if (regions[k].block) {
                block(regions[k]);
            } else {
                run(regions[k]);
            }
        }
    }

private:
    // An interval, cut to the period; one that starts where the last one ends extends it.
    void give(std::int64_t start, std::int64_t end) {
        start = std::max(start, m_from);
        end = std::min(end, m_to);
        if (start >= end) {
            return;
        }
        if (m_last && start <= *m_last) {
            if (end > *m_last) {
                m_sink.Extend(Instant(end));
                m_last = end;
            }
            return;
        }
        m_sink.Add(Instant(start), Instant(end));
        m_last = end;
    }

    void block(const CZonedIndex::Region& r) {
        m_index.BlockIntervals(r, m_scratch);
        for (const InstantInterval& i : m_scratch) {
            give(i.start.time_since_epoch().count(), i.end.time_since_epoch().count());
        }
    }

    void giveDate(std::int64_t day, CWorkingTimeIndex::DaySpans spans, std::int32_t offset) {
        const std::int64_t base = EpochSecondsOf(day) - offset;
        for (int i = 0; i < spans.count; ++i) {
            give(base + spans.spans[i].start, base + spans.spans[i].end);
        }
    }

    static int WeekdayOf(std::int64_t day) { return static_cast<int>(civil::WeekdayOf(day)); }

    // The dates of a run that lie in the period: the first and the last may be cut, the others
    // lie wholly inside; stretches of those without an exception go week by week.
    void run(const CZonedIndex::Region& r) {
        const std::int32_t offset = r.offset;
        const std::int64_t first = std::max(r.firstDay, DayNumberOfEpochSeconds(m_from + offset));
        const std::int64_t last = std::min(r.lastDay, DayNumberOfEpochSeconds(m_to - 1 + offset));
        // The dates whose 24:00 is at or before `to` lie wholly inside, but for the first.
        const std::int64_t lastWhole = DayNumberOfEpochSeconds(m_to + offset) - 1;
        const std::vector<std::int64_t>& entries = m_floating.EntryDays();
        auto entry = static_cast<size_t>(std::lower_bound(entries.begin(), entries.end(), first) -
                                         entries.begin());
        std::int64_t day = first;
        while (day <= last) {
            const std::int64_t next =
                entry < entries.size() ? entries[entry] : std::numeric_limits<std::int64_t>::max();
            const bool whole = EpochSecondsOf(day) - offset >= m_from && day <= lastWhole;
            if (day == next) {
                giveDate(day, m_floating.EntrySpans(entry++), offset);
                ++day;
            } else if (!whole) {
                giveDate(day, m_floating.WeekdaySpans(WeekdayOf(day)), offset);
                ++day;
            } else {
                const std::int64_t end = std::min({last, next - 1, lastWhole});
                const std::int64_t weeks = (end - day + 1) / 7;
                if (weeks > 0) {
                    giveWeeks(day, weeks, offset);
                    day += 7 * weeks;
                }
                for (; day <= end; ++day) {
                    giveDate(day, m_floating.WeekdaySpans(WeekdayOf(day)), offset);
                }
            }
        }
    }

    // The seven dates from a date of weekday `first`, in seconds from its 00:00, joined across
    // midnight.
    const std::vector<InstantSpan>& week(int first) {
        std::vector<InstantSpan>& w = m_weeks[first];
        if (!m_placed[first]) {
            for (int j = 0; j < 7; ++j) {
                const CWorkingTimeIndex::DaySpans spans = m_floating.WeekdaySpans((first + j) % 7);
                for (int i = 0; i < spans.count; ++i) {
                    const std::int64_t start = j * kDay + spans.spans[i].start;
                    const std::int64_t end = j * kDay + spans.spans[i].end;
                    if (!w.empty() && w.back().end == start) {
                        w.back().end = end;
                    } else {
                        w.push_back({start, end});
                    }
                }
            }
            m_placed[first] = true;
        }
        return w;
    }

    // `weeks` whole weeks from `day`, none with an exception.
    void giveWeeks(std::int64_t day, std::int64_t weeks, std::int32_t offset) {
        const std::vector<InstantSpan>& p = week(WeekdayOf(day));
        const int n = static_cast<int>(p.size());
        if (n == 0) {
            return;
        }
        const std::int64_t origin = EpochSecondsOf(day) - offset;
        const bool wraps = p.front().start == 0 && p.back().end == kWeek;
        if (!wraps) {
            if (m_last && origin + p.front().start <= *m_last) {
                give(origin + p.front().start, origin + p.front().end);  // extends the last one
                if (n > 1) {
                    m_sink.AddRun({Instant(origin), 1, p.data() + 1, n - 1});
                }
                if (weeks > 1) {
                    m_sink.AddRun({Instant(origin + kWeek), weeks - 1, p.data(), n});
                }
            } else {
                m_sink.AddRun({Instant(origin), weeks, p.data(), n});
            }
            m_last = origin + (weeks - 1) * kWeek + p.back().end;
        } else if (n == 1) {
            give(origin, origin + weeks * kWeek);  // work round the clock: one interval
        } else {
            // Each week's last interval runs into the next week's first: the week from the
            // second interval on, with that joined one as its last.
            give(origin + p.front().start, origin + p.front().end);
            if (weeks > 1) {
                std::vector<InstantSpan>& q = m_wrapped;
                q.assign(p.begin() + 1, p.end());
                q.back().end = kWeek + p.front().end;
                m_sink.AddRun({Instant(origin), weeks - 1, q.data(), n - 1});
            }
            m_sink.AddRun({Instant(origin + (weeks - 1) * kWeek), 1, p.data() + 1, n - 1});
            m_last = origin + weeks * kWeek;
        }
    }

    const CZonedIndex& m_index;
    const CWorkingTimeIndex& m_floating;
    const std::int64_t m_from;
    const std::int64_t m_to;
    CInstantSink& m_sink;
    std::optional<std::int64_t>& m_last;  // the end of the last interval given, if any
    std::vector<InstantInterval> m_scratch;
    std::vector<InstantSpan> m_weeks[7];
    bool m_placed[7] = {};
    std::vector<InstantSpan> m_wrapped;
};

}  // namespace

void CZonedIndex::Walk(std::int64_t from, std::int64_t to, CInstantSink& sink,
                       std::optional<std::int64_t>& lastEnd) const {
    from = std::max(from, CoveredFrom());
    to = std::min(to, CoveredTo());
    if (from >= to) {
        return;
    }
    InstantWalk(*this, from, to, sink, lastEnd).Run();
}

}  // namespace worktime

}  // namespace workcal
