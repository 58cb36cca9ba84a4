// What a database argument names, and how it may be shown.
//
// A database is named by a file path (a SQLite file) or by a PostgreSQL connection URI,
// "postgresql://..." or "postgres://..." with the scheme in any letter case. Nothing else names
// one: not SQLite's special names (":memory:", "file:" URIs), not other schemes, and not libpq's
// key=value connection strings, which are easily mistaken for a path and are shown nowhere.
// A URI may hold a password (after the user name, or as a "password" parameter); it is never
// shown, and neither is any text libpq writes about a URI it rejects. The user information is
// read as libpq reads it: up to the first "@" before any "/", so a password may hold a "?".
//
// Text meant as a URI or a connection string that libpq cannot read is no file name either,
// since it may hold a password: "postgresql:" without "//", and (unless it is written as a path,
// "./NAME", "../NAME" or "/...") anything that holds "password=" or a user:secret@ part (a ":"
// with an "@" after it). Such text is shown with its secrets masked.
#pragma once

#include <string>

#include "platform/String.h"

namespace workcal {

// A PostgreSQL connection URI: "postgresql://..." or "postgres://...", in any letter case.
bool IsPostgresUri(const std::string& name);

// A libpq key=value connection string ("host=db.example.org dbname=plans ..."), as libpq reads
// one. A file name with an "=" that is no such string ("a=b.db") is not one.
bool IsConnectionString(const std::string& name);

// Why `name` names no database, in a sentence that does not repeat it (it may hold a secret);
// empty for a file path or a PostgreSQL URI.
std::string DatabaseNameProblem(const std::string& name);

// A database name fit to show: a PostgreSQL URI loses its password (and any parameter that may
// carry one), a connection string becomes a description, text that looks like one of them has
// its secrets masked ("postgresql:/alice:***@host/db", "host=x password=***").
CString RedactDatabaseName(const CString& name);
std::string RedactDatabaseName(const std::string& name);

// The URI with its scheme in lower case, as libpq recognises it.
std::string NormalizedPostgresUri(const std::string& uri);

}  // namespace workcal
