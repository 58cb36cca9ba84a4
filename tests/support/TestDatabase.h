// A fresh, empty project database on a real engine for one test: a SQLite file in a temporary
// folder, or a schema of its own on the test run's PostgreSQL server (WORKCAL_TEST_PG_URI).
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/dao/DaoDatabase.h"
#include "platform/dao/DatabaseAccess.h"

namespace workcal {

enum class TestEngine { Sqlite, Postgres };

inline std::string EngineName(const testing::TestParamInfo<TestEngine>& info) {
    return info.param == TestEngine::Sqlite ? "SQLite" : "PostgreSQL";
}

inline void PrintTo(TestEngine engine, std::ostream* os) {
    *os << (engine == TestEngine::Sqlite ? "SQLite" : "PostgreSQL");
}

inline const char* PostgresTestUri() {
    return std::getenv("WORKCAL_TEST_PG_URI");
}

// A folder under /tmp, removed with everything in it.
class TempDir {
public:
    TempDir() {
        char pattern[] = "/tmp/workcal-test-XXXXXX";
        const char* made = ::mkdtemp(pattern);
        m_path = made != nullptr ? made : "";
    }
    ~TempDir() {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& Path() const { return m_path; }
    std::string File(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

// Runs `call` and returns the text of the CDaoException* it throws (deleting it), or "" when
// it throws none.
template <typename Call>
std::string DaoErrorOf(Call&& call) {
    try {
        call();
    } catch (CDaoException* e) {
        const std::string text = Utf8FromCString(TakeDaoExceptionText(e));
        return text.empty() ? "(empty text)" : text;
    }
    return "";
}

class TestDatabase {
public:
    explicit TestDatabase(TestEngine engine) : m_engine(engine) {
        if (engine == TestEngine::Sqlite) {
            m_name = m_dir.File("project.db");
            m_db.Create(CStringFromUtf8(m_name));
            return;
        }
        static int counter = 0;
        m_schema = "t_" + std::to_string(::getpid()) + "_" + std::to_string(++counter);
        m_admin.Open(CStringFromUtf8(PostgresTestUri()));
        m_admin.Execute(CStringFromUtf8("CREATE SCHEMA " + m_schema));
        m_name = std::string(PostgresTestUri()) + "&options=-csearch_path%3D" + m_schema;
        m_db.Open(CStringFromUtf8(m_name));
    }
    ~TestDatabase() {
        m_db.Close();
        if (m_engine == TestEngine::Postgres && m_admin.IsOpen()) {
            std::string error = DaoErrorOf(
                [&] { m_admin.Execute(CStringFromUtf8("DROP SCHEMA " + m_schema + " CASCADE")); });
            (void)error;
        }
    }
    TestDatabase(const TestDatabase&) = delete;
    TestDatabase& operator=(const TestDatabase&) = delete;

    TestEngine Engine() const { return m_engine; }
    bool IsSqlite() const { return m_engine == TestEngine::Sqlite; }
    CDaoDatabase& Db() { return m_db; }
    // What to pass to CDaoDatabase::Open for another connection to the same database.
    CString Name() const { return CStringFromUtf8(m_name); }
    const std::string& Path() const { return m_name; }
    const TempDir& Dir() const { return m_dir; }
    std::unique_ptr<CDaoDatabase> Connect() const {
        auto other = std::make_unique<CDaoDatabase>();
        other->Open(Name());
        return other;
    }
    // The server process id of the main connection (PostgreSQL).
    std::string BackendPid() { return Rows("SELECT pg_backend_pid()").at(0).at(0); }
    // How many advisory locks (the write lock of a save) the server process `pid` holds, as
    // another connection sees it (PostgreSQL). Other tests of the run may hold the lock meanwhile,
    // so this is the way to look at one connection's lock.
    int AdvisoryLocksOf(const std::string& pid) {
        return std::stoi(dao::Run(m_admin,
                                  "SELECT count(*) FROM pg_locks WHERE locktype = 'advisory' AND "
                                  "pid = CAST($1 AS integer)",
                                  {dao::Value::Text(pid)})
                             .rows.at(0)
                             .at(0)
                             .text);
    }
    // Ends the main connection from the server side, as an administrator would.
    void TerminateMainConnection(const std::string& pid) {
        dao::Run(m_admin, "SELECT pg_terminate_backend(CAST($1 AS integer))",
                 {dao::Value::Text(pid)});
    }

    void Exec(const std::string& sql) { dao::Run(m_db, sql); }

    // The rows of `sql` on the main connection, every value as text: NULL as "NULL",
    // booleans as 0 and 1 on both engines.
    std::vector<std::vector<std::string>> Rows(const std::string& sql) {
        std::vector<std::vector<std::string>> rows;
        for (const dao::Row& row : dao::Run(m_db, sql).rows) {
            std::vector<std::string> cells;
            for (const dao::Value& v : row) {
                if (v.IsNull()) {
                    cells.emplace_back("NULL");
                } else if (v.type == dao::Value::Type::Integer) {
                    cells.push_back(std::to_string(v.integer));
                } else if (v.type == dao::Value::Type::Date) {
                    std::string text;
                    dao::DateText(v.date, &text);
                    cells.push_back(text);
                } else if (!IsSqlite() && (v.text == "t" || v.text == "f")) {
                    cells.emplace_back(v.text == "t" ? "1" : "0");
                } else {
                    cells.push_back(v.text);
                }
            }
            rows.push_back(std::move(cells));
        }
        return rows;
    }
    int Count(const std::string& table) {
        return std::stoi(Rows("SELECT count(*) FROM " + table).at(0).at(0));
    }

private:
    TestEngine m_engine;
    TempDir m_dir;
    std::string m_name;
    std::string m_schema;
    CDaoDatabase m_admin;
    CDaoDatabase m_db;
};

// A suite that runs on both engines.
class BothEngines : public testing::TestWithParam<TestEngine> {
protected:
    void SetUp() override {
        if (GetParam() == TestEngine::Postgres && PostgresTestUri() == nullptr) {
            GTEST_SKIP() << "WORKCAL_TEST_PG_URI is not set: run the tests through ctest";
        }
        m_database = std::make_unique<TestDatabase>(GetParam());
    }
    TestDatabase& Database() { return *m_database; }
    CDaoDatabase& Db() { return m_database->Db(); }

private:
    std::unique_ptr<TestDatabase> m_database;
};

}  // namespace workcal

#define WORKCAL_BOTH_ENGINES(Suite) \
    INSTANTIATE_TEST_SUITE_P(       \
        Engines, Suite, testing::Values(TestEngine::Sqlite, TestEngine::Postgres), EngineName)
