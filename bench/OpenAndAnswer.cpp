// open_and_answer DB NAME FROM TO: the baseline of the start-up benchmark, a program that only
// opens the project database and answers, as `workcal hours DB NAME --from FROM --to TO` does
// for whole dates (FROM and TO like 2026-03-01; TO is not included). It reads the calendar's
// weekday and exception rows with SQLite's C API and sums the shifts date by date: an exception
// that covers a date gives its shifts (none when it is non-working), else the date's weekday.
// Prints the working time as H:MM. Nothing but the C and C++ runtimes and SQLite is linked.
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace workcal {

namespace {

// Days since 1970-01-01 of a civil date (Howard Hinnant's days_from_civil).
long DaysFromCivil(long y, unsigned m, unsigned d) {
    y -= m <= 2;
    const long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);             // [0, 399]
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;  // [0, 365]
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;            // [0, 146096]
    return era * 146097 + static_cast<long>(doe) - 719468;
}

// "2026-03-01" or "2026-03-01 00:00:00" as a day number.
long Day(const char* text) {
    long y = 0;
    unsigned m = 0;
    unsigned d = 0;
    return std::sscanf(text, "%ld-%u-%u", &y, &m, &d) == 3 ? DaysFromCivil(y, m, d) : -1;
}

// A stored time "1899-12-30 08:00:00" as seconds of its day; the day after (1899-12-31) is 24:00.
long Second(const unsigned char* text) {
    int year = 0, month = 0, day = 0, h = 0, mi = 0, s = 0;
    if (text == nullptr || std::sscanf(reinterpret_cast<const char*>(text), "%d-%d-%d %d:%d:%d",
                                       &year, &month, &day, &h, &mi, &s) != 6) {
        return -1;
    }
    return (day == 31 ? 86400 : 0) + h * 3600L + mi * 60L + s;
}

// The seconds of the five slots in columns first.. of the row.
long SlotSeconds(sqlite3_stmt* row, int first) {
    long sum = 0;
    for (int slot = 0; slot < 5; ++slot) {
        const long from = Second(sqlite3_column_text(row, first + 2 * slot));
        long to = Second(sqlite3_column_text(row, first + 2 * slot + 1));
        if (from < 0 || to < 0) {
            continue;
        }
        to = to <= from && to == 0 ? 86400 : to;
        sum += to > from ? to - from : 0;
    }
    return sum;
}

struct Exception {
    long from, to, seconds;
};

}  // namespace

}  // namespace workcal

using namespace workcal;

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: open_and_answer DB NAME FROM TO\n");
        return 2;
    }
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(argv[1], &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "%s: %s\n", argv[1], sqlite3_errmsg(db));
        return 1;
    }
    sqlite3_stmt* row = nullptr;
    sqlite3_prepare_v2(db, "SELECT CalendarID FROM CalendarSummary WHERE CalendarName = ?", -1,
                       &row, nullptr);
    sqlite3_bind_text(row, 1, argv[2], -1, SQLITE_STATIC);
    if (sqlite3_step(row) != SQLITE_ROW) {
        std::fprintf(stderr, "no calendar is named \"%s\"\n", argv[2]);
        return 1;
    }
    const long long id = sqlite3_column_int64(row, 0);
    sqlite3_finalize(row);

    long weekday[8] = {};  // by DayOfWeek, 1 = Sunday
    sqlite3_prepare_v2(db,
                       "SELECT DayOfWeek, FromTime1, ToTime1, FromTime2, ToTime2, FromTime3, "
                       "ToTime3, FromTime4, ToTime4, FromTime5, ToTime5 FROM "
                       "CalendarWorkingTimeSummary WHERE CalendarID = ?",
                       -1, &row, nullptr);
    sqlite3_bind_int64(row, 1, id);
    while (sqlite3_step(row) == SQLITE_ROW) {
        const int day = sqlite3_column_int(row, 0);
        if (day >= 1 && day <= 7) {
            weekday[day] = SlotSeconds(row, 1);
        }
    }
    sqlite3_finalize(row);

    Exception exceptions[1024];
    int count = 0;
    sqlite3_prepare_v2(db,
                       "SELECT FromDate, ToDate, Working, FromTime1, ToTime1, FromTime2, ToTime2, "
                       "FromTime3, ToTime3, FromTime4, ToTime4, FromTime5, ToTime5 FROM "
                       "CalendarExceptionSummary WHERE CalendarID = ?",
                       -1, &row, nullptr);
    sqlite3_bind_int64(row, 1, id);
    while (sqlite3_step(row) == SQLITE_ROW && count < 1024) {
        const auto* from = reinterpret_cast<const char*>(sqlite3_column_text(row, 0));
        const auto* to = reinterpret_cast<const char*>(sqlite3_column_text(row, 1));
        if (from != nullptr && to != nullptr) {
            exceptions[count++] = {Day(from), Day(to),
                                   sqlite3_column_int(row, 2) != 0 ? SlotSeconds(row, 3) : 0};
        }
    }
    sqlite3_finalize(row);
    sqlite3_close(db);

    long total = 0;
    for (long day = Day(argv[3]), end = Day(argv[4]); day < end; ++day) {
        long seconds = weekday[(day + 4) % 7 + 1];  // 1970-01-01 was a Thursday (DayOfWeek 5)
        for (int e = 0; e < count; ++e) {
            if (exceptions[e].from <= day && day <= exceptions[e].to) {
                seconds = exceptions[e].seconds;
            }
        }
        total += seconds;
    }
    std::printf("%ld:%02ld\n", total / 3600, total % 3600 / 60);
    return 0;
}
