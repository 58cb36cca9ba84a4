// CDaoDatabase: a connection to the project database, on one of two engines.
//   Open(L"path/to/project.db")       an existing SQLite file (never creates one)
//   Create(L"path/to/new.db")         a new SQLite file
//   Open(L"postgresql://…")           a PostgreSQL server (a libpq connection URI)
// Failures throw CDaoException* with the engine's text. Transactions nest: the outermost
// BeginTrans starts a transaction, inner ones are savepoints.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Object.h"
#include "platform/String.h"
#include "platform/dao/DaoException.h"
#include "platform/dao/DatabaseName.h"

namespace workcal {

namespace dao {
class Engine;
struct DatabaseAccess;
struct RowWrite;
}  // namespace dao

// What a transaction is for. A write transaction takes the write lock at once (SQLite
// BEGIN IMMEDIATE; a transaction-level advisory lock on PostgreSQL), so two writers are
// serialised; a read transaction sees one consistent state (PostgreSQL REPEATABLE READ).
enum class DaoTransaction { read, write };

// The types of the columns a host creates, as the platform's field types name them.
enum class DaoColumnType { Long, YesNo, DateTime, Text };

class CDaoDatabase : public CObject {
    DECLARE_DYNAMIC(CDaoDatabase)

public:
    static constexpr int kDefaultBusyTimeoutMs = 5000;

    CDaoDatabase();
    ~CDaoDatabase() override;
    CDaoDatabase(const CDaoDatabase&) = delete;
    CDaoDatabase& operator=(const CDaoDatabase&) = delete;

    void Open(const CString& name);
    void Create(const CString& name);
    void Close();
    bool IsOpen() const { return m_engine != nullptr; }
    // The file path, or the URI without its password.
    CString GetName() const { return m_name; }
    bool IsPostgres() const;

    // How long a statement waits for another connection's lock before it fails with "database is
    // locked" (5 s unless set; zero or less: not at all). On PostgreSQL it is the server's lock
    // timeout, and the client gives a server up that stays silent for this long plus the
    // connection timeout (10 s unless the URI names one): it closes the connection. Applies to
    // the open connection and to later ones.
    void SetBusyTimeout(int milliseconds);
    int GetBusyTimeout() const { return m_busyTimeoutMs; }
    // The answer limit: the longest the server may stay silent while a statement, or writes sent
    // together, wait for its answer (taking none of what is sent and sending nothing back)
    // before the connection is given up. Each sign of life starts it again, so a long exchange
    // that makes progress is waited for. The busy timeout plus, on PostgreSQL, the connection
    // timeout; 0 when not open.
    int GetAnswerLimit() const;

    // False once the connection was lost or given up (a server that stopped answering or ended
    // the connection): every statement fails then until Reconnect.
    bool IsConnected() const;
    // Connects again with the name the database was opened with, when the connection was lost;
    // does nothing while it is usable. The busy timeout and the statement hook stay. Throws
    // CDaoException* when no connection can be made; the database stays as it was then.
    void Reconnect();

    void BeginTrans(DaoTransaction kind = DaoTransaction::write);
    // Throws, after rolling back, when the engine does not confirm the commit.
    void CommitTrans();
    // Never throws: a transaction that the engine ended already is simply forgotten.
    void Rollback();
    int GetTransactionDepth() const { return static_cast<int>(m_savepoints.size()); }
    // True when a transaction is open but the engine ended it by itself (after a full disk,
    // an I/O error or a lost connection): nothing more can be written in it.
    bool IsTransactionAborted();

    // Runs SQL without rows (schema statements for hosts and tests); no values are spliced.
    void Execute(const CString& sql);

    // The definition of a column for CREATE TABLE on this engine: `name` and its type; a Text
    // column holds at most `size` characters (the database refuses longer texts).
    CString ColumnDefinition(const CString& name, DaoColumnType type, int size = 0) const;
    // True when the database has a table of that name (letter case aside).
    bool TableExists(const CString& name);

    // Writes sent together, without waiting for the answer to each, where the engine can
    // (PostgreSQL). Inside a transaction, between BeginWriteBatch and SendWriteBatch, the
    // recordsets' AddNew/Edit/Update and Delete collect their writes instead of running them;
    // each is taken to change its one row, and SendWriteBatch checks that it did. Writes of the
    // same shape may go as one statement.
    bool CanSendWritesTogether() const;
    void BeginWriteBatch();
    bool IsCollectingWrites() const { return m_collecting; }
    // How many writes wait to be sent, so that a caller with many can send them in parts.
    size_t GetCollectedWriteCount() const;
    // Sends what was collected. Throws CDaoException* when a write failed or found its row
    // changed (DaoErrorKind::rowChanged), or the connection failed; the transaction must be
    // rolled back then.
    void SendWriteBatch();
    // Forgets what was collected, sending nothing.
    void DropWriteBatch();

    // --- Change notices: what other connections commit ---
    // Starts listening. PostgreSQL: LISTEN on `channel` (lower-case letters, digits and
    // underscores), whose NOTIFYs the server delivers at commit, never for a rollback. SQLite:
    // notes the database's data_version, which moves whenever another connection commits
    // (`channel` is not used). After a Reconnect, listen again.
    void ListenForChanges(const std::string& channel);
    // Waits at most `timeoutMs` (0: not at all) for a change that another connection committed
    // since the last call; true when there was one. On PostgreSQL `payloads` receives the
    // payload of each notice, in commit order; SQLite tells only that something was committed
    // (it looks every 10 ms while it waits). Throws CDaoException* (DaoErrorKind::connectionLost
    // when the connection was lost; IsConnected() is false then).
    bool WaitForChanges(int timeoutMs, std::vector<std::string>* payloads);
    // The socket that becomes readable when a notice may have come (PostgreSQL), for a toolkit's
    // socket notifier, which then calls WaitForChanges(0, ...); -1 on SQLite, which a caller
    // asks from time to time instead.
    int GetChangeSocket() const;

    // A test seam: called with the SQL of every statement before it reaches the engine; it may
    // throw a CDaoException* to make that statement fail, or act on the server meanwhile.
    using StatementHook = std::function<void(const std::string& sql)>;
    void SetStatementHook(StatementHook hook) { m_hook = std::move(hook); }

private:
    friend struct dao::DatabaseAccess;
    void requireOpen() const;
    void exec(const std::string& sql);

    std::unique_ptr<dao::Engine> m_engine;
    CString m_name;
    CString m_openedAs;  // the name as given, password and all: only for Reconnect
    int m_busyTimeoutMs = kDefaultBusyTimeoutMs;
    std::vector<std::string> m_savepoints;  // "" for the outermost transaction
    StatementHook m_hook;
    bool m_collecting = false;
    std::vector<dao::RowWrite> m_batch;
};

}  // namespace workcal
