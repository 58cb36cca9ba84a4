// What the zoned walk pays per date for its zone, against asking the date library (the zone
// database's own per-call answers), in the same run:
// - the instant of every date's 00:00 over a hundred years (2000 to 2099), what the walk needs
//   per date to place its shifts (the date library answers wrong after 2037): a zone cursor's
//   day offset per date (a comparison or two, FromLocal only for the dates a switch touches),
//   and its runs of regular dates (one lookup per run), against the date library's to_sys per
//   date and against the same loop without a zone;
// - the offset at an instant, hour by hour through a year: the cursor against get_info;
// - local time to instants at random moments: the table's FromLocal (two binary searches)
//   against the library's get_info for a local time;
// - building a table of a hundred years outside the shared common years.
// Zones: Europe/Berlin, America/New_York (two switches a year), Asia/Kolkata (none). Each side
// checks that both give the same answer before the timing starts.
#include <benchmark/benchmark.h>

#include <date/tz.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <random>
#include <vector>

#include "platform/CivilDay.h"
#include "platform/EpochSeconds.h"
#include "platform/TimeZone.h"

namespace workcal {

namespace {

const char* const kZones[] = {"Europe/Berlin", "America/New_York", "Asia/Kolkata"};

const std::int64_t kFirstDay = civil::DayNumberOf(2000, 1, 1);
const std::int64_t kLastDay = civil::DayNumberOf(2099, 12, 31);

std::shared_ptr<const zone::TimeZone> ZoneOf(const benchmark::State& state) {
    auto zone = zone::TimeZone::Locate(kZones[state.range(0)]);
    if (!zone) {
        std::fprintf(stderr, "no zone %s\n", kZones[state.range(0)]);
        std::abort();
    }
    return zone;
}

const date::time_zone* LibraryZoneOf(const benchmark::State& state) {
    return date::locate_zone(kZones[state.range(0)]);
}

void Check(const char* what, std::int64_t got, std::int64_t expected) {
    if (got != expected) {
        std::fprintf(stderr, "%s: %lld, expected %lld\n", what, static_cast<long long>(got),
                     static_cast<long long>(expected));
        std::abort();
    }
}

// The sum of the instants at which each date's 00:00 first shows, as the walk finds a shift's
// start: by the date's one offset, or near a switch by FromLocal.
std::int64_t DayStartsByCursor(const zone::ZoneTable& table, std::int64_t lastDay = kLastDay) {
    zone::ZoneCursor cursor(table);
    std::int64_t sum = 0;
    for (std::int64_t day = kFirstDay; day <= lastDay; ++day) {
        const std::int64_t local = EpochSecondsOf(day);
        if (const std::optional<std::int32_t> offset = cursor.DayOffset(day)) {
            sum += local - *offset;
        } else {
            sum += cursor.FromLocal(local).earliest;
        }
    }
    return sum;
}

// The same, a run of regular dates at a time: one lookup per run (two a year), as a walk that
// places whole weeks does.
std::int64_t DayStartsByRuns(const zone::ZoneTable& table) {
    zone::ZoneCursor cursor(table);
    std::int64_t sum = 0;
    for (std::int64_t day = kFirstDay; day <= kLastDay;) {
        if (const std::optional<zone::DayRun> run = cursor.RunOf(day)) {
            const std::int64_t last = std::min(run->last, kLastDay);
            for (; day <= last; ++day) {
                sum += EpochSecondsOf(day) - run->offset;
            }
        } else {
            sum += cursor.FromLocal(EpochSecondsOf(day)).earliest;
            ++day;
        }
    }
    return sum;
}

std::int64_t DayStartsByDateLibrary(const date::time_zone* zone, std::int64_t lastDay = kLastDay) {
    std::int64_t sum = 0;
    for (std::int64_t day = kFirstDay; day <= lastDay; ++day) {
        const date::local_seconds local{std::chrono::seconds{EpochSecondsOf(day)}};
        sum += zone->to_sys(local, date::choose::earliest).time_since_epoch().count();
    }
    return sum;
}

void BM_DayStartsByCursor(benchmark::State& state) {
    const auto zone = ZoneOf(state);
    const auto table = zone->Table(2000, 2099);
    // Checked up to 2036: past the changes its files store, the library keeps one offset.
    const std::int64_t lastChecked = civil::DayNumberOf(2036, 12, 31);
    Check("day starts", DayStartsByCursor(*table, lastChecked),
          DayStartsByDateLibrary(LibraryZoneOf(state), lastChecked));
    for (auto _ : state) {
        benchmark::DoNotOptimize(DayStartsByCursor(*table));
    }
    state.SetItemsProcessed(state.iterations() * (kLastDay - kFirstDay + 1));
    state.SetLabel(kZones[state.range(0)]);
}

void BM_DayStartsByRuns(benchmark::State& state) {
    const auto table = ZoneOf(state)->Table(2000, 2099);
    Check("day starts by runs", DayStartsByRuns(*table), DayStartsByCursor(*table));
    for (auto _ : state) {
        benchmark::DoNotOptimize(DayStartsByRuns(*table));
    }
    state.SetItemsProcessed(state.iterations() * (kLastDay - kFirstDay + 1));
    state.SetLabel(kZones[state.range(0)]);
}

// What the dates cost without a zone: the same sum of their 00:00s.
void BM_DayStartsFloating(benchmark::State& state) {
    for (auto _ : state) {
        std::int64_t sum = 0;
        for (std::int64_t day = kFirstDay; day <= kLastDay; ++day) {
            sum += EpochSecondsOf(day);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * (kLastDay - kFirstDay + 1));
}

void BM_DayStartsByDateLibrary(benchmark::State& state) {
    const date::time_zone* zone = LibraryZoneOf(state);
    DayStartsByDateLibrary(zone);  // the library reads the zone's file on first use
    for (auto _ : state) {
        benchmark::DoNotOptimize(DayStartsByDateLibrary(zone));
    }
    state.SetItemsProcessed(state.iterations() * (kLastDay - kFirstDay + 1));
    state.SetLabel(kZones[state.range(0)]);
}

const std::int64_t kYearStart = EpochSecondsOf(civil::DayNumberOf(2027, 1, 1));
constexpr int kHoursOfAYear = 8760;

std::int64_t OffsetsByCursor(const zone::ZoneTable& table) {
    zone::ZoneCursor cursor(table);
    std::int64_t sum = 0;
    for (int h = 0; h < kHoursOfAYear; ++h) {
        sum += cursor.OffsetAt(kYearStart + 3600LL * h);
    }
    return sum;
}

std::int64_t OffsetsByDateLibrary(const date::time_zone* zone) {
    std::int64_t sum = 0;
    for (int h = 0; h < kHoursOfAYear; ++h) {
        sum += zone->get_info(date::sys_seconds{std::chrono::seconds{kYearStart + 3600LL * h}})
                   .offset.count();
    }
    return sum;
}

void BM_OffsetsByCursor(benchmark::State& state) {
    const auto table = ZoneOf(state)->Table(2000, 2099);
    Check("offsets", OffsetsByCursor(*table), OffsetsByDateLibrary(LibraryZoneOf(state)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(OffsetsByCursor(*table));
    }
    state.SetItemsProcessed(state.iterations() * kHoursOfAYear);
    state.SetLabel(kZones[state.range(0)]);
}

void BM_OffsetsByDateLibrary(benchmark::State& state) {
    const date::time_zone* zone = LibraryZoneOf(state);
    for (auto _ : state) {
        benchmark::DoNotOptimize(OffsetsByDateLibrary(zone));
    }
    state.SetItemsProcessed(state.iterations() * kHoursOfAYear);
    state.SetLabel(kZones[state.range(0)]);
}

// Random local times of 2000 to 2037 (the years the date library answers right), on the minute.
std::vector<std::int64_t> RandomLocals() {
    std::mt19937_64 rng(5);
    const std::int64_t from = EpochSecondsOf(kFirstDay);
    const std::int64_t minutes = (EpochSecondsOf(civil::DayNumberOf(2037, 1, 1)) - from) / 60;
    std::vector<std::int64_t> locals(4096);
    for (std::int64_t& local : locals) {
        local = from + 60 * static_cast<std::int64_t>(rng() % static_cast<std::uint64_t>(minutes));
    }
    return locals;
}

std::int64_t LatestByTable(const zone::ZoneTable& table, const std::vector<std::int64_t>& locals) {
    std::int64_t sum = 0;
    for (std::int64_t local : locals) {
        sum += table.FromLocal(local).latest;
    }
    return sum;
}

std::int64_t LatestByDateLibrary(const date::time_zone* zone,
                                 const std::vector<std::int64_t>& locals) {
    std::int64_t sum = 0;
    for (std::int64_t local : locals) {
        sum += zone->to_sys(date::local_seconds{std::chrono::seconds{local}}, date::choose::latest)
                   .time_since_epoch()
                   .count();
    }
    return sum;
}

void BM_FromLocalByTable(benchmark::State& state) {
    const auto table = ZoneOf(state)->Table(2000, 2099);
    const std::vector<std::int64_t> locals = RandomLocals();
    Check("from local", LatestByTable(*table, locals),
          LatestByDateLibrary(LibraryZoneOf(state), locals));
    for (auto _ : state) {
        benchmark::DoNotOptimize(LatestByTable(*table, locals));
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(locals.size()));
    state.SetLabel(kZones[state.range(0)]);
}

void BM_FromLocalByDateLibrary(benchmark::State& state) {
    const date::time_zone* zone = LibraryZoneOf(state);
    const std::vector<std::int64_t> locals = RandomLocals();
    for (auto _ : state) {
        benchmark::DoNotOptimize(LatestByDateLibrary(zone, locals));
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(locals.size()));
    state.SetLabel(kZones[state.range(0)]);
}

// A hundred years past the common years: the stored changes and the file's rule into a table.
void BM_BuildTableOfAHundredYears(benchmark::State& state) {
    const auto zone = ZoneOf(state);
    for (auto _ : state) {
        benchmark::DoNotOptimize(zone->Table(2201, 2300));
    }
    state.SetLabel(kZones[state.range(0)]);
}

BENCHMARK(BM_DayStartsByCursor)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DayStartsByRuns)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DayStartsFloating)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DayStartsByDateLibrary)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OffsetsByCursor)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OffsetsByDateLibrary)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FromLocalByTable)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FromLocalByDateLibrary)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BuildTableOfAHundredYears)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

}  // namespace

}  // namespace workcal

using namespace workcal;

BENCHMARK_MAIN();
