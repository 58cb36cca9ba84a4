"""A project from Python: opening, naming calendars, their data, the edits and the save."""

import datetime as dt

import pytest

import workcal
from conftest import run_cli

T = dt.time


def test_calendars_by_id_and_name(engine_db):
    with workcal.open(engine_db) as project:
        assert project.calendars() == [(1, "Standard"), (2, "Two shifts"), (3, "Night")]
        assert project["Night"] == project[3] and project[3].name == "Night"
        assert [c.id for c in project] == [1, 2, 3] and len(project) == 3
        for missing in (4, "night", "3"):
            with pytest.raises(KeyError):
                project[missing]
    assert project.closed
    with pytest.raises(workcal.Error, match="closed"):
        project.calendars()


def test_a_name_that_several_calendars_have_is_refused_naming_their_ids(sample_db):
    import sqlite3
    with sqlite3.connect(sample_db) as db:  # as another program may store them
        db.execute("UPDATE CalendarSummary SET CalendarName = 'Night' WHERE CalendarID = 1")
    with workcal.open(sample_db) as project:
        with pytest.raises(workcal.UsageError, match=r'2 calendars are named "Night" \(ids 1, 3\)'):
            project["Night"]
        assert project[3].name == "Night"


def test_weekly_pattern_and_exceptions_are_plain_data(project):
    standard = project["Standard"]
    assert standard.week[0] == [(T(8), T(12)), (T(13), T(17))]  # Monday
    assert standard.week[5] == [] and standard.week[6] == []  # Saturday, Sunday
    assert project["Night"].week[0] == [(T(0), T(6)), (T(22), T(0))]  # 22:00 to 24:00
    assert standard.exceptions[dt.date(2026, 3, 14)] == [(T(9), T(13))]
    assert standard.exceptions[dt.date(2026, 1, 1)] == []
    assert list(standard.exceptions) == sorted(standard.exceptions)


def stored(db):
    """What is stored, as a fresh project reads it."""
    with workcal.open(db) as project:
        return {c.id: (c.name, c.zone, c.week, c.exceptions) for c in project}


def test_edits_are_stored_by_save_all_together(engine_db):
    with workcal.open(engine_db) as project:
        before = stored(engine_db)
        late = project.new("Late", copy_of="Standard", zone="Europe/Berlin")
        blank = project.copy("Night", "Night copy")
        project["Two shifts"].rename("Shifts")
        project["Standard"].set_week("mon-fri", [(T(7), T(11)), ("12:00", "16:00")])
        project["Standard"].set_week([5, "sun"], "09:00-12:00")
        project["Standard"].set_exception(dt.date(2026, 5, 1), dt.date(2026, 5, 2))
        project["Standard"].set_exception(dt.date(2026, 5, 4), shifts=[(T(22), T(0))])
        assert project["Standard"].clear_exceptions(dt.date(2026, 3, 14)) == 1
        project.delete("Night")
        assert stored(engine_db) == before  # nothing before the save
        project.save()
    after = stored(engine_db)
    assert set(after) == {1, 2, late.id, blank.id}
    assert after[2][0] == "Shifts"
    assert after[late.id][:2] == ("Late", "Europe/Berlin") and after[late.id][2] == before[1][2]
    assert after[blank.id][2] == before[3][2]
    week, exceptions = after[1][2], after[1][3]
    assert week[4] == [(T(7), T(11)), (T(12), T(16))] and week[6] == [(T(9), T(12))]
    assert exceptions[dt.date(2026, 5, 2)] == [] and exceptions[dt.date(2026, 5, 4)] == [(T(22), T(0))]
    assert dt.date(2026, 3, 14) not in exceptions
    # The command line reads the same.
    listed = [line.split(None, 1) for line in run_cli("list", engine_db).splitlines()]
    assert sorted((int(i), n) for i, n in listed) == sorted((i, v[0]) for i, v in after.items())


def test_a_renamed_calendar_can_be_changed_and_saved_again(sample_db):
    with workcal.open(sample_db) as project:
        project["Night"].rename("Nights")
        project.save()
        project["Nights"].set_week("sat", "08:00-12:00")
        project.save()
    assert stored(sample_db)[3][0] == "Nights" and stored(sample_db)[3][2][5] == [(T(8), T(12))]


def test_a_conflict_stores_nothing_and_names_the_calendars(engine_db):
    before = stored(engine_db)
    with workcal.open(engine_db) as mine, workcal.open(engine_db) as theirs:
        theirs["Standard"].set_week("sat", "08:00-10:00")
        theirs.save()
        mine["Standard"].set_week("sat", "10:00-12:00")
        mine["Night"].set_week("sat", "08:00-09:00")
        mine.new("Mine")
        with pytest.raises(workcal.ConflictError, match='"Standard" was changed by someone else') as e:
            mine.save()
        assert e.value.calendars == (1,) and isinstance(e.value, workcal.DatabaseError)
        now = stored(engine_db)
        assert now[1][2][5] == [(T(8), T(10))] and now[3] == before[3] and len(now) == 3
        mine.save(overwrite=e.value.calendars)
        assert stored(engine_db)[1][2][5] == [(T(10), T(12))] and len(stored(engine_db)) == 4
        theirs.reload(["Standard"])
        assert theirs["Standard"].week[5] == [(T(10), T(12))]


ERRORS = [
    ("bad shifts", lambda p: p[1].set_week("mon", "12:00-08:00"), workcal.UsageError,
     "Line 1 is invalid: it ends before it starts"),
    ("shifts out of order", lambda p: p[1].set_week("mon", "13:00-17:00,08:00-12:00"),
     workcal.UsageError, "Line 2 is before line 1"),
    ("six shifts", lambda p: p[1].set_week("mon", ",".join(f"0{h}:00-0{h}:30" for h in range(6))),
     workcal.UsageError, "at most 5 shifts a day"),
    ("no weekday", lambda p: p[1].set_week("someday", []), workcal.UsageError, "is no weekday"),
    ("weekday number", lambda p: p[1].set_week(7, []), workcal.UsageError, "0 is Monday"),
    ("empty name", lambda p: p.new(""), workcal.UsageError, "You must enter a name."),
    ("taken name", lambda p: p.new("Night"), workcal.UsageError,
     "The name you entered is not unique."),
    ("rename to taken", lambda p: p[1].rename("Night"), workcal.UsageError, "is not unique"),
    ("unknown zone", lambda p: p[1].set_zone("Mars/Olympus"), workcal.UsageError, "zone: "),
    ("instant for floating", lambda p: p[1].working_time(
        dt.datetime(2026, 3, 2, tzinfo=dt.timezone.utc), dt.date(2026, 3, 3)),
     workcal.UsageError, "has no.* wall-clock times|has none: its times are wall-clock"),
    ("end before start", lambda p: p[1].working_intervals(dt.date(2026, 3, 2), dt.date(2026, 3, 1)),
     workcal.UsageError, "end is before start"),
    ("not a moment", lambda p: p[1].working_time("2026-03-02", dt.date(2026, 3, 3)), TypeError,
     "datetime"),
    ("crew of floating and zoned", lambda p: (p[3].set_zone("Europe/Berlin"),
                                              workcal.crew([p[1], p[3]])),
     workcal.UsageError, "time zone"),
]


@pytest.mark.parametrize("operation, error, message", [e[1:] for e in ERRORS],
                         ids=[e[0] for e in ERRORS])
def test_errors_carry_the_library_sentences_and_nothing_is_printed(project, capfd, operation,
                                                                    error, message):
    with pytest.raises(error, match=message):
        operation(project)
    assert capfd.readouterr() == ("", "")


def test_the_last_calendar_is_never_deleted(sample_db):
    with workcal.open(sample_db) as project:
        project.delete(1)
        project.delete(2)
        with pytest.raises(workcal.UsageError):
            project.delete(3)


@pytest.mark.parametrize("make, message", [
    (lambda tmp: tmp / "missing.db", "no such database file"),
    (lambda tmp: (tmp / "plain.txt").write_text("hello") and tmp / "plain.txt",
     "file is not a database"),
    (lambda tmp: run_cli("init", tmp / "empty.db") and None, None),
], ids=["missing", "not a database", "no project"])
def test_open_refuses_what_is_no_project(tmp_path, capfd, make, message):
    path = make(tmp_path)
    if path is None:  # a database without the calendar tables
        import sqlite3
        sqlite3.connect(tmp_path / "bare.db").execute("CREATE TABLE t (x)")
        path, message = tmp_path / "bare.db", "not a workcal project database"
    capfd.readouterr()
    with pytest.raises(workcal.DatabaseError, match=message):
        workcal.open(str(path))
    assert capfd.readouterr() == ("", "")


def test_the_package_is_the_one_the_run_asks_for():
    import os
    import pathlib
    expected = os.environ.get("WORKCAL_EXPECT_PACKAGE_IN")
    if expected is None:  # the build tree's, which PYTHONPATH names
        expected = next(p for p in os.environ.get("PYTHONPATH", "").split(os.pathsep) if p)
        expected = os.path.join(expected, "workcal")
    assert pathlib.Path(workcal.__file__).parent.resolve() == pathlib.Path(expected).resolve()
    assert workcal.Calendar.working_intervals.__doc__ and workcal.open.__doc__
