// Time limits of a PostgreSQL connection. The server ends a lock wait by itself (lock_timeout,
// set to the busy timeout); a server that stops answering cannot, so the client sends without
// blocking and waits for each answer with a limit of its own. Internal to the database layer.
#pragma once

#include <libpq-fe.h>

#include <string>

namespace workcal {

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

// Every wait below gives the server up once it has been silent for `limitMs`: neither taking
// any of what is sent nor sending any of its answer. The limit starts again with each sign of
// life, so a long exchange that makes progress is waited for to its end.

// What was sent on a connection in non-blocking mode, awaited: the answer as PQexec gives it
// (the first error, else the last result), or null when the connection failed. `timedOut` is
// set when the server fell silent for the limit.
PGresult* AwaitResult(PGconn* conn, int limitMs, bool* timedOut);

// In pipeline mode: sends what libpq holds back, reading meanwhile. False when the connection
// failed or (`timedOut` set) the server fell silent for the limit.
bool FlushWithin(PGconn* conn, int limitMs, bool* timedOut);

// In pipeline mode: the next result of what was sent (null at the end of one statement's
// results), awaited. Null as well when the connection failed or (`timedOut` set) the server
// fell silent for the limit; PQstatus tells these apart.
PGresult* AwaitNextResult(PGconn* conn, int limitMs, bool* timedOut);

// The text for a statement whose answer did not come in time.
std::string NoAnswerText(int limitMs);
// The text for a COMMIT whose answer did not come in time.
std::string UnconfirmedCommitText(int limitMs);

}  // namespace dao

}  // namespace workcal
