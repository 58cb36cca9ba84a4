#include "platform/dao/PostgresWait.h"

#include <poll.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace workcal {

namespace dao {
namespace {

using Clock = std::chrono::steady_clock;

// The time by which a server that stopped answering is given up: the answer limit from the last
// sign of life (the server took some of what was sent, or some of its answer came), so that a
// long pipeline whose answers keep coming is waited for, and a silent server is not.
class SilenceLimit {
public:
    explicit SilenceLimit(int limitMs) : m_limit(limitMs) { Renew(); }
    void Renew() { m_deadline = Clock::now() + m_limit; }
    Clock::time_point Deadline() const { return m_deadline; }

private:
    std::chrono::milliseconds m_limit;
    Clock::time_point m_deadline;
};

// Waits until the socket is ready for `events` or the deadline passes; false on timeout or
// when the socket failed.
bool WaitForSocket(PGconn* conn, short events, Clock::time_point deadline, bool* timedOut) {
    const int socket = PQsocket(conn);
    // A negative descriptor means libpq has no open socket. `timedOut` stays untouched, which is
    // how callers tell a lost connection from a passed limit.
    if (socket < 0) {
        return false;
    }
    for (;;) {
        // Computed anew on each pass, so a poll interrupted by a signal resumes with only the time
        // left. The cast drops fractions: less than 1 ms counts as expired. The check below also
        // keeps a negative number from poll, which would wait without end.
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) {
            *timedOut = true;
            return false;
        }
        pollfd fd{socket, events, 0};
        const int ready = ::poll(&fd, 1, static_cast<int>(left));
        // Also positive for POLLERR and POLLHUP, so true only means libpq should look; the
        // PQconsumeInput that follows reports a broken connection.
        if (ready > 0) {
            return true;
        }
        if (ready == 0) {
            *timedOut = true;
            return false;
        }
        if (errno != EINTR) {
            return false;
        }
    }
}

// Sends what libpq holds back; reads meanwhile, as the server may answer before it takes all.
// Each time the socket is ready, the server took data or answered: the limit starts again.
bool Flush(PGconn* conn, SilenceLimit& limit, bool* timedOut) {
    for (;;) {
        const int pending = PQflush(conn);
        if (pending == 0) {
            return true;
        }
        if (pending < 0 || !WaitForSocket(conn, POLLIN | POLLOUT, limit.Deadline(), timedOut)) {
            return false;
        }
        limit.Renew();
        if (PQconsumeInput(conn) == 0) {
            return false;
        }
    }
}

// Reads until libpq holds a whole result; each part of the answer that comes renews the limit.
bool ReadUntilResult(PGconn* conn, SilenceLimit& limit, bool* timedOut) {
    while (PQisBusy(conn) != 0) {
        if (!WaitForSocket(conn, POLLIN, limit.Deadline(), timedOut) || PQconsumeInput(conn) == 0) {
            return false;
        }
        limit.Renew();
    }
    return true;
}

}  // namespace

int AnswerLimitMs(int busyTimeoutMs, int connectTimeoutSeconds) {
    const long long busy = busyTimeoutMs > 0 ? busyTimeoutMs : 0;
    // 1000LL makes the product 64 bits wide, so a large timeout cannot overflow before the cap
    // below. For example, 5000 ms and 0 s give 5000 + 10 * 1000 = 15000 ms.
    const long long connect =
        (connectTimeoutSeconds > 0 ? connectTimeoutSeconds : kDefaultConnectTimeoutSeconds) *
        1000LL;
    const long long limit = busy + connect;
    return limit > 0x7fffffff ? 0x7fffffff : static_cast<int>(limit);
}

int ConnectTimeoutSeconds(PGconn* conn) {
    int seconds = kDefaultConnectTimeoutSeconds;
    PQconninfoOption* options = PQconninfo(conn);
    for (PQconninfoOption* o = options; o != nullptr && o->keyword != nullptr; ++o) {
        // An option that is not set has a null value and leaves the default of 10; an explicit "0"
        // gives 0.
        if (std::strcmp(o->keyword, "connect_timeout") == 0 && o->val != nullptr) {
            seconds = std::atoi(o->val);
        }
    }
    PQconninfoFree(options);
    return seconds;
}

std::string LockTimeoutStatement(int busyTimeoutMs) {
    // 1 ms is the shortest limit the server accepts, as 0 switches lock_timeout off.
    return "SET lock_timeout = " + std::to_string(busyTimeoutMs > 0 ? busyTimeoutMs : 1);
}

bool IsLockTimeout(const PGresult* result) {
    const char* state = result != nullptr ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    return state != nullptr && std::strcmp(state, "55P03") == 0;  // lock_not_available
}

std::string LockTimeoutText(int busyTimeoutMs) {
    return "database is locked (another session held a lock for more than the busy timeout "
           "of " +
           std::to_string(busyTimeoutMs > 0 ? busyTimeoutMs : 0) + " ms)";
}

PGresult* AwaitResult(PGconn* conn, int limitMs, bool* timedOut) {
    *timedOut = false;
    SilenceLimit limit(limitMs);
    if (!Flush(conn, limit, timedOut)) {
        return nullptr;
    }
    PGresult* answer = nullptr;
    for (;;) {
        if (!ReadUntilResult(conn, limit, timedOut)) {
            PQclear(answer);
            return nullptr;
        }
        PGresult* next = PQgetResult(conn);
        if (next == nullptr) {
            return answer;
        }
        const bool answerFailed = answer != nullptr && PQresultStatus(answer) == PGRES_FATAL_ERROR;
        if (answerFailed) {
            PQclear(next);  // the first error is the one to tell
        } else {
            PQclear(answer);
            answer = next;
        }
    }
}

bool FlushWithin(PGconn* conn, int limitMs, bool* timedOut) {
    *timedOut = false;
    SilenceLimit limit(limitMs);
    return Flush(conn, limit, timedOut);
}

PGresult* AwaitNextResult(PGconn* conn, int limitMs, bool* timedOut) {
    *timedOut = false;
    SilenceLimit limit(limitMs);
    return ReadUntilResult(conn, limit, timedOut) ? PQgetResult(conn) : nullptr;
}

namespace {

std::string Seconds(int limitMs) {
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%g", limitMs / 1000.0);
    return seconds;
}

}  // namespace

std::string NoAnswerText(int limitMs) {
    return "The server did not answer within " + Seconds(limitMs) +
           " s; the connection was closed and nothing of its open transaction is kept.";
}

std::string UnconfirmedCommitText(int limitMs) {
    return "The server did not answer COMMIT within " + Seconds(limitMs) +
           " s; the connection was closed, and the transaction may have been committed.";
}

}  // namespace dao

}  // namespace workcal
