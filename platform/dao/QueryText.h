// Translation of the recordsets' query texts (Jet SQL with a PARAMETERS clause and [bracketed]
// names) into an engine's SQL: the clause is read and removed, every use of a parameter becomes a
// numbered placeholder, and the row identity of the table the query yields is put first in the
// select list. Values never enter the SQL text.
#pragma once

#include <string>
#include <vector>

#include "platform/dao/Engine.h"

namespace workcal {

namespace dao {

struct QueryParameter {
    std::string name;  // as declared
    std::string type;  // the declared type, e.g. "Long"
};

struct TranslatedQuery {
    std::string sql;                         // for the engine
    std::vector<QueryParameter> parameters;  // in declaration order: placeholder i + 1 is [i]
    std::string table;                       // the table whose rows it yields; empty if none
    int identityColumns = 0;                 // leading columns that identify a row of `table`
};

// Throws CDaoException* for a text it cannot read (an open quote or bracket, a bad clause).
TranslatedQuery TranslateQuery(const std::string& text, const SqlDialect& dialect);

// `name` as an identifier of the engine: bare when it is a plain name, else quoted.
std::string Identifier(const std::string& name);

// Case-insensitive ASCII comparison, as Jet compares names.
bool SameName(const std::string& a, const std::string& b);

}  // namespace dao

}  // namespace workcal
