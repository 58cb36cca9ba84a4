#include "platform/dao/DaoDatabase.h"

#include "platform/dao/Engine.h"

IMPLEMENT_DYNAMIC(CDaoDatabase, CObject)

namespace {

// One lock for every workcal writer of a PostgreSQL database ("workcal" in ASCII).
constexpr const char* kWriteLock = "SELECT pg_advisory_xact_lock(131075276350561)";

}  // namespace

CDaoDatabase::CDaoDatabase() = default;

CDaoDatabase::~CDaoDatabase() {
    Close();
}

void CDaoDatabase::Open(const CString& name) {
    Close();
    const std::string text = Utf8FromCString(name);
    if (IsPostgresUri(text)) {
        m_engine = dao::OpenPostgres(text);
    } else {
        m_engine = dao::OpenSqlite(text, false, m_busyTimeoutMs);
    }
    m_name = RedactDatabaseName(name);
}

void CDaoDatabase::Create(const CString& name) {
    Close();
    const std::string text = Utf8FromCString(name);
    if (IsPostgresUri(text)) {
        ThrowDaoException("workcal",
                          "A PostgreSQL database is created on the server; open it by its URI.");
    }
    m_engine = dao::OpenSqlite(text, true, m_busyTimeoutMs);
    m_name = name;
}

void CDaoDatabase::Close() {
    while (!m_savepoints.empty()) {
        Rollback();
    }
    m_engine.reset();
    m_name = CString();
}

bool CDaoDatabase::IsPostgres() const {
    return m_engine != nullptr && m_engine->dialect() == dao::Dialect::Postgres;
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
    Run(sql, {}, nullptr);
}

void CDaoDatabase::BeginTrans(DaoTransaction kind) {
    requireOpen();
    if (!m_savepoints.empty()) {
        std::string name = "workcal_sp" + std::to_string(++m_savepointCounter);
        exec("SAVEPOINT " + name);
        m_savepoints.push_back(std::move(name));
        return;
    }
    if (m_engine->dialect() == dao::Dialect::Sqlite) {
        exec(kind == DaoTransaction::write ? "BEGIN IMMEDIATE" : "BEGIN");
        m_savepoints.emplace_back();
        return;
    }
    exec(kind == DaoTransaction::write ? "BEGIN"
                                       : "BEGIN ISOLATION LEVEL REPEATABLE READ, READ ONLY");
    m_savepoints.emplace_back();
    if (kind == DaoTransaction::write) {
        try {
            exec(kWriteLock);
        } catch (...) {
            Rollback();
            throw;
        }
    }
}

void CDaoDatabase::CommitTrans() {
    requireOpen();
    if (m_savepoints.empty()) {
        ThrowDaoException("workcal", "There is no transaction to commit.");
    }
    try {
        if (m_savepoints.size() > 1) {
            exec("RELEASE SAVEPOINT " + m_savepoints.back());
        } else {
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
    m_savepoints.pop_back();
    try {
        if (name.empty()) {
            m_engine->run("ROLLBACK", {}, nullptr);
        } else {
            m_engine->run("ROLLBACK TO SAVEPOINT " + name, {}, nullptr);
            m_engine->run("RELEASE SAVEPOINT " + name, {}, nullptr);
        }
    } catch (CDaoException* e) {
        e->Delete();  // the engine ended the transaction already
    }
}

bool CDaoDatabase::IsTransactionAborted() {
    return m_engine != nullptr && !m_savepoints.empty() && !m_engine->transactionUsable();
}

void CDaoDatabase::Execute(const CString& sql) {
    exec(Utf8FromCString(sql));
}

dao::Dialect CDaoDatabase::GetDialect() const {
    requireOpen();
    return m_engine->dialect();
}

dao::ResultSet CDaoDatabase::Run(const std::string& sql, const std::vector<dao::Value>& params,
                                 long long* changes) {
    requireOpen();
    if (m_hook) {
        m_hook(sql);
    }
    return m_engine->run(sql, params, changes);
}

dao::ResultSet CDaoDatabase::RunGuarded(const std::string& sql,
                                        const std::vector<dao::Value>& params, long long* changes) {
    requireOpen();
    if (m_engine->dialect() != dao::Dialect::Postgres || m_savepoints.empty()) {
        return Run(sql, params, changes);
    }
    exec("SAVEPOINT workcal_statement");
    try {
        dao::ResultSet result = Run(sql, params, changes);
        exec("RELEASE SAVEPOINT workcal_statement");
        return result;
    } catch (...) {
        try {
            m_engine->run("ROLLBACK TO SAVEPOINT workcal_statement", {}, nullptr);
            m_engine->run("RELEASE SAVEPOINT workcal_statement", {}, nullptr);
        } catch (CDaoException* e) {
            e->Delete();  // the connection is gone; IsTransactionAborted tells the caller
        }
        throw;
    }
}
