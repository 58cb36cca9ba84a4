// The seam between the DAO-shaped classes and a database engine: values, result sets and the
// few operations both engines provide. Internal to the database layer.
#pragma once

#include <memory>
#include <string>
#include <vector>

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

enum class Dialect { Sqlite, Postgres };

// One open connection. Every call throws CDaoException* with the engine's text on failure.
class Engine {
public:
    virtual ~Engine() = default;
    virtual Dialect dialect() const = 0;

    // Runs a statement whose placeholders are numbered from 1 (see Placeholder) and returns
    // its rows; for a statement without rows, `changes` receives the number of rows it changed.
    virtual ResultSet run(const std::string& sql, const std::vector<Value>& params,
                          long long* changes) = 0;

    // True while the engine holds an open transaction that it can still commit. Used to tell
    // whether a failed statement left the transaction usable.
    virtual bool transactionUsable() = 0;

    // Commits; throws when the engine did not confirm the commit (it rolled back instead).
    virtual void commit() = 0;

    virtual void setBusyTimeout(int milliseconds) = 0;
};

std::unique_ptr<Engine> OpenSqlite(const std::string& path, bool create, int busyTimeoutMs);
std::unique_ptr<Engine> OpenPostgres(const std::string& uri);

// "?N" for SQLite, "$N" for PostgreSQL; N counts from 1.
std::string Placeholder(Dialect dialect, int index);

// The stored text of a date: "YYYY-MM-DD HH:MM:SS", with ".SSS" when it has milliseconds.
// False for a day count out of the platform's range.
bool DateText(double oleDate, std::string* text);
// Reads that text back (PostgreSQL's ISO output too: up to six fraction digits, which are
// rounded to milliseconds). False when it is not such a text.
bool DateFromText(const std::string& text, double* oleDate);

}  // namespace dao
