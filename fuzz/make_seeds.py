#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets: texts for the text targets, and for the binary
targets the bytes that their FuzzInput readers turn into the cases named here. Run it from any
folder; it rewrites fuzz/<target>_seeds/."""

import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def between(low, high, value):
    """The bytes FuzzInput::Between(low, high) reads as `value` (big-endian, as many bytes as the
    range needs)."""
    span = high - low
    count, seen = 0, 0
    while seen < span:
        count += 1
        seen = (seen << 8) | 0xFF
    return (value - low).to_bytes(count, "big") if count else b""


def write(target, name, data):
    folder = os.path.join(HERE, target + "_seeds")
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data.encode("utf-8") if isinstance(data, str) else data)


# --- Texts ---------------------------------------------------------------------------------

DATE_TEXTS = {
    "time": "7:30 PM",
    "time_seconds_dot": "7:30.5",
    "midnight": "12:00:00 AM",
    "date_time": "3/1/2021 2:30 PM",
    "time_then_date": "2:30 PM 3/1/2021",
    "two_digit_year": "3/1/49",
    "before_epoch": "12/29/1899 6:00 AM",
    "last_second": "12/31/9999 11:59:59 PM",
    "year_10000": "1/1/10000 12:00:00 AM",
    "blanks": "\u00a07:05\u3000PM",
    "leap_day_refused": "2/29/2021",
}
ISO_TEXTS = {
    "date": "2026-03-02",
    "moment": "2026-03-02T08:00",
    "seconds": "2026-03-02 08:00:30",
    "end_of_day": "2026-03-02T24:00",
    "end_of_last_day": "9999-12-31T24:00",
    "impossible_day": "2026-02-30",
    "month": "2026-03",
    "first_year": "0100-01-01T00:00:00",
}
OPTION_ARGS = {
    "render": ["render", "db.sqlite", "--calendar", "Office", "--month=2026-03", "-o", "a.png"],
    "flags": ["list", "--json", "db.sqlite"],
    "select_both_ways": ["render", "--select", "--select=2026-03-02"],
    "missing_value": ["times", "--from"],
    "unknown": ["list", "--colour=red"],
    "empty_value": ["times", "--to=", "--"],
    "long_argument": ["show", "x" * 300],
    "after_double_dash": ["show", "--select", "--", "-x", "--help", "-5"],
    "short_options": ["render", "-o", "a.png", "-q", "-"],
}
QUERIES = {
    "calendars": "PARAMETERS pCalendarID Long; SELECT * FROM CalendarSummary "
    "WHERE pCalendarID=CalendarSummary.CalendarID OR pCalendarID=-1;",
    "week": "PARAMETERS pCalendarID Long, pDay Long; SELECT CalendarWorkingTimeSummary.* FROM "
    "CalendarSummary INNER JOIN CalendarWorkingTimeSummary ON CalendarSummary.CalendarID = "
    "CalendarWorkingTimeSummary.CalendarID WHERE CalendarSummary.CalendarID=pCalendarID and "
    "(CalendarWorkingTimeSummary.DayOfWeek=pDay OR pDay = -1);",
    "quoted": "PARAMETERS p Long; SELECT [My Table].*, 'p; [x] ''p''' AS c FROM [My Table] "
    "WHERE [My Table].p = p AND [Name] = \"p\";",
    "quote_in_table": "SELECT [it's].* FROM [it's]",
    "open_bracket": "SELECT * FROM [CalendarSummary",
    "open_quote": "SELECT 'x FROM t",
    "bad_type": "PARAMETERS p Money; SELECT * FROM t",
}

# --- Binary inputs -------------------------------------------------------------------------


def shift_time(kind, quanta=None, hour=None, minute=None):
    """A time of the calendar-state target: kind 'midnight', 'hour', 'minute' or 'quanta'."""
    status = 2  # any value but 0 (null) and 1 (invalid) modulo 16: valid
    if kind == "midnight":
        return bytes([status])
    if kind == "hour":
        return bytes([0x10 | status]) + between(0, 23, hour)
    if kind == "minute":
        return bytes([0x20 | status]) + between(0, 1439, minute)
    return bytes([0x30 | status]) + between(0, 215999, quanta)


def add(cid, used=0):
    return bytes([0, cid, used])


def delete(cid):
    return bytes([1, cid])


def current(cid):
    return bytes([2, cid])


def weekly(cid, weekday, start, end):
    return bytes([3, cid, weekday]) + start + end


def exception(cid, first, length, start, end):
    return bytes([4, cid, first, length + 1]) + start + end


def copy_calendar(target, source):
    return bytes([5, target, source])


def copy_set():
    return bytes([6, 0])


def query(cid, from_offset, length, whole_days=0, prefill=None):
    """from_offset (after the base day's 00:00) and length in seconds; prefill: the caller's
    list ends 0 or 1 hours before `from`."""
    out = bytes([7, cid, whole_days, 1]) + between(-86400, 14 * 86400, from_offset)
    out += bytes([1]) + between(-86400, 14 * 86400, length)
    out += bytes([0]) if prefill is None else bytes([1, prefill])
    return out


NOW = bytes([0]) + between(0, 400, 0)  # day 46000, a Tuesday
EPOCH = bytes([1])  # day -10


def h(hour):
    return shift_time("hour", hour=hour)


def hm(hour, minute):
    return shift_time("minute", minute=hour * 60 + minute)


MIDNIGHT = shift_time("midnight")
DAY = 86400
OFFICE = b"".join(weekly(1, d, h(8), h(12)) + weekly(1, d, h(13), h(17)) for d in range(1, 6))

CALENDAR_STATES = {
    "office_week": NOW + add(1) + OFFICE + query(1, 0, 7 * DAY, 1),
    "holiday": NOW + add(1) + OFFICE + exception(1, 2, 0, h(0), h(0)) + query(1, 0, 7 * DAY),
    "exception_shifts": NOW + add(1) + OFFICE + exception(1, 2, 2, h(9), h(11))
    + exception(1, 3, 0, h(13), h(15)) + query(1, 2 * DAY + 10 * 3600, 3 * DAY),
    "night_shift_joins_next_day": NOW + add(1) + weekly(1, 2, h(22), MIDNIGHT)
    + weekly(1, 3, h(0), h(6)) + query(1, 2 * DAY, 2 * DAY, 1),
    "overlapping_shifts": NOW + add(1) + weekly(1, 2, h(8), h(12)) + weekly(1, 2, h(10), h(17))
    + query(1, 0, 7 * DAY),
    "shift_ends_before_it_starts": NOW + add(1) + weekly(1, 2, h(17), h(8)) + query(1, 0, 7 * DAY),
    "caller_list_joins": NOW + add(1) + OFFICE + query(1, 2 * DAY + 8 * 3600, DAY, 0, 0),
    "unknown_calendar": NOW + add(1) + query(5, 3600, -7200),
    "delete_revive_copy": NOW + add(3) + add(1) + OFFICE + add(2) + copy_calendar(2, 1)
    + delete(1) + delete(2) + add(1) + copy_set() + add(2) + current(3) + delete(3)
    + query(1, 0, 7 * DAY),
    "across_the_epoch": EPOCH + add(1) + weekly(1, 7, h(22), MIDNIGHT) + weekly(1, 1, h(0), h(6))
    + exception(1, 8, 3, hm(9, 30), h(12)) + query(1, 0, 14 * DAY),
    # A start of 23:59:59.6 rounds to 24:00, the end of the day: the shift gives nothing.
    "start_rounds_to_midnight": NOW + add(1) + weekly(1, 2, shift_time("quanta", quanta=215999),
                                                      MIDNIGHT) + query(1, 0, 7 * DAY),
}


def row(kind, quanta=0):
    """A row's time for the shift-list target: 'null', 'invalid' or a minute (quanta: thirds)."""
    if kind == "null":
        return bytes([0]) + between(0, 1439, 0)
    if kind == "invalid":
        return bytes([1]) + between(0, 1439, 0)
    if kind == "thirds":
        return bytes([0x82]) + between(0, 3 * 86400 - 1, quanta)
    return bytes([2]) + between(0, 1439, kind)


def rows(*pairs):
    return between(0, 24, len(pairs)) + b"".join(row(a) + row(b) for a, b in pairs)


EMPTY = ("null", "null")
SHIFT_LISTS = {
    "in_order": rows((8 * 60, 12 * 60), (13 * 60, 17 * 60)),
    "touching": rows((8 * 60, 12 * 60), (12 * 60, 16 * 60)),
    "after_midnight_end": rows((22 * 60, 0), (0, 6 * 60)),
    "after_midnight_end_later_start": rows((22 * 60, 0), (23 * 60, 23 * 60 + 30)),
    "gap": rows((8 * 60, 12 * 60), EMPTY, (13 * 60, 17 * 60)),
    "trailing_empty": rows((8 * 60, 12 * 60), EMPTY, EMPTY, EMPTY, EMPTY),
    "end_before_start": rows((17 * 60, 8 * 60)),
    "from_only": rows((8 * 60, "null")),
    "overlapping": rows((8 * 60, 12 * 60), (10 * 60, 17 * 60)),
    "invalid_time": rows((8 * 60, "invalid"), (13 * 60, 17 * 60)),
    "start_near_midnight": between(0, 24, 1) + row("thirds", 3 * 86400 - 1) + row(0),
}

DATE_VALUES = {
    "below_year_10000": bytes([0]) + struct.pack(">d", 2958465.9999999),
    "nan": bytes([0]) + struct.pack(">d", float("nan")),
    "before_epoch": bytes([0]) + struct.pack(">d", -1.25),
    "rounds_to_next_day": bytes([0]) + struct.pack(">d", 1.99999999),
    "day_zero_wraps": bytes([0]) + struct.pack(">d", 0.999999),
    "time_only": bytes([0]) + struct.pack(">d", 44256.6) + bytes([1]),
    "date_only": bytes([0]) + struct.pack(">d", 0.25) + bytes([2]),
    "first_day": bytes([0]) + struct.pack(">d", -657434.0),
}


# --- The zoned walk: a zone, a day near one of its switches, a calendar, a period ----------

ZONED_WALK_ZONES = ["", "Europe/Berlin", "America/New_York", "America/St_Johns", "Asia/Kolkata",
                    "Asia/Kathmandu", "Australia/Lord_Howe", "Europe/Dublin", "America/Sao_Paulo",
                    "Pacific/Apia", "Africa/Casablanca", "Antarctica/Troll", "Pacific/Kiritimati",
                    "UTC"]
DAY = 86400


def zoned_shifts(shifts):
    data = between(0, 4, len(shifts))
    for start, end in shifts:
        data += between(0, DAY - 1, start) + between(0, DAY - 1, end)
    return data


def zoned_walk(zone, date, week, exceptions=(), shift=0, before=20 * DAY, after=20 * DAY):
    """`date` (y, m, d) picks the first switch from 40 days before it on; `week` holds seven
    lists of (start, end) seconds, Sunday first (an end of 0 is midnight); `exceptions` holds
    (day from the switch's date, list)."""
    import datetime
    days = (datetime.date(*date) - datetime.date(1990, 1, 1)).days
    data = between(0, len(ZONED_WALK_ZONES) - 1, ZONED_WALK_ZONES.index(zone))
    data += between(0, 56 * 365, days) + between(-3 * DAY, 3 * DAY, shift)
    for shifts in week:
        data += zoned_shifts(shifts)
    data += between(0, 6, len(exceptions))
    for day, shifts in exceptions:
        data += between(-5, 5, day) + zoned_shifts(shifts)
    return data + between(0, 30 * DAY, before) + between(0, 30 * DAY, after)


NIGHTS = [[(0, 6 * 3600), (22 * 3600, 0)]] * 7
OFFICE = [[]] + [[(8 * 3600, 12 * 3600), (13 * 3600, 17 * 3600)]] * 5 + [[]]
ZONED_WALKS = {
    "berlin_nights_spring": zoned_walk("Europe/Berlin", (2027, 3, 20), NIGHTS),
    "berlin_nights_autumn": zoned_walk("Europe/Berlin", (2027, 10, 25), NIGHTS, shift=-DAY),
    "new_york_office_holiday": zoned_walk("America/New_York", (2027, 3, 10), OFFICE,
                                          exceptions=[(1, []), (-1, [(9 * 3600, 13 * 3600)])]),
    "apia_skipped_date": zoned_walk("Pacific/Apia", (2011, 12, 29), [[(9 * 3600, 17 * 3600)]] * 7),
    "lord_howe_half_hour": zoned_walk("Australia/Lord_Howe", (2027, 4, 1),
                                      [[(3600 + 1800, 2 * 3600 + 1800), (2 * 3600, 3 * 3600)]] * 7),
    "dublin_round_the_clock": zoned_walk("Europe/Dublin", (2027, 10, 25), [[(0, 0)]] * 7),
    "floating_nights": zoned_walk("", (2027, 3, 20), NIGHTS),
    "casablanca_backwards_shifts": zoned_walk("Africa/Casablanca", (2027, 2, 1),
                                              [[(17 * 3600, 8 * 3600), (2 * 3600, 3 * 3600)]] * 7),
}


def holiday_period(year, month, day, length):
    """The bytes the holiday-import target reads as its period: from `day` of `month` of `year`
    for `length` more days."""
    out = between(50, 10050, year) + between(1, 12, month) + between(0, 30, day - 1)
    if length <= 800:
        return out + bytes([1]) + between(0, 800, length)
    return out + bytes([0]) + between(0, 4000000, length)


def calendar(*events):
    return ("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//seed//EN\r\n" + "".join(events)
            + "END:VCALENDAR\r\n")


def event(*lines):
    return ("BEGIN:VEVENT\r\nUID:seed\r\nDTSTAMP:20260101T000000Z\r\n"
            + "".join(line + "\r\n" for line in lines) + "END:VEVENT\r\n")


def data_file(name):
    """A file of the tests' data, as its bytes (a fold may split a UTF-8 sequence)."""
    with open(os.path.join(HERE, "..", "tests", "data", name), "rb") as f:
        return f.read()


YEAR_2026 = holiday_period(2026, 1, 1, 364)
HOLIDAY_FILES = {
    "yearly_file": (holiday_period(2026, 1, 1, 729), data_file("holidays-yearly.ics")),
    "folded_file": (YEAR_2026, data_file("holidays-folded.ics")),
    "all_day_and_timed": (YEAR_2026, calendar(
        event("DTSTART;VALUE=DATE:20261224", "DTEND;VALUE=DATE:20261227"),
        event("DTSTART;TZID=Europe/Berlin:20260310T220000", "DTEND:20260311T020000"),
        event("DTSTART;VALUE=DATE:20260803", "DURATION:P2D", "STATUS:CANCELLED"))),
    "rules_and_exceptions": (YEAR_2026, calendar(
        event("DTSTART;VALUE=DATE:20260302", "RRULE:FREQ=WEEKLY;COUNT=4",
              "EXDATE;VALUE=DATE:20260302", "RDATE;VALUE=DATE:20260314",
              "EXRULE:FREQ=MONTHLY;BYDAY=3MO"),
        event("DTSTART:20260101T080000", "RRULE:FREQ=HOURLY;INTERVAL=7;UNTIL=20260110T000000Z",
              "EXDATE:20260101T150000"))),
    "rdate_periods": (YEAR_2026, calendar(event(
        "DTSTART;VALUE=DATE:20260101", "RDATE;VALUE=PERIOD:20260310T220000/20260312T020000",
        "RDATE;VALUE=PERIOD:20260320T230000/PT2H,20260401T000000/-PT1H"))),
    "before_1753": (holiday_period(1699, 1, 1, 2200), calendar(
        event("DTSTART;VALUE=DATE:17000228", "DTEND;VALUE=DATE:17000302"),
        event("DTSTART;VALUE=DATE:16990228", "RRULE:FREQ=YEARLY;BYMONTH=2;BYMONTHDAY=-1"))),
    "after_2582": (holiday_period(3000, 1, 1, 730), calendar(
        event("DTSTART;VALUE=DATE:29900101", "RRULE:FREQ=YEARLY;BYMONTH=1,5;BYDAY=1MO"))),
    "edges_of_the_dates": (holiday_period(99, 12, 20, 3653500), calendar(
        event("DTSTART;VALUE=DATE:00991230", "DTEND;VALUE=DATE:01000102"),
        event("DTSTART;VALUE=DATE:99991231", "DURATION:P3D"))),
    "parts_that_never_meet": (YEAR_2026, calendar(
        event("DTSTART;VALUE=DATE:20260101", "RRULE:FREQ=MONTHLY;BYMONTHDAY=1;BYDAY=2MO"))),
    "minutely_rules": (YEAR_2026, calendar(*[
        event("DTSTART:20260101T000000", "RRULE:FREQ=MINUTELY;BYHOUR=9;BYMINUTE=0,30")
        for _ in range(3)])),
    "unknown_component": (YEAR_2026, calendar(event("DTSTART;VALUE=DATE:20260101"))
                          + "BEGIN:VFOO\r\nEND:VFOO\r\n"),
    "time_zone": (YEAR_2026, calendar(
        "BEGIN:VTIMEZONE\r\nTZID:Plant\r\nBEGIN:STANDARD\r\nDTSTART:19701025T030000\r\n"
        "RRULE:FREQ=YEARLY;BYMONTH=10;BYDAY=-1SU\r\nTZOFFSETFROM:+0200\r\n"
        "TZOFFSETTO:+0100\r\nEND:STANDARD\r\nEND:VTIMEZONE\r\n",
        event("DTSTART;TZID=Plant:20260301T080000", "RRULE:FREQ=DAILY;COUNT=5",
              "EXDATE:20260302T070000Z"))),
}


def main():
    for name, text in DATE_TEXTS.items():
        write("date_text", name, text)
    for name, text in ISO_TEXTS.items():
        write("iso_time", name, text)
    for name, args in OPTION_ARGS.items():
        write("options", name, "\0".join(args[1:]))
    for name, text in QUERIES.items():
        write("query_text", name, text)
    for name, data in CALENDAR_STATES.items():
        write("calendar_state", name, data)
    for name, data in SHIFT_LISTS.items():
        write("shift_list", name, data)
    for name, data in DATE_VALUES.items():
        write("date_value", name, data)
    for name, data in ZONED_WALKS.items():
        write("zoned_walk", name, data)
    for name, (period, text) in HOLIDAY_FILES.items():
        write("holiday_import", name,
              period + (text if isinstance(text, bytes) else text.encode("utf-8")))


if __name__ == "__main__":
    main()
