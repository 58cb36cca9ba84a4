// The seam between the DAO-shaped classes and a database engine: values, result sets and the
// few operations both engines provide. Internal to the database layer.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace workcal {

namespace dao {

// A value on its way to or from the engine. Dates travel as the text DateText gives them;
// PostgreSQL returns every value as text, SQLite integers as integers, a text that reads as a
// stored date as that date, and other texts as text.
struct Value {
    enum class Type { Null, Integer, Text, Bool, Date };
    Type type = Type::Null;
    long long integer = 0;  // Integer; Bool as 0/1
    double date = 0;        // Date: an OLE day count
    std::string text;       // Text (UTF-8); what an engine returns as text

    static Value Null() { return {}; }
    static Value Integer(long long v) { return {Type::Integer, v, 0, {}}; }
    static Value Bool(bool v) { return {Type::Bool, v ? 1 : 0, 0, {}}; }
    static Value Date(double v) { return {Type::Date, 0, v, {}}; }
    static Value Text(std::string v) { return {Type::Text, 0, 0, std::move(v)}; }
    bool IsNull() const { return type == Type::Null; }
};

using Row = std::vector<Value>;

struct ResultSet {
    std::vector<std::string> columns;  // as the engine names them
    std::vector<Row> rows;
};

// The column types of the calendar tables, in the engine's terms.
enum class ColumnType { Long, YesNo, DateTime, Text };

// How an engine's SQL is written: the parts of its dialect the layer puts into statements. Each
// engine file has one; they need no connection (the query translation and its tests use them).
class SqlDialect {
public:
    virtual ~SqlDialect() = default;

    // The N-th parameter (from 1) of a statement.
    virtual std::string placeholder(int index) const = 0;
    // The N-th parameter where a query uses one it declares of the Jet type `jetType` ("Long",
    // "DateTime", ...): typed where the engine cannot infer the type from the use.
    virtual std::string typedParameter(int index, const std::string& jetType) const = 0;

    // The columns that identify a row of `table` (an identifier as the engine writes it), for
    // the start of a select list ("T.rowid, "), and how many there are.
    virtual std::string rowIdentityColumns(const std::string& table) const = 0;
    virtual int rowIdentityCount() const = 0;
    // The condition that addresses one row by those values, bound from `firstPlaceholder` on;
    // an UPDATE with it returns the row's new identity when it changes with the row.
    virtual std::string rowCondition(int firstPlaceholder) const = 0;

    // The statements that start a transaction: a write transaction takes the write lock at once,
    // so two writers are serialised; a read transaction sees one consistent state.
    virtual std::vector<std::string> beginStatements(bool write) const = 0;
    // True when a failed statement ends the whole transaction, so that a statement that must
    // fail alone needs a savepoint of its own.
    virtual bool failedStatementEndsTransaction() const = 0;

    // The definition of column `name` of `type` in CREATE TABLE; a Text column holds at most
    // `size` characters, refused by the database beyond that.
    virtual std::string columnDefinition(const std::string& name, ColumnType type,
                                         int size) const = 0;
    // A query of one text parameter, a table name, that yields a row when the table exists.
    virtual std::string tableExistsQuery() const = 0;
};

const SqlDialect& SqliteDialect();
const SqlDialect& PostgresDialect();

// One write of a recordset to one row, kept as its parts so that an engine may send many of
// them as one statement.
struct RowWrite {
    enum class Kind { Insert, Update, Delete };
    Kind kind = Kind::Insert;
    std::string table;  // as the SQL writes it
    std::vector<std::string>
        columns;                  // Insert, Update: the columns written, as the SQL writes them
    std::vector<Value> values;    // one per column
    std::vector<Value> identity;  // Update, Delete: the row's identity as it was read
    std::string sql;              // the statement for this row alone: values, then identity
};

// Called with the SQL of each statement before it is sent (for writes sent together: of each of
// them before any is sent); it may throw CDaoException* to make that statement fail.
using StatementCheck = std::function<void(const std::string& sql)>;

// One open connection. Every call throws CDaoException* with the engine's text on failure, and
// nothing else.
class Engine {
public:
    virtual ~Engine() = default;
    virtual const SqlDialect& sql() const = 0;
    virtual bool isPostgres() const = 0;

    // Runs a statement whose placeholders are numbered from 1 and returns its rows; for a
    // statement without rows, `changes` receives the number of rows it changed.
    virtual ResultSet run(const std::string& sql, const std::vector<Value>& params,
                          long long* changes) = 0;

    // True while the engine holds an open transaction that it can still commit. Used to tell
    // whether a failed statement left the transaction usable.
    virtual bool transactionUsable() = 0;

    // Commits; throws when the engine did not confirm the commit (it rolled back instead).
    virtual void commit() = 0;

    virtual void setBusyTimeout(int milliseconds) = 0;

    // The longest the engine waits for a server that stays silent (takes none of what is sent,
    // sends nothing back) before it gives the connection up: the busy timeout, plus (on a
    // server) the connection timeout.
    virtual int answerLimitMs() const = 0;

    // False once the engine has lost or given up its connection: every call fails then.
    virtual bool connected() const { return true; }

    // Change notices (CDaoDatabase::ListenForChanges): starts listening on `channel`; waits at
    // most `timeoutMs` for what other connections commit, true when something came (PostgreSQL:
    // the notices' payloads appended); the socket to watch, or -1.
    virtual void listen(const std::string& channel) = 0;
    virtual bool waitForChanges(int timeoutMs, std::vector<std::string>* payloads) = 0;
    virtual int changeSocket() const { return -1; }

    // True when runWrites sends writes without waiting for the answer to each.
    virtual bool sendsWritesTogether() const { return false; }

    // Runs the writes in an open transaction, each expected to change exactly its one row; an
    // engine may join writes of the same shape into one statement. `check` sees every statement
    // before any is sent; what it throws propagates, nothing sent. Returns when every write went
    // through. Otherwise it throws one CDaoException*: the first failure, with its kind
    // (DaoErrorKind::rowChanged for a write that changed no row, connectionLost when the
    // connection failed); the transaction cannot be used then and must be rolled back.
    virtual void runWrites(const std::vector<RowWrite>& writes, const StatementCheck& check);
};

std::unique_ptr<Engine> OpenSqlite(const std::string& path, bool create, int busyTimeoutMs);
// A lock wait fails after `busyTimeoutMs`; see PostgresWait.h for the other limits.
std::unique_ptr<Engine> OpenPostgres(const std::string& uri, int busyTimeoutMs);

// The stored text of a date: "YYYY-MM-DD HH:MM:SS", with ".SSS" when it has milliseconds.
// False for a day count out of the platform's range.
bool DateText(double oleDate, std::string* text);
// Reads that text back (PostgreSQL's ISO output too: up to six fraction digits, which are
// rounded to milliseconds). False when it is not such a text.
bool DateFromText(std::string_view text, double* oleDate);

}  // namespace dao

}  // namespace workcal
