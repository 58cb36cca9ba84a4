// Translating the recordsets' Jet query texts for each engine.
#include <gtest/gtest.h>

#include "persistence/CalendarRecordsets.h"
#include "platform/dao/QueryText.h"
#include "support/TestDatabase.h"

namespace {

using dao::Dialect;
using dao::TranslateQuery;

TEST(QueryText, ReadsTheParametersAndPutsTheRowIdentityFirst) {
    CCalendarWorkingTimesSet week;
    const std::string text = Utf8FromCString(week.GetDefaultSQL());

    const dao::TranslatedQuery sqlite = TranslateQuery(text, Dialect::Sqlite);
    ASSERT_EQ(sqlite.parameters.size(), 2u);
    EXPECT_EQ(sqlite.parameters[0].name, "pCalendarID");
    EXPECT_EQ(sqlite.parameters[1].name, "pDay");
    EXPECT_EQ(sqlite.table, "CalendarWorkingTimeSummary");
    EXPECT_EQ(sqlite.identityColumns, 1);
    EXPECT_EQ(sqlite.sql,
              "SELECT CalendarWorkingTimeSummary.rowid, CalendarWorkingTimeSummary.* FROM "
              "CalendarSummary INNER JOIN CalendarWorkingTimeSummary ON "
              "CalendarSummary.CalendarID = CalendarWorkingTimeSummary.CalendarID WHERE "
              "CalendarSummary.CalendarID=?1 and (CalendarWorkingTimeSummary.DayOfWeek=?2 OR "
              "?2 = -1)");

    const dao::TranslatedQuery pg = TranslateQuery(text, Dialect::Postgres);
    EXPECT_EQ(pg.identityColumns, 2);
    EXPECT_NE(pg.sql.find("SELECT CalendarWorkingTimeSummary.ctid, "
                          "CalendarWorkingTimeSummary.xmin, CalendarWorkingTimeSummary.*"),
              std::string::npos);
    EXPECT_NE(pg.sql.find("DayOfWeek=CAST($2 AS integer) OR CAST($2 AS integer) = -1"),
              std::string::npos);
}

TEST(QueryText, SelectStarNamesTheTableAfterFrom) {
    CCalendarSet calendars;
    const dao::TranslatedQuery q =
        TranslateQuery(Utf8FromCString(calendars.GetDefaultSQL()), Dialect::Sqlite);
    EXPECT_EQ(q.table, "CalendarSummary");
    EXPECT_EQ(q.sql,
              "SELECT CalendarSummary.rowid, * FROM CalendarSummary WHERE "
              "?1=CalendarSummary.CalendarID OR ?1=-1");
}

TEST(QueryText, LeavesQuotedTextAndQualifiedNamesAlone) {
    const dao::TranslatedQuery q = TranslateQuery(
        "PARAMETERS p Long; SELECT [My Table].*, 'p; [x] ''p''' AS c FROM [My Table] "
        "WHERE [My Table].p = p AND [Name] = \"p\";",
        Dialect::Sqlite);
    EXPECT_EQ(q.table, "My Table");
    EXPECT_EQ(q.sql,
              "SELECT \"My Table\".rowid, \"My Table\".*, 'p; [x] ''p''' AS c FROM \"My Table\" "
              "WHERE \"My Table\".p = ?1 AND Name = \"p\"");
}

TEST(QueryText, RefusesTextsItCannotRead) {
    for (const char* text : {"SELECT 'open", "SELECT [open", "PARAMETERS p Long SELECT 1",
                             "PARAMETERS p Money; SELECT 1", "PARAMETERS ; SELECT 1"}) {
        SCOPED_TRACE(text);
        EXPECT_NE(DaoErrorOf([&] { TranslateQuery(text, Dialect::Sqlite); }), "");
    }
}

TEST(QueryText, AQueryWithoutATableIsReadOnly) {
    const dao::TranslatedQuery q =
        TranslateQuery("SELECT CalendarID, count(*) FROM CalendarSummary", Dialect::Sqlite);
    EXPECT_EQ(q.table, "");
    EXPECT_EQ(q.identityColumns, 0);
}

}  // namespace
