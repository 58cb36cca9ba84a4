"""workcal: named working-time calendars from Python.

    import datetime as dt
    import workcal

    with workcal.open("site.db") as project:          # or "postgresql://host/db"
        standard = project["Standard"]                   # by name, or project[1] by id
        standard.working_time(dt.date(2026, 3, 1), dt.date(2026, 4, 1))
        standard.add_working_time(dt.datetime(2026, 3, 2, 8), dt.timedelta(hours=40))
        standard.working_intervals(dt.date(2026, 1, 1), dt.date(2027, 1, 1))  # NumPy array

Moments are datetime.datetime (or datetime.date, its 00:00). A calendar without a time zone
(floating) takes and gives wall-clock times without tzinfo; for a zoned calendar a datetime
with tzinfo is that instant, one without is a wall-clock time of the calendar's zone, and the
answers carry the zone's offset. Microseconds are rounded to the second.

Edits (Project.new, Calendar.set_week, set_exception, ...) stay in memory until
Project.save(), which stores all of them or none. Failures raise workcal.Error with the
library's own sentence: UsageError (also a ValueError), DatabaseError and its ConflictError.
"""

from ._workcal import (  # noqa: F401
    Calendar,
    Change,
    ConflictError,
    Crew,
    DatabaseError,
    Error,
    Project,
    Report,
    UsageError,
    Watch,
    common,
    crew,
    open,
    zones,
)

__all__ = [
    "Calendar", "Change", "ConflictError", "Crew", "DatabaseError", "Error", "Project",
    "Report", "UsageError", "Watch", "common", "crew", "open", "zones",
]
