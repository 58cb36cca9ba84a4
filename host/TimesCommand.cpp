// workcal times: the working intervals of a calendar between two moments.
#include "host/Commands.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>
#include <vector>

#include "host/Options.h"
#include "host/Session.h"
#include "host/TextOutput.h"
#include "platform/IsoTime.h"

namespace {

using Intervals = std::vector<std::pair<COleDateTime, COleDateTime>>;

// The length of the time the intervals cover, in days, each moment counted once.
double CoveredDays(Intervals intervals) {
    std::sort(intervals.begin(), intervals.end(), [](const auto& a, const auto& b) {
        return ToContinuousDays(a.first.m_dt) < ToContinuousDays(b.first.m_dt);
    });
    double covered = 0.0;
    double reached = -1e300;  // the end of what is counted so far
    for (const auto& [start, end] : intervals) {
        const double s = std::max(ToContinuousDays(start.m_dt), reached);
        const double e = ToContinuousDays(end.m_dt);
        if (e > s) {
            covered += e - s;
            reached = e;
        }
    }
    return covered;
}

int Run(const Arguments& args) {
    Options options(args, {"from", "to", "format"}, {});
    options.ExpectPositional({"DB", "CALENDAR"});
    const std::string db = options.Positional()[0];
    const std::string fromText = options.Required("from");
    const std::string toText = options.Required("to");
    const std::string format = options.Value("format").value_or("text");
    if (format != "text" && format != "csv" && format != "json") {
        UsageError("--format is text, csv or json, not \"" + Echoed(format) + "\"");
    }
    const auto from = ParseIsoMoment(fromText);
    const auto to = ParseIsoMoment(toText);
    if (!from) {
        UsageError("--from \"" + Echoed(fromText) +
                   "\" is not a date like 2026-03-02 or 2026-03-02T08:00");
    }
    if (!to) {
        UsageError("--to \"" + Echoed(toText) +
                   "\" is not a date like 2026-03-02 or 2026-03-02T08:00");
    }
    if (*to < *from) {
        UsageError("--to " + toText + " is before --from " + fromText);
    }
    auto database = OpenExisting(db);
    CFacilityCalendar set(database.get());
    LoadCalendars(*database, set, db);
    const int id = ResolveCalendar(set, options.Positional()[1], db);

    List<COleDateTime> times;
    set.GetCalendarTimeList(id, *from, *to, times);
    Intervals intervals;
    for (auto* n = times.Head(); n != nullptr && n->m_next != nullptr; n = n->m_next->m_next) {
        intervals.emplace_back(n->m_value, n->m_next->m_value);
    }

    if (format == "csv") {
        std::printf("start,end\n");
        for (const auto& [start, end] : intervals) {
            std::printf("%s,%s\n", IsoMoment(start).c_str(), IsoMoment(end).c_str());
        }
        return 0;
    }
    if (format == "json") {
        std::printf("[");
        for (size_t i = 0; i < intervals.size(); ++i) {
            std::printf("%s\n  {\"start\": %s, \"end\": %s}", i > 0 ? "," : "",
                        JsonString(IsoMoment(intervals[i].first)).c_str(),
                        JsonString(IsoMoment(intervals[i].second)).c_str());
        }
        std::printf("%s]\n", intervals.empty() ? "" : "\n");
        return 0;
    }
    for (const auto& [start, end] : intervals) {
        const long long seconds = std::llround(
            (ToContinuousDays(end.m_dt) - ToContinuousDays(start.m_dt)) * kSecondsPerDay);
        const std::string endText =
            IsoDate(end) == IsoDate(start)
                ? ClockTime(end)
                : Text(end.Format(L"%a ")) + IsoDate(end) + " " + ClockTime(end);
        std::printf("%s %s %s - %-20s %3lld:%02lld\n", Text(start.Format(L"%a")).c_str(),
                    IsoDate(start).c_str(), ClockTime(start).c_str(), endText.c_str(),
                    seconds / 3600, seconds / 60 % 60);
    }
    // Stored shifts may overlap: the total counts every moment once.
    const long long totalSeconds = std::llround(CoveredDays(intervals) * kSecondsPerDay);
    std::printf("Total %lld:%02lld in %zu interval%s\n", totalSeconds / 3600,
                totalSeconds / 60 % 60, intervals.size(), intervals.size() == 1 ? "" : "s");
    return 0;
}

}  // namespace

const Command kTimesCommand = {
    "times", "DB CALENDAR --from T --to T [--format text|csv|json]",
    "the working intervals of a calendar between two moments",
    "T is a local time in ISO 8601: 2026-03-02, 2026-03-02T08:00 or 2026-03-02T08:00:30;\n"
    "T24:00 is the end of the day.\n\n"
    "  --format text   one interval a line with its duration, and the total (default)\n"
    "  --format csv    a header start,end and one interval a line\n"
    "  --format json   an array of {\"start\": ..., \"end\": ...}\n",
    Run};
