// Saving and loading calendars through the recordsets, against the same work done directly
// through the engines' C APIs (prepared statements, one transaction), in the same run.
//
// Every calendar of a workload has Monday to Friday 08:00-12:00 and 13:00-17:00, and its exception
// ranges of 1 to 3 days with at least one free day between them, alternately non-working and
// 09:00-13:00. Workloads, as calendars x ranges:
//   1,000 x 50    a first save into empty tables, a second save over them, a load
//   10,000 x 12   a save after one calendar changed (its first range turned working or free),
//                 and, in the same run, a save that writes every calendar (a set that never
//                 loaded, as every save did before saves wrote only what changed)
//   1,000 x 250   a first save, and a save after every calendar changed
//   10,000 x 250  on PostgreSQL: a first save (2.56 million rows), a save after every calendar
//                 changed, and a save after one changed
// The baselines do what the save must: read the stored rows of each calendar they write (the
// check), then write its rows; the PostgreSQL baseline sends its writes in pipelines.
//
// SQLite: a file in a temporary folder. PostgreSQL: the server named by WORKCAL_BENCH_PG_URI, e.g.
// one started with scripts/pg-test-server (left out without it). Run by hand, not by the tests.
#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "persistence/CalendarTables.h"
#include "persistence/FacilityCalendar.h"
#include "platform/MessageBox.h"
#include "platform/dao/Engine.h"

namespace workcal {

namespace {

// Days are counted as COleDateTime counts them, from 1899-12-30, with the time of day as the
// fraction. That is why 8 / 24.0 further down means 08:00.
constexpr double kFirstRangeDay = 46023;  // 2026-01-01

// Calendar ids run from 1 to `calendars`, and each calendar has `ranges` exception ranges.
struct Workload {
    int calendars;
    int ranges;
};
constexpr Workload kSmall{1000, 50};
constexpr Workload kMany{10000, 12};
constexpr Workload kLong{1000, 250};
constexpr Workload kBig{10000, 250};

// Both ends are included, so a range of one day has from equal to to. A working range has the
// shift 09:00-13:00, a free one has no shift.
struct Range {
    double from, to;
    bool working;
};

// The ranges of `calendar`; `flipped` turns the first one working or free (a change).
std::vector<Range> RangesOf(int calendar, int ranges, bool flipped = false) {
    std::vector<Range> result;
    // Calendar 1 starts at day 46024. Its first range has 1 + 1 % 3 = 2 days, 46024-46025, and is
    // free. The next begins at 46024 + 2 + 1 = 46027, has 3 days and is working, and the third
    // begins at 46027 + 3 + 1 + 1 = 46032. The gaps are thus one and two free days in turn, and
    // ranges never touch.
    double day = kFirstRangeDay + calendar % 7;
    for (int r = 0; r < ranges; ++r) {
        const int length = 1 + (calendar + r) % 3;
        // Odd ranges are working. The second half of the comparison is true for range 0 of a
        // flipped calendar alone, so a flip alters one range and leaves the dates as they were.
        result.push_back({day, day + length - 1, (r % 2 == 1) != (flipped && r == 0)});
        day += length + 1 + r % 2;
    }
    return result;
}

COleDateTime TimeOf(int hour) {
    COleDateTime t;
    t.SetTime(hour, 0, 0);
    return t;
}

// Gives calendar `id` its ranges again, the first one flipped or not.
void SetRanges(CCalendar& set, int id, const Workload& w, bool flipped) {
    // The old ranges go first, so calling this again with the other value of `flipped` replaces
    // the exceptions and does not add to them.
    set.Calendar(id).Exceptions().RemoveAll();
    for (const Range& r : RangesOf(id, w.ranges, flipped)) {
        // Each range is first entered with midnight to midnight, which is all a free range gets. A
        // working range gets a second call for the same dates with its real shift.
        set.SetCalendarException(id, COleDateTime(r.from), COleDateTime(r.to), TimeOf(0),
                                 TimeOf(0));
        if (r.working) {
            set.SetCalendarException(id, COleDateTime(r.from), COleDateTime(r.to), TimeOf(9),
                                     TimeOf(13));
        }
    }
}

// Calendar `id` of the workload, in `set`: its name, week and ranges.
void FillCalendar(CCalendar& set, int id, const Workload& w, bool flipped = false) {
    // The name has to match the one BaselineCalendar inserts, so that both sides store the same
    // calendar row.
    set.AddNewCalendar(id, CStringFromUtf8("Calendar " + std::to_string(id)), false);
    // DayOfWeek counts from 1 for Sunday, so 2 to 6 is Monday to Friday.
    for (int day = 2; day <= 6; ++day) {
        set.SetCalendarShift(id, static_cast<DataCalendar::WeekDay>(day), TimeOf(8), TimeOf(12));
        set.SetCalendarShift(id, static_cast<DataCalendar::WeekDay>(day), TimeOf(13), TimeOf(17));
    }
    SetRanges(set, id, w, flipped);
}

void FillWorkload(CCalendar& set, const Workload& w) {
    for (int id = 1; id <= w.calendars; ++id) {
        FillCalendar(set, id, w);
    }
}

// Counts one calendar row, five weekday rows and the exception rows. 1,000 x 50 gives 1,000 * 56 =
// 56,000 rows, and 10,000 x 250 gives 2,560,000.
double Rows(const Workload& w) {
    return static_cast<double>(w.calendars) * (1 + 5 + w.ranges);
}

// The baselines take their date texts from the same formatter in the dao layer, so the text form
// of a date is not a difference between the two sides.
std::string DateText(double day) {
    std::string text;
    dao::DateText(day, &text);
    return text;
}

// Messages go to stderr and are answered with OK at once, so a message raised during a save or
// load cannot hold up the run waiting for a user.
void QuietMessages() {
    SetMessageBoxHandler([](const CString& text, UINT) {
        std::fprintf(stderr, "message: %s\n", Utf8FromCString(text).c_str());
        return IDOK;
    });
}

// --- A database per engine, made empty on demand ---

class BenchDatabase {
public:
    // Databases are held and deleted through this base type, and the derived destructors remove
    // the temporary folder or the schema.
    virtual ~BenchDatabase() = default;
    virtual void Reset() = 0;  // empty calendar tables
    // Valid after Reset. The same text opens the database through CDaoDatabase and through the
    // engine's own C API: a file path for SQLite, a connection URI for PostgreSQL.
    virtual std::string Name() const = 0;
};

class SqliteBenchDatabase final : public BenchDatabase {
public:
    SqliteBenchDatabase() {
        // mkdtemp writes the generated name over the X's, so this has to be a writable array and
        // not a pointer to a literal.
        char pattern[] = "/tmp/workcal-bench-XXXXXX";
        m_dir = ::mkdtemp(pattern);
    }
    ~SqliteBenchDatabase() override { std::filesystem::remove_all(m_dir); }
    void Reset() override {
        // Removing a file that does not exist is no error for std::filesystem::remove, so the
        // first Reset needs no special case. Connections to the old file should be closed by now.
        std::filesystem::remove(Name());
        CDaoDatabase db;
        db.Create(CStringFromUtf8(Name()));
        CreateCalendarTables(db);
    }
    std::string Name() const override { return m_dir + "/project.db"; }

private:
    std::string m_dir;
};

class PostgresBenchDatabase final : public BenchDatabase {
public:
    explicit PostgresBenchDatabase(std::string uri) : m_uri(std::move(uri)) {}
    ~PostgresBenchDatabase() override { drop(); }
    void Reset() override {
        drop();
        // The process id keeps runs at the same time apart, and the counter gives each Reset of
        // this object a fresh name, for example bench_4711_1 and then bench_4711_2.
        m_schema = "bench_" + std::to_string(::getpid()) + "_" + std::to_string(++m_counter);
        CDaoDatabase admin;
        admin.Open(CStringFromUtf8(m_uri));
        admin.Execute(CStringFromUtf8("CREATE SCHEMA " + m_schema));
        CDaoDatabase db;
        db.Open(CStringFromUtf8(Name()));
        CreateCalendarTables(db);
    }
    std::string Name() const override {
        // The options parameter sets search_path for the session, so unqualified table names
        // resolve to this object's schema. %3D is the equals sign, encoded because it stands
        // inside a URI parameter's value.
        return m_uri + (m_uri.find('?') == std::string::npos ? "?" : "&") +
               "options=-csearch_path%3D" + m_schema;
    }

private:
    void drop() {
        // The name is empty before the first Reset and after a drop, so Reset and the destructor
        // can both call this without checking.
        if (m_schema.empty()) {
            return;
        }
        CDaoDatabase admin;
        admin.Open(CStringFromUtf8(m_uri));
        // Goes through the plain URI, not Name(). CASCADE takes the calendar tables along with the
        // schema.
        admin.Execute(CStringFromUtf8("DROP SCHEMA " + m_schema + " CASCADE"));
        m_schema.clear();
    }
    std::string m_uri;
    std::string m_schema;
    int m_counter = 0;
};

// Returns null when PostgreSQL is asked for and no server is named. DatabaseOrSkip turns that into
// a skipped benchmark.
std::unique_ptr<BenchDatabase> MakeDatabase(bool postgres) {
    if (!postgres) {
        return std::make_unique<SqliteBenchDatabase>();
    }
    const char* uri = std::getenv("WORKCAL_BENCH_PG_URI");
    return uri != nullptr ? std::make_unique<PostgresBenchDatabase>(uri) : nullptr;
}

// Empty tables, then the workload stored by a first save.
void StoreWorkload(BenchDatabase& database, const Workload& w) {
    database.Reset();
    CDaoDatabase db;
    db.Open(CStringFromUtf8(database.Name()));
    // This set has loaded nothing and the tables are empty, so the save has to write each calendar
    // in full. The connection closes on return, and callers open their own.
    CFacilityCalendar set(&db);
    FillWorkload(set, w);
    set.SaveCalendars();
}

// --- The baselines: the same work straight through the C API ---

// What a baseline client does, over an engine's prepared statements. The reads return the row
// identities they select (as text); `begin` and `commit` bound the transaction.
struct BaselineStatements {
    // The functions hold a pointer to the client that made them, so they can be used no longer
    // than that client lives.
    std::function<void()> begin;
    std::function<void()> commit;
    std::function<std::vector<std::string>(int id)> selectCalendar;
    std::function<void(int id, const std::string& name)> insertCalendar;
    std::function<std::vector<std::string>(int id)> selectWeekdays;  // rowids by DayOfWeek order
    // `rowid` matters for an update only; with `insert` it is ignored and passed as empty text.
    std::function<void(int id, int day, bool insert, const std::string& rowid)> writeWeekday;
    std::function<std::vector<std::string>(int id)> selectExceptions;
    std::function<void(const std::string& rowid)> deleteException;
    std::function<void(int id, const Range& r)> insertException;
};

// The check and the writes of one calendar: its rows read, then its row added if there is none,
// its weekdays written (`week`), its exception rows replaced by `ranges`.
void BaselineCalendar(BaselineStatements& s, int id, bool week, const std::vector<Range>& ranges) {
    // All three reads come before the first write. On PostgreSQL a read first waits for the
    // pending writes, so a read placed between writes would break up the pipeline.
    const bool stored = !s.selectCalendar(id).empty();
    const std::vector<std::string> days = s.selectWeekdays(id);
    const std::vector<std::string> exceptions = s.selectExceptions(id);
    if (!stored) {
        s.insertCalendar(id, "Calendar " + std::to_string(id));
    }
    if (week) {
        for (int day = 2; day <= 6; ++day) {
            // Either none or all five weekdays are expected in the table. With five rows, ordered
            // by DayOfWeek, Monday (2) is days[0] and Friday (6) is days[4].
            const bool insert = days.size() < 5;
            s.writeWeekday(id, day, insert, insert ? "" : days[static_cast<size_t>(day - 2)]);
        }
    }
    // A change to one range still replaces all of the calendar's exceptions: at 10,000 x 12, one
    // changed calendar costs 12 deletes and 12 inserts. The identities were read before any
    // insert, so the new rows are not among those deleted.
    for (const std::string& rowid : exceptions) {
        s.deleteException(rowid);
    }
    for (const Range& r : ranges) {
        s.insertException(id, r);
    }
}

// Every calendar of the workload, in one transaction; `flipped` as RangesOf.
void BaselineSave(BaselineStatements& s, const Workload& w, bool week, bool flipped) {
    // One transaction around the whole workload means one commit, not one for each calendar.
    s.begin();
    for (int id = 1; id <= w.calendars; ++id) {
        BaselineCalendar(s, id, week, RangesOf(id, w.ranges, flipped));
    }
    s.commit();
}

// SQLite.
class SqliteBaseline {
public:
    explicit SqliteBaseline(const std::string& path) {
        // Opens without the create flag, so the file has to exist already, as Reset leaves it.
        sqlite3_open_v2(path.c_str(), &m_db, SQLITE_OPEN_READWRITE, nullptr);
    }
    ~SqliteBaseline() {
        // Statements must be finalized before the close: sqlite3_close refuses to close a
        // connection that still has unfinalized statements.
        for (sqlite3_stmt* s : m_statements) {
            sqlite3_finalize(s);
        }
        sqlite3_close(m_db);
    }
    // A copy would finalize the same statements and close the same connection a second time.
    SqliteBaseline(const SqliteBaseline&) = delete;
    SqliteBaseline& operator=(const SqliteBaseline&) = delete;
    sqlite3_stmt* Prepare(const char* sql) {
        sqlite3_stmt* stmt = nullptr;
        // The persistent flag tells SQLite that the statement will be kept and reused many times.
        // The statement belongs to this object, and callers must not finalize it.
        if (sqlite3_prepare_v3(m_db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) !=
            SQLITE_OK) {
            throw std::runtime_error(sqlite3_errmsg(m_db));
        }
        m_statements.push_back(stmt);
        return stmt;
    }
    void Exec(const char* sql) { sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr); }
    // Steps to the end; returns column 0 of every row as text; `readRow` sees each row.
    std::vector<std::string> Run(sqlite3_stmt* stmt,
                                 const std::function<void(sqlite3_stmt*)>& readRow = {}) {
        std::vector<std::string> rows;
        int rc;
        // Writes yield no rows, so for them the first step already returns SQLITE_DONE and the
        // result is empty.
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            // Column 0 must not be NULL, since a std::string cannot be built from a null pointer.
            // The queries here put rowid first, which meets this.
            rows.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
            if (readRow) {
                readRow(stmt);
            }
        }
        if (rc != SQLITE_DONE) {
            throw std::runtime_error(sqlite3_errmsg(m_db));
        }
        // A statement has to be reset before new values can be bound to it. Resetting keeps the
        // old bindings, so each caller binds all of its parameters again.
        sqlite3_reset(stmt);
        return rows;
    }

private:
    sqlite3* m_db = nullptr;
    std::vector<sqlite3_stmt*> m_statements;
};

void BindText(sqlite3_stmt* s, int i, const std::string& text) {
    // SQLITE_TRANSIENT makes SQLite copy the text. Callers pass temporaries such as
    // DateText(r.from), which are gone by the time the statement is stepped.
    sqlite3_bind_text(s, i, text.c_str(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

// Reads every column of a row, as the check does.
void ReadColumns(sqlite3_stmt* st) {
    for (int c = 0; c < sqlite3_column_count(st); ++c) {
        benchmark::DoNotOptimize(sqlite3_column_text(st, c));
    }
}

// A baseline client on the SQLite file `path`, for as long as it lives.
class SqliteBaselineClient {
public:
    explicit SqliteBaselineClient(const std::string& path) : m_db(path) {
        // Selecting rowid ahead of the star puts the row's identity in column 0, where Run
        // collects it, and moves the table's own columns up by one.
        sqlite3_stmt* selCal =
            m_db.Prepare("SELECT rowid, * FROM CalendarSummary WHERE CalendarID = ?1");
        sqlite3_stmt* insCal =
            m_db.Prepare("INSERT INTO CalendarSummary (CalendarID, CalendarName) VALUES (?1, ?2)");
        sqlite3_stmt* selWt = m_db.Prepare(
            "SELECT rowid, * FROM CalendarWorkingTimeSummary WHERE CalendarID = ?1 ORDER BY "
            "DayOfWeek");
        sqlite3_stmt* insWt = m_db.Prepare(
            "INSERT INTO CalendarWorkingTimeSummary (CalendarID, DayOfWeek, Working, FromTime1, "
            "ToTime1, FromTime2, ToTime2) VALUES (?1, ?2, 1, ?3, ?4, ?5, ?6)");
        sqlite3_stmt* updWt = m_db.Prepare(
            "UPDATE CalendarWorkingTimeSummary SET Working = 1, FromTime1 = ?1, ToTime1 = ?2, "
            "FromTime2 = ?3, ToTime2 = ?4 WHERE rowid = ?5");
        sqlite3_stmt* selExc =
            m_db.Prepare("SELECT rowid, * FROM CalendarExceptionSummary WHERE CalendarID = ?1");
        sqlite3_stmt* delExc =
            m_db.Prepare("DELETE FROM CalendarExceptionSummary WHERE rowid = ?1");
        sqlite3_stmt* insExc = m_db.Prepare(
            "INSERT INTO CalendarExceptionSummary (CalendarID, FromDate, ToDate, Working, "
            "FromTime1, ToTime1) VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
        // IMMEDIATE takes the write lock at the start, so no other connection can write between
        // the rows read for the check and the writes based on them.
        m_s.begin = [this] { m_db.Exec("BEGIN IMMEDIATE"); };
        m_s.commit = [this] { m_db.Exec("COMMIT"); };
        m_s.selectCalendar = [=, this](int id) {
            sqlite3_bind_int(selCal, 1, id);
            return m_db.Run(selCal, ReadColumns);
        };
        m_s.insertCalendar = [=, this](int id, const std::string& name) {
            sqlite3_bind_int(insCal, 1, id);
            BindText(insCal, 2, name);
            m_db.Run(insCal);
        };
        m_s.selectWeekdays = [=, this](int id) {
            sqlite3_bind_int(selWt, 1, id);
            return m_db.Run(selWt, ReadColumns);
        };
        m_s.writeWeekday = [=, this](int id, int day, bool insert, const std::string& rowid) {
            sqlite3_stmt* st = insert ? insWt : updWt;
            // The two statements number their parameters differently. The insert has id 1, day 2
            // and the times 3 to 6; the update has the times 1 to 4 and the rowid 5. The running
            // index serves both, and stands at 5 when the update binds its rowid.
            int i = 1;
            if (insert) {
                sqlite3_bind_int(st, i++, id);
                sqlite3_bind_int(st, i++, day);
            }
            BindText(st, i++, m_t8);
            BindText(st, i++, m_t12);
            BindText(st, i++, m_t13);
            BindText(st, i++, m_t17);
            if (!insert) {
                // Run returned the rowid as text, so it is turned back into a number for the
                // comparison.
                sqlite3_bind_int64(st, i, std::stoll(rowid));
            }
            m_db.Run(st);
        };
        m_s.selectExceptions = [=, this](int id) {
            sqlite3_bind_int(selExc, 1, id);
            return m_db.Run(selExc, ReadColumns);
        };
        m_s.deleteException = [=, this](const std::string& rowid) {
            sqlite3_bind_int64(delExc, 1, std::stoll(rowid));
            m_db.Run(delExc);
        };
        m_s.insertException = [=, this](int id, const Range& r) {
            sqlite3_bind_int(insExc, 1, id);
            BindText(insExc, 2, DateText(r.from));
            BindText(insExc, 3, DateText(r.to));
            sqlite3_bind_int(insExc, 4, r.working ? 1 : 0);
            if (r.working) {
                BindText(insExc, 5, m_t9);
                BindText(insExc, 6, m_t13);
            } else {
                // The bindings of the previous call survive the reset. Without these two lines a
                // free range that follows a working one would be stored with 09:00-13:00.
                sqlite3_bind_null(insExc, 5);
                sqlite3_bind_null(insExc, 6);
            }
            m_db.Run(insExc);
        };
    }
    BaselineStatements& Statements() { return m_s; }
    SqliteBaseline& Db() { return m_db; }

private:
    SqliteBaseline m_db;
    BaselineStatements m_s;
    // Fractions of a day on day zero: 8 / 24.0 is a third of a day, 08:00. The lambdas read these
    // members through `this` when they are called, after construction has finished.
    const std::string m_t8 = DateText(8 / 24.0), m_t12 = DateText(12 / 24.0),
                      m_t13 = DateText(13 / 24.0), m_t17 = DateText(17 / 24.0),
                      m_t9 = DateText(9 / 24.0);
};

// Reads every column of every row as the load does, and turns the dates into day counts.
void LoadSqliteBaseline(const std::string& path) {
    // The connection and its statements are made anew in each call, so their cost is part of the
    // time the Load benchmark measures for the baseline.
    SqliteBaseline db(path);
    // An id of -1 selects all calendars, and below a day of -1 selects all weekdays of a calendar.
    sqlite3_stmt* selCal = db.Prepare(
        "SELECT rowid, * FROM CalendarSummary WHERE ?1=CalendarSummary.CalendarID OR ?1=-1");
    sqlite3_stmt* selWt = db.Prepare(
        "SELECT CalendarWorkingTimeSummary.rowid, CalendarWorkingTimeSummary.* FROM CalendarSummary "
        "INNER JOIN CalendarWorkingTimeSummary ON CalendarSummary.CalendarID = "
        "CalendarWorkingTimeSummary.CalendarID WHERE CalendarSummary.CalendarID=?1 and "
        "(CalendarWorkingTimeSummary.DayOfWeek=?2 OR ?2 = -1)");
    sqlite3_stmt* selExc = db.Prepare(
        "SELECT CalendarExceptionSummary.rowid, CalendarExceptionSummary.* FROM CalendarExceptionSummary "
        "INNER JOIN CalendarSummary ON CalendarExceptionSummary.CalendarID = CalendarSummary.CalendarID "
        "WHERE ?1=CalendarSummary.CalendarID");
    double checksum = 0;
    // Parses `count` columns from `first` on, passing over NULLs and text that is no date. The sum
    // gives the parsing a visible result, so it cannot be optimized away.
    auto readDates = [&](sqlite3_stmt* st, int first, int count) {
        for (int c = first; c < first + count; ++c) {
            const unsigned char* text = sqlite3_column_text(st, c);
            double day = 0;
            if (text != nullptr && dao::DateFromText(reinterpret_cast<const char*>(text), &day)) {
                checksum += day;
            }
        }
    };
    // Holds one read transaction over all the queries, so they see the same state and SQLite need
    // not take and release its lock for each.
    db.Exec("BEGIN");
    sqlite3_bind_int(selCal, 1, -1);
    std::vector<int> ids;
    // Column 0 is the rowid, so the calendar's id is read from column 1.
    db.Run(selCal, [&](sqlite3_stmt* st) { ids.push_back(sqlite3_column_int(st, 1)); });
    for (int id : ids) {
        sqlite3_bind_int(selWt, 1, id);
        sqlite3_bind_int(selWt, 2, -1);
        // The ten columns from 4 on are the from and to times of the five shifts. For exceptions,
        // below, the two dates are at 2 and 3 and the ten times start at 5.
        db.Run(selWt, [&](sqlite3_stmt* st) { readDates(st, 4, 10); });
        sqlite3_bind_int(selExc, 1, id);
        db.Run(selExc, [&](sqlite3_stmt* st) {
            readDates(st, 2, 2);
            readDates(st, 5, 10);
        });
    }
    db.Exec("COMMIT");
    benchmark::DoNotOptimize(checksum);
}

// PostgreSQL: reads are answered one by one; writes go in pipelines of up to 500 statements.
class PgBaseline {
public:
    explicit PgBaseline(const std::string& uri) : m_conn(PQconnectdb(uri.c_str())) {
        if (PQstatus(m_conn) != CONNECTION_OK) {
            throw std::runtime_error(PQerrorMessage(m_conn));
        }
        // Replaces libpq's default, which prints server notices to stderr, with a function that
        // drops them.
        PQsetNoticeProcessor(
            m_conn, [](void*, const char*) {}, nullptr);
    }
    ~PgBaseline() { PQfinish(m_conn); }
    PgBaseline(const PgBaseline&) = delete;
    PgBaseline& operator=(const PgBaseline&) = delete;
    void Prepare(const char* name, const char* sql) {
        // Passes no parameter types, so the server infers them. To be called before any Write, as
        // libpq refuses synchronous calls in pipeline mode.
        check(PQprepare(m_conn, name, sql, 0, nullptr));
    }
    void Exec(const char* sql) {
        // PQexec does not work in pipeline mode, so pending writes are finished first. This also
        // means that a failed write throws here, before a COMMIT is sent.
        Sync();
        check(PQexec(m_conn, sql));
    }
    // Runs a prepared query; returns column 0 of every row; `readRow` sees each row.
    std::vector<std::string> Query(const char* name, const std::vector<std::string>& params,
                                   const std::function<void(PGresult*, int)>& readRow = {}) {
        Sync();
        std::vector<const char*> values = Values(params);
        PGresult* r = PQexecPrepared(m_conn, name, static_cast<int>(values.size()), values.data(),
                                     nullptr, nullptr, 0);
        if (PQresultStatus(r) != PGRES_TUPLES_OK) {
            // The message belongs to the result, so it is copied before PQclear frees it.
            const std::string text = PQresultErrorMessage(r);
            PQclear(r);
            throw std::runtime_error(text);
        }
        std::vector<std::string> rows;
        for (int i = 0; i < PQntuples(r); ++i) {
            rows.emplace_back(PQgetvalue(r, i, 0));
            for (int c = 0; c < PQnfields(r); ++c) {
                benchmark::DoNotOptimize(PQgetvalue(r, i, c));
            }
            if (readRow) {
                readRow(r, i);
            }
        }
        PQclear(r);
        return rows;
    }
    // Sends a prepared write into the pipeline.
    void Write(const char* name, const std::vector<std::string>& params) {
        // Pipeline mode is entered with the first write after a Sync, and Sync leaves it again.
        // Reads in between therefore find an ordinary connection.
        if (m_pending == 0 && PQenterPipelineMode(m_conn) != 1) {
            throw std::runtime_error(PQerrorMessage(m_conn));
        }
        std::vector<const char*> values = Values(params);
        // The parameter texts are copied into libpq's send buffer during the call, so the caller's
        // strings may go away afterwards even though the answer is still to come.
        if (PQsendQueryPrepared(m_conn, name, static_cast<int>(values.size()), values.data(),
                                nullptr, nullptr, 0) != 1) {
            throw std::runtime_error(PQerrorMessage(m_conn));
        }
        // Bounds how many answers wait unread. On a blocking connection, a client that keeps
        // sending without reading can end up in a deadlock with a server that is blocked on
        // sending its results.
        if (++m_pending == 500) {
            Sync();
        }
    }
    // Waits for every write sent.
    void Sync() {
        if (m_pending == 0) {
            return;
        }
        // Marks the end of the batch and flushes what is still buffered, so that the server
        // answers all the statements sent so far.
        PQpipelineSync(m_conn);
        // Results come back in the order of sending, and the first one that failed is the one
        // thrown. The server skips the statements after a failure until the sync.
        for (int i = 0; i < m_pending; ++i) {
            PGresult* r = PQgetResult(m_conn);
            const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
            const std::string text = PQresultErrorMessage(r);
            PQclear(r);
            PQclear(PQgetResult(m_conn));  // the end of this statement's results
            if (!ok) {
                throw std::runtime_error(text);
            }
        }
        PQclear(PQgetResult(m_conn));  // the sync
        // Pipeline mode can be left only when all results have been read, the sync's own included,
        // which is why the loop and the line above must consume exactly what was sent.
        PQexitPipelineMode(m_conn);
        m_pending = 0;
    }

private:
    static std::vector<const char*> Values(const std::vector<std::string>& params) {
        std::vector<const char*> values;
        for (const std::string& p : params) {
            // The marker text becomes a null pointer, which libpq sends as SQL NULL; an empty
            // string stays an empty string. The pointers refer into `params`, which must outlive
            // their use.
            values.push_back(p == "\x01NULL" ? nullptr : p.c_str());
        }
        return values;
    }
    void check(PGresult* r) {
        // Takes over the result: status and message are read first, then it is freed on success
        // and on failure alike.
        const ExecStatusType status = PQresultStatus(r);
        const std::string text = PQresultErrorMessage(r);
        PQclear(r);
        if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) {
            throw std::runtime_error(text);
        }
    }
    PGconn* m_conn;
    // Writes sent and not yet answered. Zero tells Write to enter pipeline mode and Sync that
    // there is nothing to wait for.
    int m_pending = 0;
};

// ctid takes the place of rowid in column 0, and xmin follows it, so the table's columns start at
// 2, one later than in the SQLite queries. A ctid names one version of a row and changes with an
// update, so it is read afresh before each use. The casts give the text parameters their type.
const char kPgSelectCalendarRows[] =
    "SELECT ctid, xmin, * FROM CalendarSummary WHERE CalendarID = CAST($1 AS integer)";
const char kPgSelectWeekdays[] =
    "SELECT ctid, xmin, * FROM CalendarWorkingTimeSummary WHERE CalendarID = CAST($1 AS integer) "
    "ORDER BY DayOfWeek";
const char kPgSelectExceptions[] =
    "SELECT ctid, xmin, * FROM CalendarExceptionSummary WHERE CalendarID = CAST($1 AS integer)";
// As in the SQLite load, -1 stands for all calendars here, and for all weekdays in the query that
// follows.
const char kPgSelectCalendar[] =
    "SELECT CalendarSummary.ctid, CalendarSummary.xmin, * FROM CalendarSummary WHERE "
    "CAST($1 AS integer)=CalendarSummary.CalendarID OR CAST($1 AS integer)=-1";
const char kPgSelectWeekday[] =
    "SELECT CalendarWorkingTimeSummary.ctid, CalendarWorkingTimeSummary.xmin, "
    "CalendarWorkingTimeSummary.* FROM CalendarSummary INNER JOIN CalendarWorkingTimeSummary ON "
    "CalendarSummary.CalendarID = CalendarWorkingTimeSummary.CalendarID WHERE "
    "CalendarSummary.CalendarID=CAST($1 AS integer) and (CalendarWorkingTimeSummary.DayOfWeek="
    "CAST($2 AS integer) OR CAST($2 AS integer) = -1)";
const char kPgSelectException[] =
    "SELECT CalendarExceptionSummary.ctid, CalendarExceptionSummary.xmin, "
    "CalendarExceptionSummary.* FROM CalendarExceptionSummary INNER JOIN CalendarSummary ON "
    "CalendarExceptionSummary.CalendarID = CalendarSummary.CalendarID WHERE "
    "CAST($1 AS integer)=CalendarSummary.CalendarID";

// A baseline client on the PostgreSQL database `uri`, for as long as it lives.
class PgBaselineClient {
public:
    explicit PgBaselineClient(const std::string& uri) : m_db(uri) {
        m_db.Prepare("sel_cal", kPgSelectCalendarRows);
        m_db.Prepare("ins_cal",
                     "INSERT INTO CalendarSummary (CalendarID, CalendarName) VALUES ($1, $2)");
        m_db.Prepare("sel_wt", kPgSelectWeekdays);
        m_db.Prepare("ins_wt",
                     "INSERT INTO CalendarWorkingTimeSummary (CalendarID, DayOfWeek, Working, "
                     "FromTime1, ToTime1, FromTime2, ToTime2) VALUES ($1, $2, true, $3, $4, $5, "
                     "$6)");
        m_db.Prepare("upd_wt",
                     "UPDATE CalendarWorkingTimeSummary SET Working = true, FromTime1 = $1, "
                     "ToTime1 = $2, FromTime2 = $3, ToTime2 = $4 WHERE ctid = CAST($5 AS tid)");
        m_db.Prepare("sel_exc", kPgSelectExceptions);
        m_db.Prepare("del_exc",
                     "DELETE FROM CalendarExceptionSummary WHERE ctid = CAST($1 AS tid)");
        m_db.Prepare("ins_exc",
                     "INSERT INTO CalendarExceptionSummary (CalendarID, FromDate, ToDate, Working, "
                     "FromTime1, ToTime1) VALUES ($1, $2, $3, $4, $5, $6)");
        // These are locals of the constructor, unlike the SQLite client's members. The lambdas
        // below that need them capture by copy, because they are called long after the constructor
        // has returned.
        const std::string t8 = DateText(8 / 24.0), t12 = DateText(12 / 24.0),
                          t13 = DateText(13 / 24.0), t17 = DateText(17 / 24.0),
                          t9 = DateText(9 / 24.0), null = "\x01NULL";
        m_s.begin = [this] { m_db.Exec("BEGIN"); };
        m_s.commit = [this] { m_db.Exec("COMMIT"); };
        m_s.selectCalendar = [this](int id) { return m_db.Query("sel_cal", {std::to_string(id)}); };
        m_s.insertCalendar = [this](int id, const std::string& name) {
            m_db.Write("ins_cal", {std::to_string(id), name});
        };
        m_s.selectWeekdays = [this](int id) { return m_db.Query("sel_wt", {std::to_string(id)}); };
        m_s.writeWeekday = [=, this](int id, int day, bool insert, const std::string& ctid) {
            if (insert) {
                m_db.Write("ins_wt", {std::to_string(id), std::to_string(day), t8, t12, t13, t17});
            } else {
                m_db.Write("upd_wt", {t8, t12, t13, t17, ctid});
            }
        };
        m_s.selectExceptions = [this](int id) {
            return m_db.Query("sel_exc", {std::to_string(id)});
        };
        m_s.deleteException = [this](const std::string& ctid) { m_db.Write("del_exc", {ctid}); };
        m_s.insertException = [=, this](int id, const Range& r) {
            // Parameters go as text, so the boolean is "t" or "f". A free range sends the marker,
            // which Values turns into NULL, for both times.
            m_db.Write("ins_exc",
                       {std::to_string(id), DateText(r.from), DateText(r.to), r.working ? "t" : "f",
                        r.working ? t9 : null, r.working ? t13 : null});
        };
    }
    BaselineStatements& Statements() { return m_s; }

private:
    PgBaseline m_db;
    BaselineStatements m_s;
};

void LoadPgBaseline(const std::string& uri) {
    PgBaseline db(uri);
    db.Prepare("sel_cal", kPgSelectCalendar);
    db.Prepare("sel_wt", kPgSelectWeekday);
    db.Prepare("sel_exc", kPgSelectException);
    double checksum = 0;
    auto readDates = [&](PGresult* r, int row, int first, int count) {
        for (int c = first; c < first + count; ++c) {
            double day = 0;
            // PQgetvalue returns an empty string for NULL, so NULL has to be asked for separately.
            if (!PQgetisnull(r, row, c) && dao::DateFromText(PQgetvalue(r, row, c), &day)) {
                checksum += day;
            }
        }
    };
    // REPEATABLE READ gives all the queries one snapshot. At PostgreSQL's default level each
    // statement would take its own, and the calendars could come from different states.
    db.Exec("BEGIN ISOLATION LEVEL REPEATABLE READ, READ ONLY");
    std::vector<std::string> ids;
    // Column 2 is the calendar's id, after ctid and xmin. It is kept as text, ready to be a
    // parameter again.
    db.Query("sel_cal", {"-1"},
             [&](PGresult* r, int row) { ids.emplace_back(PQgetvalue(r, row, 2)); });
    for (const std::string& id : ids) {
        // Column numbers are one higher than in LoadSqliteBaseline because of xmin: the shift
        // times start at 5 here, and an exception's dates at 3 and its times at 6.
        db.Query("sel_wt", {id, "-1"}, [&](PGresult* r, int row) { readDates(r, row, 5, 10); });
        db.Query("sel_exc", {id}, [&](PGresult* r, int row) {
            readDates(r, row, 3, 2);
            readDates(r, row, 6, 10);
        });
    }
    db.Exec("COMMIT");
    benchmark::DoNotOptimize(checksum);
}

// A baseline client on `database`, of its engine.
class BaselineClient {
public:
    BaselineClient(const BenchDatabase& database, bool postgres) {
        // Exactly one of the two clients is made, and Statements picks the one that is there. They
        // are held by pointer, so their address, which the lambdas keep, does not change.
        if (postgres) {
            m_pg = std::make_unique<PgBaselineClient>(database.Name());
        } else {
            m_sqlite = std::make_unique<SqliteBaselineClient>(database.Name());
        }
    }
    BaselineStatements& Statements() {
        return m_pg != nullptr ? m_pg->Statements() : m_sqlite->Statements();
    }

private:
    std::unique_ptr<PgBaselineClient> m_pg;
    std::unique_ptr<SqliteBaselineClient> m_sqlite;
};

// --- The benchmarks ---

enum class Side { Ours, Baseline };

// A null result means that the benchmark has already been marked as skipped, and the caller has to
// return without touching the database.
std::unique_ptr<BenchDatabase> DatabaseOrSkip(benchmark::State& state, bool postgres) {
    QuietMessages();
    std::unique_ptr<BenchDatabase> database = MakeDatabase(postgres);
    if (database == nullptr) {
        state.SkipWithError("WORKCAL_BENCH_PG_URI is not set");
    }
    return database;
}

// A first save into empty tables (saves == 1), or a second save by another set that writes
// every calendar over the first's rows (saves == 2).
void Save(benchmark::State& state, bool postgres, Side side, Workload w, int saves) {
    std::unique_ptr<BenchDatabase> database = DatabaseOrSkip(state, postgres);
    if (database == nullptr) {
        return;
    }
    for (auto _ : state) {
        // Untimed: empty tables (and, for a second save, the first save), and the set in memory.
        state.PauseTiming();
        // For a second save, the rows come from a set that is gone by now. The set built below has
        // loaded nothing, so it writes all calendars over them.
        if (saves == 2) {
            StoreWorkload(*database, w);
        } else {
            database->Reset();
        }
        CDaoDatabase db;
        db.Open(CStringFromUtf8(database->Name()));
        CFacilityCalendar set(&db);
        FillWorkload(set, w);
        std::unique_ptr<BaselineClient> baseline;
        if (side == Side::Baseline) {
            // Made after the reset, because that replaces the file or the schema. Connecting and
            // preparing the statements stay untimed.
            baseline = std::make_unique<BaselineClient>(*database, postgres);
        }
        state.ResumeTiming();
        if (side == Side::Ours) {
            set.SaveCalendars();
        } else {
            BaselineSave(baseline->Statements(), w, true, false);
        }
    }
    state.counters["rows/s"] =
        benchmark::Counter(Rows(w), benchmark::Counter::kIsIterationInvariantRate);
}

void Load(benchmark::State& state, bool postgres, Side side, Workload w) {
    std::unique_ptr<BenchDatabase> database = DatabaseOrSkip(state, postgres);
    if (database == nullptr) {
        return;
    }
    // Stored once, before the loop, since a load leaves the tables unchanged and each iteration
    // can read the same rows.
    StoreWorkload(*database, w);
    CDaoDatabase db;
    db.Open(CStringFromUtf8(database->Name()));
    for (auto _ : state) {
        if (side == Side::Ours) {
            CFacilityCalendar set(&db);
            set.LoadCalendars();
            // Guards the figure: a load that stopped early would otherwise be reported as a fast
            // one.
            if (set.GetNumCalendars() != w.calendars) {
                state.SkipWithError("the load did not read every calendar");
            }
        } else if (postgres) {
            LoadPgBaseline(database->Name());
        } else {
            LoadSqliteBaseline(database->Name());
        }
    }
    state.counters["rows/s"] =
        benchmark::Counter(Rows(w), benchmark::Counter::kIsIterationInvariantRate);
}

// The stored workload and a set that loaded it, kept for the benchmarks of one workload and
// engine (storing 2.56 million rows takes a while).
struct LoadedWorkload {
    // The order of the members matters. They are destroyed from the last to the first, so the set
    // goes before the connection it uses, and the connection before the file or schema is removed.
    std::unique_ptr<BenchDatabase> database;
    std::unique_ptr<CDaoDatabase> db;
    std::unique_ptr<CFacilityCalendar> set;
    // Has one entry more than there are calendars, as ids start at 1 and entry 0 stays unused. It
    // has to agree with the tables, because the next change is worked out from it.
    std::vector<bool> flipped;  // by id: the first range is flipped as stored
};

LoadedWorkload* Loaded(benchmark::State& state, bool postgres, Workload w) {
    static std::map<std::pair<bool, int>, std::unique_ptr<LoadedWorkload>> loaded;
    // The key is unique while a workload has fewer than 1,000 ranges: 10,000 x 12 gives 10000012
    // and 10,000 x 250 gives 10000250. Entries last until the program ends, and their database is
    // removed then.
    std::unique_ptr<LoadedWorkload>& slot = loaded[{postgres, w.calendars * 1000 + w.ranges}];
    if (slot == nullptr) {
        auto made = std::make_unique<LoadedWorkload>();
        made->database = DatabaseOrSkip(state, postgres);
        // The slot stays empty, so the next benchmark that asks tries again and is marked as
        // skipped itself.
        if (made->database == nullptr) {
            return nullptr;
        }
        StoreWorkload(*made->database, w);
        made->db = std::make_unique<CDaoDatabase>();
        made->db->Open(CStringFromUtf8(made->database->Name()));
        made->set = std::make_unique<CFacilityCalendar>(made->db.get());
        // Loading gives the set its knowledge of what is stored, which lets its later saves write
        // just the changed calendars.
        made->set->LoadCalendars();
        made->flipped.assign(static_cast<size_t>(w.calendars) + 1, false);
        slot = std::move(made);
    }
    return slot.get();
}

// After `changed` calendars changed (each its first range flipped), a save: ours, by the set
// that loaded the workload; the baseline, the same changes by a client of its own.
void SaveChanged(benchmark::State& state, bool postgres, Side side, Workload w, int changed) {
    LoadedWorkload* loaded = Loaded(state, postgres, w);
    if (loaded == nullptr) {
        return;
    }
    std::unique_ptr<BaselineClient> baseline;
    if (side == Side::Baseline) {
        baseline = std::make_unique<BaselineClient>(*loaded->database, postgres);
    }
    int next = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<int> ids;
        for (int i = 0; i < changed; ++i) {
            // When all calendars change, each id is taken once. Otherwise the ids jump through the
            // workload: with 10,000 calendars they are 1, 7920, 5839 and so on. 7919 and 10,000
            // share no factor, so no id returns before all have had a turn.
            ids.push_back(changed == w.calendars ? i + 1 : 1 + (next++ * 7919) % w.calendars);
        }
        for (const int id : ids) {
            // Each visit turns the first range the other way, so there is a real change to save
            // even when a calendar comes up again. On our side the set in memory is altered here,
            // untimed.
            loaded->flipped[static_cast<size_t>(id)] = !loaded->flipped[static_cast<size_t>(id)];
            if (side == Side::Ours) {
                SetRanges(*loaded->set, id, w, loaded->flipped[static_cast<size_t>(id)]);
            }
        }
        state.ResumeTiming();
        if (side == Side::Ours) {
            loaded->set->SaveCalendars();
            // Anything short of a complete save is reported as an error, so its time is not taken
            // for a valid result.
            if (loaded->set->GetLastSaveOutcome().state != SaveState::saved) {
                state.SkipWithError("the save did not store everything");
            }
            // Our set already holds what it has just stored, so the catching up at the end of the
            // loop is for the baseline alone.
            continue;
        }
        BaselineStatements& s = baseline->Statements();
        s.begin();
        for (const int id : ids) {
            // The weekdays are left alone, as the change concerns an exception. The ranges are
            // generated with the new flip, which gives the same rows our side would store.
            BaselineCalendar(s, id, false,
                             RangesOf(id, w.ranges, loaded->flipped[static_cast<size_t>(id)]));
        }
        s.commit();
        // The set that loaded the workload follows, untimed, so that ours continues from here.
        state.PauseTiming();
        loaded->set->TakeStoredCalendars(ids);
        state.ResumeTiming();
    }
    state.counters["calendars"] = changed;
}

// A save that writes every calendar (a set that never loaded: every save before saves wrote
// only what changed), over the stored workload.
void SaveEveryCalendar(benchmark::State& state, bool postgres, Workload w) {
    LoadedWorkload* loaded = Loaded(state, postgres, w);
    if (loaded == nullptr) {
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        CFacilityCalendar set(loaded->db.get());
        // Assigns the CCalendar part only. The calendars are copied, while what CFacilityCalendar
        // itself holds stays that of a set that never loaded, so the save cannot leave any
        // calendar out.
        static_cast<CCalendar&>(set) = *loaded->set;
        state.ResumeTiming();
        set.SaveCalendars();
    }
    state.counters["rows/s"] =
        benchmark::Counter(Rows(w), benchmark::Counter::kIsIterationInvariantRate);
}

// Takes the function, a label for the report, and the arguments that follow `state`. It expands to
// an expression, so ->Iterations can be chained after it.
#define WORKCAL_BENCH(...) BENCHMARK_CAPTURE(__VA_ARGS__)->Unit(benchmark::kMillisecond)

// The iteration counts are fixed, which keeps the library from repeating a benchmark, with its
// long untimed setup, until it finds a count of its own.
WORKCAL_BENCH(Save, SQLite_1000x50_FirstSave_Ours, false, Side::Ours, kSmall, 1)->Iterations(3);
WORKCAL_BENCH(Save, SQLite_1000x50_FirstSave_Baseline, false, Side::Baseline, kSmall, 1)
    ->Iterations(3);
WORKCAL_BENCH(Save, SQLite_1000x50_SecondSave_Ours, false, Side::Ours, kSmall, 2)->Iterations(3);
WORKCAL_BENCH(Save, SQLite_1000x50_SecondSave_Baseline, false, Side::Baseline, kSmall, 2)
    ->Iterations(3);
WORKCAL_BENCH(Load, SQLite_1000x50_Load_Ours, false, Side::Ours, kSmall)->Iterations(3);
WORKCAL_BENCH(Load, SQLite_1000x50_Load_Baseline, false, Side::Baseline, kSmall)->Iterations(3);

// Ours and the baseline both begin at id 1 and take the same 40 calendars, so the second run turns
// back what the first one flipped. They share one stored workload.
WORKCAL_BENCH(SaveChanged, SQLite_10000x12_ChangeOne_Ours, false, Side::Ours, kMany, 1)
    ->Iterations(40);
WORKCAL_BENCH(SaveChanged, SQLite_10000x12_ChangeOne_Baseline, false, Side::Baseline, kMany, 1)
    ->Iterations(40);
WORKCAL_BENCH(SaveEveryCalendar, SQLite_10000x12_EveryCalendar_Ours, false, kMany)->Iterations(3);

WORKCAL_BENCH(Save, SQLite_1000x250_FirstSave_Ours, false, Side::Ours, kLong, 1)->Iterations(3);
WORKCAL_BENCH(Save, SQLite_1000x250_FirstSave_Baseline, false, Side::Baseline, kLong, 1)
    ->Iterations(3);
// The 1000 must equal the number of calendars in kLong. SaveChanged compares the two to decide
// whether to take each id once.
WORKCAL_BENCH(SaveChanged, SQLite_1000x250_ChangeAll_Ours, false, Side::Ours, kLong, 1000)
    ->Iterations(3);
WORKCAL_BENCH(SaveChanged, SQLite_1000x250_ChangeAll_Baseline, false, Side::Baseline, kLong, 1000)
    ->Iterations(3);

// The PostgreSQL benchmarks are registered in any case. Without a server named in the environment
// they report themselves as skipped when they run.
WORKCAL_BENCH(Save, PostgreSQL_1000x50_FirstSave_Ours, true, Side::Ours, kSmall, 1)->Iterations(3);
WORKCAL_BENCH(Save, PostgreSQL_1000x50_FirstSave_Baseline, true, Side::Baseline, kSmall, 1)
    ->Iterations(3);
WORKCAL_BENCH(Save, PostgreSQL_1000x50_SecondSave_Ours, true, Side::Ours, kSmall, 2)->Iterations(3);
WORKCAL_BENCH(Save, PostgreSQL_1000x50_SecondSave_Baseline, true, Side::Baseline, kSmall, 2)
    ->Iterations(3);
WORKCAL_BENCH(Load, PostgreSQL_1000x50_Load_Ours, true, Side::Ours, kSmall)->Iterations(3);
WORKCAL_BENCH(Load, PostgreSQL_1000x50_Load_Baseline, true, Side::Baseline, kSmall)->Iterations(3);

WORKCAL_BENCH(Save, PostgreSQL_10000x250_FirstSave_Ours, true, Side::Ours, kBig, 1)->Iterations(1);
WORKCAL_BENCH(Save, PostgreSQL_10000x250_FirstSave_Baseline, true, Side::Baseline, kBig, 1)
    ->Iterations(1);
WORKCAL_BENCH(SaveChanged, PostgreSQL_10000x250_ChangeOne_Ours, true, Side::Ours, kBig, 1)
    ->Iterations(20);
WORKCAL_BENCH(SaveChanged, PostgreSQL_10000x250_ChangeOne_Baseline, true, Side::Baseline, kBig, 1)
    ->Iterations(20);
// One iteration is already large: each of the 10,000 calendars has 250 exceptions. The baseline
// deletes and inserts all of them, 500 writes for each calendar, which is exactly one full
// pipeline.
WORKCAL_BENCH(SaveChanged, PostgreSQL_10000x250_ChangeAll_Ours, true, Side::Ours, kBig, 10000)
    ->Iterations(1);
WORKCAL_BENCH(SaveChanged, PostgreSQL_10000x250_ChangeAll_Baseline, true, Side::Baseline, kBig,
              10000)
    ->Iterations(1);

}  // namespace

}  // namespace workcal

using namespace workcal;

BENCHMARK_MAIN();
