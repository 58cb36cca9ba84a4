// The PostgreSQL engine over libpq: one connection, text-format values, statements prepared once
// per connection.
#include <libpq-fe.h>
#include <poll.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <exception>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/dao/DaoException.h"
#include "platform/dao/Engine.h"
#include "platform/dao/PostgresWait.h"
#include "platform/dao/QueryText.h"

namespace workcal {

namespace dao {
namespace {

// The server's text without the trailing newline libpq adds.
std::string Trimmed(const char* text) {
    std::string s = text != nullptr ? text : "";
    while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) {
        s.pop_back();
    }
    return s.empty() ? "unknown PostgreSQL error" : s;
}

// What the server's SQLSTATE says about the work in progress.
DaoErrorKind KindOf(const PGresult* result) {
    const char* state = result != nullptr ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    if (state == nullptr) {
        return DaoErrorKind::connectionLost;  // no answer of the server's own
    }
    const std::string code = state;
    const std::string group = code.substr(0, 2);
    if (code == "55P03") {  // lock_not_available
        return DaoErrorKind::locked;
    }
    if (code == "25006") {  // read_only_sql_transaction
        return DaoErrorKind::readOnly;
    }
    if (code == "42501") {  // insufficient_privilege
        return DaoErrorKind::notPermitted;
    }
    if (code == "53100") {  // disk_full
        return DaoErrorKind::full;
    }
    if (group == "58" || code == "XX001" || code == "XX002") {  // system error, data corrupted
        return DaoErrorKind::damaged;
    }
    if (group == "08" || code.rfind("57P", 0) == 0) {  // connection exception, shutdown
        return DaoErrorKind::connectionLost;
    }
    return DaoErrorKind::statement;
}

[[noreturn]] void ThrowPostgres(const std::string& text, DaoErrorKind kind) {
    ThrowDaoException("PostgreSQL", text, 0, kind);
}

// Our words for libpq's complaint about a URI, which quotes the URI and so must not be shown.
std::string RejectedUriText(const std::string& libpqText) {
    const auto says = [&](const char* words) { return libpqText.find(words) != std::string::npos; };
    std::string why = "it cannot be read";
    if (says("percent")) {
        why = "a \"%\" is not followed by two hexadecimal digits, or encodes a zero byte";
    } else if (says("IPv6") || says("]")) {
        why =
            "an IPv6 host address lacks its closing \"]\", or something other than a port or a "
            "path follows it";
    } else if (says("query parameter")) {
        why = "it has a parameter that PostgreSQL does not know, or one without a value";
    }
    return "The PostgreSQL URI is not valid: " + why + ".";
}

// The texts of the URI that are or may be the password, as written and as libpq decodes them,
// so that no message shows them. Throws our own description of a URI libpq cannot read.
std::vector<std::string> SecretsOf(const std::string& uri) {
    char* error = nullptr;
    PQconninfoOption* options = PQconninfoParse(uri.c_str(), &error);
    if (options == nullptr) {
        const std::string text = error != nullptr ? error : "";
        PQfreemem(error);
        ThrowDaoException("PostgreSQL", RejectedUriText(text));
    }
    std::vector<std::string> secrets;
    for (PQconninfoOption* o = options; o->keyword != nullptr; ++o) {
        if (o->val != nullptr && *o->val != '\0' && std::string(o->keyword) == "password") {
            secrets.emplace_back(o->val);
        }
    }
    PQconninfoFree(options);
    // As written: between the user name and the last "@" before the query, and the value of a
    // parameter that names a password (percent-encoded, as libpq decodes it).
    const size_t scheme = uri.find("://") + 3;
    const size_t question = std::min(uri.find('?', scheme), uri.size());
    const std::string location = uri.substr(scheme, question - scheme);
    const size_t at = location.rfind('@');
    const size_t colon = location.find(':');
    if (at != std::string::npos && colon + 1 < at) {
        // libpq ends the password at the first "@", so what follows may show up as a host.
        const std::string written = location.substr(colon + 1, at - colon - 1);
        secrets.push_back(written);
        for (size_t start = 0; start <= written.size();) {
            const size_t end = std::min(written.find('@', start), written.size());
            if (end > start && end - start < written.size()) {
                secrets.push_back(written.substr(start, end - start));
            }
            start = end + 1;
        }
    }
    for (size_t start = question + 1; start < uri.size();) {
        const size_t end = std::min(uri.find('&', start), uri.size());
        const std::string parameter = uri.substr(start, end - start);
        const size_t eq = parameter.find('=');
        std::string key = parameter.substr(0, eq);
        std::transform(key.begin(), key.end(), key.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (eq != std::string::npos && eq + 1 < parameter.size() &&
            key.find("pass") != std::string::npos) {
            secrets.push_back(parameter.substr(eq + 1));
        }
        start = end + 1;
    }
    return secrets;
}

bool HoldsAny(const std::string& text, const std::vector<std::string>& secrets) {
    for (const std::string& secret : secrets) {
        if (text.find(secret) != std::string::npos) {
            return true;
        }
    }
    return false;
}

class PgResult {
public:
    explicit PgResult(PGresult* result) : m_result(result) {}
    ~PgResult() { PQclear(m_result); }
    PgResult(const PgResult&) = delete;
    PgResult& operator=(const PgResult&) = delete;
    PGresult* get() const { return m_result; }

private:
    PGresult* m_result;
};

// The key of a project's write lock (see PostgresSql::beginStatements).
const char kProjectLockKey[] =
    "CAST(CAST('x' || left(md5('workcal:' || COALESCE((SELECT n.nspname FROM pg_catalog.pg_class c "
    "JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace WHERE c.oid = "
    "to_regclass('calendarsummary')), current_schema(), '')), 16) AS bit(64)) AS bigint)";

class PostgresSql final : public SqlDialect {
public:
    std::string placeholder(int index) const override { return "$" + std::to_string(index); }
    // The server infers a parameter's type from its use, and cannot in "$1 = -1".
    std::string typedParameter(int index, const std::string& jetType) const override {
        return "CAST(" + placeholder(index) + " AS " + TypeOf(jetType) + ")";
    }
    // A row version's place (ctid) and the transaction that wrote it (xmin): together they
    // name the row as it was read, so a write to a row changed since fails.
    std::string rowIdentityColumns(const std::string& table) const override {
        return table + ".ctid, " + table + ".xmin, ";
    }
    int rowIdentityCount() const override { return 2; }
    std::string rowCondition(int firstPlaceholder) const override {
        return " WHERE ctid = CAST(" + placeholder(firstPlaceholder) + " AS tid) AND xmin = CAST(" +
               placeholder(firstPlaceholder + 1) + " AS xid) RETURNING ctid, xmin";
    }
    // The writers of one project take one transaction-level advisory lock, keyed by the
    // project: the first 16 hexadecimal digits of the MD5 of "workcal:" followed by the name of
    // the schema that holds CalendarSummary (the current schema while there is none), read as a
    // signed 64-bit number. Projects in other schemas of the same server do not wait for each
    // other. A reader sees one snapshot.
    std::vector<std::string> beginStatements(bool write) const override {
        if (write) {
            return {"BEGIN", std::string("SELECT pg_advisory_xact_lock(") + kProjectLockKey + ")"};
        }
        return {"BEGIN ISOLATION LEVEL REPEATABLE READ, READ ONLY"};
    }
    // A failed statement aborts the transaction until it is rolled back.
    bool failedStatementEndsTransaction() const override { return true; }
    std::string columnDefinition(const std::string& name, ColumnType type,
                                 int size) const override {
        switch (type) {
            case ColumnType::Long:
                return name + " integer";
            case ColumnType::YesNo:
                return name + " boolean";
            case ColumnType::DateTime:
                return name + " timestamp";
            case ColumnType::Text:
                return name + " varchar(" + std::to_string(size) + ")";
        }
        return name;
    }
    std::string tableExistsQuery() const override {
        return "SELECT 1 WHERE to_regclass(CAST($1 AS text)) IS NOT NULL";
    }

private:
    static std::string TypeOf(const std::string& jetType) {
        const auto is = [&](const char* name) { return SameName(jetType, name); };
        if (is("Long") || is("Integer") || is("Short")) {
            return "integer";
        }
        if (is("Bit") || is("YesNo")) {
            return "boolean";
        }
        if (is("DateTime")) {
            return "timestamp";
        }
        return "text";
    }
};

// --- Writes joined into set-based statements ---

// A statement to send, with its parameters as text (null: SQL NULL).
struct Outgoing {
    std::string sql;
    std::vector<std::string> texts;
    std::vector<bool> null;
    long long expectedChanges = 1;
};

// The type of a timestamp column (without time zone), as PQftype gives it.
constexpr Oid kTimestampType = 1114;

const char kRowChanged[] =
    "The record was changed or deleted by another user since it was read; nothing was written.";

// The element type of an array parameter that carries values of `type`.
const char* ArrayType(Value::Type type) {
    switch (type) {
        case Value::Type::Integer:
            return "bigint";
        case Value::Type::Bool:
            return "boolean";
        case Value::Type::Date:
            return "timestamp";
        case Value::Type::Text:
        case Value::Type::Null:
            break;
    }
    return "text";
}

// A value as the text PostgreSQL reads; false for NULL. Throws for a date out of range.
bool EncodeValue(const Value& value, std::string* text) {
    switch (value.type) {
        case Value::Type::Null:
            return false;
        case Value::Type::Integer:
            *text = std::to_string(value.integer);
            return true;
        case Value::Type::Bool:
            *text = value.integer != 0 ? "t" : "f";
            return true;
        case Value::Type::Text:
            *text = value.text;
            return true;
        case Value::Type::Date:
            if (!DateText(value.date, text)) {
                ThrowDaoException("workcal", "A date is outside the range of Date/Time.");
            }
            return true;
    }
    return false;
}

// Appends one element to an array literal: NULL, or the value quoted.
void AppendElement(std::string* array, const Value& value, std::string* scratch) {
    if (array->size() > 1) {
        *array += ',';
    }
    if (!EncodeValue(value, scratch)) {
        *array += "NULL";
        return;
    }
    *array += '"';
    if (scratch->find_first_of("\"\\") == std::string::npos) {
        *array += *scratch;
    } else {
        for (char c : *scratch) {
            if (c == '"' || c == '\\') {
                *array += '\\';
            }
            *array += c;
        }
    }
    *array += '"';
}

// The writes of one shape: same kind, table and columns, each column's values of one type.
struct WriteGroup {
    std::vector<const RowWrite*> writes;
    std::vector<Value::Type> types;  // per column; Null when every value is null
};

// What makes writes joinable: kind, table, columns and the type of each column's values.
std::string ShapeOf(const RowWrite& w, std::vector<Value::Type>* types) {
    std::string key(1, static_cast<char>('0' + static_cast<int>(w.kind)));
    key += w.table;
    types->clear();
    if (w.kind == RowWrite::Kind::Delete) {
        return key;
    }
    for (size_t c = 0; c < w.columns.size(); ++c) {
        key +=
            '\0' + w.columns[c] + ':' + static_cast<char>('0' + static_cast<int>(w.values[c].type));
        types->push_back(w.values[c].type);
    }
    return key;
}

// One statement for a group of writes: an INSERT ... SELECT from arrays, an UPDATE ... FROM
// arrays, or a DELETE of the rows whose identities an array lists.
Outgoing JoinedStatement(const WriteGroup& group) {
    const RowWrite& first = *group.writes.front();
    Outgoing out;
    out.expectedChanges = static_cast<long long>(group.writes.size());
    const auto addArray = [&](auto&& valueOf) {
        std::string array = "{";
        array.reserve(group.writes.size() * 24);
        std::string scratch;
        for (const RowWrite* w : group.writes) {
            AppendElement(&array, valueOf(*w), &scratch);
        }
        array += '}';
        out.texts.push_back(std::move(array));
        out.null.push_back(false);
        return "$" + std::to_string(out.texts.size());
    };
    const auto identityArrays = [&] {
        const std::string ctid =
            addArray([](const RowWrite& w) -> const Value& { return w.identity[0]; });
        const std::string xmin =
            addArray([](const RowWrite& w) -> const Value& { return w.identity[1]; });
        return std::make_pair(ctid, xmin);
    };
    if (first.kind == RowWrite::Kind::Delete) {
        // Each row by its own pair: a place and a version read together (two lists tested apart
        // would also match a row at one listed place written by another listed version, and
        // cost a pass over the one list per row).
        const auto [ctid, xmin] = identityArrays();
        out.sql = "DELETE FROM " + first.table + " USING unnest(CAST(" + ctid +
                  " AS tid[]), CAST(" + xmin + " AS xid[])) AS v(row_ctid, row_xmin) WHERE " +
                  first.table + ".ctid = v.row_ctid AND " + first.table + ".xmin = v.row_xmin";
        return out;
    }
    // The columns whose values are all null are written as NULL; the others come from arrays.
    std::string arrays;
    std::string names;
    std::vector<std::string> sources;
    if (first.kind == RowWrite::Kind::Update) {
        const auto [ctid, xmin] = identityArrays();
        arrays = "CAST(" + ctid + " AS tid[]), CAST(" + xmin + " AS xid[])";
        names = "row_ctid, row_xmin";
    }
    for (size_t c = 0; c < first.columns.size(); ++c) {
        if (group.types[c] == Value::Type::Null) {
            sources.emplace_back("NULL");
            continue;
        }
        const std::string p =
            addArray([c](const RowWrite& w) -> const Value& { return w.values[c]; });
        const std::string name = "v" + std::to_string(c + 1);
        arrays += (arrays.empty() ? "" : ", ") + std::string("CAST(") + p + " AS " +
                  ArrayType(group.types[c]) + "[])";
        names += (names.empty() ? "" : ", ") + name;
        sources.push_back("v." + name);
    }
    if (first.kind == RowWrite::Kind::Insert) {
        std::string columns;
        std::string select;
        for (size_t c = 0; c < first.columns.size(); ++c) {
            columns += (c > 0 ? ", " : "") + first.columns[c];
            select += (c > 0 ? ", " : "") + sources[c];
        }
        out.sql = "INSERT INTO " + first.table + " (" + columns + ") SELECT " + select +
                  " FROM unnest(" + arrays + ") AS v(" + names + ")";
        return out;
    }
    std::string set;
    for (size_t c = 0; c < first.columns.size(); ++c) {
        set += (c > 0 ? ", " : "") + first.columns[c] + " = " + sources[c];
    }
    out.sql = "UPDATE " + first.table + " SET " + set + " FROM unnest(" + arrays + ") AS v(" +
              names + ") WHERE " + first.table + ".ctid = v.row_ctid AND " + first.table +
              ".xmin = v.row_xmin";
    return out;
}

// Writes joined into one statement at most: so many that a statement costs the server little
// beside its rows, so few that a healthy server answers each within a fraction of a second. The
// answer limit waits for a server that keeps answering, not for one long silence.
constexpr size_t kWritesPerStatement = 1000;

// The statements for `writes`: writes of one shape joined into statements of at most
// kWritesPerStatement (a single write stays its own statement), in the order of each shape's
// first write. Every write addresses a row of its own, so the order between them does not
// matter.
std::vector<Outgoing> Statements(const std::vector<RowWrite>& writes) {
    std::vector<WriteGroup> groups;
    std::map<std::string, size_t> byShape;
    std::vector<Value::Type> types;
    for (const RowWrite& w : writes) {
        if (w.kind != RowWrite::Kind::Delete && w.columns.empty()) {
            groups.push_back({{&w}, {}});  // a row of defaults only: a statement of its own
            continue;
        }
        const std::string shape = ShapeOf(w, &types);
        const auto [found, added] = byShape.emplace(shape, groups.size());
        if (added || groups[found->second].writes.size() == kWritesPerStatement) {
            found->second = groups.size();  // a full group is sent; the shape starts another
            groups.push_back({{}, types});
        }
        groups[found->second].writes.push_back(&w);
    }
    std::vector<Outgoing> out;
    for (const WriteGroup& group : groups) {
        if (group.writes.size() > 1) {
            out.push_back(JoinedStatement(group));
            continue;
        }
        const RowWrite& w = *group.writes.front();
        Outgoing single;
        single.sql = w.sql;
        for (const std::vector<Value>* list : {&w.values, &w.identity}) {
            for (const Value& v : *list) {
                std::string text;
                single.null.push_back(!EncodeValue(v, &text));
                single.texts.push_back(std::move(text));
            }
        }
        out.push_back(std::move(single));
    }
    return out;
}

class PostgresEngine final : public Engine {
public:
    PostgresEngine(const std::string& uri, int busyTimeoutMs) : m_busyTimeoutMs(busyTimeoutMs) {
        // libpq's words about a URI it cannot read quote the URI, password and all: a URI is
        // read first, and a rejected one is described in our own words.
        const std::vector<std::string> secrets = SecretsOf(uri);
        // A connection that cannot be made fails within this time unless the URI says otherwise
        // (later keywords win, and the URI comes last).
        const char* keywords[] = {"connect_timeout", "client_encoding", "dbname", nullptr};
        const std::string connectTimeout = std::to_string(kDefaultConnectTimeoutSeconds);
        const char* values[] = {connectTimeout.c_str(), "UTF8", uri.c_str(), nullptr};
        m_conn = PQconnectdbParams(keywords, values, 1);
        if (m_conn == nullptr || PQstatus(m_conn) != CONNECTION_OK) {
            // libpq's text names the server and the reason; should it ever hold the password,
            // none of it is shown.
            std::string text = Trimmed(m_conn != nullptr ? PQerrorMessage(m_conn) : nullptr);
            PQfinish(m_conn);
            m_conn = nullptr;
            if (HoldsAny(text, secrets)) {
                text =
                    "The connection to the PostgreSQL server failed (the server's message is "
                    "not shown, as it holds the password).";
            }
            ThrowPostgres(text, DaoErrorKind::connectionLost);
        }
        // Notices (such as what a DROP ... CASCADE took along) are not errors: keep them quiet.
        PQsetNoticeProcessor(
            m_conn, [](void*, const char*) {}, nullptr);
        try {
            startWaitingWithLimits();
            run("SET DateStyle TO ISO, YMD", {}, nullptr);
        } catch (...) {
            PQfinish(m_conn);
            throw;
        }
    }

    ~PostgresEngine() override { PQfinish(m_conn); }

    const SqlDialect& sql() const override { return PostgresDialect(); }
    bool isPostgres() const override { return true; }

    ResultSet run(const std::string& sql, const std::vector<Value>& params,
                  long long* changes) override {
        requireConnection();
        applyPendingLockTimeout();
        const std::string& name = prepare(sql);
        std::vector<std::string> texts(params.size());
        std::vector<const char*> pointers(params.size(), nullptr);
        for (size_t i = 0; i < params.size(); ++i) {
            if (EncodeValue(params[i], &texts[i])) {
                pointers[i] = texts[i].c_str();
            }
        }
        PgResult result(
            exchange(PQsendQueryPrepared(m_conn, name.c_str(), static_cast<int>(params.size()),
                                         pointers.data(), nullptr, nullptr, 0)));
        checked(result.get());
        ResultSet rows;
        const int columns = PQnfields(result.get());
        for (int c = 0; c < columns; ++c) {
            rows.columns.emplace_back(PQfname(result.get(), c));
        }
        // A timestamp comes as the date it reads as (one the platform cannot hold stays text).
        std::vector<bool> timestamp(static_cast<size_t>(columns));
        for (int c = 0; c < columns; ++c) {
            timestamp[static_cast<size_t>(c)] = PQftype(result.get(), c) == kTimestampType;
        }
        const int count = PQntuples(result.get());
        rows.rows.reserve(static_cast<size_t>(count));
        for (int r = 0; r < count; ++r) {
            Row row(static_cast<size_t>(columns));
            for (int c = 0; c < columns; ++c) {
                if (PQgetisnull(result.get(), r, c)) {
                    continue;
                }
                const std::string_view text(PQgetvalue(result.get(), r, c),
                                            static_cast<size_t>(PQgetlength(result.get(), r, c)));
                Value& value = row[static_cast<size_t>(c)];
                if (timestamp[static_cast<size_t>(c)] && DateFromText(text, &value.date)) {
                    value.type = Value::Type::Date;
                } else {
                    value = Value::Text(std::string(text));
                }
            }
            rows.rows.push_back(std::move(row));
        }
        if (changes != nullptr) {
            const char* tuples = PQcmdTuples(result.get());
            // Read without std::stoll, which throws: nothing but CDaoException* leaves here.
            *changes = tuples != nullptr ? std::strtoll(tuples, nullptr, 10) : 0;
        }
        return rows;
    }

    bool transactionUsable() override {
        return PQstatus(m_conn) == CONNECTION_OK && PQtransactionStatus(m_conn) == PQTRANS_INTRANS;
    }

    // A COMMIT whose answer does not come, or comes as the end of the connection, may have been
    // carried out all the same: that is told apart from a server's refusal.
    void commit() override {
        requireConnection();
        if (PQsendQuery(m_conn, "COMMIT") == 0) {
            ThrowPostgres(Trimmed(PQerrorMessage(m_conn)), DaoErrorKind::connectionLost);
        }
        bool timedOut = false;
        PgResult result(AwaitResult(m_conn, m_answerLimitMs, &timedOut));
        if (timedOut) {
            PQfinish(m_conn);
            m_conn = nullptr;
            ThrowPostgres(UnconfirmedCommitText(m_answerLimitMs), DaoErrorKind::commitUnconfirmed);
        }
        const ExecStatusType status =
            result.get() != nullptr ? PQresultStatus(result.get()) : PGRES_FATAL_ERROR;
        if (status != PGRES_COMMAND_OK) {
            const std::string text =
                Trimmed(result.get() != nullptr ? PQresultErrorMessage(result.get())
                                                : PQerrorMessage(m_conn));
            if (PQstatus(m_conn) != CONNECTION_OK) {
                ThrowPostgres(text, DaoErrorKind::commitUnconfirmed);
            }
            ThrowPostgres(text, KindOf(result.get()));
        }
        // A transaction that failed earlier ends in ROLLBACK though COMMIT was asked for.
        if (std::string(PQcmdStatus(result.get())) != "COMMIT") {
            ThrowPostgres("The transaction was rolled back by the server instead of committed.",
                          DaoErrorKind::statement);
        }
    }

    bool sendsWritesTogether() const override { return true; }

    // The statements go out in one pipeline, with one sync at the end: the server runs them in
    // order and, after a failure, skips the rest. Every answer is awaited within the answer limit,
    // and the first failure is thrown once the pipeline is done with.
    void runWrites(const std::vector<RowWrite>& writes, const StatementCheck& check) override {
        requireConnection();
        const std::vector<Outgoing> statements = Statements(writes);
        if (check) {
            for (const Outgoing& statement : statements) {
                check(statement.sql);
            }
        }
        if (PQenterPipelineMode(m_conn) != 1) {
            ThrowPostgres(Trimmed(PQerrorMessage(m_conn)), DaoErrorKind::connectionLost);
        }
        struct Answer {
            const Outgoing* statement;  // null: the preparation of `prepared`
            std::string prepared;
        };
        std::vector<Answer> answers;
        bool allSent = true;
        for (const Outgoing& statement : statements) {
            auto found = m_statements.find(statement.sql);
            if (found == m_statements.end()) {
                std::string name = "workcal_" + std::to_string(m_statements.size() + 1);
                if (PQsendPrepare(m_conn, name.c_str(), statement.sql.c_str(), 0, nullptr) == 0) {
                    allSent = false;
                    break;
                }
                answers.push_back({nullptr, statement.sql});
                found = m_statements.emplace(statement.sql, std::move(name)).first;
            }
            std::vector<const char*> pointers(statement.texts.size(), nullptr);
            for (size_t i = 0; i < pointers.size(); ++i) {
                if (!statement.null[i]) {
                    pointers[i] = statement.texts[i].c_str();
                }
            }
            // The server keeps its answers until its buffer is full or the pipeline ends unless
            // asked to send them: each answer is sent as the statement is done, so that a long
            // pipeline shows it is making progress (see the answer limit).
            if (PQsendQueryPrepared(m_conn, found->second.c_str(),
                                    static_cast<int>(pointers.size()), pointers.data(), nullptr,
                                    nullptr, 0) == 0 ||
                PQsendFlushRequest(m_conn) == 0) {
                allSent = false;
                break;
            }
            answers.push_back({&statement, {}});
        }
        // The first failure: its text and kind.
        std::string failure;
        DaoErrorKind failureKind = DaoErrorKind::statement;
        bool failed = false;
        const auto fail = [&](std::string text, DaoErrorKind kind) {
            if (!failed) {
                failed = true;
                failure = std::move(text);
                failureKind = kind;
            }
        };
        if (!allSent) {
            fail(Trimmed(PQerrorMessage(m_conn)), DaoErrorKind::statement);
        }
        bool timedOut = false;
        bool connected =
            PQpipelineSync(m_conn) == 1 && FlushWithin(m_conn, m_answerLimitMs, &timedOut);
        for (const Answer& answer : answers) {
            if (!connected) {
                break;
            }
            PgResult result(AwaitNextResult(m_conn, m_answerLimitMs, &timedOut));
            if (result.get() == nullptr) {
                connected = false;
                break;
            }
            const ExecStatusType status = PQresultStatus(result.get());
            const bool ok = status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
            if (!ok && answer.statement == nullptr) {
                // Not prepared after all (it failed, or the pipeline skipped it): the step-by-step
                // retry must prepare it again rather than call a name the server does not know.
                m_statements.erase(answer.prepared);
            }
            if (!ok) {
                if (status == PGRES_PIPELINE_ABORTED) {
                    fail("The statement was skipped after a failure.", DaoErrorKind::statement);
                } else if (IsLockTimeout(result.get())) {
                    fail(LockTimeoutText(m_busyTimeoutMs), DaoErrorKind::locked);
                } else {
                    fail(Trimmed(PQresultErrorMessage(result.get())), KindOf(result.get()));
                }
            }
            if (ok && answer.statement != nullptr) {
                const char* tuples = PQcmdTuples(result.get());
                const long long changes = tuples != nullptr ? std::strtoll(tuples, nullptr, 10) : 0;
                if (changes != answer.statement->expectedChanges) {
                    fail(kRowChanged, DaoErrorKind::rowChanged);
                }
            }
            PgResult end(AwaitNextResult(m_conn, m_answerLimitMs, &timedOut));  // null
        }
        if (connected) {
            PgResult sync(AwaitNextResult(m_conn, m_answerLimitMs, &timedOut));
            connected = sync.get() != nullptr && PQresultStatus(sync.get()) == PGRES_PIPELINE_SYNC;
        }
        if (connected) {
            connected = PQexitPipelineMode(m_conn) == 1;
        }
        if (timedOut) {
            PQfinish(m_conn);
            m_conn = nullptr;
            ThrowPostgres(NoAnswerText(m_answerLimitMs), DaoErrorKind::connectionLost);
        }
        if (!connected || PQstatus(m_conn) != CONNECTION_OK) {
            ThrowPostgres(failed ? failure : Trimmed(PQerrorMessage(m_conn)),
                          DaoErrorKind::connectionLost);
        }
        if (failed) {
            ThrowPostgres(failure, failureKind);
        }
    }

    int answerLimitMs() const override { return m_answerLimitMs; }

    bool connected() const override {
        return m_conn != nullptr && PQstatus(m_conn) == CONNECTION_OK;
    }

    void setBusyTimeout(int milliseconds) override {
        m_busyTimeoutMs = milliseconds;
        m_answerLimitMs = AnswerLimitMs(m_busyTimeoutMs, m_connectTimeoutSeconds);
        m_lockTimeoutPending = true;
        try {
            applyPendingLockTimeout();
        } catch (CDaoException* e) {
            e->Delete();  // the connection is gone; the next statement says so
        }
    }

    // --- Change notices ---

    void listen(const std::string& channel) override {
        const bool plain =
            !channel.empty() && std::all_of(channel.begin(), channel.end(), [](char c) {
                return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
            });
        if (!plain) {
            ThrowPostgres(
                "A notice channel is named by lower-case letters, digits and underscores.",
                DaoErrorKind::statement);
        }
        run("LISTEN " + channel, {}, nullptr);
    }

    // What the server sent meanwhile is read without blocking; then the socket is awaited until
    // a notice is complete or the time is up.
    bool waitForChanges(int timeoutMs, std::vector<std::string>* payloads) override {
        requireConnection();
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(timeoutMs, 0));
        for (;;) {
            if (PQconsumeInput(m_conn) == 0 || PQstatus(m_conn) != CONNECTION_OK) {
                loseConnection();
            }
            bool came = false;
            while (PGnotify* notice = PQnotifies(m_conn)) {
                if (payloads != nullptr) {
                    payloads->emplace_back(notice->extra != nullptr ? notice->extra : "");
                }
                PQfreemem(notice);
                came = true;
            }
            if (came) {
                return true;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                                  deadline - std::chrono::steady_clock::now())
                                  .count();
            if (left <= 0) {
                return false;
            }
            pollfd fd{PQsocket(m_conn), POLLIN, 0};
            if (::poll(&fd, 1, static_cast<int>(left)) < 0 && errno != EINTR) {
                loseConnection();
            }
        }
    }

    int changeSocket() const override { return m_conn != nullptr ? PQsocket(m_conn) : -1; }

private:
    [[noreturn]] void loseConnection() {
        const std::string text = "The connection to the server was lost: " +
                                 Trimmed(m_conn != nullptr ? PQerrorMessage(m_conn) : nullptr);
        PQfinish(m_conn);
        m_conn = nullptr;
        ThrowPostgres(text, DaoErrorKind::connectionLost);
    }

    const std::string& prepare(const std::string& sql) {
        auto found = m_statements.find(sql);
        if (found != m_statements.end()) {
            return found->second;
        }
        std::string name = "workcal_" + std::to_string(m_statements.size() + 1);
        PgResult result(exchange(PQsendPrepare(m_conn, name.c_str(), sql.c_str(), 0, nullptr)));
        checked(result.get());
        return m_statements.emplace(sql, std::move(name)).first->second;
    }

    void checked(PGresult* result) {
        const ExecStatusType status =
            result != nullptr ? PQresultStatus(result) : PGRES_FATAL_ERROR;
        if (IsLockTimeout(result)) {
            ThrowPostgres(LockTimeoutText(m_busyTimeoutMs), DaoErrorKind::locked);
        }
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
            const DaoErrorKind kind =
                PQstatus(m_conn) != CONNECTION_OK ? DaoErrorKind::connectionLost : KindOf(result);
            ThrowPostgres(
                Trimmed(result != nullptr ? PQresultErrorMessage(result) : PQerrorMessage(m_conn)),
                kind);
        }
    }

    // The time limits (see PostgresWait.h): statements are sent without blocking, and each
    // answer is awaited for at most the answer limit.
    void startWaitingWithLimits() {
        if (PQsetnonblocking(m_conn, 1) != 0) {
            ThrowPostgres(Trimmed(PQerrorMessage(m_conn)), DaoErrorKind::connectionLost);
        }
        m_connectTimeoutSeconds = ConnectTimeoutSeconds(m_conn);
        m_answerLimitMs = AnswerLimitMs(m_busyTimeoutMs, m_connectTimeoutSeconds);
        m_lockTimeoutPending = true;
    }

    // The server's lock timeout follows the busy timeout; it is set outside a transaction, so
    // that no rollback undoes it.
    void applyPendingLockTimeout() {
        if (!m_lockTimeoutPending || m_conn == nullptr ||
            PQtransactionStatus(m_conn) != PQTRANS_IDLE) {
            return;
        }
        m_lockTimeoutPending = false;
        run(LockTimeoutStatement(m_busyTimeoutMs), {}, nullptr);
    }

    // The answer to what was just sent (`sent` is what the send call returned). A server that
    // does not answer within the limit is given up: the connection is closed.
    PGresult* exchange(int sent) {
        if (sent == 0) {
            return nullptr;
        }
        bool timedOut = false;
        PGresult* result = AwaitResult(m_conn, m_answerLimitMs, &timedOut);
        if (timedOut) {
            PQclear(result);
            PQfinish(m_conn);
            m_conn = nullptr;
            ThrowPostgres(NoAnswerText(m_answerLimitMs), DaoErrorKind::connectionLost);
        }
        return result;
    }

    void requireConnection() const {
        if (m_conn == nullptr) {
            ThrowPostgres("The connection was closed after the server did not answer in time.",
                          DaoErrorKind::connectionLost);
        }
    }

    PGconn* m_conn = nullptr;
    int m_busyTimeoutMs;
    int m_connectTimeoutSeconds = kDefaultConnectTimeoutSeconds;
    int m_answerLimitMs = AnswerLimitMs(m_busyTimeoutMs, kDefaultConnectTimeoutSeconds);
    bool m_lockTimeoutPending = true;
    std::unordered_map<std::string, std::string> m_statements;  // SQL text -> prepared name
};

}  // namespace

const SqlDialect& PostgresDialect() {
    static const PostgresSql dialect;
    return dialect;
}

std::unique_ptr<Engine> OpenPostgres(const std::string& uri, int busyTimeoutMs) {
    return std::make_unique<PostgresEngine>(uri, busyTimeoutMs);
}

}  // namespace dao

}  // namespace workcal
