// The database layer on both engines: opening, the dynaset's reads and keyed writes, values.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "persistence/CalendarRecordsets.h"
#include "support/CalendarTablesFixture.h"

namespace workcal {

namespace {

// The calendar tables on each engine; rows are added through the recordsets here.
class DaoLayer : public CalendarTables {
protected:
    void AddCalendarRow(int id, const std::string& name) {
        CCalendarSet set;
        ASSERT_TRUE(set.OpenForCalendar(&Db(), id));
        set.AddNew();
        set.m_CalendarID = id;
        set.m_CalendarName = CStringFromUtf8(name);
        set.Update();
    }
    void AddWeekRow(int id, int day, const std::string& shift) {
        AddWeekday(id, day, true, {shift});
    }
};

TEST_P(DaoLayer, CalendarQuerySelectsOneOrAllCalendarsAndRequeriesOnANewId) {
    AddCalendarRow(7, "Seven");
    AddCalendarRow(8, "Eight");
    CCalendarSet set;
    ASSERT_TRUE(set.OpenForCalendar(&Db(), -1));
    EXPECT_EQ(set.GetRecordCount(), 2);
    ASSERT_TRUE(set.OpenForCalendar(&Db(), 7));  // re-run on the open recordset
    ASSERT_FALSE(set.IsEOF());
    EXPECT_EQ(set.m_CalendarID, 7);
    EXPECT_EQ(Utf8FromCString(set.m_CalendarName), "Seven");
    set.MoveNext();
    EXPECT_TRUE(set.IsEOF());
    ASSERT_TRUE(set.OpenForCalendar(&Db(), 9));
    EXPECT_TRUE(set.IsEOF());
    EXPECT_EQ(m_messages.Count(), 0u);
}

TEST_P(DaoLayer, WorkingTimeQueryFiltersByDayAndSkipsRowsOfUnknownCalendars) {
    AddCalendarRow(7, "Seven");
    for (int day = 1; day <= 7; ++day) {
        AddWeekRow(7, day, "08:00-12:00");
    }
    AddWeekRow(99, 2, "08:00-12:00");  // no CalendarSummary row
    CCalendarWorkingTimesSet week;
    ASSERT_TRUE(week.OpenForCalendar(&Db(), 7, -1));
    EXPECT_EQ(week.GetRecordCount(), 7);
    ASSERT_TRUE(week.OpenForCalendar(&Db(), 7, 3));
    ASSERT_EQ(week.GetRecordCount(), 1);
    EXPECT_EQ(week.m_DayOfWeek, 3);
    EXPECT_TRUE(week.m_Working);
    EXPECT_EQ(week.m_FromTime1, At(8));
    EXPECT_EQ(week.m_ToTime1, At(12));
    EXPECT_TRUE(week.IsFieldNull(&week.m_FromTime2));
    EXPECT_EQ(week.m_FromTime2.GetStatus(), COleDateTime::null);
    ASSERT_TRUE(week.OpenForCalendar(&Db(), 99, -1));
    EXPECT_TRUE(week.IsEOF());
}

TEST_P(DaoLayer, DuplicateRowsAreEditedAndDeletedOneByOne) {
    DropCalendarKeys();
    AddCalendarRow(7, "Seven");
    AddWeekRow(7, 2, "08:00-12:00");
    AddWeekRow(7, 2, "08:00-12:00");
    CCalendarWorkingTimesSet week;
    ASSERT_TRUE(week.OpenForCalendar(&Db(), 7, 2));
    ASSERT_EQ(week.GetRecordCount(), 2);
    week.Edit();
    week.m_FromTime1 = At(9);
    week.Update();
    week.Edit();  // the same row again, with its identity after the first write
    week.m_ToTime1 = At(13);
    week.Update();
    week.MoveNext();
    week.Delete();
    EXPECT_EQ(
        Database().Rows("SELECT FromTime1, ToTime1 FROM CalendarWorkingTimeSummary"),
        (std::vector<std::vector<std::string>>{{"1899-12-30 09:00:00", "1899-12-30 13:00:00"}}));
}

// A number that does not fit a Long would be read as another one (4294967297 as 1), and a save
// would then write over that calendar's rows.
TEST_P(DaoLayer, AStoredNumberBeyondALongIsAConversionError) {
    if (!Database().IsSqlite()) {
        Database().Exec("ALTER TABLE CalendarSummary ALTER COLUMN CalendarID TYPE bigint");
    }
    for (const char* id : {"4294967297", "-2147483649"}) {
        SCOPED_TRACE(id);
        Database().Exec("DELETE FROM CalendarSummary");
        Database().Exec(std::string("INSERT INTO CalendarSummary VALUES (") + id + ", 'Big')");
        m_messages.Clear();
        CCalendarSet set;
        EXPECT_FALSE(set.OpenForCalendar(&Db(), -1));
        EXPECT_EQ(m_messages.Texts(),
                  (std::vector<std::string>{"Data type conversion error in column CalendarID."}));
    }
    Database().Exec("DELETE FROM CalendarSummary");
    Database().Exec("INSERT INTO CalendarSummary VALUES (-2147483648, 'Smallest')");
    CCalendarSet set;
    ASSERT_TRUE(set.OpenForCalendar(&Db(), -1));
    EXPECT_EQ(set.m_CalendarID, -2147483648L);
}

// A calendar row stored twice makes the join yield each of its weekday and exception rows twice;
// the dynaset holds each stored row once.
TEST_P(DaoLayer, AJoinedRowIsReadOnceWhenItsCalendarRowIsStoredTwice) {
    DropCalendarKeys();
    AddCalendarRow(7, "Seven");
    AddCalendarRow(7, "Seven");
    AddWeekRow(7, 2, "08:00-12:00");
    AddException(7, "2026-12-24", "2026-12-24", false, {});
    CCalendarWorkingTimesSet week;
    ASSERT_TRUE(week.OpenForCalendar(&Db(), 7, -1));
    EXPECT_EQ(week.GetRecordCount(), 1);
    CCalendarExceptionSet exceptions;
    ASSERT_TRUE(exceptions.OpenForCalendar(&Db(), 7));
    EXPECT_EQ(exceptions.GetRecordCount(), 1);
    exceptions.Delete();
    EXPECT_EQ(Database().Count("CalendarExceptionSummary"), 0);
}

TEST_P(DaoLayer, AKeyedWriteToARowThatVanishedFails) {
    AddCalendarRow(7, "Seven");
    AddWeekRow(7, 2, "08:00-12:00");
    CCalendarWorkingTimesSet week;
    ASSERT_TRUE(week.OpenForCalendar(&Db(), 7, 2));
    auto other = Database().Connect();
    other->Execute(L"DELETE FROM CalendarWorkingTimeSummary");
    week.Edit();
    week.m_FromTime1 = At(9);
    EXPECT_NE(DaoErrorOf([&] { week.Update(); }).find("changed or deleted"), std::string::npos);
    EXPECT_NE(DaoErrorOf([&] { week.Delete(); }).find("changed or deleted"), std::string::npos);
    EXPECT_EQ(Database().Count("CalendarWorkingTimeSummary"), 0);
}

TEST_P(DaoLayer, NamesRoundTripExactlyAndLongNamesAreRefused) {
    const std::vector<std::string> names = {
        "O'Brien \"night\"", "x'); DROP TABLE CalendarSummary; --", "Zürich — 早班 ✓",
        "[pCalendarID] ? $1 %s", "2026-12-24 00:00:00"};
    for (size_t i = 0; i < names.size(); ++i) {
        AddCalendarRow(static_cast<int>(i + 1), names[i]);
    }
    CCalendarSet set;
    for (size_t i = 0; i < names.size(); ++i) {
        ASSERT_TRUE(set.OpenForCalendar(&Db(), static_cast<long>(i + 1)));
        ASSERT_FALSE(set.IsEOF());
        EXPECT_EQ(Utf8FromCString(set.m_CalendarName), names[i]);
    }
    ASSERT_TRUE(set.OpenForCalendar(&Db(), 100));
    set.AddNew();
    set.m_CalendarID = 100;
    set.m_CalendarName = CString(std::wstring(256, L'a').c_str());
    EXPECT_NE(DaoErrorOf([&] { set.Update(); }), "");
    set.AddNew();
    set.m_CalendarID = 100;
    set.m_CalendarName = CString(std::wstring(255, L'é').c_str());
    EXPECT_EQ(DaoErrorOf([&] { set.Update(); }), "");
    EXPECT_EQ(Database().Count("CalendarSummary"), static_cast<int>(names.size()) + 1);
}

// A value a hair below 1 January 10000 rounds to the millisecond within 9999, as the date class
// rounds it to the second there, instead of failing as out of range.
TEST_P(DaoLayer, AValueJustBelowTheUpperBoundIsStoredIn9999) {
    AddCalendarRow(1, "One");
    CCalendarExceptionSet set;
    ASSERT_TRUE(set.OpenForCalendar(&Db(), 1));
    set.AddNew();
    set.m_CalendarID = 1;
    set.m_FromDate = COleDateTime(2958465.9999999991);
    set.m_ToDate = COleDateTime(2958465.9999999991);
    EXPECT_EQ(DaoErrorOf([&] { set.Update(); }), "");
    ASSERT_TRUE(set.OpenForCalendar(&Db(), 1));
    ASSERT_FALSE(set.IsEOF());
    EXPECT_NEAR(set.m_FromDate.m_dt, 2958465.0 + 86399.999 / 86400, 1e-9);
    EXPECT_EQ(set.m_FromDate.GetYear(), 9999);
}

TEST_P(DaoLayer, DatesKeepTheirDayTimeAndMilliseconds) {
    AddCalendarRow(1, "One");
    CCalendarExceptionSet set;
    const std::vector<double> dates = {46088.0, -1.25, -657434.0, 2958465.999988426,
                                       0.5 + 1.0 / 86400000 * 7};
    for (double d : dates) {
        ASSERT_TRUE(set.OpenForCalendar(&Db(), 1));
        set.AddNew();
        set.m_CalendarID = 1;
        set.m_FromDate = COleDateTime(d);
        set.m_ToDate = COleDateTime(d);
        set.Update();
    }
    ASSERT_TRUE(set.OpenForCalendar(&Db(), 1));
    std::vector<double> read;
    for (; !set.IsEOF(); set.MoveNext()) {
        read.push_back(set.m_FromDate.m_dt);
        EXPECT_FALSE(set.IsFieldNull(&set.m_FromDate));
        EXPECT_TRUE(set.IsFieldNull(&set.m_FromTime1));
    }
    ASSERT_EQ(read.size(), dates.size());
    std::sort(read.begin(), read.end());
    std::vector<double> expected = dates;
    std::sort(expected.begin(), expected.end());
    for (size_t i = 0; i < read.size(); ++i) {
        EXPECT_NEAR(read[i], expected[i], 1e-9) << i;
    }
    if (Database().IsSqlite()) {
        // The stored format: ISO text, times of day on the zero date, Yes/No as 0/1.
        EXPECT_EQ(Database().Rows("SELECT FromDate, typeof(Working) FROM CalendarExceptionSummary "
                                  "ORDER BY FromDate")[0],
                  (std::vector<std::string>{"0100-01-01 00:00:00", "null"}));
        EXPECT_EQ(Database().Rows("SELECT FromDate FROM CalendarExceptionSummary WHERE FromDate "
                                  "LIKE '1899-12-29%'")[0][0],
                  "1899-12-29 06:00:00");
    }
}

TEST_P(DaoLayer, AnUnopenedDatabaseIsReportedOncePerCall) {
    CDaoDatabase closed;
    CCalendarSet set;
    EXPECT_FALSE(set.OpenForCalendar(&closed, -1));
    EXPECT_FALSE(set.OpenForCalendar(&closed, 3));
    EXPECT_FALSE(set.OpenForCalendar(nullptr, 3));
    EXPECT_EQ(m_messages.Texts(), (std::vector<std::string>{"Database file is not opend yet!",
                                                            "Database file is not opend yet!"}));
    EXPECT_FALSE(set.IsOpen());
}

TEST_P(DaoLayer, AnOpenErrorIsShownWithTheEngineText) {
    Database().Exec("DROP TABLE CalendarExceptionSummary");
    CCalendarExceptionSet set;
    EXPECT_FALSE(set.OpenForCalendar(&Db(), 1));
    ASSERT_EQ(m_messages.Count(), 1u);
    EXPECT_NE(
        m_messages.Texts()[0].find(Database().IsSqlite() ? "no such table" : "does not exist"),
        std::string::npos)
        << m_messages.Texts()[0];
    EXPECT_FALSE(set.IsOpen());
}

TEST_P(DaoLayer, TransactionsNestAsSavepointsAndRollBack) {
    Db().BeginTrans();
    AddCalendarRow(1, "One");
    Db().BeginTrans();
    AddCalendarRow(2, "Two");
    Db().Rollback();
    EXPECT_EQ(Db().GetTransactionDepth(), 1);
    Db().CommitTrans();
    EXPECT_EQ(Database().Rows("SELECT CalendarName FROM CalendarSummary"),
              (std::vector<std::vector<std::string>>{{"One"}}));
    Db().BeginTrans();
    AddCalendarRow(3, "Three");
    Db().Rollback();
    EXPECT_EQ(Database().Count("CalendarSummary"), 1);
}

TEST_P(DaoLayer, TheTablesAreCreatedOnceAndFound) {
    EXPECT_TRUE(CalendarTablesExist(Db()));
    EXPECT_NE(DaoErrorOf([&] { CreateCalendarTables(Db()); }), "");
    Database().Exec("DROP TABLE CalendarSummary");
    EXPECT_FALSE(CalendarTablesExist(Db()));
    EXPECT_EQ(ExistingCalendarTables(Db()).size(), 2u);
}

// The tables made for a new project have the keys the library expects.
TEST_P(DaoLayer, TheTablesAllowOneCalendarRowAndOneRowPerWeekday) {
    AddCalendar(1, "One");
    AddWeekday(1, 2, true, {});
    AddException(1, "2026-12-24", "2026-12-24", false, {});
    EXPECT_NE(DaoErrorOf([&] { AddCalendar(1, "Again"); }), "");
    EXPECT_NE(DaoErrorOf([&] { AddWeekday(1, 2, false, {}); }), "");
    EXPECT_EQ(DaoErrorOf([&] { AddWeekday(1, 3, false, {}); }), "");
    EXPECT_EQ(DaoErrorOf([&] { AddException(1, "2026-12-24", "2026-12-24", false, {}); }), "");
    EXPECT_EQ(Database().Count("CalendarSummary"), 1);
    EXPECT_EQ(Database().Count("CalendarWorkingTimeSummary"), 2);
}

WORKCAL_BOTH_ENGINES(DaoLayer);

// A SQLite rowid stays the same when its row changes; PostgreSQL's row version tells.
TEST(PostgresDynaset, NoticesARowThatChangedSinceItWasRead) {
    ASSERT_NE(PostgresTestUri(), nullptr) << "run the tests through ctest";
    TestDatabase database(TestEngine::Postgres);
    ASSERT_TRUE(CreateCalendarTables(database.Db()));
    database.Exec("INSERT INTO CalendarSummary VALUES (7, 'Seven')");
    database.Exec(
        "INSERT INTO CalendarWorkingTimeSummary (CalendarID, DayOfWeek, Working, "
        "FromTime1, ToTime1) VALUES (7, 2, true, '1899-12-30 08:00', '1899-12-30 12:00')");
    CCalendarWorkingTimesSet week;
    ASSERT_TRUE(week.OpenForCalendar(&database.Db(), 7, 2));
    database.Connect()->Execute(L"UPDATE CalendarWorkingTimeSummary SET DayOfWeek = 2");
    week.Edit();
    week.m_FromTime1 = At(9);
    EXPECT_NE(DaoErrorOf([&] { week.Update(); }), "");
    EXPECT_EQ(database.Rows("SELECT FromTime1 FROM CalendarWorkingTimeSummary")[0][0],
              "1899-12-30 08:00:00");
}

// Opening a SQLite file never creates one; Create refuses to overwrite.
TEST(SqliteFiles, OpenNeverCreatesAndCreateNeverOverwrites) {
    TempDir dir;
    CDaoDatabase db;
    EXPECT_NE(DaoErrorOf([&] { db.Open(CStringFromUtf8(dir.File("missing.db"))); }), "");
    EXPECT_FALSE(std::filesystem::exists(dir.File("missing.db")));
    EXPECT_NE(DaoErrorOf([&] { db.Open(CStringFromUtf8(dir.File("no/such/dir/x.db"))); }), "");
    EXPECT_NE(DaoErrorOf([&] { db.Create(CStringFromUtf8(dir.File("no/such/dir/x.db"))); }), "");
    db.Create(CStringFromUtf8(dir.File("new.db")));
    db.Close();
    EXPECT_NE(DaoErrorOf([&] { db.Create(CStringFromUtf8(dir.File("new.db"))); }), "");
    EXPECT_EQ(DaoErrorOf([&] { db.Open(CStringFromUtf8(dir.File("new.db"))); }), "");
}

// A project database may come from someone else: it cannot have its schema rewritten as data,
// have its views and triggers run functions with side effects, or load code.
TEST(SqliteFiles, AreOpenedDefensively) {
    TestDatabase database(TestEngine::Sqlite);
    database.Exec("CREATE TABLE t (x INTEGER)");
    EXPECT_EQ(database.Rows("PRAGMA trusted_schema"),
              (std::vector<std::vector<std::string>>{{"0"}}));
    database.Exec("PRAGMA writable_schema = ON");
    EXPECT_NE(
        DaoErrorOf([&] {
            database.Exec("UPDATE sqlite_master SET sql = 'CREATE TABLE t (y)' WHERE name = 't'");
        }),
        "");
    EXPECT_NE(DaoErrorOf([&] { database.Exec("SELECT load_extension('libm.so.6')"); }), "");
    database.Db().Close();
    CDaoDatabase reopened;  // Open sets the same as Create
    reopened.Open(database.Name());
    EXPECT_EQ(dao::Run(reopened, "PRAGMA trusted_schema").rows.at(0).at(0).integer, 0);
}

TEST(SqliteFiles, AFileThatIsNotADatabaseIsRefusedAtOpen) {
    TempDir dir;
    {
        std::ofstream junk(dir.File("junk.db"));
        junk << std::string(4096, 'x');
    }
    CDaoDatabase db;
    EXPECT_NE(
        DaoErrorOf([&] { db.Open(CStringFromUtf8(dir.File("junk.db"))); }).find("not a database"),
        std::string::npos);
    EXPECT_FALSE(db.IsOpen());
}

TEST(DatabaseNames, APasswordIsNeverShown) {
    EXPECT_EQ(Utf8FromCString(RedactDatabaseName(L"postgresql://ann:s3cret@db.example/plan")),
              "postgresql://ann@db.example/plan");
    EXPECT_EQ(Utf8FromCString(RedactDatabaseName(L"postgresql:///plan?host=/tmp&password=s3cret")),
              "postgresql:///plan?host=/tmp");
    EXPECT_EQ(Utf8FromCString(RedactDatabaseName(L"postgresql:///plan?password=x&user=ann")),
              "postgresql:///plan?user=ann");
    EXPECT_EQ(Utf8FromCString(RedactDatabaseName(L"/data/a:b@c.db")), "/data/a:b@c.db");
}

}  // namespace

}  // namespace workcal
