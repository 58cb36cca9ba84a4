// Saving and loading 1,000 calendars through the recordsets, against the same statements issued
// directly through the engine's C API (prepared, in one transaction), in the same run.
//
// Workload: 1,000 calendars, each Monday to Friday 08:00-12:00 and 13:00-17:00, with 50
// exception ranges of 1 to 3 days and at least one free day between them, alternately
// non-working and 09:00-13:00. Measured: a first save into empty tables, a second save over
// them, and a load, on SQLite (a file in a temporary folder) and on PostgreSQL (the server named
// by WORKCAL_BENCH_PG_URI, e.g. one started with scripts/pg-test-server; left out without it).
#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "persistence/CalendarTables.h"
#include "persistence/FacilityCalendar.h"
#include "platform/MessageBox.h"
#include "platform/dao/Engine.h"

namespace {

// Times saves and loads of one generated workload, once through CFacilityCalendar and once through
// hand-written statements, on either engine. Save and Load get a BenchDatabase from MakeDatabase,
// call Reset to create the tables, and pass its Name to whichever side is measured. RangesOf is
// deterministic, so both sides write the same exceptions without sharing data. RunBaselineSave
// holds the statement order once, and each engine plugs its prepared statements into it. Reset has
// to run before Name is used to open a connection, since on PostgreSQL it chooses the schema that
// Name refers to.
constexpr int kCalendars = 1000;
constexpr int kRanges = 50;
constexpr double kFirstRangeDay = 46023;  // 2026-01-01

// Whole day numbers with both ends included, so a one-day range has from equal to to.
struct Range {
    double from, to;
    bool working;
};

// Steps through the year from a start shifted by the calendar number. For calendar 1, range 0
// covers days 46024 to 46025 and is non-working; range 1 covers 46027 to 46029 and is working;
// range 2 starts at 46032. One free day follows an even range and two follow an odd one, so ranges
// never touch or overlap.
std::vector<Range> RangesOf(int calendar) {
    std::vector<Range> ranges;
    double day = kFirstRangeDay + calendar % 7;
    for (int r = 0; r < kRanges; ++r) {
        const int length = 1 + (calendar + r) % 3;
        ranges.push_back({day, day + length - 1, r % 2 == 1});
        day += length + 1 + r % 2;
    }
    return ranges;
}

// Sets a time of day without a date; as a day fraction, hour 8 is 8/24.
COleDateTime TimeOf(int hour) {
    COleDateTime t;
    t.SetTime(hour, 0, 0);
    return t;
}

// Fills the set in memory only; nothing reaches a database until SaveCalendars is called. Days 2
// to 6 must match the days RunBaselineSave writes, or the two sides would store different weeks.
void FillWorkload(CCalendar& set) {
    for (int id = 1; id <= kCalendars; ++id) {
        set.AddNewCalendar(id, CStringFromUtf8("Calendar " + std::to_string(id)), false);
        for (int day = 2; day <= 6; ++day) {
            set.SetCalendarShift(id, static_cast<DataCalendar::WeekDay>(day), TimeOf(8),
                                 TimeOf(12));
            set.SetCalendarShift(id, static_cast<DataCalendar::WeekDay>(day), TimeOf(13),
                                 TimeOf(17));
        }
        for (const Range& r : RangesOf(id)) {
            // Equal start and end times of 0:00 enter the range as non-working. Odd ranges are
            // then set again over the same dates with real hours, while the row counts below still
            // count each range once.
            set.SetCalendarException(id, COleDateTime(r.from), COleDateTime(r.to), TimeOf(0),
                                     TimeOf(0));
            if (r.working) {
                set.SetCalendarException(id, COleDateTime(r.from), COleDateTime(r.to), TimeOf(9),
                                         TimeOf(13));
            }
        }
    }
}

// Rows written by a first save, and touched by a second (weekday rows rewritten, exception rows
// deleted and added) and by a load.
constexpr double kFirstSaveRows = kCalendars * (1 + 5 + kRanges);
// Per calendar, 5 weekday updates, 50 deletes and 50 inserts: 105,000 rows in all against 56,000
// for a first save. The calendar row is not counted because it already exists and is only looked
// up.
constexpr double kSecondSaveRows = kCalendars * (5 + 2 * kRanges);
constexpr double kLoadRows = kCalendars * (1 + 5 + kRanges);

// Formats through the dao layer, so the baselines store dates and times as text that
// dao::DateFromText reads back in the loads.
std::string DateText(double day) {
    std::string text;
    dao::DateText(day, &text);
    return text;
}

// --- A database per engine, made empty on demand ---

class BenchDatabase {
public:
    // Virtual because the objects are deleted through unique_ptr<BenchDatabase>, and the derived
    // destructors remove the folder or schema.
    virtual ~BenchDatabase() = default;
    virtual void Reset() = 0;  // empty calendar tables
    // A file path for SQLite, a connection URI for PostgreSQL; both CDaoDatabase and the baselines
    // open it. The PostgreSQL value changes with each Reset, so ask again instead of keeping a
    // copy.
    virtual std::string Name() const = 0;
};

// Owns a temporary folder holding a single database file, and removes the folder with everything
// in it on destruction.
class SqliteBenchDatabase final : public BenchDatabase {
public:
    SqliteBenchDatabase() {
        // A writable array, because mkdtemp replaces the X characters in place with a unique
        // suffix.
        char pattern[] = "/tmp/workcal-bench-XXXXXX";
        m_dir = ::mkdtemp(pattern);
    }
    ~SqliteBenchDatabase() override { std::filesystem::remove_all(m_dir); }
    void Reset() override {
        // Does nothing on the first call, when no file exists yet. Connections to the old file
        // should be closed by now, or they would keep using the deleted one.
        std::filesystem::remove(Name());
        CDaoDatabase db;
        db.Create(CStringFromUtf8(Name()));
        CreateCalendarTables(db);
    }
    std::string Name() const override { return m_dir + "/project.db"; }

private:
    std::string m_dir;
};

// Isolates each reset in a schema of its own, so existing tables on the server are left alone. The
// constructor does not connect; the first Reset does.
class PostgresBenchDatabase final : public BenchDatabase {
public:
    explicit PostgresBenchDatabase(std::string uri) : m_uri(std::move(uri)) {}
    ~PostgresBenchDatabase() override { drop(); }
    void Reset() override {
        // Must come before m_schema is overwritten, or the name of the previous schema would be
        // lost and the schema left on the server.
        drop();
        // Process 4242 gets bench_4242_1, then bench_4242_2; the process id keeps runs that share
        // a host and server apart.
        m_schema = "bench_" + std::to_string(::getpid()) + "_" + std::to_string(++m_counter);
        CDaoDatabase admin;
        admin.Open(CStringFromUtf8(m_uri));
        admin.Execute(CStringFromUtf8("CREATE SCHEMA " + m_schema));
        CDaoDatabase db;
        // Opened through Name() and not the plain URI, so the unqualified table names resolve to
        // the new schema.
        db.Open(CStringFromUtf8(Name()));
        CreateCalendarTables(db);
    }
    // Sets search_path as a start-up option, so each connection made from this string lands in the
    // schema without a further statement. The equals sign inside the option value is written %3D
    // because it sits in a URI query. A URI that already has a query gets "&" as separator.
    std::string Name() const override {
        return m_uri + (m_uri.find('?') == std::string::npos ? "?" : "&") +
               "options=-csearch_path%3D" + m_schema;
    }

private:
    // An empty name means there is no schema to drop, as before the first Reset. CASCADE is needed
    // because the schema still contains the tables.
    void drop() {
        if (m_schema.empty()) {
            return;
        }
        CDaoDatabase admin;
        admin.Open(CStringFromUtf8(m_uri));
        admin.Execute(CStringFromUtf8("DROP SCHEMA " + m_schema + " CASCADE"));
        m_schema.clear();
    }
    std::string m_uri;
    std::string m_schema;
    // Starts again at 0 for each object, so a later benchmark can reuse a name; the destructor of
    // the earlier object has dropped that schema by then.
    int m_counter = 0;
};

// Returns null when PostgreSQL is asked for and the variable is unset; callers must test for that
// before calling Reset.
std::unique_ptr<BenchDatabase> MakeDatabase(bool postgres) {
    if (!postgres) {
        return std::make_unique<SqliteBenchDatabase>();
    }
    const char* uri = std::getenv("WORKCAL_BENCH_PG_URI");
    return uri != nullptr ? std::make_unique<PostgresBenchDatabase>(uri) : nullptr;
}

// --- Ours: the recordsets ---

void QuietMessages() {
    // Answers message boxes with IDOK and prints their text, so a message raised while saving or
    // loading does not hold up the run waiting for a click.
    SetMessageBoxHandler([](const CString& text, UINT) {
        std::fprintf(stderr, "message: %s\n", Utf8FromCString(text).c_str());
        return IDOK;
    });
}

// Used as untimed preparation. It closes its own connection on return, and the measured code then
// opens another one on the same data.
void SaveOurs(const std::string& name, int saves) {
    CDaoDatabase db;
    db.Open(CStringFromUtf8(name));
    CFacilityCalendar set(&db);
    FillWorkload(set);
    for (int i = 0; i < saves; ++i) {
        set.SaveCalendars();
    }
}

// --- The baselines: the same statements straight through the C API ---

// The statement sequence of a save, over an engine's prepared statements.
struct BaselineStatements {
    // Each returns the row identities it selects (as text) or runs a write.
    std::function<std::vector<std::string>(int id)> selectCalendar;
    // Runs only when selectCalendar returned no row.
    std::function<void(int id, const std::string& name)> insertCalendar;
    std::function<std::vector<std::string>(int id, int day)> selectWeekday;
    // With insert true, rowid is empty and unused; otherwise it names the row to update and day is
    // not needed.
    std::function<void(int id, int day, bool insert, const std::string& rowid)> writeWeekday;
    std::function<std::vector<std::string>(int id)> selectExceptions;
    // Takes an identity exactly as selectExceptions returned it: a rowid on SQLite, a ctid on
    // PostgreSQL.
    std::function<void(const std::string& rowid)> deleteException;
    std::function<void(int id, const Range& r)> insertException;
};

// Issues 56 writes per calendar on empty tables (1 calendar, 5 weekdays, 50 exceptions) and 105 on
// filled ones, which is what the row constants count. It does not open a transaction; the caller
// wraps it in one.
void RunBaselineSave(BaselineStatements& s) {
    for (int id = 1; id <= kCalendars; ++id) {
        if (s.selectCalendar(id).empty()) {
            s.insertCalendar(id, "Calendar " + std::to_string(id));
        }
        for (int day = 1; day <= 7; ++day) {
            // Saturday and Sunday are queried too but never written, as the workload gives them no
            // hours.
            const std::vector<std::string> rows = s.selectWeekday(id, day);
            if (day >= 2 && day <= 6) {
                s.writeWeekday(id, day, rows.empty(), rows.empty() ? "" : rows[0]);
            }
        }
        // The identities are collected in full before the first delete, so no select is still
        // running while its table changes.
        for (const std::string& rowid : s.selectExceptions(id)) {
            s.deleteException(rowid);
        }
        for (const Range& r : RangesOf(id)) {
            s.insertException(id, r);
        }
    }
}

// SQLite.
class SqliteBaseline {
public:
    // Without the create flag, a missing file is an error and not a new empty database.
    explicit SqliteBaseline(const std::string& path) {
        sqlite3_open_v2(path.c_str(), &m_db, SQLITE_OPEN_READWRITE, nullptr);
    }
    ~SqliteBaseline() {
        // Statements go first: sqlite3_close refuses to close a connection that still has
        // unfinalised ones.
        for (sqlite3_stmt* s : m_statements) {
            sqlite3_finalize(s);
        }
        sqlite3_close(m_db);
    }
    // The object keeps ownership of the returned statement, so callers must not finalise it. The
    // persistent flag tells SQLite that the statement will be reused many times.
    sqlite3_stmt* Prepare(const char* sql) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v3(m_db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) !=
            SQLITE_OK) {
            throw std::runtime_error(sqlite3_errmsg(m_db));
        }
        m_statements.push_back(stmt);
        return stmt;
    }
    void Exec(const char* sql) { sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr); }
    // Steps to the end; returns column 0 of every row as text.
    std::vector<std::string> Run(sqlite3_stmt* stmt,
                                 const std::function<void(sqlite3_stmt*)>& readRow = {}) {
        std::vector<std::string> rows;
        int rc;
        // Inserts, updates and deletes return SQLITE_DONE at once and yield an empty list.
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            // Copied into a string because SQLite's text pointer is valid only until the next step
            // or reset. Column 0 must not be NULL; the selects put rowid there.
            rows.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
            if (readRow) {
                readRow(stmt);
            }
        }
        if (rc != SQLITE_DONE) {
            throw std::runtime_error(sqlite3_errmsg(m_db));
        }
        // Makes the statement ready to run again but keeps its bound values, so callers must
        // rebind each parameter that changes.
        sqlite3_reset(stmt);
        return rows;
    }

private:
    sqlite3* m_db = nullptr;
    std::vector<sqlite3_stmt*> m_statements;
};

// SQLITE_TRANSIENT makes SQLite take its own copy, so a temporary such as DateText(r.from) may be
// gone before the statement runs. Parameter numbers start at 1.
void BindText(sqlite3_stmt* s, int i, const std::string& text) {
    sqlite3_bind_text(s, i, text.c_str(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

void SaveSqliteBaseline(const std::string& path, int saves) {
    SqliteBaseline db(path);
    // A parameter of -1 selects all calendars, which the load uses; here a real id is bound. The
    // rowid comes first, where Run picks it up.
    sqlite3_stmt* selCal = db.Prepare(
        "SELECT rowid, * FROM CalendarSummary WHERE ?1=CalendarSummary.CalendarID OR ?1=-1");
    sqlite3_stmt* insCal =
        db.Prepare("INSERT INTO CalendarSummary (CalendarID, CalendarName) VALUES (?1, ?2)");
    sqlite3_stmt* selWt = db.Prepare(
        "SELECT CalendarWorkingTimeSummary.rowid, CalendarWorkingTimeSummary.* FROM CalendarSummary "
        "INNER JOIN CalendarWorkingTimeSummary ON CalendarSummary.CalendarID = "
        "CalendarWorkingTimeSummary.CalendarID WHERE CalendarSummary.CalendarID=?1 and "
        "(CalendarWorkingTimeSummary.DayOfWeek=?2 OR ?2 = -1)");
    sqlite3_stmt* insWt = db.Prepare(
        "INSERT INTO CalendarWorkingTimeSummary (CalendarID, DayOfWeek, Working, FromTime1, ToTime1, "
        "FromTime2, ToTime2) VALUES (?1, ?2, 1, ?3, ?4, ?5, ?6)");
    // The times are parameters 1 to 4 and the rowid is 5, whereas the insert above has its times
    // at 3 to 6.
    sqlite3_stmt* updWt = db.Prepare(
        "UPDATE CalendarWorkingTimeSummary SET Working = 1, FromTime1 = ?1, ToTime1 = ?2, "
        "FromTime2 = ?3, ToTime2 = ?4 WHERE rowid = ?5");
    sqlite3_stmt* selExc = db.Prepare(
        "SELECT CalendarExceptionSummary.rowid, CalendarExceptionSummary.* FROM CalendarExceptionSummary "
        "INNER JOIN CalendarSummary ON CalendarExceptionSummary.CalendarID = CalendarSummary.CalendarID "
        "WHERE ?1=CalendarSummary.CalendarID");
    sqlite3_stmt* delExc = db.Prepare("DELETE FROM CalendarExceptionSummary WHERE rowid = ?1");
    sqlite3_stmt* insExc = db.Prepare(
        "INSERT INTO CalendarExceptionSummary (CalendarID, FromDate, ToDate, Working, FromTime1, ToTime1) "
        "VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
    // The hours are formatted once, outside the per-row work. An hour becomes a day fraction: 12 /
    // 24.0 is 0.5, or noon.
    const std::string t8 = DateText(8 / 24.0), t12 = DateText(12 / 24.0), t13 = DateText(13 / 24.0),
                      t17 = DateText(17 / 24.0), t9 = DateText(9 / 24.0);
    BaselineStatements s;
    s.selectCalendar = [&](int id) {
        sqlite3_bind_int(selCal, 1, id);
        return db.Run(selCal);
    };
    s.insertCalendar = [&](int id, const std::string& name) {
        sqlite3_bind_int(insCal, 1, id);
        BindText(insCal, 2, name);
        db.Run(insCal);
    };
    s.selectWeekday = [&](int id, int day) {
        sqlite3_bind_int(selWt, 1, id);
        sqlite3_bind_int(selWt, 2, day);
        return db.Run(selWt);
    };
    s.writeWeekday = [&](int id, int day, bool insert, const std::string& rowid) {
        sqlite3_stmt* st = insert ? insWt : updWt;
        // Runs through both parameter layouts: an insert uses 1 and 2 for id and day, and an
        // update ends with i at 5 for the rowid.
        int i = 1;
        if (insert) {
            sqlite3_bind_int(st, i++, id);
            sqlite3_bind_int(st, i++, day);
        }
        BindText(st, i++, t8);
        BindText(st, i++, t12);
        BindText(st, i++, t13);
        BindText(st, i++, t17);
        if (!insert) {
            sqlite3_bind_int64(st, i, std::stoll(rowid));
        }
        db.Run(st);
    };
    s.selectExceptions = [&](int id) {
        sqlite3_bind_int(selExc, 1, id);
        return db.Run(selExc);
    };
    s.deleteException = [&](const std::string& rowid) {
        sqlite3_bind_int64(delExc, 1, std::stoll(rowid));
        db.Run(delExc);
    };
    s.insertException = [&](int id, const Range& r) {
        sqlite3_bind_int(insExc, 1, id);
        BindText(insExc, 2, DateText(r.from));
        BindText(insExc, 3, DateText(r.to));
        sqlite3_bind_int(insExc, 4, r.working ? 1 : 0);
        if (r.working) {
            BindText(insExc, 5, t9);
            BindText(insExc, 6, t13);
        } else {
            // NULL has to be bound explicitly, because the hours of the previous working range are
            // still bound after the reset.
            sqlite3_bind_null(insExc, 5);
            sqlite3_bind_null(insExc, 6);
        }
        db.Run(insExc);
    };
    for (int i = 0; i < saves; ++i) {
        // One transaction per save, so SQLite does not commit each row separately. IMMEDIATE takes
        // the write lock before the first select instead of at the first write.
        db.Exec("BEGIN IMMEDIATE");
        RunBaselineSave(s);
        db.Exec("COMMIT");
    }
}

// Reads every column of every row as the load does, and turns the dates into day counts.
void LoadSqliteBaseline(const std::string& path) {
    SqliteBaseline db(path);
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
    // Adds up the columns from first to first + count - 1 that hold a readable date, skipping
    // NULLs. The total only serves to keep the conversions from being optimised away.
    auto readDates = [&](sqlite3_stmt* st, int first, int count) {
        for (int c = first; c < first + count; ++c) {
            const unsigned char* text = sqlite3_column_text(st, c);
            double day = 0;
            if (text != nullptr && dao::DateFromText(reinterpret_cast<const char*>(text), &day)) {
                checksum += day;
            }
        }
    };
    db.Exec("BEGIN");
    sqlite3_bind_int(selCal, 1, -1);
    std::vector<int> ids;
    // Column 1 is the calendar id, right after the rowid. The ids are gathered first, so this
    // select has finished before the queries per calendar start.
    db.Run(selCal, [&](sqlite3_stmt* st) { ids.push_back(sqlite3_column_int(st, 1)); });
    for (int id : ids) {
        sqlite3_bind_int(selWt, 1, id);
        // -1 fetches all weekdays of the calendar in one query, unlike the save, which asks day by
        // day.
        sqlite3_bind_int(selWt, 2, -1);
        // Skips the rowid, calendar id, day and working flag in columns 0 to 3.
        db.Run(selWt, [&](sqlite3_stmt* st) { readDates(st, 4, 10); });
        sqlite3_bind_int(selExc, 1, id);
        db.Run(selExc, [&](sqlite3_stmt* st) {
            // Columns 2 and 3 are the from and to dates; column 4, the working flag, is passed
            // over before the times start at 5.
            readDates(st, 2, 2);
            readDates(st, 5, 10);
        });
    }
    db.Exec("COMMIT");
    benchmark::DoNotOptimize(checksum);
}

// PostgreSQL.
class PgBaseline {
public:
    explicit PgBaseline(const std::string& uri) : m_conn(PQconnectdb(uri.c_str())) {
        if (PQstatus(m_conn) != CONNECTION_OK) {
            throw std::runtime_error(PQerrorMessage(m_conn));
        }
        // Drops server notices, which libpq would otherwise print to stderr among the results.
        PQsetNoticeProcessor(
            m_conn, [](void*, const char*) {}, nullptr);
    }
    ~PgBaseline() { PQfinish(m_conn); }
    // Passes no parameter types, so the server infers them from the statement; that is why the
    // selects cast $1 and $2. A name stays usable for the life of this connection.
    void Prepare(const char* name, const char* sql) {
        check(PQprepare(m_conn, name, sql, 0, nullptr));
    }
    void Exec(const char* sql) { check(PQexec(m_conn, sql)); }
    // Runs a prepared statement; returns column 0 of every row; `readRow` sees each row.
    std::vector<std::string> Run(const char* name, const std::vector<std::string>& params,
                                 const std::function<void(PGresult*, int)>& readRow = {}) {
        std::vector<const char*> values;
        // The pointers refer to the strings in params, which outlive the call below. The marker
        // text stands for SQL NULL, which libpq expects as a null pointer.
        for (const std::string& p : params) {
            values.push_back(p == "\x01NULL" ? nullptr : p.c_str());
        }
        // Null length and format arrays mean text parameters, and the final 0 asks for text
        // results.
        PGresult* r = PQexecPrepared(m_conn, name, static_cast<int>(values.size()), values.data(),
                                     nullptr, nullptr, 0);
        const ExecStatusType status = PQresultStatus(r);
        if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) {
            // Copied before PQclear, which frees the message together with the result.
            const std::string text = PQresultErrorMessage(r);
            PQclear(r);
            throw std::runtime_error(text);
        }
        std::vector<std::string> rows;
        for (int i = 0; i < PQntuples(r); ++i) {
            rows.emplace_back(PQgetvalue(r, i, 0));
            if (readRow) {
                readRow(r, i);
            }
        }
        PQclear(r);
        return rows;
    }

private:
    // Takes over the result and frees it on success and failure alike, after reading the status
    // and message it needs.
    void check(PGresult* r) {
        const ExecStatusType status = PQresultStatus(r);
        const std::string text = PQresultErrorMessage(r);
        PQclear(r);
        if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) {
            throw std::runtime_error(text);
        }
    }
    PGconn* m_conn;
};

// ctid, a row's physical position, serves as its identity, as rowid does on SQLite. With xmin
// beside it, the table's own columns start at 2, one later than in the SQLite selects.
const char kPgSelectCalendar[] =
    "SELECT CalendarSummary.ctid, CalendarSummary.xmin, * FROM CalendarSummary WHERE "
    "CAST($1 AS integer)=CalendarSummary.CalendarID OR CAST($1 AS integer)=-1";
const char kPgSelectWeekday[] =
    "SELECT CalendarWorkingTimeSummary.ctid, CalendarWorkingTimeSummary.xmin, "
    "CalendarWorkingTimeSummary.* FROM CalendarSummary INNER JOIN CalendarWorkingTimeSummary ON "
    "CalendarSummary.CalendarID = CalendarWorkingTimeSummary.CalendarID WHERE "
    "CalendarSummary.CalendarID=CAST($1 AS integer) and (CalendarWorkingTimeSummary.DayOfWeek="
    "CAST($2 AS integer) OR CAST($2 AS integer) = -1)";
const char kPgSelectExceptions[] =
    "SELECT CalendarExceptionSummary.ctid, CalendarExceptionSummary.xmin, "
    "CalendarExceptionSummary.* FROM CalendarExceptionSummary INNER JOIN CalendarSummary ON "
    "CalendarExceptionSummary.CalendarID = CalendarSummary.CalendarID WHERE "
    "CAST($1 AS integer)=CalendarSummary.CalendarID";

// Same sequence as SaveSqliteBaseline, with named statements held by the server and values sent as
// text.
void SavePgBaseline(const std::string& uri, int saves) {
    PgBaseline db(uri);
    db.Prepare("sel_cal", kPgSelectCalendar);
    db.Prepare("ins_cal", "INSERT INTO CalendarSummary (CalendarID, CalendarName) VALUES ($1, $2)");
    db.Prepare("sel_wt", kPgSelectWeekday);
    db.Prepare("ins_wt",
               "INSERT INTO CalendarWorkingTimeSummary (CalendarID, DayOfWeek, Working, FromTime1, "
               "ToTime1, FromTime2, ToTime2) VALUES ($1, $2, true, $3, $4, $5, $6)");
    // An UPDATE in PostgreSQL stores a new row version with a new ctid, so the ctid must come from
    // a select made just before, in the same transaction.
    db.Prepare(
        "upd_wt",
        "UPDATE CalendarWorkingTimeSummary SET Working = true, FromTime1 = $1, ToTime1 = $2, "
        "FromTime2 = $3, ToTime2 = $4 WHERE ctid = CAST($5 AS tid)");
    db.Prepare("sel_exc", kPgSelectExceptions);
    db.Prepare("del_exc", "DELETE FROM CalendarExceptionSummary WHERE ctid = CAST($1 AS tid)");
    db.Prepare("ins_exc",
               "INSERT INTO CalendarExceptionSummary (CalendarID, FromDate, ToDate, Working, "
               "FromTime1, ToTime1) VALUES ($1, $2, $3, $4, $5, $6)");
    const std::string t8 = DateText(8 / 24.0), t12 = DateText(12 / 24.0), t13 = DateText(13 / 24.0),
                      t17 = DateText(17 / 24.0), t9 = DateText(9 / 24.0), null = "\x01NULL";
    BaselineStatements s;
    s.selectCalendar = [&](int id) { return db.Run("sel_cal", {std::to_string(id)}); };
    s.insertCalendar = [&](int id, const std::string& name) {
        db.Run("ins_cal", {std::to_string(id), name});
    };
    s.selectWeekday = [&](int id, int day) {
        return db.Run("sel_wt", {std::to_string(id), std::to_string(day)});
    };
    s.writeWeekday = [&](int id, int day, bool insert, const std::string& ctid) {
        if (insert) {
            db.Run("ins_wt", {std::to_string(id), std::to_string(day), t8, t12, t13, t17});
        } else {
            db.Run("upd_wt", {t8, t12, t13, t17, ctid});
        }
    };
    s.selectExceptions = [&](int id) { return db.Run("sel_exc", {std::to_string(id)}); };
    s.deleteException = [&](const std::string& ctid) { db.Run("del_exc", {ctid}); };
    // A non-working range passes the NULL marker for both times, and the flag goes as "t" or "f",
    // PostgreSQL's text form of a boolean.
    s.insertException = [&](int id, const Range& r) {
        db.Run("ins_exc", {std::to_string(id), DateText(r.from), DateText(r.to),
                           r.working ? "t" : "f", r.working ? t9 : null, r.working ? t13 : null});
    };
    for (int i = 0; i < saves; ++i) {
        db.Exec("BEGIN");
        RunBaselineSave(s);
        db.Exec("COMMIT");
    }
}

void LoadPgBaseline(const std::string& uri) {
    PgBaseline db(uri);
    db.Prepare("sel_cal", kPgSelectCalendar);
    db.Prepare("sel_wt", kPgSelectWeekday);
    db.Prepare("sel_exc", kPgSelectExceptions);
    double checksum = 0;
    auto readDates = [&](PGresult* r, int row, int first, int count) {
        for (int c = first; c < first + count; ++c) {
            double day = 0;
            if (!PQgetisnull(r, row, c) && dao::DateFromText(PQgetvalue(r, row, c), &day)) {
                checksum += day;
            }
        }
    };
    // Repeatable read gives all the selects one snapshot, so the calendars and their rows belong
    // to the same state.
    db.Exec("BEGIN ISOLATION LEVEL REPEATABLE READ, READ ONLY");
    std::vector<std::string> ids;
    db.Run("sel_cal", {"-1"},
           [&](PGresult* r, int row) { ids.emplace_back(PQgetvalue(r, row, 2)); });
    for (const std::string& id : ids) {
        // Each offset is one higher than in LoadSqliteBaseline, because xmin adds a column: times
        // from 5 here, dates from 3 and times from 6 below.
        db.Run("sel_wt", {id, "-1"}, [&](PGresult* r, int row) { readDates(r, row, 5, 10); });
        db.Run("sel_exc", {id}, [&](PGresult* r, int row) {
            readDates(r, row, 3, 2);
            readDates(r, row, 6, 10);
        });
    }
    db.Exec("COMMIT");
    benchmark::DoNotOptimize(checksum);
}

// --- The benchmarks ---

enum class Side { Ours, Baseline };

// The value of saves picks which save is timed: 1 writes into empty tables, 2 writes over rows
// that SaveOurs stored in the setup. Both sides therefore start a second save from the same rows.
void Save(benchmark::State& state, bool postgres, Side side, int saves) {
    QuietMessages();
    std::unique_ptr<BenchDatabase> database = MakeDatabase(postgres);
    if (database == nullptr) {
        state.SkipWithError("WORKCAL_BENCH_PG_URI is not set");
        return;
    }
    for (auto _ : state) {
        // Untimed: empty tables (and, for a second save, the first save), and the set in memory.
        state.PauseTiming();
        // Needed in each iteration, since the save just timed has filled the tables. The previous
        // iteration's db has gone out of scope and is closed.
        database->Reset();
        if (saves == 2) {
            SaveOurs(database->Name(), 1);
        }
        CDaoDatabase db;
        db.Open(CStringFromUtf8(database->Name()));
        // Declared after db and so destroyed before it, as the set holds a pointer to the
        // connection. It is built for the baseline too, which leaves it unused.
        CFacilityCalendar set(&db);
        FillWorkload(set);
        state.ResumeTiming();
        if (side == Side::Ours) {
            set.SaveCalendars();
        } else if (postgres) {
            // The baseline connects and prepares its statements within the timed part.
            SavePgBaseline(database->Name(), 1);
        } else {
            SaveSqliteBaseline(database->Name(), 1);
        }
    }
    const double rows = saves == 1 ? kFirstSaveRows : kSecondSaveRows;
    // The library multiplies the rows of one iteration by the iteration count and divides by the
    // time: a first save of 56,000 rows taking 2 s shows 28,000 rows/s.
    state.counters["rows/s"] =
        benchmark::Counter(rows, benchmark::Counter::kIsIterationInvariantRate);
}

// Fills the tables once before the loop, as loading changes nothing. Both sides read rows written
// by SaveOurs.
void Load(benchmark::State& state, bool postgres, Side side) {
    QuietMessages();
    std::unique_ptr<BenchDatabase> database = MakeDatabase(postgres);
    if (database == nullptr) {
        state.SkipWithError("WORKCAL_BENCH_PG_URI is not set");
        return;
    }
    database->Reset();
    SaveOurs(database->Name(), 1);
    CDaoDatabase db;
    db.Open(CStringFromUtf8(database->Name()));
    for (auto _ : state) {
        if (side == Side::Ours) {
            // A new set per iteration, so that each load starts with no calendars in memory.
            CFacilityCalendar set(&db);
            set.LoadCalendars();
            // Makes an incomplete load show up as an error and not as a fast result.
            if (set.GetNumCalendars() != kCalendars) {
                state.SkipWithError("the load did not read every calendar");
            }
        } else if (postgres) {
            LoadPgBaseline(database->Name());
        } else {
            LoadSqliteBaseline(database->Name());
        }
    }
    state.counters["rows/s"] =
        benchmark::Counter(kLoadRows, benchmark::Counter::kIsIterationInvariantRate);
}

// Variadic so that the function, case name and arguments pass through with their commas. The fixed
// 3 iterations stop the library from raising the count itself, which would repeat the costly
// untimed setup many times.
#define WORKCAL_BENCH(...) \
    BENCHMARK_CAPTURE(__VA_ARGS__)->Unit(benchmark::kMillisecond)->Iterations(3)
// Registers six cases per engine, each of ours next to its baseline. The engine name is pasted
// into the case name, giving Save/SQLite_FirstSave_Ours. The last line has no semicolon because
// the use supplies it.
#define WORKCAL_PERSISTENCE_BENCH(engine, postgres)                                 \
    WORKCAL_BENCH(Save, engine##_FirstSave_Ours, postgres, Side::Ours, 1);          \
    WORKCAL_BENCH(Save, engine##_FirstSave_Baseline, postgres, Side::Baseline, 1);  \
    WORKCAL_BENCH(Save, engine##_SecondSave_Ours, postgres, Side::Ours, 2);         \
    WORKCAL_BENCH(Save, engine##_SecondSave_Baseline, postgres, Side::Baseline, 2); \
    WORKCAL_BENCH(Load, engine##_Load_Ours, postgres, Side::Ours);                  \
    WORKCAL_BENCH(Load, engine##_Load_Baseline, postgres, Side::Baseline)

WORKCAL_PERSISTENCE_BENCH(SQLite, false);
// Registered even when no server is configured; the cases then report the unset variable and
// measure nothing.
WORKCAL_PERSISTENCE_BENCH(PostgreSQL, true);

}  // namespace

BENCHMARK_MAIN();
