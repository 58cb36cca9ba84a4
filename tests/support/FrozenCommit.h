// A COMMIT whose answer does not come in time, on the test server: the server's process of one
// connection is stopped (SIGSTOP) as the connection sends its first COMMIT, and resumed
// (SIGCONT) a while later, so that the client gives up waiting while the server goes on with
// the commit afterwards. The test server runs on this machine, which makes its processes ours
// to stop.
#pragma once

#include <signal.h>

#include <chrono>
#include <string>
#include <thread>

#include "platform/dao/DatabaseAccess.h"

namespace workcal {

class FrozenCommit {
public:
    // Reads which server process serves `db` (an open PostgreSQL connection).
    explicit FrozenCommit(CDaoDatabase& db)
        : m_db(db),
          m_backend(std::stoi(dao::Run(db, "SELECT pg_backend_pid()").rows.at(0).at(0).text)) {}
    // Never leaves the server's process stopped.
    ~FrozenCommit() {
        WaitUntilResumed();
        if (m_backend != 0) {
            ::kill(m_backend, SIGCONT);
        }
    }
    FrozenCommit(const FrozenCommit&) = delete;
    FrozenCommit& operator=(const FrozenCommit&) = delete;

    // The connection's first COMMIT from now on freezes its server process for `seconds`; the
    // later ones go through.
    void FreezeAtCommitFor(double seconds) {
        m_db.SetStatementHook([this, seconds](const std::string& sql) {
            if (sql == "COMMIT" && !m_frozen) {
                m_frozen = true;
                ::kill(m_backend, SIGSTOP);
                m_resumer = std::thread([backend = m_backend, seconds] {
                    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
                    ::kill(backend, SIGCONT);
                });
            }
        });
    }
    void WaitUntilResumed() {
        if (m_resumer.joinable()) {
            m_resumer.join();
        }
    }
    // The server's process of the connection.
    pid_t Backend() const { return m_backend; }
    // The process has ended (the test ended it): nothing to resume.
    void Forget() { m_backend = 0; }

private:
    CDaoDatabase& m_db;
    pid_t m_backend;
    std::thread m_resumer;
    bool m_frozen = false;
};

}  // namespace workcal
