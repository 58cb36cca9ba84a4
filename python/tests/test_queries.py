"""The queries from Python agree with the workcal program's, on floating and zoned calendars and
crews; intervals come as NumPy arrays; several threads query at once while edits wait."""

import datetime as dt
import json
import threading
import time

import numpy as np
import pytest

import workcal
from conftest import run_cli

D = dt.datetime


@pytest.fixture
def zoned_db(sample_db):
    run_cli("new", sample_db, "Berlin night", "--copy-of", "Night", "--zone", "Europe/Berlin")
    run_cli("new", sample_db, "Berlin day", "--copy-of", "Standard", "--zone", "Europe/Berlin")
    return sample_db


def cli_moment(value):
    return value.isoformat() if isinstance(value, dt.datetime) else value.isoformat()


# calendar, start, end (the period of hours and times; the start of finish and next)
CASES = [
    ("Standard", D(2026, 3, 1), D(2026, 4, 1)),
    ("Standard", D(2026, 3, 13, 16, 30), D(2026, 3, 16, 9)),
    ("Night", D(2026, 3, 9, 23), D(2026, 3, 12, 5, 59, 59)),
    ("Two shifts", dt.date(2026, 12, 20), dt.date(2027, 1, 10)),
    ("Berlin night", D(2027, 3, 27, 12), D(2027, 3, 29)),  # the clocks go forward
    ("Berlin night", D(2027, 10, 30, 12), D(2027, 11, 1)),  # and back
    ("Berlin day", D(2027, 3, 27, 8, tzinfo=dt.timezone.utc), D(2027, 4, 2)),
]


@pytest.mark.parametrize("name, start, end", CASES)
def test_the_queries_agree_with_the_program(zoned_db, name, start, end):
    with workcal.open(zoned_db) as project:
        calendar = project[name]
        a, b = cli_moment(start), cli_moment(end)
        hours = json.loads(run_cli("hours", zoned_db, name, "--from", a, "--to", b,
                                   "--format", "json"))
        assert calendar.working_time(start, end) == dt.timedelta(seconds=hours["seconds"])
        for work, delta, backwards in [("7h", dt.timedelta(hours=7), []),
                                       ("40h", dt.timedelta(hours=40), []),
                                       ("3h30m", -dt.timedelta(hours=3, minutes=30),
                                        ["--backwards"])]:
            finish = calendar.add_working_time(start, delta)
            assert finish.isoformat() == run_cli("finish", zoned_db, name, "--start", a,
                                                 "--work", work, *backwards).strip()
        assert calendar.next_working_moment(start).isoformat() == \
            run_cli("next", zoned_db, name, "--at", a).strip()
        intervals = calendar.working_intervals(start, end)
        utc = ["--utc"] if calendar.zone else []
        lines = run_cli("times", zoned_db, name, "--from", a, "--to", b, "--format", "csv",
                        *utc).splitlines()[1:]
        got = [f"{s},{e}" for s, e in zip(intervals["start"].astype(str),
                                          intervals["end"].astype(str))]
        assert got == [line.replace("Z", "") for line in lines]
        assert intervals.dtype.names == ("start", "end") and intervals.dtype["start"] == "M8[s]"
        total = (intervals["end"] - intervals["start"]).sum()
        assert dt.timedelta(seconds=int(total / np.timedelta64(1, "s"))) == hours_delta(hours)


def hours_delta(hours):
    return dt.timedelta(seconds=hours["seconds"])


def test_zoned_answers_carry_the_offset_and_wall_clock_moments_read_in_the_zone(zoned_db):
    with workcal.open(zoned_db) as project:
        night = project["Berlin night"]
        finish = night.add_working_time(D(2027, 3, 27, 22), dt.timedelta(hours=7))
        assert finish.utcoffset() == dt.timedelta(hours=2)  # summer time by then
        aware = D(2027, 3, 27, 21, tzinfo=dt.timezone.utc)  # the same instant as 22:00 there
        assert night.add_working_time(aware, dt.timedelta(hours=7)) == finish
        assert night.add_working_time(aware.astimezone(dt.timezone(dt.timedelta(hours=-5))),
                                      dt.timedelta(hours=7)) == finish
        with pytest.raises(workcal.UsageError, match="does not exist in Europe/Berlin"):
            night.is_working(D(2027, 3, 28, 2, 30))
        assert project["Night"].add_working_time(D(2027, 3, 27, 22),
                                                 dt.timedelta(hours=7)).tzinfo is None


@pytest.mark.parametrize("given, expected", [
    (D(2026, 3, 9, 7, 59, 59, 499999), D(2026, 3, 9, 8)),  # still before 08:00: next is 08:00
    (D(2026, 3, 9, 11, 59, 59, 500000), D(2026, 3, 9, 13)),  # rounds to 12:00, the break
    (D(2026, 3, 9, 8, 30, 0, 400000), D(2026, 3, 9, 8, 30)),
])
def test_microseconds_are_rounded_to_the_second(project, given, expected):
    assert project["Standard"].next_working_moment(given) == expected


@pytest.mark.parametrize("at_least", [1, 2])
def test_crew_intervals_are_where_at_least_k_work(project, at_least):
    calendars = [project["Standard"], project["Two shifts"], project["Night"]]
    start, end = dt.date(2026, 3, 1), dt.date(2026, 3, 20)
    common = workcal.common(calendars, start, end, at_least=at_least)
    # Minute by minute from each calendar's own intervals.
    minutes = np.arange(np.datetime64("2026-03-01"), np.datetime64("2026-03-20"),
                        np.timedelta64(1, "m"))
    count = np.zeros(len(minutes), dtype=int)
    for calendar in calendars:
        iv = calendar.working_intervals(start, end)
        count += ((minutes[:, None] >= iv["start"]) & (minutes[:, None] < iv["end"])).any(axis=1)
    inside = ((minutes[:, None] >= common["start"]) & (minutes[:, None] < common["end"])).any(axis=1)
    assert (inside == (count >= at_least)).all() and len(common) > 0
    crew = workcal.crew(calendars, at_least=at_least)
    total = (common["end"] - common["start"]).sum() / np.timedelta64(1, "s")
    assert crew.working_time(start, end).total_seconds() == total


def test_ical_export_and_holiday_import(project, tmp_path):
    standard = project["Standard"]
    text = standard.to_ical(dt.date(2026, 3, 9), dt.date(2026, 3, 16), path=str(tmp_path / "w.ics"))
    assert text.count("BEGIN:VEVENT") == len(standard.working_intervals(dt.date(2026, 3, 9),
                                                                         dt.date(2026, 3, 16)))
    assert (tmp_path / "w.ics").read_bytes().decode() == text
    holidays = tmp_path / "h.ics"
    holidays.write_text("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//t//t//EN\r\nBEGIN:VEVENT\r\n"
                        "UID:a\r\nDTSTAMP:20260101T000000Z\r\nDTSTART;VALUE=DATE:20260511\r\n"
                        "DTEND;VALUE=DATE:20260513\r\nSUMMARY:Shutdown\r\nEND:VEVENT\r\n"
                        "END:VCALENDAR\r\n")
    assert standard.import_holidays(str(holidays), dt.date(2026, 1, 1), dt.date(2026, 12, 31)) == \
        [dt.date(2026, 5, 11), dt.date(2026, 5, 12)]
    assert standard.working_time(dt.date(2026, 5, 11), dt.date(2026, 5, 13)) == dt.timedelta(0)
    (tmp_path / "bad.ics").write_text("BEGIN:VCALENDAR\r\nnonsense")
    with pytest.raises(workcal.Error, match="not a usable iCalendar file"):
        standard.import_holidays(str(tmp_path / "bad.ics"), dt.date(2026, 1, 1), dt.date(2026, 2, 1))


def test_queries_release_the_gil(project):
    night = project["Night"]
    span = (dt.date(100, 1, 1), dt.date(9999, 12, 31))
    started = time.perf_counter()
    night.working_intervals(*span)
    alone = time.perf_counter() - started
    ticks = []
    during = []

    def query():
        t0 = time.perf_counter()
        night.working_intervals(*span)
        during.append((t0, time.perf_counter()))

    worker = threading.Thread(target=query)
    worker.start()
    while worker.is_alive():
        ticks.append(time.perf_counter())
    worker.join()
    (t0, t1), = during
    margin = alone * 0.2
    assert any(t0 + margin < t < t1 - margin for t in ticks)


def test_queries_run_side_by_side_while_edits_and_saves_wait(sample_db):
    with workcal.open(sample_db) as project:
        standard = project["Standard"]
        period = (dt.date(2000, 1, 1), dt.date(2100, 1, 1))
        old = standard.working_time(*period)
        patterns = {"08:00-12:00": None, "08:00-16:00": None}
        answers, errors = [], []
        stop = threading.Event()

        def query():
            try:
                while not stop.is_set():
                    answers.append((standard.working_time(*period),
                                    len(standard.working_intervals(*period))))
            except Exception as e:  # noqa: BLE001 - reported below
                errors.append(e)

        workers = [threading.Thread(target=query) for _ in range(4)]
        for w in workers:
            w.start()
        for i in range(6):
            pattern = list(patterns)[i % 2]
            standard.set_week("sat", pattern)
            project.save()
            patterns[pattern] = (standard.working_time(*period),
                                 len(standard.working_intervals(*period)))
        stop.set()
        for w in workers:
            w.join()
        assert not errors
        # Every answer is one the calendar gave as a whole: before the edits or after one.
        allowed = set(patterns.values()) | {(old, len(standard.working_intervals(*period)))}
        allowed.add((old, answers[0][1]))
        assert answers and {a for a in answers if a[0] != old} <= allowed


def test_change_notices_of_another_program(sample_db):
    with workcal.open(sample_db) as project, project.watch() as watch:
        run_cli("week", sample_db, "Night", "--day", "sat=08:00-12:00")
        report = watch.wait(timeout=10)
        assert [(c.id, c.kind, c.name) for c in report] == [(3, "changed", "Night")]
        assert report.changes[0].revision > report.changes[0].previous_revision
        assert not watch.wait(timeout=0.05)
        project.reload([3])
        assert project["Night"].week[5] == [(dt.time(8), dt.time(12))]
