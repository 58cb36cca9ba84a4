#!/usr/bin/env python3
"""Copies the rows of the platform's golden date-conversion data that our stand-ins cover.

Input: the golden folder (reference behaviour recorded on an independent implementation of the
platform). Output: parse.tsv, format.tsv, st2vt.tsv, vt2st.tsv here, with the same columns.

Left out, as their README doubts them or as they lie outside what we support:
- parse: texts beyond times of day (H:M, H:M:S with ':' or '.', H with a meridian, AM/PM/A/P,
  blanks anywhere) and numeric M/d/yyyy dates with an optional time; texts ending in a
  one-letter meridian. Failures are kept when the text uses only our alphabet.
- parse: dates that read only in day/month order (31/12/2021), the fallback we leave out.
- format / vt2st: NaN, values that round past 31 December 9999, weekdays taken from the day
  before a rounding carry; the date-only text of a day-0 value (Wine's empty string; we print
  12/30/1899, as Windows is believed to) is kept with its column marked '*'.
- st2vt: impossible days of a month (31 April, 29 February 1900), which Wine rolls over into
  the next month and Windows may reject; we roll them too, but do not test that.

Usage: make_golden_subset.py GOLDEN_DIR OUT_DIR
"""
import datetime
import re
import sys

B = r"[ \t\u00a0\u3000]*"
NUM = r"[0-9]+"
MER = r"(?:[AaPp][Mm]?)"
TIME = rf"(?:{NUM}{B}[:.]{B}{NUM}(?:{B}[:.]{B}{NUM})?(?:{B}{MER})?|{NUM}{B}{MER})"
DATE = rf"(?:{NUM}{B}/{B}{NUM}{B}/{B}{NUM})"
IN_SCOPE = re.compile(rf"^{B}(?:{DATE}(?:{B}{TIME})?|{TIME}(?:{B}{DATE})?){B}$")
ALPHABET = re.compile(r"^[0-9 \t\u00a0\u3000:./AaMmPp]*$")
DMY_FALLBACK = re.compile(rf"(?:^|[^0-9])(1[3-9]|[2-9][0-9]|[0-9]{{3,}}){B}/")
ONE_LETTER_MERIDIAN_AT_END = re.compile(rf"[0-9]{B}[AaPp]{B}$")


def unescape(text):
    return text.replace("\\t", "\t").replace("\\n", "\n").replace("\\\\", "\\")


def rows(path):
    with open(path, encoding="utf-8") as f:
        lines = f.read().split("\n")
    header = lines[0]
    return header, [l for l in lines[1:] if l]


def main(golden, out):
    header, body = rows(f"{golden}/parse.tsv")
    kept = []
    for line in body:
        cols = line.split("\t")
        text = unescape(cols[0])
        if ONE_LETTER_MERIDIAN_AT_END.search(text):
            continue
        ok = cols[1] == "0x00000000"
        if ok and DMY_FALLBACK.search(text):
            continue
        if (ok and IN_SCOPE.match(text)) or (not ok and ALPHABET.match(text)):
            kept.append(line)
    write(f"{out}/parse.tsv", header, kept)

    header, body = rows(f"{golden}/format.tsv")
    kept = []
    for line in body:
        cols = line.split("\t")
        value = float(cols[1])
        if value != value or cols[4].endswith("/10000") or "/10000 " in cols[4]:
            continue
        if cols[7] == "0x00000000" and cols[8] == "" and int(value) == 0:
            cols[8] = "*"
        kept.append("\t".join(cols))
    write(f"{out}/format.tsv", header, kept)

    header, body = rows(f"{golden}/vt2st.tsv")
    kept = [l for l in body if l.split("\t")[1] != "nan" and l.split("\t")[4] != "10000"
            and not weekday_of_unrounded_day(l.split("\t"))]
    write(f"{out}/vt2st.tsv", header, kept)

    header, body = rows(f"{golden}/st2vt.tsv")
    write(f"{out}/st2vt.tsv", header, [l for l in body if not impossible_day(l.split("\t"))])


def impossible_day(cols):
    year, month, day = int(cols[1]), int(cols[2]), int(cols[3])
    if not (1 <= month <= 12) or day > 31 or year > 9999:
        return False
    if year < 50:
        year += 2000
    elif year < 100:
        year += 1900
    leap = year % 4 == 0 and (year % 100 != 0 or year % 400 == 0)
    days = [31, 29 if leap else 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31][month - 1]
    return day > days


def weekday_of_unrounded_day(cols):
    """True for a row whose weekday is that of the day before a rounding carry (doubted)."""
    if cols[3] != "1":
        return False
    day = datetime.date(int(cols[4]), int(cols[5]), int(cols[6]))
    return (day.isoweekday() % 7) != int(cols[11])


def write(path, header, lines):
    with open(path, "w", encoding="utf-8") as f:
        f.write(header + "\n")
        for l in lines:
            f.write(l + "\n")
    print(f"{path}: {len(lines)} rows")


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
