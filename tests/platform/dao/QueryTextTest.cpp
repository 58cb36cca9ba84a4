// Translating the recordsets' Jet query texts for each engine.
#include <gtest/gtest.h>

#include "persistence/CalendarRecordsets.h"
#include "platform/dao/QueryText.h"
#include "support/TestDatabase.h"

namespace workcal {

namespace {

using dao::TranslateQuery;

// Feeds Jet query texts to TranslateQuery for the SQLite and PostgreSQL dialects and checks what
// comes back: the SQL, the parameters in declared order, the table whose rows can be addressed and
// how many identity columns lead the select list. Some texts come from the recordsets'
// GetDefaultSQL, which the last test holds to the character, so an edit to a recordset query shows
// both in the text and in its translation. The recordsets are only constructed, not opened, so no
// database is needed.
TEST(QueryText, ReadsTheParametersAndPutsTheRowIdentityFirst) {
    CCalendarWorkingTimesSet week;
    const std::string text = Utf8FromCString(week.GetDefaultSQL());

    const dao::TranslatedQuery sqlite = TranslateQuery(text, dao::SqliteDialect());
    // Asserted, not expected, because the next lines index the vector.
    ASSERT_EQ(sqlite.parameters.size(), 2u);
    EXPECT_EQ(sqlite.parameters[0].name, "pCalendarID");
    EXPECT_EQ(sqlite.parameters[1].name, "pDay");
    EXPECT_EQ(sqlite.table, "CalendarWorkingTimeSummary");
    EXPECT_EQ(sqlite.identityColumns, 1);
    // Parameters are numbered by their place in the PARAMETERS clause, not by occurrence: pDay is
    // second, so both its uses become ?2 and one value serves them. The clause itself and the
    // closing semicolon are gone.
    EXPECT_EQ(sqlite.sql,
              "SELECT CalendarWorkingTimeSummary.rowid, CalendarWorkingTimeSummary.* FROM "
              "CalendarSummary INNER JOIN CalendarWorkingTimeSummary ON "
              "CalendarSummary.CalendarID = CalendarWorkingTimeSummary.CalendarID WHERE "
              "CalendarSummary.CalendarID=?1 and (CalendarWorkingTimeSummary.DayOfWeek=?2 OR "
              "?2 = -1)");

    const dao::TranslatedQuery pg = TranslateQuery(text, dao::PostgresDialect());
    // PostgreSQL needs two columns to identify a row version, ctid and xmin, where SQLite has one
    // rowid. Code that reads the result has to skip identityColumns columns to reach the
    // recordset's first field.
    EXPECT_EQ(pg.identityColumns, 2);
    EXPECT_NE(pg.sql.find("SELECT CalendarWorkingTimeSummary.ctid, "
                          "CalendarWorkingTimeSummary.xmin, CalendarWorkingTimeSummary.*"),
              std::string::npos);
    // The cast is repeated at each use, since a bare $2 beside -1 would leave its type to the
    // server.
    EXPECT_NE(pg.sql.find("DayOfWeek=CAST($2 AS integer) OR CAST($2 AS integer) = -1"),
              std::string::npos);
}

// A bare star has no table name before it, so the table is taken from the FROM clause. The star
// itself stays unqualified behind the rowid.
TEST(QueryText, SelectStarNamesTheTableAfterFrom) {
    CCalendarSet calendars;
    const dao::TranslatedQuery q =
        TranslateQuery(Utf8FromCString(calendars.GetDefaultSQL()), dao::SqliteDialect());
    EXPECT_EQ(q.table, "CalendarSummary");
    EXPECT_EQ(q.sql,
              "SELECT CalendarSummary.rowid, * FROM CalendarSummary WHERE "
              "?1=CalendarSummary.CalendarID OR ?1=-1");
}

// The letter p appears here as a parameter, a qualified column, part of a literal and a
// double-quoted text. Only the free-standing one may become ?1. The literal also holds a
// semicolon, brackets and doubled quotes, which must not end the statement or be rewritten.
TEST(QueryText, LeavesQuotedTextAndQualifiedNamesAlone) {
    const dao::TranslatedQuery q = TranslateQuery(
        "PARAMETERS p Long; SELECT [My Table].*, 'p; [x] ''p''' AS c FROM [My Table] "
        "WHERE [My Table].p = p AND [Name] = \"p\";",
        dao::SqliteDialect());
    EXPECT_EQ(q.table, "My Table");
    // A bracketed name with a space turns into a double-quoted one, while [Name] simply loses its
    // brackets.
    EXPECT_EQ(q.sql,
              "SELECT \"My Table\".rowid, \"My Table\".*, 'p; [x] ''p''' AS c FROM \"My Table\" "
              "WHERE \"My Table\".p = ?1 AND Name = \"p\"");
}

TEST(QueryText, RefusesTextsItCannotRead) {
    // In order: an unclosed literal, an unclosed bracket, a parameter list without its semicolon,
    // a type that is not accepted, an empty list and an empty parameter name.
    for (const char* text :
         {"SELECT 'open", "SELECT [open", "PARAMETERS p Long SELECT 1",
          "PARAMETERS p Money; SELECT 1", "PARAMETERS ; SELECT 1", "PARAMETERS []Long; SELECT 1"}) {
        SCOPED_TRACE(text);
        EXPECT_NE(DaoErrorOf([&] { TranslateQuery(text, dao::SqliteDialect()); }), "");
    }
}

// The text does name a table after FROM, but its select list has no star of its own; the one
// inside count(*) must not be taken for it. With no identity column there is no row to write back
// to.
TEST(QueryText, AQueryWithoutATableIsReadOnly) {
    const dao::TranslatedQuery q =
        TranslateQuery("SELECT CalendarID, count(*) FROM CalendarSummary", dao::SqliteDialect());
    EXPECT_EQ(q.table, "");
    EXPECT_EQ(q.identityColumns, 0);
}

}  // namespace

namespace {

// The recordsets as the calendar tables' readers and writers know them: queries character for
// character, counts, default open type and initial values.
TEST(CalendarRecordsets, DeclareTheirQueriesCountsAndInitialValues) {
    CCalendarSet calendars;
    CCalendarWorkingTimesSet week;
    CCalendarExceptionSet exceptions;
    EXPECT_EQ(Utf8FromCString(calendars.GetDefaultSQL()),
              "PARAMETERS pCalendarID Long; SELECT * FROM CalendarSummary WHERE "
              "pCalendarID=CalendarSummary.CalendarID OR pCalendarID=-1; ");
    EXPECT_EQ(
        Utf8FromCString(week.GetDefaultSQL()),
        "PARAMETERS pCalendarID Long, pDay Long; SELECT CalendarWorkingTimeSummary.* FROM "
        "CalendarSummary INNER JOIN CalendarWorkingTimeSummary ON CalendarSummary.CalendarID "
        "= CalendarWorkingTimeSummary.CalendarID WHERE CalendarSummary.CalendarID=pCalendarID "
        "and (CalendarWorkingTimeSummary.DayOfWeek=pDay OR pDay = -1);");
    EXPECT_EQ(Utf8FromCString(exceptions.GetDefaultSQL()),
              "PARAMETERS pCalendarID Long; SELECT CalendarExceptionSummary.*  FROM "
              "CalendarExceptionSummary INNER JOIN CalendarSummary ON "
              "CalendarExceptionSummary.CalendarID = CalendarSummary.CalendarID WHERE "
              "pCalendarID=CalendarSummary.CalendarID; ");
    for (CDaoRecordset* set :
         std::initializer_list<CDaoRecordset*>{&calendars, &week, &exceptions}) {
        EXPECT_EQ(Utf8FromCString(set->GetDefaultDBName()),
                  "D:\\DEVELOP\\Database\\New\\Project.tmp");
        EXPECT_EQ(set->m_nDefaultType, dbOpenDynaset);
        EXPECT_EQ(set->m_pDatabase, nullptr);
        EXPECT_FALSE(set->IsOpen());
    }
    // MFC's field exchange relies on these counts matching the fields and parameters a recordset
    // exchanges. The parameter counts also equal the names in the PARAMETERS clauses above: 1, 2
    // and 1.
    EXPECT_EQ(calendars.m_nFields, 2);
    EXPECT_EQ(calendars.m_nParams, 1);
    EXPECT_EQ(week.m_nFields, 13);
    EXPECT_EQ(week.m_nParams, 2);
    EXPECT_EQ(exceptions.m_nFields, 14);
    EXPECT_EQ(exceptions.m_nParams, 1);
    // The day starts at 1, not at the -1 that selects the whole week, so a caller wanting every
    // day has to set it.
    EXPECT_EQ(week.m_pDay, 1);
    EXPECT_EQ(week.m_pCalendarID, 0);
    EXPECT_FALSE(week.m_Working);
    // Zero is a valid COleDateTime, midnight of 30 December 1899, so the status alone does not
    // tell an unset shift time from a real one.
    EXPECT_EQ(week.m_ToTime5.m_dt, 0.0);
    EXPECT_EQ(week.m_ToTime5.GetStatus(), COleDateTime::valid);
    EXPECT_EQ(exceptions.m_FromDate.GetStatus(), COleDateTime::valid);
    EXPECT_TRUE(calendars.m_CalendarName.IsEmpty());
    EXPECT_TRUE(calendars.IsKindOf(RUNTIME_CLASS(CDaoRecordset)));
    EXPECT_STREQ(week.GetRuntimeClass()->m_lpszClassName, "CCalendarWorkingTimesSet");
}

}  // namespace

}  // namespace workcal
