// The SQLite engine: one connection, prepared statements kept for the life of the connection.
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <unordered_map>

#include "platform/File.h"
#include "platform/dao/DaoException.h"
#include "platform/dao/Engine.h"

namespace workcal {

namespace dao {
namespace {

// What an SQLite result code says about the work in progress.
DaoErrorKind KindOf(int code) {
    // Extended result codes keep the primary code in the low byte: SQLITE_BUSY_SNAPSHOT, 517,
    // gives 5, which is SQLITE_BUSY. Codes not listed, such as a broken constraint, count as a
    // failure of the statement alone.
    switch (code & 0xff) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return DaoErrorKind::locked;
        case SQLITE_READONLY:
            return DaoErrorKind::readOnly;
        case SQLITE_PERM:
        case SQLITE_AUTH:
            return DaoErrorKind::notPermitted;
        case SQLITE_FULL:
            return DaoErrorKind::full;
        case SQLITE_IOERR:
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB:
        case SQLITE_CANTOPEN:
            return DaoErrorKind::damaged;
        default:
            return DaoErrorKind::statement;
    }
}

// Throws the engine's error `code` with its text.
[[noreturn]] void ThrowSqlite(const std::string& text, int code) {
    ThrowDaoException("SQLite", text, code, KindOf(code));
}

// Holds no data, so the one instance from SqliteDialect serves all engines. Placeholders are
// numbered, which lets a parameter used twice in a statement be bound once.
class SqliteSql final : public SqlDialect {
public:
    std::string placeholder(int index) const override { return "?" + std::to_string(index); }
    // SQLite takes a value of any type anywhere.
    std::string typedParameter(int index, const std::string& /*jetType*/) const override {
        return placeholder(index);
    }
    // Ends in a comma and a blank because TranslateQuery puts it straight before the select list.
    // The table must already be written as an identifier, since it is not quoted here.
    std::string rowIdentityColumns(const std::string& table) const override {
        return table + ".rowid, ";
    }
    // Must equal the number of columns rowIdentityColumns writes; TranslateQuery passes it on as
    // the count of leading columns.
    int rowIdentityCount() const override { return 1; }
    std::string rowCondition(int firstPlaceholder) const override {
        return " WHERE rowid = " + placeholder(firstPlaceholder);
    }
    // BEGIN IMMEDIATE takes the write lock at once; a plain BEGIN reads one state until it ends.
    std::vector<std::string> beginStatements(bool write) const override {
        return {write ? "BEGIN IMMEDIATE" : "BEGIN"};
    }
    // SQLite undoes a failed statement by itself and keeps the transaction.
    bool failedStatementEndsTransaction() const override { return false; }
    // Date/Time is ISO text, Yes/No 0 or 1, Long an INTEGER; a CHECK bounds a text's length.
    std::string columnDefinition(const std::string& name, ColumnType type,
                                 int size) const override {
        switch (type) {
            case ColumnType::Long:
            case ColumnType::YesNo:
                return name + " INTEGER";
            case ColumnType::DateTime:
                return name + " TEXT";
            case ColumnType::Text:
                // Title with size 50 gives "Title TEXT CHECK (length(Title) <= 50)". SQLite counts
                // characters here, not bytes, and a null passes the check.
                return name + " TEXT CHECK (length(" + name + ") <= " + std::to_string(size) + ")";
        }
        return name;
    }
    std::string tableExistsQuery() const override {
        return "SELECT 1 FROM sqlite_master WHERE type = 'table' AND lower(name) = lower(?1)";
    }
};

// Owns the connection and its prepared statements, which close() releases together. Statements go
// through run: prepare finds or compiles one, bind fills it, and columnValue reads the rows.
// Change notices bypass run, because they must not wait for a lock.
class SqliteEngine final : public Engine {
public:
    SqliteEngine(const std::string& path, bool create, int busyTimeoutMs) {
        // Both checks come before the open, so a throw here leaves no handle to close.
        const bool exists = PathExists(path);
        if (create && exists) {
            ThrowDaoException("SQLite", "Database '" + path + "' already exists.");
        }
        if (!create && !exists) {
            ThrowDaoException("SQLite", "Could not find file '" + path + "'.");
        }
        // NOMUTEX turns off SQLite's own locking of the connection, so one engine must not be used
        // by two threads at once.
        const int flags =
            SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0) | SQLITE_OPEN_NOMUTEX;
        const int rc = sqlite3_open_v2(path.c_str(), &m_db, flags, nullptr);
        if (rc != SQLITE_OK) {
            // A failed open usually still yields a handle, which holds the error text and must be
            // closed; the text is copied first. Without a handle the text comes from the code
            // alone, and closing null does nothing.
            const std::string text = m_db != nullptr ? sqlite3_errmsg(m_db) : sqlite3_errstr(rc);
            sqlite3_close(m_db);
            ThrowSqlite(text + " ('" + path + "')", rc);
        }
        sqlite3_extended_result_codes(m_db, 1);
        // A project database may come from someone else: its schema may not be written as
        // data, its triggers and views may not call functions with side effects, and no
        // extension is loaded.
        sqlite3_db_config(m_db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
        sqlite3_db_config(m_db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
        sqlite3_db_config(m_db, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, nullptr);
        // Set before the first read below, so that read already waits for a lock held by another
        // connection.
        setBusyTimeout(busyTimeoutMs);
        try {
            // Reading the schema tells at once whether the file is a database at all.
            run("SELECT count(*) FROM sqlite_master", {}, nullptr);
        } catch (...) {
            // The destructor does not run when the constructor throws, so the connection is closed
            // here.
            close();
            throw;
        }
    }

    ~SqliteEngine() override { close(); }

    const SqlDialect& sql() const override { return SqliteDialect(); }
    bool isPostgres() const override { return false; }

    ResultSet run(const std::string& sql, const std::vector<Value>& params,
                  long long* changes) override {
        // The reference stays valid while the map grows, as an unordered_map does not move its
        // elements.
        const Prepared& prepared = prepare(sql);
        sqlite3_stmt* stmt = prepared.stmt;
        // Element i goes to placeholder i + 1, since SQLite counts them from 1.
        for (size_t i = 0; i < params.size(); ++i) {
            bind(stmt, static_cast<int>(i + 1), params[i]);
        }
        ResultSet result;
        result.columns = prepared.columns;
        const auto columns = static_cast<int>(prepared.columns.size());
        int rc;
        // Rows are all gathered in memory before the return. A statement that yields none goes
        // straight to SQLITE_DONE.
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            Row row(static_cast<size_t>(columns));
            for (int c = 0; c < columns; ++c) {
                row[static_cast<size_t>(c)] = columnValue(stmt, c);
            }
            result.rows.push_back(std::move(row));
        }
        if (rc != SQLITE_DONE) {
            // Text and code are read before the reset, as later calls may replace the connection's
            // last error.
            const std::string text = sqlite3_errmsg(m_db);
            const int code = sqlite3_extended_errcode(m_db);
            sqlite3_reset(stmt);
            sqlite3_clear_bindings(stmt);
            ThrowSqlite(text, code);
        }
        // SQLite keeps the count of the last INSERT, UPDATE or DELETE, so after another kind of
        // statement this is still the earlier number.
        if (changes != nullptr) {
            *changes = sqlite3_changes64(m_db);
        }
        // The kept statement must be reset before it can be bound again, and until then it may
        // hold a read lock. Clearing the bindings also frees the copied texts.
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
        return result;
    }

    // Autocommit is off between BEGIN and the end of the transaction. SQLite may roll back by
    // itself after a serious error, such as a full disk, and then autocommit is on again.
    bool transactionUsable() override { return sqlite3_get_autocommit(m_db) == 0; }

    void commit() override { run("COMMIT", {}, nullptr); }

    void setBusyTimeout(int milliseconds) override {
        // Kept as well as handed to SQLite, because readDataVersion sets the connection's timeout
        // to 0 and restores it from here.
        m_busyTimeoutMs = milliseconds;
        sqlite3_busy_timeout(m_db, milliseconds);
    }

    // A local file answers at once; only a lock is waited for.
    int answerLimitMs() const override { return m_busyTimeoutMs > 0 ? m_busyTimeoutMs : 0; }

    // --- Change notices: data_version moves whenever another connection commits ---

    void listen(const std::string& /*channel*/) override {
        // The present version becomes the starting point, so earlier commits are not reported.
        // While another connection holds the file the read is tried again; other errors are
        // thrown.
        long long version = 0;
        while (!readDataVersion(&version)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(kChangePollMs));
        }
        m_dataVersion = version;
        m_listening = true;
    }

    // Payloads are left untouched, since a moved version says only that something changed. Several
    // commits between two looks give one true, and this connection's own commits do not count.
    bool waitForChanges(int timeoutMs, std::vector<std::string>* /*payloads*/) override {
        if (!m_listening) {
            listen("");
        }
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(timeoutMs, 0));
        for (;;) {
            // The look comes before the time check, so a timeout of zero or less still looks once.
            // With 25 ms the looks fall at about 0, 10, 20 and 25 ms.
            long long version = 0;
            if (readDataVersion(&version) && version != m_dataVersion) {
                m_dataVersion = version;
                return true;
            }
            const auto left = deadline - std::chrono::steady_clock::now();
            if (left <= std::chrono::steady_clock::duration::zero()) {
                return false;
            }
            std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(
                left, std::chrono::milliseconds(kChangePollMs)));
        }
    }

private:
    static constexpr int kChangePollMs = 10;

    // PRAGMA data_version without waiting for a lock: false while another connection holds the
    // file (it is committing; the next look sees what it did).
    bool readDataVersion(long long* version) {
        // With no busy timeout a held file is reported at once instead of blocking the caller's
        // polling.
        sqlite3_busy_timeout(m_db, 0);
        const Prepared& prepared = prepare("PRAGMA data_version");
        const int rc = sqlite3_step(prepared.stmt);
        const bool read = rc == SQLITE_ROW;
        if (read) {
            *version = sqlite3_column_int64(prepared.stmt, 0);
        }
        const int code = read ? SQLITE_OK : sqlite3_extended_errcode(m_db);
        const std::string text = read ? "" : sqlite3_errmsg(m_db);
        // Ends the read, so that no lock stays behind between two looks.
        sqlite3_reset(prepared.stmt);
        sqlite3_busy_timeout(m_db, m_busyTimeoutMs);
        if (!read && (code & 0xff) != SQLITE_BUSY && (code & 0xff) != SQLITE_LOCKED) {
            ThrowSqlite(text, code);
        }
        return read;
    }

    // The version last seen; it has a meaning once m_listening is true.
    long long m_dataVersion = 0;
    bool m_listening = false;

    // The map entry owns the statement through a plain pointer: copying this struct does not copy
    // the statement, and close() finalizes it.
    struct Prepared {
        sqlite3_stmt* stmt;
        std::vector<std::string> columns;
    };

    // The exact SQL text is the key. As values are bound and not written into the text, a repeated
    // query finds its compiled statement again.
    const Prepared& prepare(const std::string& sql) {
        auto found = m_statements.find(sql);
        if (found != m_statements.end()) {
            return found->second;
        }
        sqlite3_stmt* stmt = nullptr;
        const int rc = sqlite3_prepare_v3(m_db, sql.c_str(), static_cast<int>(sql.size()),
                                          SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
        if (rc != SQLITE_OK) {
            ThrowSqlite(sqlite3_errmsg(m_db), sqlite3_extended_errcode(m_db));
        }
        Prepared prepared{stmt, {}};
        // A statement such as COMMIT has no columns, and its list stays empty.
        for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
            prepared.columns.emplace_back(sqlite3_column_name(stmt, c));
        }
        return m_statements.emplace(sql, std::move(prepared)).first->second;
    }

    // An index beyond the statement's placeholders makes SQLite report an error, which is thrown
    // like the others.
    void bind(sqlite3_stmt* stmt, int index, const Value& value) {
        int rc = SQLITE_OK;
        switch (value.type) {
            case Value::Type::Null:
                rc = sqlite3_bind_null(stmt, index);
                break;
            case Value::Type::Integer:
            case Value::Type::Bool:
                rc = sqlite3_bind_int64(stmt, index, value.integer);
                break;
            case Value::Type::Text:
                rc = sqlite3_bind_text(stmt, index, value.text.data(),
                                       static_cast<int>(value.text.size()), SQLITE_TRANSIENT);
                break;
            case Value::Type::Date: {
                std::string text;
                if (!DateText(value.date, &text)) {
                    ThrowDaoException("workcal", "A date is outside the range of Date/Time.");
                }
                // SQLITE_TRANSIENT makes SQLite copy the text at once; this local string is gone
                // before the statement is stepped.
                rc = sqlite3_bind_text(stmt, index, text.data(), static_cast<int>(text.size()),
                                       SQLITE_TRANSIENT);
                break;
            }
        }
        if (rc != SQLITE_OK) {
            ThrowSqlite(sqlite3_errmsg(m_db), rc);
        }
    }

    static Value columnValue(sqlite3_stmt* stmt, int column) {
        // SQLite types each stored value, not the column, so two rows may give different types for
        // one column. A floating-point number falls to the default and comes back as its text.
        switch (sqlite3_column_type(stmt, column)) {
            case SQLITE_NULL:
                return Value::Null();
            case SQLITE_INTEGER:
                return Value::Integer(sqlite3_column_int64(stmt, column));
            default: {
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
                // Asked after sqlite3_column_text, since the conversion to text can change the
                // length. Using the length keeps zero characters inside a text.
                const auto bytes = static_cast<size_t>(sqlite3_column_bytes(stmt, column));
                std::string value(text, bytes);
                // Stored dates come back as dates, read once here; a text column that holds
                // such a text gets it back exactly (DateText writes the same characters).
                double date = 0;
                // The length test spares other texts the parse; a text of 19 bytes that is not a
                // date stays a text.
                if (bytes == 19 && DateFromText(value, &date)) {
                    return Value::Date(date);
                }
                return Value::Text(std::move(value));
            }
        }
    }

    void close() {
        // Statements go first, because sqlite3_close refuses to close a connection that still has
        // some. The cleared map and null handle make a second call do nothing.
        for (auto& [sql, prepared] : m_statements) {
            sqlite3_finalize(prepared.stmt);
        }
        m_statements.clear();
        sqlite3_close(m_db);
        m_db = nullptr;
    }

    sqlite3* m_db = nullptr;
    int m_busyTimeoutMs = 0;
    // Gains one entry for each distinct SQL text and is emptied only by close().
    std::unordered_map<std::string, Prepared> m_statements;
};

}  // namespace

const SqlDialect& SqliteDialect() {
    // Built at the first call and kept to the end of the program, so a reference to it outlives
    // any engine.
    static const SqliteSql dialect;
    return dialect;
}

// With `create` the file must not exist yet, and without it the file must; otherwise the
// constructor throws and no engine is returned.
std::unique_ptr<Engine> OpenSqlite(const std::string& path, bool create, int busyTimeoutMs) {
    return std::make_unique<SqliteEngine>(path, create, busyTimeoutMs);
}

}  // namespace dao

}  // namespace workcal
