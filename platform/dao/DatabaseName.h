// What a database argument names, and how it may be shown.
#pragma once

#include <string>

#include "platform/String.h"

// A PostgreSQL connection URI: "postgresql://..." or "postgres://...".
bool IsPostgresUri(const std::string& name);

// A database name fit to show: a PostgreSQL URI loses its password.
CString RedactDatabaseName(const CString& name);
