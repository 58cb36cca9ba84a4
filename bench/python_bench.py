#!/usr/bin/env python3
"""The Python package's speed, beside the C++ calls it stands on and beside pandas and NumPy.

    PYTHONPATH=build/python python3 bench/python_bench.py build/bench/python_baseline_bench

On the sample calendar "Standard" (Monday to Friday 08:00-12:00 and 13:00-17:00, the holidays
of 2026 off, the inventory Saturday 2026-03-14 worked 09:00-13:00), in one run:
  - working_intervals over 100 years (2000 to 2100) into NumPy, against the C++ vector call
    (python_baseline_bench, run here); goal: at most 1.3x;
  - add_working_time (a 2,000 h job from 2026-03-02 08:00), per call; goal: at most 2 us;
  - the same finish from pandas' CustomBusinessHour (its two shifts and the holidays: it has
    no working Saturday), and NumPy's busday_offset/busday_count on whole days, where they can
    answer.
Medians of repeated timings. python3-pandas is needed for its line only.
"""

import datetime as dt
import json
import os
import statistics
import subprocess
import sys
import tempfile
import timeit

import numpy as np

import workcal

FROM, TO = dt.date(2000, 1, 1), dt.date(2100, 1, 1)
START, WORK = dt.datetime(2026, 3, 2, 8), dt.timedelta(hours=2000)


def median_seconds(call, number, repeat=15):
    return statistics.median(t / number for t in timeit.repeat(call, number=number, repeat=repeat))


def cxx_baseline(program):
    out = subprocess.run([program, "--benchmark_format=json", "--benchmark_repetitions=15",
                          "--benchmark_report_aggregates_only=true"],
                         check=True, capture_output=True, text=True).stdout
    medians = {}
    for b in json.loads(out)["benchmarks"]:
        if b.get("aggregate_name") == "median":
            unit = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3}[b["time_unit"]]
            medians[b["run_name"]] = b["real_time"] * unit
    return medians


def main():
    program = sys.argv[1] if len(sys.argv) > 1 else "build/bench/python_baseline_bench"
    folder = tempfile.mkdtemp()
    db = os.path.join(folder, "site.db")
    cli = os.environ.get("WORKCAL_CLI", os.path.join(os.path.dirname(program), "..", "host",
                                                     "workcal"))
    subprocess.run([cli, "init", db, "--sample"], check=True, capture_output=True)
    baseline = cxx_baseline(program)
    with workcal.open(db) as project:
        standard = project["Standard"]
        count = len(standard.working_intervals(FROM, TO))
        intervals = median_seconds(lambda: standard.working_intervals(FROM, TO), 100)
        add = median_seconds(lambda: standard.add_working_time(START, WORK), 20000)
        finish = standard.add_working_time(START, WORK)
        holidays = [d for d, shifts in standard.exceptions.items() if not shifts]
    cxx_intervals = baseline["BM_WorkingIntervalsOf100YearsIntoAVector"]
    print(f"working_intervals, 100 years ({count} intervals) into NumPy: {intervals * 1e6:.1f} us;"
          f" C++ into a new vector {cxx_intervals * 1e6:.1f} us: {intervals / cxx_intervals:.2f}x"
          f" (goal <= 1.3x; the C++ call refilling one warm vector: "
          f"{baseline['BM_WorkingIntervalsOf100YearsIntoTheSameVector'] * 1e6:.1f} us)")
    print(f"add_working_time: {add * 1e9:.0f} ns a call (goal <= 2000 ns); C++ "
          f"{baseline['BM_AddWorkingTime'] * 1e9:.0f} ns; finish {finish}")

    np_holidays = np.array(holidays, dtype="datetime64[D]")
    days = median_seconds(lambda: np.busday_count("2000-01-01", "2100-01-01",
                                                  holidays=np_holidays), 200)
    print(f"numpy.busday_count, 100 years of weekdays: {days * 1e6:.1f} us (days only: "
          f"{np.busday_count('2000-01-01', '2100-01-01', holidays=np_holidays)} days, no shifts)")
    offset = median_seconds(lambda: np.busday_offset("2026-03-02", 250, holidays=np_holidays),
                            2000)
    print(f"numpy.busday_offset, 250 working days on: {offset * 1e9:.0f} ns "
          f"({np.busday_offset('2026-03-02', 250, holidays=np_holidays)}; whole days only)")
    try:
        import pandas as pd
    except ImportError:
        print("pandas: not installed (python3-pandas)")
        return
    hours = pd.offsets.CustomBusinessHour(start=["08:00", "13:00"], end=["12:00", "17:00"],
                                          holidays=holidays)
    start = pd.Timestamp(START)
    answer = start + 2000 * hours
    cbh = median_seconds(lambda: start + 2000 * hours, 3, repeat=5)
    print(f"pandas CustomBusinessHour, start + 2000 h: {cbh * 1e6:.1f} us a call "
          f"({cbh / add:.0f}x add_working_time); finish {answer}"
          f" ({'agrees' if answer.to_pydatetime() == finish else 'differs: it has no working Saturday'})")


if __name__ == "__main__":
    main()
