/*
 * Puts one connection, to SQLite or PostgreSQL by the form of the name, behind a stack of nested
 * transactions. Open and Create make the engine, and the work on the database is handed to it. The
 * stack m_savepoints is shared state: BeginTrans pushes a level, CommitTrans and Rollback pop one,
 * and batches and guarded statements look at it to learn whether a transaction is open. Writes
 * sent together need the order BeginTrans, BeginWriteBatch, SendWriteBatch, CommitTrans. In the
 * dao namespace at the end are the functions that pass statements to the engine after the
 * statement hook has seen them.
 */
#include "platform/dao/DaoDatabase.h"

#include "platform/dao/DatabaseAccess.h"
#include "platform/dao/Engine.h"

namespace workcal {

IMPLEMENT_DYNAMIC(CDaoDatabase, CObject)

CDaoDatabase::CDaoDatabase() = default;

CDaoDatabase::~CDaoDatabase() {
    Close();
}

namespace {

// Refuses what names no database, without repeating the name (it may hold a password).
void RequireDatabaseName(const std::string& name) {
    const std::string problem = DatabaseNameProblem(name);
    if (!problem.empty()) {
        ThrowDaoException("workcal", "Not a database: " + problem + ".");
    }
}

}  // namespace

// The old database is closed before the new name is even checked, so a failed Open leaves the
// object closed, not on its former database. Both names are set only once the engine exists.
void CDaoDatabase::Open(const CString& name) {
    Close();
    const std::string text = Utf8FromCString(name);
    RequireDatabaseName(text);
    if (IsPostgresUri(text)) {
        m_engine = dao::OpenPostgres(NormalizedPostgresUri(text), m_busyTimeoutMs);
    } else {
        m_engine = dao::OpenSqlite(text, false, m_busyTimeoutMs);
    }
    m_name = RedactDatabaseName(name);
    m_openedAs = name;
}

void CDaoDatabase::Create(const CString& name) {
    Close();
    const std::string text = Utf8FromCString(name);
    RequireDatabaseName(text);
    if (IsPostgresUri(text)) {
        ThrowDaoException("workcal",
                          "A PostgreSQL database is created on the server; open it by its URI.");
    }
    m_engine = dao::OpenSqlite(text, true, m_busyTimeoutMs);
    // No redaction is needed here: a URI, which could carry a password, was refused above.
    m_name = name;
    m_openedAs = name;
}

// Each Rollback pops one level, so the loop ends even if the statements fail. From depth 3 it
// undoes workcal_sp2, then workcal_sp1, then the whole transaction. The engine must outlive the
// loop, because Rollback runs its statements on it.
void CDaoDatabase::Close() {
    DropWriteBatch();
    while (!m_savepoints.empty()) {
        Rollback();
    }
    m_engine.reset();
    m_name = CString();
    m_openedAs = CString();
}

int CDaoDatabase::GetAnswerLimit() const {
    return m_engine != nullptr ? m_engine->answerLimitMs() : 0;
}

bool CDaoDatabase::IsConnected() const {
    return m_engine != nullptr && m_engine->connected();
}

void CDaoDatabase::Reconnect() {
    requireOpen();
    if (m_engine->connected()) {
        return;
    }
    const std::string text = Utf8FromCString(m_openedAs);
    // The new engine is held in a local until it is made: if this throws, the old engine, the
    // savepoints and the batch are untouched.
    std::unique_ptr<dao::Engine> engine =
        IsPostgresUri(text) ? dao::OpenPostgres(NormalizedPostgresUri(text), m_busyTimeoutMs)
                            : dao::OpenSqlite(text, false, m_busyTimeoutMs);
    // The transaction went with the old connection.
    m_savepoints.clear();
    DropWriteBatch();
    m_engine = std::move(engine);
}

bool CDaoDatabase::IsPostgres() const {
    return m_engine != nullptr && m_engine->isPostgres();
}

void CDaoDatabase::SetBusyTimeout(int milliseconds) {
    m_busyTimeoutMs = milliseconds;
    if (m_engine != nullptr) {
        m_engine->setBusyTimeout(milliseconds);
    }
}

void CDaoDatabase::requireOpen() const {
    if (m_engine == nullptr) {
        ThrowDaoException("workcal", "The database is not open.");
    }
}

void CDaoDatabase::exec(const std::string& sql) {
    dao::Run(*this, sql);
}

// The first call pushes an empty name, the second runs SAVEPOINT workcal_sp1, the third
// workcal_sp2. A savepoint is pushed only after its statement succeeded, so a failure leaves the
// depth as it was. An inner level ignores `kind` and lives under the outermost one's.
void CDaoDatabase::BeginTrans(DaoTransaction kind) {
    requireOpen();
    if (!m_savepoints.empty()) {
        // Named by depth, so that the same few statements serve every savepoint (a name per
        // savepoint would prepare, and keep, a new statement each time).
        std::string name = "workcal_sp" + std::to_string(m_savepoints.size());
        exec("SAVEPOINT " + name);
        m_savepoints.push_back(std::move(name));
        return;
    }
    const std::vector<std::string> begin =
        m_engine->sql().beginStatements(kind == DaoTransaction::write);
    exec(begin.front());
    // Pushed before the remaining statements run, so that the Rollback in the handler finds a
    // level to end; otherwise it would return at once and leave the engine inside a transaction.
    m_savepoints.emplace_back();
    try {
        for (size_t i = 1; i < begin.size(); ++i) {
            exec(begin[i]);  // the write lock
        }
    } catch (...) {
        Rollback();
        throw;
    }
}

void CDaoDatabase::CommitTrans() {
    requireOpen();
    if (m_savepoints.empty()) {
        ThrowDaoException("workcal", "There is no transaction to commit.");
    }
    // One level goes either way: on failure Rollback pops it and the exception leaves, on success
    // the pop_back below does.
    try {
        if (m_savepoints.size() > 1) {
            exec("RELEASE SAVEPOINT " + m_savepoints.back());
        } else {
            // The engine's commit does not pass through DatabaseAccess::Run, so the hook is called
            // by hand. If it throws, the commit is never sent and the transaction is rolled back.
            if (m_hook) {
                m_hook("COMMIT");
            }
            m_engine->commit();
        }
    } catch (...) {
        Rollback();
        throw;
    }
    m_savepoints.pop_back();
}

void CDaoDatabase::Rollback() {
    if (m_savepoints.empty() || m_engine == nullptr) {
        m_savepoints.clear();
        return;
    }
    const std::string name = m_savepoints.back();
    // Popped before the engine is asked, so the level is gone even when the statement fails. The
    // statements below go straight to the engine, where the hook cannot stop them.
    m_savepoints.pop_back();
    try {
        if (name.empty()) {
            m_engine->run("ROLLBACK", {}, nullptr);
        } else {
            // ROLLBACK TO undoes the work but keeps the savepoint itself; the RELEASE removes it,
            // so that the same name can be used again at this depth.
            m_engine->run("ROLLBACK TO SAVEPOINT " + name, {}, nullptr);
            m_engine->run("RELEASE SAVEPOINT " + name, {}, nullptr);
        }
    } catch (CDaoException* e) {
        e->Delete();  // the engine ended the transaction already
    }
}

bool CDaoDatabase::CanSendWritesTogether() const {
    return m_engine != nullptr && m_engine->sendsWritesTogether();
}

void CDaoDatabase::BeginWriteBatch() {
    requireOpen();
    if (m_savepoints.empty()) {
        ThrowDaoException("workcal", "Writes are sent together only inside a transaction.");
    }
    m_batch.clear();
    m_collecting = true;
}

void CDaoDatabase::SendWriteBatch() {
    requireOpen();
    // Collecting ends and the batch is emptied before anything is sent, so a failed send leaves no
    // writes behind to be sent again.
    m_collecting = false;
    std::vector<dao::RowWrite> writes = std::move(m_batch);
    m_batch.clear();
    m_engine->runWrites(writes, m_hook);
}

size_t CDaoDatabase::GetCollectedWriteCount() const {
    return m_batch.size();
}

void CDaoDatabase::DropWriteBatch() {
    m_collecting = false;
    m_batch.clear();
}

bool CDaoDatabase::IsTransactionAborted() {
    return m_engine != nullptr && !m_savepoints.empty() && !m_engine->transactionUsable();
}

void CDaoDatabase::ListenForChanges(const std::string& channel) {
    requireOpen();
    m_engine->listen(channel);
}

bool CDaoDatabase::WaitForChanges(int timeoutMs, std::vector<std::string>* payloads) {
    requireOpen();
    return m_engine->waitForChanges(timeoutMs, payloads);
}

int CDaoDatabase::GetChangeSocket() const {
    return m_engine != nullptr ? m_engine->changeSocket() : -1;
}

void CDaoDatabase::Execute(const CString& sql) {
    exec(Utf8FromCString(sql));
}

CString CDaoDatabase::ColumnDefinition(const CString& name, DaoColumnType type, int size) const {
    requireOpen();
    dao::ColumnType column = dao::ColumnType::Long;
    switch (type) {
        case DaoColumnType::Long:
            column = dao::ColumnType::Long;
            break;
        case DaoColumnType::YesNo:
            column = dao::ColumnType::YesNo;
            break;
        case DaoColumnType::DateTime:
            column = dao::ColumnType::DateTime;
            break;
        case DaoColumnType::Text:
            column = dao::ColumnType::Text;
            break;
    }
    return CStringFromUtf8(m_engine->sql().columnDefinition(Utf8FromCString(name), column, size));
}

bool CDaoDatabase::TableExists(const CString& name) {
    requireOpen();
    return !dao::Run(*this, m_engine->sql().tableExistsQuery(),
                     {dao::Value::Text(Utf8FromCString(name))})
                .rows.empty();
}

namespace dao {

const SqlDialect& DatabaseAccess::Sql(const CDaoDatabase& database) {
    database.requireOpen();
    return database.m_engine->sql();
}

ResultSet DatabaseAccess::Run(CDaoDatabase& database, const std::string& sql,
                              const std::vector<Value>& params, long long* changes) {
    database.requireOpen();
    if (database.m_hook) {
        database.m_hook(sql);
    }
    return database.m_engine->run(sql, params, changes);
}

// Where a failed statement would end the whole transaction, the statement runs inside its own
// savepoint, so its failure undoes only itself and the caller's transaction goes on. That
// savepoint is not put on m_savepoints, so the depth does not change. Outside a transaction there
// is nothing to protect, and the statement runs plainly.
ResultSet DatabaseAccess::RunGuarded(CDaoDatabase& database, const std::string& sql,
                                     const std::vector<Value>& params, long long* changes) {
    database.requireOpen();
    Engine& engine = *database.m_engine;
    if (!engine.sql().failedStatementEndsTransaction() || database.m_savepoints.empty()) {
        return Run(database, sql, params, changes);
    }
    database.exec("SAVEPOINT workcal_statement");
    try {
        ResultSet result = Run(database, sql, params, changes);
        database.exec("RELEASE SAVEPOINT workcal_statement");
        return result;
    } catch (...) {
        try {
            engine.run("ROLLBACK TO SAVEPOINT workcal_statement", {}, nullptr);
            engine.run("RELEASE SAVEPOINT workcal_statement", {}, nullptr);
        } catch (CDaoException* e) {
            e->Delete();  // the connection is gone; IsTransactionAborted tells the caller
        }
        // Rethrows the statement's own error, not one from the cleanup, whose handler has already
        // ended.
        throw;
    }
}

void DatabaseAccess::Collect(CDaoDatabase& database, RowWrite write) {
    database.m_batch.push_back(std::move(write));
}

void Engine::runWrites(const std::vector<RowWrite>& writes, const StatementCheck& check) {
    // The hook sees the whole batch first: if it refuses the third of five writes, none of the
    // five has run.
    if (check) {
        for (const RowWrite& w : writes) {
            check(w.sql);
        }
    }
    for (const RowWrite& w : writes) {
        std::vector<Value> params = w.values;
        // The identity values follow the new ones: with three values and two identity values, the
        // identity is parameters 4 and 5, and the SQL must number them so.
        params.insert(params.end(), w.identity.begin(), w.identity.end());
        long long changes = 0;
        run(w.sql, params, &changes);
        // A count of 0 means that no row matched the identity any more. The writes before this one
        // have run already, and only the caller's rollback undoes them.
        if (changes != 1) {
            ThrowDaoException("workcal",
                              "The record was changed or deleted by another user since it was "
                              "read.",
                              0, DaoErrorKind::rowChanged);
        }
    }
}

}  // namespace dao

}  // namespace workcal
