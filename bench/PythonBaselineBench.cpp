// The C++ calls that the Python package's benchmark (bench/python_bench.py) compares itself
// with, in the same run: the working intervals of 100 years into a vector, and one
// AddWorkingTime, both on the sample calendar "Standard" in instants (the overloads the
// package calls).
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "host/SampleCalendars.h"
#include "service/Calendar.h"

namespace workcal {

namespace {

using std::chrono::sys_days;
using std::chrono::sys_seconds;

const CCalendar& Sample() {
    static CCalendar* set = [] {
        auto* made = new CCalendar;
        AddSampleCalendars(*made);
        return made;
    }();
    return *set;
}

constexpr int kStandard = 1;

const sys_seconds kFrom{sys_days{std::chrono::year{2000} / 1 / 1}};
const sys_seconds kTo{sys_days{std::chrono::year{2100} / 1 / 1}};

// The baseline: a caller that keeps each answer gets a vector of its own, as Python gets an
// array of its own from each call.
void BM_WorkingIntervalsOf100YearsIntoAVector(benchmark::State& state) {
    size_t count = 0;
    for (auto _ : state) {
        std::vector<InstantInterval> intervals;
        Sample().GetWorkingIntervals(kStandard, kFrom, kTo, intervals);
        benchmark::DoNotOptimize(intervals.data());
        count = intervals.size();
    }
    state.counters["intervals"] = static_cast<double>(count);
}
BENCHMARK(BM_WorkingIntervalsOf100YearsIntoAVector)->Unit(benchmark::kMicrosecond);

// For comparison: the same vector filled again and again (its memory warm and never freed).
void BM_WorkingIntervalsOf100YearsIntoTheSameVector(benchmark::State& state) {
    std::vector<InstantInterval> intervals;
    for (auto _ : state) {
        Sample().GetWorkingIntervals(kStandard, kFrom, kTo, intervals);
        benchmark::DoNotOptimize(intervals.data());
    }
}
BENCHMARK(BM_WorkingIntervalsOf100YearsIntoTheSameVector)->Unit(benchmark::kMicrosecond);

void BM_AddWorkingTime(benchmark::State& state) {
    const sys_seconds start{sys_days{std::chrono::year{2026} / 3 / 2} + std::chrono::hours{8}};
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            Sample().AddWorkingTime(kStandard, start, std::chrono::hours{2000}));
    }
}
BENCHMARK(BM_AddWorkingTime)->Unit(benchmark::kNanosecond);

}  // namespace

}  // namespace workcal

using namespace workcal;

BENCHMARK_MAIN();
