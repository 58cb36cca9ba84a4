// Time limits of a PostgreSQL connection. The server ends a lock wait by itself (lock_timeout,
// set to the busy timeout); a server that stops answering cannot, so the client sends without
// blocking and waits for each answer with a limit of its own. Internal to the database layer.
#pragma once

#include <libpq-fe.h>

#include <string>

namespace dao {

// The connection timeout in seconds when the URI names none.
constexpr int kDefaultConnectTimeoutSeconds = 10;

// The time the client waits for the answer to one statement: the busy timeout (the longest a
// healthy server keeps a statement waiting for a lock) plus the connection timeout.
int AnswerLimitMs(int busyTimeoutMs, int connectTimeoutSeconds);

// The connection timeout the connection was made with, in seconds (0: none).
int ConnectTimeoutSeconds(PGconn* conn);

// "SET lock_timeout = ..." for a busy timeout: a wait for a lock fails after that long. A
// timeout of zero or less fails at once, as SQLite's does (the server's 0 would wait forever).
std::string LockTimeoutStatement(int busyTimeoutMs);

// True when `result` is the server's report that a lock wait ran out of time.
bool IsLockTimeout(const PGresult* result);

// The text for that failure, in the words SQLite uses for a lock it could not get.
std::string LockTimeoutText(int busyTimeoutMs);

// What was sent on a connection in non-blocking mode, awaited for at most `limitMs`: the
// answer as PQexec gives it (the first error, else the last result), or null when the
// connection failed. `timedOut` is set when the limit passed first.
PGresult* AwaitResult(PGconn* conn, int limitMs, bool* timedOut);

// In pipeline mode: sends what libpq holds back, reading meanwhile, within `limitMs`. False when
// the connection failed or (`timedOut` set) the limit passed.
bool FlushWithin(PGconn* conn, int limitMs, bool* timedOut);

// In pipeline mode: the next result of what was sent (null at the end of one statement's
// results), awaited for at most `limitMs`. Null as well when the connection failed or
// (`timedOut` set) the limit passed; PQstatus tells these apart.
PGresult* AwaitNextResult(PGconn* conn, int limitMs, bool* timedOut);

// The text for a statement whose answer did not come in time.
std::string NoAnswerText(int limitMs);
// The text for a COMMIT whose answer did not come in time.
std::string UnconfirmedCommitText(int limitMs);

}  // namespace dao
