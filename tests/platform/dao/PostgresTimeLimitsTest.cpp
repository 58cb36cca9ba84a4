// The time limits of a PostgreSQL connection on the test server: a lock wait ends after the busy
// timeout with "database is locked", and a server that stops answering is given up.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <functional>

#include "support/TestDatabase.h"

namespace workcal {

namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

class PostgresTimeLimits : public testing::Test {
protected:
    void SetUp() override {
        if (PostgresTestUri() == nullptr) {
            GTEST_SKIP() << "WORKCAL_TEST_PG_URI is not set: run the tests through ctest";
        }
        m_database = std::make_unique<TestDatabase>(TestEngine::Postgres);
        m_database->Exec("CREATE TABLE calendarsummary (calendarid integer)");
    }
    TestDatabase& Database() { return *m_database; }
    std::unique_ptr<TestDatabase> m_database;
};

// A listening socket on loopback that never accepts: a connection gets no answer.
class SilentListener {
public:
    SilentListener() {
        m_socket = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(m_socket, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
            ::listen(m_socket, 8) != 0 ||
            ::getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            ADD_FAILURE() << "cannot listen on loopback";
        }
        m_port = ntohs(address.sin_port);
    }
    ~SilentListener() { ::close(m_socket); }
    SilentListener(const SilentListener&) = delete;
    SilentListener& operator=(const SilentListener&) = delete;
    std::string Uri(const std::string& query) const {
        return "postgresql://127.0.0.1:" + std::to_string(m_port) + "/postgres" + query;
    }

private:
    int m_socket = -1;
    int m_port = 0;
};

TEST_F(PostgresTimeLimits, TheBusyTimeoutIsTheServersLockTimeoutFiveSecondsByDefault) {
    EXPECT_EQ(Database().Rows("SHOW lock_timeout"),
              (std::vector<std::vector<std::string>>{{"5s"}}));
    Database().Db().SetBusyTimeout(250);
    EXPECT_EQ(Database().Rows("SHOW lock_timeout").at(0).at(0), "250ms");
    // Set inside a transaction, it still holds after a rollback.
    Database().Db().BeginTrans(DaoTransaction::read);
    Database().Db().SetBusyTimeout(300);
    Database().Db().Rollback();
    EXPECT_EQ(Database().Rows("SHOW lock_timeout").at(0).at(0), "300ms");
    Database().Db().SetBusyTimeout(0);  // no waiting at all, as on SQLite
    EXPECT_EQ(Database().Rows("SHOW lock_timeout").at(0).at(0), "1ms");
}

// Another session holds a lock; our statement waits the busy timeout, then fails as SQLite does.
TEST_F(PostgresTimeLimits, ALockWaitEndsAfterTheBusyTimeoutWithDatabaseIsLocked) {
    struct Case {
        const char* name;
        std::function<void(CDaoDatabase& other)> hold;
        std::function<void(CDaoDatabase& db)> wait;
    };
    const Case cases[] = {
        {"a read behind a table lock",
         [](CDaoDatabase& other) {
             // A plain transaction: the write lock of workcal's writers stays free for others.
             other.Execute(L"BEGIN");
             other.Execute(L"LOCK TABLE calendarsummary IN ACCESS EXCLUSIVE MODE");
         },
         [](CDaoDatabase& db) { dao::Run(db, "SELECT * FROM calendarsummary"); }},
        {"a writer behind another writer", [](CDaoDatabase& other) { other.BeginTrans(); },
         [](CDaoDatabase& db) { db.BeginTrans(DaoTransaction::write); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto other = Database().Connect();
        c.hold(*other);
        CDaoDatabase& db = Database().Db();
        db.SetBusyTimeout(400);
        const auto start = Clock::now();
        const std::string error = DaoErrorOf([&] { c.wait(db); });
        const double waited = SecondsSince(start);
        EXPECT_NE(error.find("database is locked"), std::string::npos) << error;
        EXPECT_GE(waited, 0.35);
        EXPECT_LT(waited, 3.0);
        EXPECT_EQ(db.GetTransactionDepth(), 0);
        other.reset();  // its transaction ends with it, and without the lock ours goes on
        db.SetBusyTimeout(CDaoDatabase::kDefaultBusyTimeoutMs);  // other tests write meanwhile
        EXPECT_EQ(DaoErrorOf([&] { c.wait(db); }), "");
        db.Rollback();
    }
}

// The writers' lock is the project's: a writer of a project in another schema of the same
// server does not wait for it, one of the same project does.
TEST_F(PostgresTimeLimits, WritersOfProjectsInOtherSchemasDoNotWaitForEachOther) {
    TestDatabase otherProject(TestEngine::Postgres);
    otherProject.Exec("CREATE TABLE calendarsummary (calendarid integer)");
    auto holder = Database().Connect();
    holder->BeginTrans(DaoTransaction::write);
    CDaoDatabase& db = otherProject.Db();
    db.SetBusyTimeout(200);
    EXPECT_EQ(DaoErrorOf([&] { db.BeginTrans(DaoTransaction::write); }), "");
    db.Rollback();
    auto sameProject = Database().Connect();
    sameProject->SetBusyTimeout(200);
    const std::string error = DaoErrorOf([&] { sameProject->BeginTrans(DaoTransaction::write); });
    EXPECT_NE(error.find("database is locked"), std::string::npos) << error;
    holder->Rollback();
}

// The server's process for our connection is stopped (SIGSTOP): the statement fails after the
// busy timeout plus the connection timeout, and the connection is closed.
TEST_F(PostgresTimeLimits, AServerThatStopsAnsweringIsGivenUp) {
    CDaoDatabase db;
    db.SetBusyTimeout(200);
    db.Open(Database().Name() + L"&connect_timeout=2");
    const pid_t backend = std::stoi(dao::Run(db, "SELECT pg_backend_pid()").rows.at(0).at(0).text);
    ASSERT_EQ(::kill(backend, SIGSTOP), 0);
    struct Resume {
        pid_t pid;
        ~Resume() { ::kill(pid, SIGCONT); }
    } resume{backend};
    const auto start = Clock::now();
    const std::string error = DaoErrorOf([&] { db.BeginTrans(DaoTransaction::read); });
    const double waited = SecondsSince(start);
    EXPECT_NE(error.find("did not answer within 2.2 s"), std::string::npos) << error;
    EXPECT_GE(waited, 2.1);
    EXPECT_LT(waited, 6.0);
    EXPECT_EQ(db.GetTransactionDepth(), 0);
    const std::string next = DaoErrorOf([&] { dao::Run(db, "SELECT 1"); });
    EXPECT_NE(next.find("connection was closed"), std::string::npos) << next;
}

// An answer that comes in parts over longer than the answer limit of 2.2 s (rows of 20 kB, one
// every 0.4 s) is waited for: the limit starts again with each part received.
TEST_F(PostgresTimeLimits, AnAnswerThatKeepsComingIsWaitedFor) {
    CDaoDatabase db;
    db.SetBusyTimeout(200);
    db.Open(Database().Name() + L"&connect_timeout=2");
    const auto start = Clock::now();
    dao::ResultSet rows;
    const std::string error = DaoErrorOf([&] {
        rows = dao::Run(db,
                        "SELECT g, repeat('x', 20000), pg_sleep(0.4) FROM generate_series(1, 8) g");
    });
    EXPECT_EQ(error, "");
    EXPECT_EQ(rows.rows.size(), 8u);
    EXPECT_GT(SecondsSince(start), 2.2) << "the answer came too fast to need the wait";
}

// A connection is bounded by the connection timeout: 10 s unless the URI names another.
TEST(PostgresConnectTimeout, AServerThatNeverAnswersFailsTheConnectionInTime) {
    SilentListener listener;
    struct Case {
        const char* query;
        double atLeast;
        double below;
    };
    const Case cases[] = {{"?connect_timeout=2", 1.9, 6.0}, {"", 9.9, 16.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        CDaoDatabase db;
        const auto start = Clock::now();
        const std::string error =
            DaoErrorOf([&] { db.Open(CStringFromUtf8(listener.Uri(c.query))); });
        const double waited = SecondsSince(start);
        EXPECT_NE(error.find("timeout"), std::string::npos) << error;
        EXPECT_GE(waited, c.atLeast);
        EXPECT_LT(waited, c.below);
        EXPECT_FALSE(db.IsOpen());
    }
}

}  // namespace

}  // namespace workcal
