// What a database argument names, how it is shown, and that no failure to open one shows a
// password: each URI below holds the marker password S3cr3tPa55 (or a piece of it).
#include <gtest/gtest.h>

#include <string>

#include "platform/dao/DaoDatabase.h"
#include "platform/dao/DatabaseName.h"
#include "support/TestDatabase.h"

namespace workcal {

namespace {

bool ShowsTheMarker(const std::string& text) {
    return text.find("S3cr3t") != std::string::npos || text.find("Pa55") != std::string::npos;
}

TEST(DatabaseName, KnowsAPostgresUriByItsSchemeInAnyCase) {
    for (const char* uri : {"postgresql://host/db", "postgres://host/db", "POSTGRESQL://host/db",
                            "Postgres://host/db", "postgresql://"}) {
        EXPECT_TRUE(IsPostgresUri(uri)) << uri;
        EXPECT_EQ(DatabaseNameProblem(uri), "") << uri;
    }
    for (const char* name : {"postgresql:/host/db", "postgresql", "./postgresql://x", "project.db",
                             "pgsql://host/db", ""}) {
        EXPECT_FALSE(IsPostgresUri(name)) << name;
    }
    EXPECT_EQ(NormalizedPostgresUri("POSTGRESQL://Alice@Host/DB"), "postgresql://Alice@Host/DB");
}

TEST(DatabaseName, RefusesWhatIsNeitherAFilePathNorAPostgresUri) {
    struct Case {
        const char* name;
        const char* problem;  // a part of the reason; "" for a name that is fine
    };
    const Case cases[] = {
        {"project.db", ""},
        {"a=b.db", ""},  // an "=" alone makes no connection string
        {"./host=x.db", ""},
        {"/tmp/My Calendars/plan.db", ""},
        {"./:memory:", ""},
        {"./file:x.db", ""},
        {"", "an empty name"},
        {":memory:", "keeps nothing"},
        {"file:x.db", "\"file:\" URI"},
        {"FILE:x.db?mode=memory", "\"file:\" URI"},
        {"mysql://alice:S3cr3tPa55@host/db", "only postgresql:// and postgres://"},
        {"host=localhost password=S3cr3tPa55", "key=value connection string"},
        {"dbname=plans", "key=value connection string"},
        {"host = localhost  password = 'S3cr3t Pa55'", "key=value connection string"},
        // Meant as a URI or a connection string, but neither: never a file's name.
        {"postgresql:/alice:S3cr3tPa55@host/db", "needs the \"//\" after its scheme"},
        {"Postgres:alice@host", "needs the \"//\" after its scheme"},
        {"host=127.0.0.1 password='S3cr3tPa55", "looks like a connection string or a URI"},
        {"hots=127.0.0.1 password=S3cr3tPa55", "looks like a connection string or a URI"},
        {"host=x PASSWORD = S3cr3tPa55", "looks like a connection string or a URI"},
        {"alice:S3cr3tPa55@host/db", "looks like a connection string or a URI"},
        {"//alice:S3cr3tPa55@host/db", "looks like a connection string or a URI"},
        {"data/a:b@c.db", "or ./NAME for a file of that name"},
        // A path that says it is one is a file's, whatever it looks like.
        {"./postgresql:/alice:pw@host/db", ""},
        {"./host=x password=y.db", ""},
        {"../a:b@c.db", ""},
        {"/tmp/a:b@c.db", ""},
        {"backup:2026.db", ""},  // a ":" alone, or an "@" alone, is no password
        {"ops@site.db", ""},
        {"passwords.db", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string problem = DatabaseNameProblem(c.name);
        if (*c.problem == '\0') {
            EXPECT_EQ(problem, "");
        } else {
            EXPECT_NE(problem.find(c.problem), std::string::npos) << problem;
            EXPECT_FALSE(ShowsTheMarker(problem)) << problem;
        }
    }
}

TEST(DatabaseName, ShownNamesHoldNoPassword) {
    struct Case {
        const char* name;
        const char* shown;
    };
    const Case cases[] = {
        {"project.db", "project.db"},
        {"postgresql://alice@host/db", "postgresql://alice@host/db"},
        {"postgresql://alice:S3cr3tPa55@host:5432/db", "postgresql://alice@host:5432/db"},
        {"POSTGRES://alice:S3cr3tPa55@host/db", "postgres://alice@host/db"},
        {"postgresql://alice:S3cr3t@Pa55@host/db", "postgresql://alice@host/db"},  // "@" in it
        {"postgresql://alice:S3cr3t%zzPa55@host/db", "postgresql://alice@host/db"},
        {"postgresql://alice:S3cr3tPa55@[::1", "postgresql://alice@[::1"},
        {"postgresql://alice:S3cr3tPa55@[::1]:5432/db", "postgresql://alice@[::1]:5432/db"},
        {"postgresql:///db?host=/tmp&password=S3cr3tPa55&user=bob",
         "postgresql:///db?host=/tmp&user=bob"},
        {"postgresql:///db?password=S3cr3tPa55", "postgresql:///db"},
        {"postgresql:///db?PASSWORD=S3cr3tPa55&sslmode=require",
         "postgresql:///db?sslmode=require"},
        {"postgresql:///db?pass%77ord=S3cr3tPa55", "postgresql:///db"},  // an encoded name
        {"postgresql:///db?%zz=S3cr3tPa55", "postgresql:///db"},         // a name not readable
        {"host=localhost password=S3cr3tPa55", "(a connection string)"},
        // The user information as libpq reads it: to the first "@" before any "/", so a password
        // may hold "?" or "#"; one that holds "@" or "/" libpq reads otherwise, and it is cut too.
        {"postgresql://qm:S3cr3t?Pa55@127.0.0.1:54329/caldb",
         "postgresql://qm@127.0.0.1:54329/caldb"},
        {"postgresql://qm:S3cr3t?Pa55@host/db?sslmode=require",
         "postgresql://qm@host/db?sslmode=require"},
        {"postgresql://alice:S3cr3t#Pa55@host/db", "postgresql://alice@host/db"},
        {"postgresql://alice:S3cr3t/Pa55@host/db", "postgresql://alice@host/db"},
        {"postgresql://al?ce@host/db", "postgresql://al?ce@host/db"},
        {"postgresql://host:5432/db?application_name=a@b",
         "postgresql://host:5432/db?application_name=a@b"},
        // Text that looks like one but is none: its secrets masked.
        {"postgresql:/alice:S3cr3tPa55@host/db", "postgresql:/alice:***@host/db"},
        {"alice:S3cr3t:Pa55@host/db", "alice:***@host/db"},
        {"mysql://alice:S3cr3tPa55@host/db", "mysql://alice:***@host/db"},
        {"host=127.0.0.1 password='S3cr3t Pa55", "host=127.0.0.1 password=***"},
        {"hots=127.0.0.1 password='S3\\'cr3t Pa55' port=1", "hots=127.0.0.1 password=*** port=1"},
        {"hots=x PassWord = S3cr3tPa55 port=1 password=Pa55",
         "hots=x PassWord = *** port=1 password=***"},
        {"./alice:pw@host.db", "./alice:pw@host.db"},  // a file's name
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RedactDatabaseName(std::string(c.name)), c.shown);
        EXPECT_EQ(RedactDatabaseName(CStringFromUtf8(c.name)), CStringFromUtf8(c.shown));
    }
}

// Every way the engines can refuse a name: the message says why, in words that hold no part of
// the password. (Port 1 of the loopback address refuses connections at once.)
TEST(DatabaseName, NoFailureToOpenShowsThePassword) {
    std::vector<std::string> names = {
        "postgresql://alice:S3cr3tPa55@[::1",
        "postgresql://alice:S3cr3tPa55@[::1]x/db",
        "postgresql://alice:S3cr3t%zzPa55@localhost/db",
        "postgresql://alice:S3cr3t%00Pa55@localhost/db",
        "postgresql://alice@localhost/db?password=S3cr3t%zzPa55",
        "postgresql://alice:S3cr3tPa55@localhost/db?foo=bar",
        "postgresql://alice:S3cr3tPa55@localhost:x/db",
        "POSTGRESQL://alice:S3cr3tPa55@127.0.0.1:1/db",
        "postgresql://alice:S3cr3t@Pa55@127.0.0.1:1/db",
        "postgresql://alice@127.0.0.1:1/db?password=S3cr3tPa55&sslmode=bogus",
        "postgresql://alice:S3cr3tPa55@127.0.0.1:1/db?sslmode=require",
        "postgresql:///S3cr3tPa55?host=/nonexistent&password=S3cr3tPa55",
        "postgresql://qm:S3cr3t?Pa55@127.0.0.1:1/caldb",
        "host=127.0.0.1 port=1 password=S3cr3tPa55",
        "mysql://alice:S3cr3tPa55@localhost/db",
    };
    if (const char* server = PostgresTestUri()) {
        // The test server, asked for a database it does not have, under the password's name.
        std::string uri = server;
        uri.replace(uri.find("/postgres?"), 10, "/S3cr3tPa55?");
        names.push_back(uri + "&password=S3cr3tPa55");
    }
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        CDaoDatabase database;
        const std::string error = DaoErrorOf([&] { database.Open(CStringFromUtf8(name)); });
        EXPECT_NE(error, "");
        EXPECT_FALSE(ShowsTheMarker(error)) << error;
        EXPECT_FALSE(database.IsOpen());
    }
}

TEST(DatabaseName, TheDatabaseLayerRefusesNamesThatAreNoDatabase) {
    TempDir dir;
    for (const char* name : {"", ":memory:", "file:x.db", "host=localhost dbname=x"}) {
        SCOPED_TRACE(name);
        CDaoDatabase database;
        EXPECT_NE(
            DaoErrorOf([&] { database.Create(CStringFromUtf8(name)); }).find("Not a database"),
            std::string::npos);
        EXPECT_NE(DaoErrorOf([&] { database.Open(CStringFromUtf8(name)); }).find("Not a database"),
                  std::string::npos);
    }
}

}  // namespace

}  // namespace workcal
