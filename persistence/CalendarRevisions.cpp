#include "persistence/CalendarRevisions.h"

#include <string>

#include "persistence/CalendarTables.h"
#include "service/Calendar.h"

namespace workcal {

namespace {

std::vector<CString> ShiftColumns() {
    std::vector<CString> columns;
    for (int n = 1; n <= CCalendar::kWorkShiftBoxes; ++n) {
        const CString digit = CStringFromUtf8(std::to_string(n));
        columns.push_back(L"FromTime" + digit);
        columns.push_back(L"ToTime" + digit);
    }
    return columns;
}

std::vector<CString> Joined(std::vector<CString> first, const std::vector<CString>& then) {
    first.insert(first.end(), then.begin(), then.end());
    return first;
}

// --- PostgreSQL ---
//
// At commit, each row event of a watched table runs workcal_calendar_rows_changed (a deferred
// constraint trigger), which raises the revision of the row's calendar unless this transaction
// raised it already: the revision row then carries this transaction's id as its xmin, and the
// deferred triggers run in the top-level transaction, never in a savepoint. The ids raised are
// kept in the transaction-local setting workcal.pending_ids and sent in notices of about 1,000
// bytes; what is left is sent by workcal_send_pending_notice, a deferred trigger on the revision
// table, whose events the raises queue, so that it runs after them. It also sets Deleted from
// CalendarSummary as the transaction leaves it.
const char kPgRaiseFunction[] = R"sql(
CREATE OR REPLACE FUNCTION workcal_raise_revision(changed integer) RETURNS void
LANGUAGE plpgsql AS $body$
DECLARE
  pending text;
BEGIN
  IF changed IS NULL THEN
    RETURN;
  END IF;
  INSERT INTO calendarrevision AS r (calendarid, revision, deleted) VALUES (changed, 1, false)
    ON CONFLICT (calendarid) DO UPDATE SET revision = r.revision + 1
    WHERE r.xmin <> CAST(pg_current_xact_id() AS xid);
  IF NOT FOUND THEN
    RETURN;  -- raised by this transaction already
  END IF;
  pending := coalesce(current_setting('workcal.pending_ids', true), '');
  pending := CASE WHEN pending = '' THEN CAST(changed AS text) ELSE pending || ',' || changed END;
  IF length(pending) >= 1000 THEN
    PERFORM pg_notify('workcal_' || left(md5('workcal:' ||
      (SELECT n.nspname FROM pg_catalog.pg_class c JOIN pg_catalog.pg_namespace n
         ON n.oid = c.relnamespace WHERE c.oid = CAST('calendarrevision' AS regclass))), 16),
      pending);
    pending := '';
  END IF;
  PERFORM set_config('workcal.pending_ids', pending, true);
END
$body$)sql";

const char kPgRowsChangedFunction[] = R"sql(
CREATE OR REPLACE FUNCTION workcal_calendar_rows_changed() RETURNS trigger
LANGUAGE plpgsql AS $body$
BEGIN
  IF TG_OP = 'INSERT' THEN
    PERFORM workcal_raise_revision(NEW.calendarid);
  ELSIF TG_OP = 'DELETE' THEN
    PERFORM workcal_raise_revision(OLD.calendarid);
  ELSE
    PERFORM workcal_raise_revision(NEW.calendarid);
    IF OLD.calendarid IS DISTINCT FROM NEW.calendarid THEN
      PERFORM workcal_raise_revision(OLD.calendarid);
    END IF;
  END IF;
  RETURN NULL;
END
$body$)sql";

// After a TRUNCATE every calendar counts as changed (a statement-level trigger, which runs at
// once; a raise in a savepoint that is kept may then count once more at commit).
const char kPgTruncatedFunction[] = R"sql(
CREATE OR REPLACE FUNCTION workcal_calendar_rows_truncated() RETURNS trigger
LANGUAGE plpgsql AS $body$
DECLARE
  id integer;
BEGIN
  FOR id IN SELECT calendarid FROM calendarrevision LOOP
    PERFORM workcal_raise_revision(id);
  END LOOP;
  RETURN NULL;
END
$body$)sql";

const char kPgSendFunction[] = R"sql(
CREATE OR REPLACE FUNCTION workcal_send_pending_notice() RETURNS trigger
LANGUAGE plpgsql AS $body$
DECLARE
  pending text := coalesce(current_setting('workcal.pending_ids', true), '');
  gone boolean := NOT EXISTS (SELECT 1 FROM calendarsummary WHERE calendarid = NEW.calendarid);
BEGIN
  IF NEW.deleted IS DISTINCT FROM gone THEN
    UPDATE calendarrevision SET deleted = gone WHERE calendarid = NEW.calendarid;
  END IF;
  IF pending <> '' THEN
    PERFORM pg_notify('workcal_' || left(md5('workcal:' || TG_TABLE_SCHEMA), 16), pending);
    PERFORM set_config('workcal.pending_ids', '', true);
  END IF;
  RETURN NULL;
END
$body$)sql";

// The functions find the tables of their own schema whatever the committing session's
// search_path (and nothing another schema puts first).
const char kPgFixSearchPath[] = R"sql(
DO $body$
DECLARE
  f text;
BEGIN
  FOREACH f IN ARRAY ARRAY['workcal_raise_revision(integer)', 'workcal_calendar_rows_changed()',
                           'workcal_calendar_rows_truncated()', 'workcal_send_pending_notice()']
  LOOP
    EXECUTE format('ALTER FUNCTION %s SET search_path = pg_catalog, %I', f, current_schema());
  END LOOP;
END
$body$)sql";

std::vector<CString> PostgresTriggers(const CString& table) {
    const CString t = table;
    return {
        L"DROP TRIGGER IF EXISTS workcal_revision ON " + t,
        L"DROP TRIGGER IF EXISTS workcal_revision_truncate ON " + t,
        L"CREATE CONSTRAINT TRIGGER workcal_revision AFTER INSERT OR DELETE ON " + t +
            L" DEFERRABLE INITIALLY DEFERRED FOR EACH ROW EXECUTE FUNCTION "
            L"workcal_calendar_rows_changed()",
        L"DROP TRIGGER IF EXISTS workcal_revision_update ON " + t,
        L"CREATE CONSTRAINT TRIGGER workcal_revision_update AFTER UPDATE ON " + t +
            L" DEFERRABLE INITIALLY DEFERRED FOR EACH ROW WHEN (OLD IS DISTINCT FROM NEW) "
            L"EXECUTE FUNCTION workcal_calendar_rows_changed()",
        L"CREATE TRIGGER workcal_revision_truncate AFTER TRUNCATE ON " + t +
            L" FOR EACH STATEMENT EXECUTE FUNCTION workcal_calendar_rows_truncated()",
    };
}

std::vector<CString> PostgresSchema(const std::vector<CString>& tables) {
    std::vector<CString> statements = {
        CStringFromUtf8(kPgRaiseFunction),
        CStringFromUtf8(kPgRowsChangedFunction),
        CStringFromUtf8(kPgTruncatedFunction),
        CStringFromUtf8(kPgSendFunction),
        CStringFromUtf8(kPgFixSearchPath),
        L"DROP TRIGGER IF EXISTS workcal_notice ON calendarrevision",
        L"CREATE CONSTRAINT TRIGGER workcal_notice AFTER INSERT OR UPDATE ON calendarrevision "
        L"DEFERRABLE INITIALLY DEFERRED FOR EACH ROW EXECUTE FUNCTION "
        L"workcal_send_pending_notice()"};
    for (const CString& table : tables) {
        const std::vector<CString> triggers = PostgresTriggers(table);
        statements.insert(statements.end(), triggers.begin(), triggers.end());
    }
    return statements;
}

// --- SQLite ---
//
// One trigger per kind of row event; each raises the revision of the row's calendar and sets
// Deleted from CalendarSummary as it stands after the event. An UPDATE that changes the
// CalendarID raises both calendars. Rows whose CalendarID is no whole number (which SQLite
// keeps, and no calendar can have) raise nothing.
CString SqliteRaise(const CString& id) {
    return L"INSERT INTO CalendarRevision (CalendarID, Revision, Deleted) VALUES (" + id +
           L", 1, NOT EXISTS (SELECT 1 FROM CalendarSummary WHERE CalendarID = " + id +
           L")) ON CONFLICT (CalendarID) DO UPDATE SET Revision = Revision + 1, Deleted = "
           L"excluded.Deleted;";
}

std::vector<CString> SqliteTriggers(const WatchedCalendarTable& table) {
    const CString& t = table.name;
    const CString prefix = L"workcal_revision_" + t;
    CString differs;
    for (const CString& column : table.columns) {
        differs +=
            (differs.IsEmpty() ? L"" : L" OR ") + (L"OLD." + column) + L" IS NOT NEW." + column;
    }
    return {
        L"DROP TRIGGER IF EXISTS " + prefix + L"_insert",
        L"DROP TRIGGER IF EXISTS " + prefix + L"_delete",
        L"DROP TRIGGER IF EXISTS " + prefix + L"_update",
        L"DROP TRIGGER IF EXISTS " + prefix + L"_update_old",
        L"CREATE TRIGGER " + prefix + L"_insert AFTER INSERT ON " + t +
            L" WHEN typeof(NEW.CalendarID) = 'integer' BEGIN " + SqliteRaise(L"NEW.CalendarID") +
            L" END",
        L"CREATE TRIGGER " + prefix + L"_delete AFTER DELETE ON " + t +
            L" WHEN typeof(OLD.CalendarID) = 'integer' BEGIN " + SqliteRaise(L"OLD.CalendarID") +
            L" END",
        L"CREATE TRIGGER " + prefix + L"_update AFTER UPDATE ON " + t +
            L" WHEN typeof(NEW.CalendarID) = 'integer' AND (" + differs + L") BEGIN " +
            SqliteRaise(L"NEW.CalendarID") + L" END",
        L"CREATE TRIGGER " + prefix + L"_update_old AFTER UPDATE ON " + t +
            L" WHEN typeof(OLD.CalendarID) = 'integer' AND OLD.CalendarID IS NOT NEW.CalendarID "
            L"BEGIN " +
            SqliteRaise(L"OLD.CalendarID") + L" END",
    };
}

std::vector<CString> SqliteSchema(const std::vector<WatchedCalendarTable>& tables) {
    std::vector<CString> statements;
    for (const WatchedCalendarTable& table : tables) {
        const std::vector<CString> triggers = SqliteTriggers(table);
        statements.insert(statements.end(), triggers.begin(), triggers.end());
    }
    return statements;
}

}  // namespace

const std::vector<WatchedCalendarTable>& WatchedCalendarTables() {
    static const std::vector<WatchedCalendarTable> tables = {
        {L"CalendarSummary", {L"CalendarID", L"CalendarName"}},
        {L"CalendarWorkingTimeSummary",
         Joined({L"CalendarID", L"DayOfWeek", L"Working"}, ShiftColumns())},
        {L"CalendarExceptionSummary",
         Joined({L"CalendarID", L"FromDate", L"ToDate", L"Working"}, ShiftColumns())},
        {L"CalendarTimeZone", {L"CalendarID", L"TimeZone"}},
    };
    return tables;
}

bool ChangeNoticesExist(CDaoDatabase& database) {
    return database.IsOpen() && database.TableExists(kCalendarRevisionTable);
}

bool AddChangeNotices(CDaoDatabase& database) {
    if (!database.IsOpen() || !CalendarTablesExist(database)) {
        return false;
    }
    const bool create = !database.TableExists(kCalendarRevisionTable);
    std::vector<WatchedCalendarTable> present;
    for (const WatchedCalendarTable& table : WatchedCalendarTables()) {
        if (database.TableExists(table.name)) {
            present.push_back(table);
        }
    }
    database.BeginTrans(DaoTransaction::write);
    try {
        if (create) {
            database.Execute(CString(L"CREATE TABLE ") + kCalendarRevisionTable + L" (" +
                             database.ColumnDefinition(L"CalendarID", DaoColumnType::Long) + L", " +
                             database.ColumnDefinition(L"Revision", DaoColumnType::Long) + L", " +
                             database.ColumnDefinition(L"Deleted", DaoColumnType::YesNo) + L")");
            database.Execute(CString(L"CREATE UNIQUE INDEX CalendarRevision_CalendarID ON ") +
                             kCalendarRevisionTable + L" (CalendarID)");
            // Every calendar there is starts at revision 0, so that each has its row.
            CString ids;
            for (const WatchedCalendarTable& table : present) {
                ids +=
                    (ids.IsEmpty() ? L"" : L" UNION ") + (L"SELECT CalendarID FROM " + table.name);
            }
            if (!ids.IsEmpty()) {
                database.Execute(
                    CString(L"INSERT INTO ") + kCalendarRevisionTable +
                    L" (CalendarID, Revision, Deleted) SELECT ids.CalendarID, 0, NOT EXISTS "
                    L"(SELECT 1 FROM CalendarSummary s WHERE s.CalendarID = ids.CalendarID) FROM (" +
                    ids + L") ids WHERE " +
                    (database.IsPostgres() ? L"ids.CalendarID IS NOT NULL"
                                           : L"typeof(ids.CalendarID) = 'integer'"));
            }
        }
        std::vector<CString> names;
        for (const WatchedCalendarTable& table : present) {
            names.push_back(table.name);
        }
        const std::vector<CString> statements =
            database.IsPostgres() ? PostgresSchema(names) : SqliteSchema(present);
        for (const CString& statement : statements) {
            database.Execute(statement);
        }
        database.CommitTrans();
    } catch (...) {
        database.Rollback();
        throw;
    }
    return create;
}

const char* NoticeChannelQuery() {
    return "SELECT 'workcal_' || left(md5('workcal:' || COALESCE((SELECT n.nspname FROM "
           "pg_catalog.pg_class c JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace "
           "WHERE c.oid = to_regclass('calendarrevision')), current_schema(), '')), 16) AS "
           "Channel";
}

}  // namespace workcal
